// Owner of one open registry key.
#pragma once

#include <windows.h>

class RegKey
{
public:
    RegKey() = default;
    ~RegKey() { Reset(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept : m_key(other.m_key) { other.m_key = nullptr; }
    RegKey& operator=(RegKey&& other) noexcept;

    // Both replace the key held so far; the result is the registry status.
    LONG Open(HKEY root, const wchar_t* path, REGSAM access);
    LONG Create(HKEY root, const wchar_t* path, REGSAM access, DWORD* disposition = nullptr);

    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }
    void Reset();

private:
    HKEY m_key = nullptr;
};
