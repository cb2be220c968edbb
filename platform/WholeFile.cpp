/*
 * Opens the file with reading, writing and deleting all shared, checks its size against the limit
 * before allocating anything, then reads it with a single ReadFile call. SameBytes compares two
 * results by size first and then byte by byte.
 */
#include "platform/WholeFile.h"

#include <cstring>
#include <new>

#include "platform/HandleOwners.h"

bool WholeFile::SameBytes(const WholeFile& other) const
{
    return size == other.size && (size == 0 || std::memcmp(data.get(), other.data.get(), size) == 0);
}

std::optional<WholeFile> ReadWholeFile(const wchar_t* pszPath, DWORD nMaxBytes)
{
    CKernelHandle file(::CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsValid())
        return std::nullopt;
    LARGE_INTEGER size{};
    // A size above nMaxBytes is rejected before any allocation, which also keeps the DWORD cast
    // below exact.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > nMaxBytes)
        return std::nullopt;
    WholeFile whole;
    whole.size = static_cast<DWORD>(size.QuadPart);
    if (whole.size == 0)
        return whole;
    whole.data.reset(new (std::nothrow) BYTE[whole.size]);
    DWORD dwRead = 0;
    // A read that returns fewer bytes than the size fails the whole call.
    if (!whole.data || !::ReadFile(file.Get(), whole.data.get(), whole.size, &dwRead, nullptr) || dwRead != whole.size)
        return std::nullopt;
    return whole;
}
