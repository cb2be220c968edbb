#include "sysrepair/FileTrust.h"
#include "platform/HandleOwners.h"

#include <softpub.h>
#include <wintrust.h>
#include <mscat.h>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>


namespace {

class CatalogAdmin
{
public:
    CatalogAdmin() { m_ok = CryptCATAdminAcquireContext(&m_admin, nullptr, 0) != FALSE; }
    ~CatalogAdmin()
    {
        if (m_ok)
            CryptCATAdminReleaseContext(m_admin, 0);
    }
    CatalogAdmin(const CatalogAdmin&) = delete;
    CatalogAdmin& operator=(const CatalogAdmin&) = delete;
    bool IsOpen() const { return m_ok; }
    HCATADMIN Get() const { return m_admin; }

private:
    HCATADMIN m_admin = nullptr;
    bool m_ok = false;
};

class CatalogContext
{
public:
    CatalogContext(const CatalogAdmin& admin, BYTE* hash, DWORD hashSize) : m_admin(admin.Get())
    {
        if (hashSize > 0)
            m_info = CryptCATAdminEnumCatalogFromHash(m_admin, hash, hashSize, 0, nullptr);
    }
    ~CatalogContext()
    {
        if (m_info)
            CryptCATAdminReleaseCatalogContext(m_admin, m_info, 0);
    }
    CatalogContext(const CatalogContext&) = delete;
    CatalogContext& operator=(const CatalogContext&) = delete;
    HCATINFO Get() const { return m_info; }

private:
    HCATADMIN m_admin;
    HCATINFO m_info = nullptr;
};

// FALSE only for a PE image whose certificate table is empty: such a file has no embedded
// signature, and asking the trust provider would only confirm it at many times the cost.
bool MayCarrySignature(HANDLE file)
{
    IMAGE_DOS_HEADER dos = {};
    DWORD read = 0;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !ReadFile(file, &dos, sizeof(dos), &read, nullptr) ||
        read != sizeof(dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
        return true;
    BYTE headers[sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + sizeof(IMAGE_OPTIONAL_HEADER64)] = {};
    LARGE_INTEGER offset = {};
    offset.QuadPart = dos.e_lfanew;
    if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) || !ReadFile(file, headers, sizeof(headers), &read, nullptr) ||
        read < sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + sizeof(WORD))
        return true;
    DWORD signature = 0;
    std::memcpy(&signature, headers, sizeof(signature));
    if (signature != IMAGE_NT_SIGNATURE)
        return true;
    const BYTE* optional = headers + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    WORD magic = 0;
    std::memcpy(&magic, optional, sizeof(magic));
    std::size_t directoryOffset;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        directoryOffset = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        directoryOffset = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    else
        return true;
    std::size_t entryOffset = directoryOffset + IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY);
    if (optional + entryOffset + sizeof(IMAGE_DATA_DIRECTORY) > headers + read)
        return true;
    IMAGE_DATA_DIRECTORY security = {};
    std::memcpy(&security, optional + entryOffset, sizeof(security));
    return security.VirtualAddress != 0 && security.Size != 0;
}

// A module mapped as plain data, for reading its resources.
class DataModule
{
public:
    explicit DataModule(const wchar_t* path) : m_module(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataModule()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

// The version resource of a PE file through one mapping of it: the version API maps the file twice
// (once for the size, once for the block), which under Wine costs several times this. Files the
// mapping does not take, or whose resource sits elsewhere, go through the version API as before.
bool ReadVersionBlock(const wchar_t* path, std::vector<BYTE>& block)
{
    {
        DataModule module(path);
        HRSRC resource = module.Get() ? FindResourceW(module.Get(), MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION) : nullptr;
        HGLOBAL loaded = resource ? LoadResource(module.Get(), resource) : nullptr;
        const void* data = loaded ? LockResource(loaded) : nullptr;
        DWORD size = resource ? SizeofResource(module.Get(), resource) : 0;
        if (data && size > 0)
        {
            const BYTE* bytes = static_cast<const BYTE*>(data);
            block.assign(bytes, bytes + size);
            return true;
        }
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return false;
    block.assign(size, 0);
    return GetFileVersionInfoW(path, 0, size, block.data()) != FALSE;
}

std::wstring HexText(const BYTE* bytes, DWORD count)
{
    std::wstring hex;
    wchar_t pair[3];
    for (DWORD i = 0; i < count; ++i)
    {
        std::swprintf(pair, 3, L"%02X", bytes[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

BOOL IsFileSigned(const wchar_t* path)
{
    if (!path || !path[0])
        return FALSE;
    CatalogAdmin admin;
    if (!admin.IsOpen())
        return FALSE;

    BYTE hash[100];
    DWORD hashSize = sizeof(hash);
    bool maySign = true;
    {
        CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file.IsValid())
            return FALSE;
        if (!CryptCATAdminCalcHashFromFileHandle(file.Get(), &hashSize, hash, 0))
            hashSize = 0;
        maySign = MayCarrySignature(file.Get());
    }
    std::wstring memberTag = HexText(hash, hashSize);
    CatalogContext catalog(admin, hash, hashSize);

    WINTRUST_DATA trust = {};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.dwStateAction = 0;
    WINTRUST_FILE_INFO fileInfo = {};
    WINTRUST_CATALOG_INFO catalogInfo = {};
    CATALOG_INFO catalogFile = {};
    catalogFile.cbStruct = sizeof(catalogFile);
    if (catalog.Get() && CryptCATCatalogInfoFromContext(catalog.Get(), &catalogFile, 0))
    {
        catalogInfo.cbStruct = sizeof(catalogInfo);
        catalogInfo.pcwszCatalogFilePath = catalogFile.wszCatalogFile;
        catalogInfo.pcwszMemberTag = memberTag.c_str();
        catalogInfo.pcwszMemberFilePath = path;
        trust.dwUnionChoice = WTD_CHOICE_CATALOG;
        trust.pCatalog = &catalogInfo;
        trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    }
    else
    {
        if (!maySign)
            return FALSE;
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = path;
        trust.dwUnionChoice = WTD_CHOICE_FILE;
        trust.pFile = &fileInfo;
        trust.fdwRevocationChecks = WTD_REVOKE_NONE;
        trust.dwProvFlags = WTD_SAFER_FLAG;
    }
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return result >= 0;
}

std::wstring GetFileLegalNotice(const wchar_t* path)
{
    if (!path || !path[0])
        return {};
    std::vector<BYTE> block;
    if (!ReadVersionBlock(path, block))
        return {};
    void* value = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\LegalCopyright", &value, &chars) || !value)
        return {};
    const wchar_t* text = static_cast<const wchar_t*>(value);
    std::wstring notice(text, chars);
    std::size_t nul = notice.find(L'\0');
    if (nul != std::wstring::npos)
        notice.resize(nul);
    return notice;
}
