#include "sysrepair/RegKey.h"

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_key = other.m_key;
        other.m_key = nullptr;
    }
    return *this;
}

LONG RegKey::Open(HKEY root, const wchar_t* path, REGSAM access)
{
    Reset();
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root, path, 0, access, &key);
    if (status == ERROR_SUCCESS)
        m_key = key;
    return status;
}

LONG RegKey::Create(HKEY root, const wchar_t* path, REGSAM access, DWORD* disposition)
{
    Reset();
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition);
    if (status == ERROR_SUCCESS)
        m_key = key;
    return status;
}

void RegKey::Reset()
{
    if (m_key)
    {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
}
