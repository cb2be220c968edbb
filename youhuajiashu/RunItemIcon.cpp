#include "youhuajiashu/RunItemIcon.h"

#include <windows.h>

#include "interfaces/icePub.h"
#include "loudongxiufu/ProgramFolder.h"

namespace {

const wchar_t kIconFolder[] = L"DARuvuRA\\skins\\ExeIcon\\";

class ScopedLibrary {
public:
    explicit ScopedLibrary(const wchar_t* name) : m_module(LoadLibraryW(name)) {}
    ~ScopedLibrary() { if (m_module) FreeLibrary(m_module); }
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

void CreateFolderChain(const CString& folder) {
    for (int i = folder.Find(L'\\', 3); i >= 0; i = folder.Find(L'\\', i + 1))
        CreateDirectoryW(folder.Left(i), nullptr);
}

}  // namespace

CString RunItemIconFile(const CString& programPath, const CString& programFolder) {
    int slash = programPath.ReverseFind(L'\\');
    CString fileName = slash >= 0 ? programPath.Mid(slash + 1) : programPath;
    int dot = fileName.ReverseFind(L'.');
    CString base = dot >= 0 ? fileName.Left(dot) : CString();
    return programFolder + kIconFolder + base + L".ico";
}

int GetIconFromFileWith(const wchar_t* library, const char* programPath, const char* iconPath) {
    ScopedLibrary lib(library);
    if (!lib.Get()) return -1;
    auto fn = reinterpret_cast<PFN_icePub_getIconFromfile>(
        reinterpret_cast<void*>(GetProcAddress(lib.Get(), "icePub_getIconFromfile")));
    if (!fn) return -1;
    return fn(programPath, iconPath);
}

int GetIconFromFile(const char* programPath, const char* iconPath) {
    return GetIconFromFileWith(L"icePubDll.dll", programPath, iconPath);
}

int ExtractRunItemIcon(const CString& programPath) {
    CString folder = ProgramFolder();
    CString iconPath = RunItemIconFile(programPath, folder);
    CStringA narrowProgram, narrowIcon;
    if (!ToAnsiExact(programPath, narrowProgram) || !ToAnsiExact(iconPath, narrowIcon)) return -2;
    CreateFolderChain(folder + kIconFolder);
    return GetIconFromFile(narrowProgram, narrowIcon);
}
