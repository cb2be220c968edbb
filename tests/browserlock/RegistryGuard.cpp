/*
 * Takes a snapshot of a registry key's values when a guard is built and puts them back when it is
 * destroyed, or deletes the key if it was absent at that time. Small helpers read a string, write
 * a value and test whether a key exists. Each function reaches the registry through the local Key
 * wrapper, where a null handle means the open or create failed. Build the guard before the test
 * touches the key, because the destructor restores only what the constructor saw.
 */
#include "RegistryGuard.h"

namespace {

class Key
{
public:
    Key(HKEY root, const std::wstring& path, REGSAM access, bool create)
    {
        LONG rc = create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr)
                         : RegOpenKeyExW(root, path.c_str(), 0, access, &key_);
        // Forcing null on any failure makes Get() the single success test and keeps the destructor
        // from closing a handle that was never opened.
        if (rc != ERROR_SUCCESS) key_ = nullptr;
    }
    ~Key()
    {
        if (key_) RegCloseKey(key_);
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

RegistryGuard::RegistryGuard(HKEY root, const std::wstring& path) : root_(root),
                                                                    path_(path)
{
    Key key(root, path, KEY_READ, false);
    existed_ = key.Get() != nullptr;
    if (!existed_) return;
    // Values are enumerated by index until the call fails, which ends the loop. Each value takes
    // two calls: one without a data buffer to learn its type and byte size, then one that reads
    // into a buffer of that size.
    for (DWORD i = 0;; ++i)
    {
        wchar_t name[16384];
        DWORD chars = ARRAYSIZE(name), type = 0, size = 0;
        if (RegEnumValueW(key.Get(), i, name, &chars, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        Value v{std::wstring(name, chars), type, std::vector<BYTE>(size)};
        // chars is in/out: the first call left the name length in it, so it must be reset to the
        // buffer capacity before the second call.
        chars = ARRAYSIZE(name);
        RegEnumValueW(key.Get(), i, name, &chars, nullptr, &type, size ? v.data.data() : nullptr, &size);
        values_.push_back(v);
    }
}

RegistryGuard::~RegistryGuard()
{
    if (!existed_)
    {
        RegDeleteTreeW(root_, path_.c_str());
        RegDeleteKeyW(root_, path_.c_str());
        return;
    }
    Key key(root_, path_, KEY_ALL_ACCESS, true);
    // Names are collected first and deleted afterwards, since deleting during an index walk would
    // shift later values down and skip them.
    std::vector<std::wstring> now;
    for (DWORD i = 0;; ++i)
    {
        wchar_t name[16384];
        DWORD chars = ARRAYSIZE(name);
        if (RegEnumValueW(key.Get(), i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        now.emplace_back(name, chars);
    }
    // An empty name maps to null, which is the key's default value. Clearing every current value
    // first drops anything the test added before the snapshot is written back with its original
    // types.
    for (const std::wstring& name : now) RegDeleteValueW(key.Get(), name.empty() ? nullptr : name.c_str());
    for (const Value& v : values_)
        RegSetValueExW(key.Get(), v.name.empty() ? nullptr : v.name.c_str(), 0, v.type,
                       v.data.empty() ? nullptr : v.data.data(), DWORD(v.data.size()));
}

std::wstring ReadRegString(HKEY root, const std::wstring& path, const wchar_t* name)
{
    Key key(root, path, KEY_QUERY_VALUE, false);
    wchar_t buffer[4096] = {};
    // One wchar_t is held back so the zeroed last slot stays a terminator. For example, 4096 chars
    // allow at most 8190 bytes, so data with no terminator still ends.
    DWORD size = sizeof buffer - sizeof(wchar_t), type = 0;
    if (!key.Get() || RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
                          ERROR_SUCCESS)
        return std::wstring();
    return buffer;
}

bool WriteRegValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    Key key(root, path, KEY_SET_VALUE, true);
    return key.Get() &&
           RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::wstring& path)
{
    Key key(root, path, KEY_QUERY_VALUE, false);
    return key.Get() != nullptr;
}
