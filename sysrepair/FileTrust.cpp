#include "sysrepair/FileTrust.h"

#include <vector>

#include "sysrepair/FileTrustChecker.h"
#include "sysrepair/PeVersionResource.h"

namespace {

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

// The version resource of a PE file: read from the file where its layout is plain, else through one
// mapping of it: the version API maps the file twice (once for the size, once for the block), which
// under Wine costs several times this. Files the mapping does not take, or whose resource sits
// elsewhere, go through the version API as before.
bool ReadVersionBlock(const wchar_t* path, HANDLE file, std::vector<BYTE>& block)
{
    const bool haveFile = file && file != INVALID_HANDLE_VALUE;
    if (haveFile ? ReadPeVersionResource(file, block) : ReadPeVersionResource(path, block))
        return true;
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

}  // namespace

BOOL IsFileSigned(const wchar_t* path)
{
    FileTrustChecker checker;
    return checker.IsSigned(path);
}

std::wstring GetFileLegalNotice(const wchar_t* path)
{
    return GetFileLegalNotice(path, nullptr);
}

std::wstring GetFileLegalNotice(const wchar_t* path, HANDLE file)
{
    if (!path || !path[0])
        return {};
    std::vector<BYTE> block;
    if (!ReadVersionBlock(path, file, block))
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
