#pragma once
// Small registry value reader and writer under one root key (every user passes HKEY_CURRENT_USER).
// Each operation opens the sub-key, does its one read or write and closes the key again on every
// way out. Reading never creates a key.
#include <windows.h>

#include "platform/String.h"

class RegValueHelper
{
public:
    // Longest string value read, its terminating zero included.
    static constexpr int kMaxStringChars = 128;

    explicit RegValueHelper(HKEY hRootKey = HKEY_CURRENT_USER) : m_hRootKey(hRootKey) {}
    ~RegValueHelper() { Close(); }
    RegValueHelper(const RegValueHelper&) = delete;
    RegValueHelper& operator=(const RegValueHelper&) = delete;

    // A REG_DWORD of exactly 4 bytes, else the default.
    DWORD GetDWORD(const CString& strSubKey, const CString& strName, DWORD dwDefault);
    // A REG_SZ or REG_EXPAND_SZ of an even byte count whose text ends inside kMaxStringChars
    // characters, else the default. A value without its terminating zero is read only up to its own
    // length, never beyond it.
    CString GetString(const CString& strSubKey, const CString& strName, const CString& strDefault);
    // 1 when written, 0 when the key could be neither opened nor created under hRoot.
    int SetDWORD(HKEY hRoot, const CString& strSubKey, const CString& strName, DWORD dwValue);
    // As SetDWORD; a null text writes nothing and returns 1.
    int SetString(HKEY hRoot, const CString& strSubKey, const CString& strName, const wchar_t* pszValue);

private:
    static constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;  // 0x2001F
    bool Open(const CString& strSubKey);
    bool OpenOrCreate(HKEY hRoot, const CString& strSubKey);
    void Close();

    HKEY m_hRootKey;
    HKEY m_hKey = nullptr;
};
