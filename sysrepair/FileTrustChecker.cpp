/*
 * Decides whether a file is signed, first through the system catalogs and then through its own
 * embedded signature. IsSigned opens the file unless it is given a handle, hashes it from the
 * start, looks the hash up with CatalogContext, and builds a WinVerifyTrust request. When a
 * catalog holds the hash, that request is a catalog check with the hash in hex as member tag;
 * otherwise it checks the embedded signature, a step skipped when MayCarrySignature finds an empty
 * certificate table. The file pointer is rewound before each read, since hashing and the header
 * probe both move it.
 */
#include "sysrepair/FileTrustChecker.h"

#include <softpub.h>
#include <wintrust.h>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/HandleOwners.h"

namespace {

class CatalogContext
{
public:
    // A zero hash size, left by a failed hash, gives no catalog, so the file falls to the
    // embedded-signature path.
    CatalogContext(HCATADMIN admin, BYTE* hash, DWORD hashSize) : m_admin(admin)
    {
        if (hashSize > 0)
            m_info = CryptCATAdminEnumCatalogFromHash(m_admin, hash, hashSize, 0, nullptr);
    }
    // The context is released through the admin handle it came from, so that admin context must
    // outlive it.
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
    // Anything that is not a readable PE header answers true, so doubtful files still go to the
    // trust provider.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !ReadFile(file, &dos, sizeof(dos), &read, nullptr) ||
        read != sizeof(dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
        return true;
    // Room for the NT signature, the file header and the larger 64-bit optional header; a shorter
    // read is accepted as long as the fields needed were read.
    BYTE headers[sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + sizeof(IMAGE_OPTIONAL_HEADER64)] = {};
    LARGE_INTEGER offset = {};
    offset.QuadPart = dos.e_lfanew;
    // At least the optional header's magic must have been read, to tell the 32-bit form from the
    // 64-bit one.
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
    // The security entry sits at index IMAGE_DIRECTORY_ENTRY_SECURITY of the data directory, whose
    // offset differs between the two optional-header forms.
    std::size_t entryOffset = directoryOffset + IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY);
    // An entry lying past the bytes read, as in a short file, answers true rather than guess.
    if (optional + entryOffset + sizeof(IMAGE_DATA_DIRECTORY) > headers + read)
        return true;
    IMAGE_DATA_DIRECTORY security = {};
    std::memcpy(&security, optional + entryOffset, sizeof(security));
    // For this entry VirtualAddress is a file offset; it and Size must both be non-zero for a
    // certificate table to exist.
    return security.VirtualAddress != 0 && security.Size != 0;
}

bool RewindFile(HANDLE file)
{
    LARGE_INTEGER start = {};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != FALSE;
}

std::wstring HexText(const BYTE* bytes, DWORD count)
{
    std::wstring hex;
    wchar_t pair[3];
    for (DWORD i = 0; i < count; ++i)
    {
        // Each byte becomes two upper-case hex digits, so bytes 0x0A 0xFF give "0AFF"; the
        // 3-character buffer holds a pair and its terminator.
        std::swprintf(pair, 3, L"%02X", bytes[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

FileTrustChecker::FileTrustChecker()
{
    // Without the admin context every IsSigned answers FALSE; the provider context is not
    // otherwise used here.
    m_adminHeld = CryptCATAdminAcquireContext(&m_admin, nullptr, 0) != FALSE;
    if (!CryptAcquireContextW(&m_provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        m_provider = 0;
}

FileTrustChecker::~FileTrustChecker()
{
    if (m_adminHeld)
        CryptCATAdminReleaseContext(m_admin, 0);
    if (m_provider)
        CryptReleaseContext(m_provider, 0);
}

BOOL FileTrustChecker::IsSigned(const wchar_t* path, HANDLE file)
{
    if (!path || !path[0])
        return FALSE;
    if (!m_adminHeld)
        return FALSE;

    CKernelHandle opened;
    if (!file || file == INVALID_HANDLE_VALUE)
    {
        opened.Reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!opened.IsValid())
            return FALSE;
        file = opened.Get();
    }
    // 100 bytes is the room offered; hashSize comes back as the number of bytes actually written.
    BYTE hash[100];
    DWORD hashSize = sizeof(hash);
    // The hash is taken from the file pointer on: a shared handle may have been read elsewhere.
    if (!RewindFile(file) || !CryptCATAdminCalcHashFromFileHandle(file, &hashSize, hash, 0))
        hashSize = 0;
    // The probe runs after hashing, as both read through the same handle.
    const bool maySign = MayCarrySignature(file);
    // The trust provider reads the file through the handle, so it must start at offset 0.
    if (!RewindFile(file))
        return FALSE;
    std::wstring memberTag = HexText(hash, hashSize);
    CatalogContext catalog(m_admin, hash, hashSize);

    WINTRUST_DATA trust = {};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    // With no state action, WinVerifyTrust keeps no state, so no closing call is needed
    // afterwards.
    trust.dwStateAction = 0;
    WINTRUST_FILE_INFO fileInfo = {};
    WINTRUST_CATALOG_INFO catalogInfo = {};
    CATALOG_INFO catalogFile = {};
    catalogFile.cbStruct = sizeof(catalogFile);
    // Catalog path: the file's hash is checked against the named catalog and the catalog's own
    // signature, with revocation checked along the whole chain.
    if (catalog.Get() && CryptCATCatalogInfoFromContext(catalog.Get(), &catalogFile, 0))
    {
        catalogInfo.cbStruct = sizeof(catalogInfo);
        catalogInfo.pcwszCatalogFilePath = catalogFile.wszCatalogFile;
        catalogInfo.pcwszMemberTag = memberTag.c_str();
        catalogInfo.pcwszMemberFilePath = path;
        catalogInfo.hMemberFile = file;
        trust.dwUnionChoice = WTD_CHOICE_CATALOG;
        trust.pCatalog = &catalogInfo;
        trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    }
    else
    {
        // No catalog and an empty certificate table: the file counts as unsigned without asking
        // the provider.
        if (!maySign)
            return FALSE;
        fileInfo.cbStruct = sizeof(fileInfo);
        fileInfo.pcwszFilePath = path;
        fileInfo.hFile = file;
        trust.dwUnionChoice = WTD_CHOICE_FILE;
        trust.pFile = &fileInfo;
        // Embedded signatures are checked without any revocation lookup.
        trust.fdwRevocationChecks = WTD_REVOKE_NONE;
        trust.dwProvFlags = WTD_SAFER_FLAG;
    }
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window tells WinVerifyTrust there is no interactive user; with
    // WTD_UI_NONE, nothing is shown.
    LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    // Success is 0, and failures such as TRUST_E_NOSIGNATURE are negative codes, so any
    // non-negative result counts as signed.
    return result >= 0;
}
