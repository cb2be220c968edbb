#include "platform/WholeFile.h"

#include <new>

#include "platform/HandleOwners.h"

DWORD ReadWholeFile(const wchar_t* pszPath, std::unique_ptr<BYTE[]>& data)
{
    data.reset();
    CKernelHandle file(
        ::CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return 0;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart >= 0x7FFFFFFF)
        return 0;
    const DWORD dwSize = static_cast<DWORD>(size.QuadPart);
    std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[dwSize]);
    DWORD dwRead = 0;
    if (!buf || !::ReadFile(file.Get(), buf.get(), dwSize, &dwRead, nullptr) || dwRead != dwSize)
        return 0;
    data = std::move(buf);
    return dwRead;
}
