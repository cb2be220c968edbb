/*
 * Turns a startup item's program path into an .ico path under the program folder and has the icon
 * library write the icon there. RunItemIconFile builds a path only after IsPlainProgramPath has
 * checked every character and split off the base name. ExtractRunItemIcon builds that path, needs
 * exact narrow forms of both paths, creates any missing folders and then calls GetIconFromFile.
 * GetIconFromFileWith loads the library and looks up its entry on every call, so a missing library
 * or entry returns -1.
 */
#include "youhuajiashu/RunItemIcon.h"

#include <windows.h>

#include "interfaces/icePub.h"
#include "loudongxiufu/AnsiText.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"

namespace {

const wchar_t kIconFolder[] = L"DARuvuRA\\skins\\ExeIcon\\";
const wchar_t kIconLibrary[] = L"icePubDll.dll";

void CreateFolderChain(const CString& folder)
{
    // The search starts at index 3, past a "C:\" drive root, so the root is never created. Each
    // prefix up to a backslash is created in turn, and because the folder ends in a backslash the
    // last folder is included too. Folders that already exist make CreateDirectoryW fail, and that
    // result is ignored.
    for (int i = folder.Find(L'\\', 3); i >= 0; i = folder.Find(L'\\', i + 1))
        CreateDirectoryW(folder.Left(i), nullptr);
}

bool IsPlainProgramPath(const CString& programPath, CString& base)
{
    int slash = programPath.ReverseFind(L'\\');
    if (slash < 0) return false;
    // A drive colon only; quotes, slashes and the like mean a command line or a path that would lead
    // out of the icon folder.
    for (int i = 0; i < programPath.GetLength(); ++i)
    {
        wchar_t c = programPath[i];
        if (c < 0x20 || c == L'/' || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?')
            return false;
        // A colon is allowed only at index 1, right after a drive letter.
        if (c == L':' && i != 1) return false;
    }
    CString fileName = programPath.Mid(slash + 1);
    int dot = fileName.ReverseFind(L'.');
    // Rejects ".exe", which has no base, and "b.", which has nothing after the dot.
    if (dot <= 0 || dot == fileName.GetLength() - 1) return false;
    // "b.exe -min", "b.exe,1": what follows the last dot is an argument, not an extension.
    for (int i = dot + 1; i < fileName.GetLength(); ++i)
    {
        wchar_t c = fileName[i];
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) return false;
    }
    base = fileName.Left(dot);
    // A base of dots and blanks only ("..", " ") names no file of its own.
    for (int i = 0; i < base.GetLength(); ++i)
        if (base[i] != L'.' && base[i] != L' ') return true;
    return false;
}

}  // namespace

CString RunItemIconFile(const CString& programPath, const CString& programFolder)
{
    CString base;
    if (!IsPlainProgramPath(programPath, base)) return CString();
    CString icon = programFolder + kIconFolder + base + L".ico";
    // Shorter than MAX_PATH, so the path and its terminating null fit in MAX_PATH characters.
    return icon.GetLength() < MAX_PATH ? icon : CString();
}

int GetIconFromFileWith(const wchar_t* library, const char* programPath, const char* iconPath)
{
    CLibraryHandle lib(LoadLibraryW(library));
    if (!lib.Get()) return -1;
    auto fn = reinterpret_cast<PFN_icePub_getIconFromfile>(
        reinterpret_cast<void*>(GetProcAddress(lib.Get(), "icePub_getIconFromfile")));
    if (!fn) return -1;
    return fn(programPath, iconPath);
}

int GetIconFromFile(const char* programPath, const char* iconPath)
{
    return GetIconFromFileWith(kIconLibrary, programPath, iconPath);
}

HMODULE LoadIconLibrary() { return LoadLibraryW(kIconLibrary); }

int ExtractRunItemIcon(const CString& programPath)
{
    CString folder = ProgramFolder();
    CString iconPath = RunItemIconFile(programPath, folder);
    if (iconPath.IsEmpty()) return -3;
    CStringA narrowProgram, narrowIcon;
    if (!ToAnsiExact(programPath, narrowProgram) || !ToAnsiExact(iconPath, narrowIcon)) return -2;
    // Folders are created only after both checks have passed, so a rejected path creates nothing.
    CreateFolderChain(folder + kIconFolder);
    return GetIconFromFile(narrowProgram, narrowIcon);
}
