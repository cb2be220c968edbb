// Puts a registry key back as the test found it: the values it had, or no key at all.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class RegistryGuard
{
public:
    RegistryGuard(HKEY root, const std::wstring& path);
    ~RegistryGuard();
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

private:
    struct Value
    {
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
    };
    HKEY root_;
    std::wstring path_;
    bool existed_ = false;
    std::vector<Value> values_;
};

// Reads a string value; empty when absent.
std::wstring ReadRegString(HKEY root, const std::wstring& path, const wchar_t* name);
bool WriteRegValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD bytes);
bool KeyExists(HKEY root, const std::wstring& path);
