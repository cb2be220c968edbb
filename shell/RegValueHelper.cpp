/*
 * Reads and writes single registry values through the one key handle kept in m_hKey. Each public
 * operation opens the sub-key, does its work, and an OnLeave guard closes the handle however the
 * operation returns. Readers go through Open, which only opens under the root given at
 * construction. Writers go through OpenOrCreate, which may create the key under the root passed to
 * them and then opens it again through Open.
 */
#include "shell/RegValueHelper.h"

#include <cwchar>

namespace {

// Closes the helper's key when the operation leaves, whichever way.
template <typename F>
struct OnLeave
{
    // The guard's action, run once by the destructor when the guard leaves scope.
    F f;
    ~OnLeave() { f(); }
};
template <typename F>
OnLeave<F> MakeOnLeave(F f)
{
    return OnLeave<F>{f};
}

}  // namespace

bool RegValueHelper::Open(const CString& strSubKey)
{
    // A handle left open by an earlier call is closed first, so calling Open twice never leaves a
    // handle behind.
    Close();
    return ::RegOpenKeyExW(m_hRootKey, strSubKey, 0, kAccess, &m_hKey) == ERROR_SUCCESS;
}

bool RegValueHelper::OpenOrCreate(HKEY hRoot, const CString& strSubKey)
{
    if (Open(strSubKey))
        return true;
    HKEY hCreated = nullptr;
    // The created handle is closed at once because the key is opened again through Open with
    // kAccess. A failed create leaves the second Open to report the failure.
    if (::RegCreateKeyExW(hRoot, strSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, &hCreated,
                          nullptr) == ERROR_SUCCESS)
        ::RegCloseKey(hCreated);
    return Open(strSubKey);
}

void RegValueHelper::Close()
{
    if (m_hKey)
        ::RegCloseKey(m_hKey);
    // Reset even when already null, so Close may run any number of times; the guards and the
    // destructor both call it.
    m_hKey = nullptr;
}

DWORD RegValueHelper::GetDWORD(const CString& strSubKey, const CString& strName, DWORD dwDefault)
{
    auto leave = MakeOnLeave([this] { Close(); });
    if (!Open(strSubKey))
        return dwDefault;
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cb = sizeof(dwValue);
    // Example: a REG_QWORD, or a REG_DWORD stored with 2 bytes, gives the default rather than a
    // partly filled value.
    if (::RegQueryValueExW(m_hKey, strName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cb) != ERROR_SUCCESS ||
        dwType != REG_DWORD || cb != sizeof(dwValue))
        return dwDefault;
    return dwValue;
}

CString RegValueHelper::GetString(const CString& strSubKey, const CString& strName, const CString& strDefault)
{
    auto leave = MakeOnLeave([this] { Close(); });
    if (!Open(strSubKey))
        return strDefault;
    wchar_t buffer[kMaxStringChars] = {};
    DWORD dwType = 0;
    DWORD cb = sizeof(buffer);
    // A value larger than the 256-byte buffer fails the query with ERROR_MORE_DATA and gives the
    // default.
    if (::RegQueryValueExW(m_hKey, strName, nullptr, &dwType, reinterpret_cast<BYTE*>(buffer), &cb) != ERROR_SUCCESS)
        return strDefault;
    if ((dwType != REG_SZ && dwType != REG_EXPAND_SZ) || (cb % sizeof(wchar_t)) != 0)
        return strDefault;
    // The buffer was zeroed: a text that filled it completely without a terminator is not taken.
    size_t nChars = wcsnlen(buffer, kMaxStringChars);
    // Example: 128 characters with no zero inside the buffer give nChars 128 and the default; 127
    // characters give the text.
    if (nChars >= static_cast<size_t>(kMaxStringChars))
        return strDefault;
    return CString(buffer, static_cast<int>(nChars));
}

int RegValueHelper::SetDWORD(HKEY hRoot, const CString& strSubKey, const CString& strName, DWORD dwValue)
{
    auto leave = MakeOnLeave([this] { Close(); });
    if (!OpenOrCreate(hRoot, strSubKey))
        return 0;
    ::RegSetValueExW(m_hKey, strName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    return 1;
}

int RegValueHelper::SetString(HKEY hRoot, const CString& strSubKey, const CString& strName, const wchar_t* pszValue)
{
    if (!pszValue)
        return 1;
    auto leave = MakeOnLeave([this] { Close(); });
    if (!OpenOrCreate(hRoot, strSubKey))
        return 0;
    // The byte count includes the terminating zero, so a 5-character text writes 12 bytes.
    DWORD cb = static_cast<DWORD>((wcslen(pszValue) + 1) * sizeof(wchar_t));
    ::RegSetValueExW(m_hKey, strName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), cb);
    return 1;
}
