#pragma once
// The skin archive: a zip file held whole in memory (a ".ui" file read from disk or a "UI" resource
// of the program), read item by item. Nothing is ever extracted to disk.
#include <windows.h>

#include <cstddef>
#include <memory>

#include "platform/String.h"

class SkinArchive
{
public:
    // Largest item that is read into memory.
    static constexpr DWORD kMaxItemSize = 4194304;

    enum class ReadResult
    {
        Ok,
        NotFound,
        Empty,
        TooLarge,
        Failed,  // could not allocate, encrypted, short read, CRC mismatch or any other reader error
    };

    SkinArchive();
    ~SkinArchive();
    SkinArchive(const SkinArchive&) = delete;
    SkinArchive& operator=(const SkinArchive&) = delete;

    // Takes ownership of the memory copy and opens it; FALSE (and nothing kept) when it is not a
    // zip archive. An archive already open is closed first.
    BOOL Open(std::unique_ptr<BYTE[]> data, size_t size);
    // Copies the bytes (for example a module resource) and opens the copy.
    BOOL OpenCopy(const BYTE* data, size_t size);
    void Close();
    BOOL IsOpen() const { return m_unz != nullptr; }

    // Item names use "/" as separator and are matched ignoring case, as UTF-8 first and then in the
    // ANSI code page.
    BOOL HasItem(const CString& name);
    // Reads one item whole: on Ok the caller owns a buffer of exactly size bytes; otherwise the
    // buffer is empty and size 0. A partial buffer is never returned.
    ReadResult ReadItem(const CString& name, std::unique_ptr<BYTE[]>& data, DWORD& size);

    // The memory copy as the zip reader's I/O callbacks see it.
    struct MemoryStream;

private:
    BOOL Locate(const CString& name);

    void* m_unz = nullptr;  // unzFile
    // The item the reader is positioned on: a look-up followed by a read of the same name finds it
    // once.
    CString m_located;
    std::unique_ptr<MemoryStream> m_stream;
};
