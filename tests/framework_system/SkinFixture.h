// Skin fixtures written into a temp folder that stands in for the program folder, and ".ui"
// archives written with the zip library's own writer.
#pragma once

#include <windows.h>

#include <string>

#include "TempDir.h"
#include "framework/DuiSystem.h"
#include "zip.h"
#include "zlib.h"

namespace fwsys {

inline std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

inline std::string Ansi(const std::wstring& w) { return mt_test::Narrow(w); }

inline std::wstring FromAnsi(const std::string& s)
{
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // Create the parent folders first.
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

// A temp folder set as the program folder for the fixture's lifetime. It is the current directory
// too: the index search tries the bare relative name before the archive, and the folder the tests
// start in holds the program's own shipped skin.
class SkinFolder
{
public:
    SkinFolder()
    {
        DuiSystem::SetExePath(CString(dir_.Path().c_str()));
        wchar_t cwd[MAX_PATH * 2] = {};
        GetCurrentDirectoryW(MAX_PATH * 2, cwd);
        previousDir_ = cwd;
        SetCurrentDirectoryW(dir_.Path().c_str());
    }
    ~SkinFolder()
    {
        SetCurrentDirectoryW(previousDir_.c_str());
        DuiSystem::SetExePath(CString());
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    const std::wstring& Path() const { return dir_.Path(); }
    std::wstring File(const std::wstring& rel) const { return dir_.Path() + rel; }
    bool Write(const std::wstring& rel, const std::string& bytes) const { return WriteBytes(File(rel), bytes); }
    // Text files are written as UTF-8.
    bool WriteText(const std::wstring& rel, const std::wstring& text) const { return Write(rel, Utf8(text)); }
    std::string Read(const std::wstring& rel) const { return mt_test::ReadFileBytes(File(rel)); }

private:
    mt_test::TempDir dir_;
    std::wstring previousDir_;
};

// Writes a zip archive item by item.
class ZipWriter
{
public:
    explicit ZipWriter(const std::wstring& path)
    {
        for (size_t i = 3; i < path.size(); ++i)
            if (path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
        zip_ = zipOpen64(Ansi(path).c_str(), APPEND_STATUS_CREATE);
    }
    ~ZipWriter() { Close(); }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool IsOpen() const { return zip_ != nullptr; }

    // name is written as given (bytes); flagBase 0x800 marks a UTF-8 name.
    bool Add(const std::string& name, const std::string& bytes, unsigned long flagBase = 0,
             const char* password = nullptr)
    {
        if (!zip_) return false;
        zip_fileinfo info{};
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        if (zipOpenNewFileInZip4(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc, 0,
                                 flagBase) != ZIP_OK)
            return false;
        bool ok = bytes.empty() ||
                  zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        return zipCloseFileInZip(zip_) == ZIP_OK && ok;
    }
    // A stored item whose central record claims the given size and CRC, whatever the bytes are.
    bool AddStoredClaiming(const std::string& name, const std::string& bytes, uLong claimedSize, uLong claimedCrc)
    {
        if (!zip_) return false;
        zip_fileinfo info{};
        if (zipOpenNewFileInZip2(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) != ZIP_OK)
            return false;
        bool ok = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        return zipCloseFileInZipRaw(zip_, claimedSize, claimedCrc) == ZIP_OK && ok;
    }
    void Close()
    {
        if (zip_) zipClose(zip_, nullptr);
        zip_ = nullptr;
    }

private:
    zipFile zip_ = nullptr;
};

inline uLong Crc(const std::string& bytes)
{
    return crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// Releases the singleton when a test ends, whatever happened.
struct SingletonGuard
{
    SingletonGuard() = default;
    ~SingletonGuard() { DuiSystem::ReleaseInstance(); }
    SingletonGuard(const SingletonGuard&) = delete;
    SingletonGuard& operator=(const SingletonGuard&) = delete;
};

// The singleton over a fixture folder: constructed with the given resource file, language and style.
inline DuiSystem* StartSystem(const wchar_t* resourceFile, LANGID lang = 2052, const wchar_t* style = L"")
{
    DuiSystem::ReleaseInstance();
    return new DuiSystem(GetModuleHandleW(nullptr), lang, CString(resourceFile), 0, 0, CString(style));
}

inline std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

}  // namespace fwsys
