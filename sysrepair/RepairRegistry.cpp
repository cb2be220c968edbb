#include "sysrepair/RepairRegistry.h"

#include <cstring>
#include <vector>

#include "sysrepair/RegKey.h"
#include "sysrepair/RepairText.h"

std::wstring RegistryDataToText(DWORD type, const BYTE* data, DWORD bytes)
{
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || !data)
        return {};
    std::size_t units = bytes / sizeof(wchar_t);
    std::wstring text(units, L'\0');
    std::memcpy(text.data(), data, units * sizeof(wchar_t));
    std::size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

LONG ReadValueText(HKEY key, const wchar_t* name, std::wstring& text)
{
    text.clear();
    // Most values fit the first buffer: one call instead of asking for the size first.
    std::vector<BYTE> data(1024);
    DWORD type = 0;
    LONG status = ERROR_MORE_DATA;
    // The value may grow between two calls; a few rounds settle it.
    for (int round = 0; round < 4 && status == ERROR_MORE_DATA; ++round)
    {
        DWORD bytes = static_cast<DWORD>(data.size() - sizeof(wchar_t));
        status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &bytes);
        if (status == ERROR_MORE_DATA)
        {
            data.resize(bytes + sizeof(wchar_t));
            continue;
        }
        if (status != ERROR_SUCCESS)
            return status;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return ERROR_UNSUPPORTED_TYPE;
        text = RegistryDataToText(type, data.data(), bytes);
        return ERROR_SUCCESS;
    }
    return status;
}

LONG WriteValueText(HKEY key, const wchar_t* name, std::wstring_view text)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

LONG ReadRegString(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t (&out)[kRepairTextChars], bool view64)
{
    return ReadRegStringTo(root, path, name, out, kRepairTextChars, view64);
}

LONG ReadRegStringTo(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t* out, std::size_t outChars,
                     bool view64)
{
    if (!out || outChars == 0)
        return ERROR_INVALID_PARAMETER;
    out[0] = L'\0';
    RegKey key;
    LONG status = key.Open(root, path, KEY_READ | ViewAccess(view64));
    if (status != ERROR_SUCCESS)
        return status;
    std::wstring text;
    status = ReadValueText(key.Get(), name, text);
    if (status == ERROR_SUCCESS)
        CopyToField(out, outChars, text);
    return status;
}

LONG WriteRegString(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text, bool view64)
{
    RegKey key;
    LONG status = key.Open(root, path, KEY_SET_VALUE | ViewAccess(view64));
    if (status != ERROR_SUCCESS)
        return status;
    return WriteValueText(key.Get(), name, text ? std::wstring_view(text) : std::wstring_view());
}

LONG WriteRegDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD value, bool view64)
{
    RegKey key;
    LONG status = key.Open(root, path, KEY_SET_VALUE | ViewAccess(view64));
    if (status != ERROR_SUCCESS)
        return status;
    return RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

int CreateRegSubkey(HKEY root, const wchar_t* parent, const wchar_t* child, bool view64)
{
    RegKey parentKey;
    if (parentKey.Open(root, parent, KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY | ViewAccess(view64)) != ERROR_SUCCESS)
        return -1;
    RegKey childKey;
    if (childKey.Create(parentKey.Get(), child, KEY_READ | ViewAccess(view64)) != ERROR_SUCCESS)
        return -1;
    return 0;
}

BOOL DeleteRegItemValue(const RegistryRepairRecord& item)
{
    if (!item.keyPath[0])
        return FALSE;
    RegKey key;
    LONG status = key.Open(HKEY_LOCAL_MACHINE, item.keyPath, KEY_SET_VALUE | ViewAccess(item.is64 != 0));
    if (status == ERROR_SUCCESS)
        status = RegDeleteValueW(key.Get(), item.valueName);
    return status == ERROR_SUCCESS || IsAbsent(status);
}
