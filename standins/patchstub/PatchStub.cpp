// Stand-in patch installer: does what the trailer appended to this very file says, with no window.
// Writes the value where the patch's rule looks, counts its runs under HKCU "Software\MVSoft\REViziStub"
// ("RunCount") and exits with the trailer's code. Without a trailer it exits with 1 and does nothing.
#include <windows.h>

#include <cwctype>
#include <string>

#include "standins/patchstub/PatchTrailer.h"

namespace {

class RegKeyHolder
{
public:
    ~RegKeyHolder()
    {
        if (m_key) RegCloseKey(m_key);
    }
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool SplitRoot(const std::wstring& full, HKEY* root, std::wstring* sub)
{
    struct Root
    {
        const wchar_t* name;
        HKEY key;
    };
    static const Root roots[] = {{L"HKLM\\", HKEY_LOCAL_MACHINE}, {L"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE}, {L"HKCU\\", HKEY_CURRENT_USER}, {L"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER}};
    for (const Root& r : roots)
    {
        size_t n = wcslen(r.name);
        if (full.size() > n && _wcsnicmp(full.c_str(), r.name, n) == 0)
        {
            *root = r.key;
            *sub = full.substr(n);
            return true;
        }
    }
    return false;
}

bool IsDword(const std::wstring& data, DWORD* out)
{
    if (data.empty() || data.size() > 10) return false;
    unsigned long long v = 0;
    for (wchar_t c : data)
    {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + unsigned(c - L'0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *out = DWORD(v);
    return true;
}

// The 64-bit view always: that is where the engine's rules look unless they name the 32-bit one.
bool WriteInstalledMark(const PatchTrailer& t)
{
    if (t.key.empty()) return true;
    HKEY root;
    std::wstring sub;
    if (!SplitRoot(t.key, &root, &sub)) return false;
    RegKeyHolder key;
    if (RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.Out(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    DWORD number;
    if (IsDword(t.data, &number))
        return RegSetValueExW(key.Get(), t.value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                              sizeof number) == ERROR_SUCCESS;
    return RegSetValueExW(key.Get(), t.value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(t.data.c_str()),
                          DWORD((t.data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void CountRun()
{
    RegKeyHolder key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\MVSoft\\REViziStub", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
        return;
    DWORD count = 0, type = 0, size = sizeof count;
    if (RegQueryValueExW(key.Get(), L"RunCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof count)
        count = 0;
    ++count;
    RegSetValueExW(key.Get(), L"RunCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    // This very file by the path it was started by: the module name of a program started through a
    // path without a drive (a program folder reached by its \\?\unix\ path) is relative.
    wchar_t self[MAX_PATH * 2];
    DWORD n = ARRAYSIZE(self);
    if (!QueryFullProcessImageNameW(GetCurrentProcess(), 0, self, &n))
        n = GetModuleFileNameW(nullptr, self, ARRAYSIZE(self));
    if (n == 0 || n >= ARRAYSIZE(self)) return 1;
    PatchTrailer trailer;
    if (!trailer.ReadFromFile(self)) return 1;
    if (trailer.delayMs) Sleep(trailer.delayMs);
    bool written = WriteInstalledMark(trailer);
    CountRun();
    return written ? trailer.exitCode : 1603;
}
