// Skin files the control tests generate: a temp folder set as the program folder, 24-bit bitmaps
// drawn from a pixel function, XML texts written as UTF-8, and the framework log read back. The
// rich-control tests build their own support on this one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "framework/DuiSystem.h"

namespace ctl_test {

inline std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

// A 24-bit bottom-up BMP of w x h whose pixel (x, y) is colour(x, y) (a COLORREF).
inline std::string MakeBmp(int w, int h, const std::function<COLORREF(int, int)>& colour)
{
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + stride * h;
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    std::string out(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.append(reinterpret_cast<const char*>(&ih), sizeof ih);
    for (int y = h - 1; y >= 0; --y)
    {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < w; ++x)
        {
            COLORREF c = colour(x, y);
            row[x * 3] = static_cast<char>(GetBValue(c));
            row[x * 3 + 1] = static_cast<char>(GetGValue(c));
            row[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        out += row;
    }
    return out;
}

// A temp folder that is the program folder (and so the resource root) while it lives.
class SkinFolder
{
public:
    SkinFolder() { DuiSystem::SetExePath(CString(m_dir.Path().c_str())); }
    ~SkinFolder() { DuiSystem::SetExePath(CString()); }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    std::wstring File(const std::wstring& name) const { return m_dir.Path() + name; }
    bool WriteText(const std::wstring& name, const std::wstring& text) const { return WriteBytes(File(name), Utf8(text)); }
    bool Write(const std::wstring& name, const std::string& bytes) const { return WriteBytes(File(name), bytes); }
    bool WriteBmp(const std::wstring& name, int w, int h, const std::function<COLORREF(int, int)>& colour) const
    {
        return WriteBytes(File(name), MakeBmp(w, h, colour));
    }
    bool WriteSolid(const std::wstring& name, int w, int h, COLORREF clr) const
    {
        return WriteBmp(name, w, h, [clr](int, int) { return clr; });
    }

private:
    mt_test::TempDir m_dir;
};

// Switches the framework log on into a file of the folder for the object's lifetime.
class LogCapture
{
public:
    explicit LogCapture(const SkinFolder& folder) : m_path(folder.File(L"ctl.log"))
    {
        DuiSystem::Instance()->Log().Open(CString(m_path.c_str()), 1);
    }
    ~LogCapture() { DuiSystem::Instance()->Log().Close(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The log as text (ANSI bytes widened).
    std::wstring Text() const
    {
        std::string bytes = mt_test::ReadFileBytes(m_path);
        int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
        return w;
    }
    int Count(const std::wstring& needle) const
    {
        std::wstring text = Text();
        int count = 0;
        for (size_t pos = text.find(needle); pos != std::wstring::npos; pos = text.find(needle, pos + 1))
            ++count;
        return count;
    }

private:
    std::wstring m_path;
};

}  // namespace ctl_test
