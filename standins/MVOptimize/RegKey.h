// An open registry key, closed by its owner, with the reads the engine needs.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/String.h"

namespace mvopt {

class RegKey
{
public:
    RegKey() = default;
    ~RegKey() { Close(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    bool Open(HKEY root, const wchar_t* path, REGSAM access) { return TryOpen(root, path, access) == ERROR_SUCCESS; }
    // As Open, with the reason when it fails (ERROR_FILE_NOT_FOUND: the key is not there).
    LONG TryOpen(HKEY root, const wchar_t* path, REGSAM access)
    {
        Close();
        LONG result = RegOpenKeyExW(root, path, 0, access, &m_key);
        if (result != ERROR_SUCCESS) m_key = nullptr;
        return result;
    }
    bool Create(HKEY root, const wchar_t* path, REGSAM access)
    {
        Close();
        return RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &m_key, nullptr) == ERROR_SUCCESS ||
               (m_key = nullptr, false);
    }
    void Close()
    {
        if (m_key) RegCloseKey(m_key);
        m_key = nullptr;
    }
    HKEY Get() const { return m_key; }

    // Raw value; false when missing.
    bool Read(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
    {
        if (!m_key) return false;
        DWORD size = 0;
        if (RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
        for (int tries = 0; tries < 4; ++tries)
        {
            data.resize(size);
            DWORD got = size;
            LONG r = RegQueryValueExW(m_key, name, nullptr, &type, data.empty() ? nullptr : data.data(), &got);
            if (r == ERROR_SUCCESS)
            {
                data.resize(got);
                return true;
            }
            if (r != ERROR_MORE_DATA) return false;
            size = got;
        }
        return false;
    }
    bool Write(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) const
    {
        return m_key && RegSetValueExW(m_key, name, 0, type, data.empty() ? nullptr : data.data(), (DWORD)data.size()) ==
                            ERROR_SUCCESS;
    }
    bool Has(const wchar_t* name) const
    {
        return m_key && RegQueryValueExW(m_key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

private:
    HKEY m_key = nullptr;
};

// Registry string data to text: stops at the first NUL, copes with data without one.
inline CString RegText(const std::vector<BYTE>& data)
{
    const wchar_t* chars = reinterpret_cast<const wchar_t*>(data.data());
    int n = (int)(data.size() / sizeof(wchar_t)), len = 0;
    while (len < n && chars[len]) ++len;
    return CString(chars, len);
}

}  // namespace mvopt
