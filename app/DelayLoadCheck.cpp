#include "app/DelayLoadCheck.h"

#include "interfaces/OxLog.h"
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

std::wstring SystemFolder()
{
    wchar_t szFolder[MAX_PATH] = {};
    const UINT nLength = ::GetSystemDirectoryW(szFolder, MAX_PATH);
    return nLength && nLength < MAX_PATH ? std::wstring(szFolder, nLength) + L"\\" : std::wstring();
}

// The file the loader would take for the library: the first of the folders that holds one.
std::wstring FindLibrary(const std::string& strLibrary, const std::wstring& strProgramFolder)
{
    const std::wstring strName = AnsiToWide(strLibrary);
    for (const std::wstring& folder : {strProgramFolder, SystemFolder()})
    {
        if (folder.empty())
            continue;
        std::wstring path = folder + strName;
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return path;
    }
    return std::wstring();
}

std::optional<CDelayLoadCheck::Missing> Check(const DelayImport& import, const std::wstring& strProgramFolder)
{
    const std::wstring path = FindLibrary(import.strLibrary, strProgramFolder);
    PeExports exports;
    if (path.empty() || !ReadPeExports(path.c_str(), exports) || exports.machine != import.machine)
        return CDelayLoadCheck::Missing{import.strLibrary, std::string()};
    for (const std::string& name : import.names)
        if (!exports.HasName(name))
            return CDelayLoadCheck::Missing{import.strLibrary, name};
    for (DWORD ordinal : import.ordinals)
        if (!exports.HasOrdinal(ordinal))
            return CDelayLoadCheck::Missing{import.strLibrary, "#" + std::to_string(ordinal)};
    return std::nullopt;
}

}  // namespace

std::optional<CDelayLoadCheck::Missing> CDelayLoadCheck::Find(const std::vector<const ImgDelayDescr*>& tables,
                                                              const std::wstring& strProgramFolder)
{
    for (const ImgDelayDescr* pTable : tables)
    {
        DelayImport import;
        if (!pTable || !ReadDelayImport(*pTable, import))
            continue;
        if (std::optional<Missing> missing = Check(import, strProgramFolder))
            return missing;
    }
    return std::nullopt;
}

int CDelayLoadCheck::Report(const Missing& missing)
{
    const char* pszLibrary = missing.strLibrary.c_str();
    std::wstring strText;
    if (missing.strExport.empty())
    {
        Error("启动程序", "找不到或无法读取 %s，程序无法启动", pszLibrary);
        strText = L"找不到或无法读取 " + AnsiToWide(missing.strLibrary);
    }
    else
    {
        Error("启动程序", "%s 中没有 %s，程序无法启动", pszLibrary, missing.strExport.c_str());
        strText = AnsiToWide(missing.strLibrary) + L" 中没有 " + AnsiToWide(missing.strExport);
    }
    strText += L"，程序无法启动。请重新安装本程序。";
    ::MessageBoxW(nullptr, strText.c_str(), L"启动程序", MB_OK | MB_ICONERROR);
    return missing.strExport.empty() ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND;
}
