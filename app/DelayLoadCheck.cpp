#include "app/DelayLoadCheck.h"

#include "interfaces/OxLog.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"
#include "sysrepair/PeExports.h"
#include "util/StringUtil.h"

namespace {

// One table as the delay-load helper reads it: names and RVAs in the image that holds it.
struct DelayImport
{
    std::string strLibrary;
    WORD machine = 0;  // the image's, which its libraries must share
    std::vector<std::string> names;
    std::vector<DWORD> ordinals;
};

bool ReadDelayImport(const ImgDelayDescr& table, DelayImport& import)
{
    HMODULE hImage = nullptr;
    // Every table our tools write holds RVAs; the old form with addresses is not read.
    if (!(table.grAttrs & dlattrRva) ||
        !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(&table), &hImage))
        return false;
    const BYTE* pBase = reinterpret_cast<const BYTE*>(hImage);
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    import.machine = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew)->FileHeader.Machine;
    import.strLibrary = reinterpret_cast<const char*>(pBase + table.rvaDLLName);
    for (auto* pThunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(pBase + table.rvaINT); pThunk->u1.AddressOfData;
         ++pThunk)
    {
        if (IMAGE_SNAP_BY_ORDINAL(pThunk->u1.Ordinal))
            import.ordinals.push_back(static_cast<DWORD>(IMAGE_ORDINAL(pThunk->u1.Ordinal)));
        else
            import.names.emplace_back(
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pBase + pThunk->u1.AddressOfData)->Name);
    }
    return true;
}

std::wstring WithBackslash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder.push_back(L'\\');
    return folder;
}

std::wstring SystemFolder()
{
    wchar_t szFolder[MAX_PATH] = {};
    const UINT nLength = ::GetSystemDirectoryW(szFolder, MAX_PATH);
    return nLength && nLength < MAX_PATH ? WithBackslash(std::wstring(szFolder, nLength)) : std::wstring();
}

std::wstring WindowsFolder()
{
    wchar_t szFolder[MAX_PATH] = {};
    const UINT nLength = ::GetWindowsDirectoryW(szFolder, MAX_PATH);
    return nLength && nLength < MAX_PATH ? WithBackslash(std::wstring(szFolder, nLength)) : std::wstring();
}

std::wstring CurrentFolder()
{
    return WithBackslash(ReadWithGrowingBuffer(
        [](wchar_t* buffer, size_t size) -> size_t {
            // Too small a buffer gets the size it needs, terminator included: at least `size`.
            return ::GetCurrentDirectoryW(static_cast<DWORD>(size), buffer);
        },
        MAX_PATH));
}

// The folders of PATH, in its order; an entry may be quoted.
std::vector<std::wstring> PathFolders()
{
    std::vector<std::wstring> folders;
    const std::wstring path = ReadWithGrowingBuffer(
        [](wchar_t* buffer, size_t size) -> size_t {
            return ::GetEnvironmentVariableW(L"PATH", buffer, static_cast<DWORD>(size));
        },
        1024);
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring entry = path.substr(start, end - start);
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        if (!entry.empty())
            folders.push_back(WithBackslash(entry));
        start = end + 1;
    }
    return folders;
}

// The file found: what it exports must cover the table.
std::optional<CDelayLoadCheck::Missing> CheckFile(const DelayImport& import, const std::wstring& path)
{
    using Missing = CDelayLoadCheck::Missing;
    CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid())
        return Missing{import.strLibrary, std::string(), Missing::kUnreadable, path};
    PeExports exports;
    if (!ReadPeExports(file.Get(), exports) || exports.machine != import.machine)
        return Missing{import.strLibrary, std::string(), Missing::kNotFound, path};
    for (const std::string& name : import.names)
        if (!exports.HasName(name))
            return Missing{import.strLibrary, name, Missing::kNoExport, path};
    for (DWORD ordinal : import.ordinals)
        if (!exports.HasOrdinal(ordinal))
            return Missing{import.strLibrary, "#" + std::to_string(ordinal), Missing::kNoExport, path};
    return std::nullopt;
}

// The loader takes the first file of that name in the folders' order. A place that cannot be
// looked into holds nothing the loader could take, so it is passed over like any other: only a file
// that is there and cannot be opened is unreadable. Any folder on PATH may refuse a look, and a
// library found nowhere is missing, whatever was refused on the way.
std::optional<CDelayLoadCheck::Missing> Check(const DelayImport& import, const std::vector<std::wstring>& folders)
{
    using Missing = CDelayLoadCheck::Missing;
    const std::wstring strName = AnsiToWide(import.strLibrary);
    for (const std::wstring& folder : folders)
    {
        if (folder.empty())
            continue;
        const std::wstring path = folder + strName;
        const DWORD dwAttributes = ::GetFileAttributesW(path.c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return CheckFile(import, path);
    }
    return Missing{import.strLibrary, std::string(), Missing::kNotFound, std::wstring()};
}

}  // namespace

std::optional<CDelayLoadCheck::Missing> CDelayLoadCheck::Find(const std::vector<const ImgDelayDescr*>& tables,
                                                              const std::vector<std::wstring>& folders)
{
    for (const ImgDelayDescr* pTable : tables)
    {
        DelayImport import;
        if (!pTable || !ReadDelayImport(*pTable, import))
            continue;
        if (std::optional<Missing> missing = Check(import, folders))
            return missing;
    }
    return std::nullopt;
}

std::vector<std::wstring> CDelayLoadCheck::LoaderFolders()
{
    const std::wstring strWindows = WindowsFolder();
    // The program folder as the loader names it: from the path the process was started by.
    std::vector<std::wstring> folders = {ProgramFolder().GetString(), SystemFolder(),
                                         strWindows.empty() ? strWindows : strWindows + L"System\\", strWindows,
                                         CurrentFolder()};
    for (std::wstring& folder : PathFolders())
        folders.push_back(std::move(folder));
    return folders;
}

int CDelayLoadCheck::Report(const Missing& missing)
{
    const char* pszLibrary = missing.strLibrary.c_str();
    std::wstring strText;
    switch (missing.cause)
    {
    case Missing::kNotFound:
        Error("启动程序", "找不到或无法读取 %s，程序无法启动", pszLibrary);
        strText = L"找不到或无法读取 " + AnsiToWide(missing.strLibrary) + L"，程序无法启动。请重新安装本程序。";
        break;
    case Missing::kUnreadable:
        // Another copy of the program would not help: the file is there.
        Error("启动程序", "无法读取 %s（%s），程序无法启动", pszLibrary, WideToAnsi(missing.strPath).c_str());
        strText = L"无法读取 " + missing.strPath + L"（没有读取权限或正被其他程序占用），程序无法启动。";
        break;
    case Missing::kNoExport:
        Error("启动程序", "%s 中没有 %s，程序无法启动", pszLibrary, missing.strExport.c_str());
        strText = AnsiToWide(missing.strLibrary) + L" 中没有 " + AnsiToWide(missing.strExport) +
                  L"，程序无法启动。请重新安装本程序。";
        break;
    }
    ::MessageBoxW(nullptr, strText.c_str(), L"启动程序", MB_OK | MB_ICONERROR);
    return missing.cause == Missing::kNoExport ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND;
}
