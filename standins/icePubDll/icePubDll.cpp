// The icon library: icePub_getIconFromfile(program, icon file), narrow paths in the ANSI code page.
#include <windows.h>

#include <string>

#include "interfaces/icePub.h"
#include "standins/icePubDll/IconFile.h"

namespace {

// Narrow to wide in the ANSI code page, sized from the text; false for bytes that are not text.
bool Widen(const char* text, std::wstring& out)
{
    out.clear();
    if (!text || !*text) return false;
    int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n <= 1) return false;
    out.resize(n);
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, &out[0], n) != n) return false;
    out.resize(n - 1);
    return true;
}

}  // namespace

extern "C" __declspec(dllexport) int __cdecl icePub_getIconFromfile(const char* programPath, const char* iconPath)
{
    std::wstring program, icon;
    if (!Widen(programPath, program) || !Widen(iconPath, icon)) return icepub::kIconBadArgument;
    // The icon is written where asked or not at all: a path the file system would cut is refused.
    if (icon.size() >= MAX_PATH - 32) return icepub::kIconBadArgument;
    std::vector<icepub::IconImage> images;
    icepub::IconResult r = icepub::ReadProgramIcon(program, images);
    if (r != icepub::kIconOk) return r;
    return icepub::WriteIconFile(icon, images);
}
