// Entry point of the window tests. Under Wine without a window manager, every window that was ever
// active waits two seconds for the manager when it is hidden or destroyed. The tests run their
// windows unmanaged instead: the first start sets the driver option for this program only (in the
// test prefix), runs itself again, and removes the option when that run ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

const wchar_t kChildMark[] = L"MT_WINDOWS_UNMANAGED";

bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring AppKey()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\');
    return std::wstring(L"Software\\Wine\\AppDefaults\\") + (name ? name + 1 : path);
}

// Sets the option, runs this program again with the same command line, removes the option.
int RunUnmanaged()
{
    std::wstring key = AppKey();
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\X11 Driver").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &hKey, nullptr) == ERROR_SUCCESS)
    {
        const wchar_t value[] = L"N";
        RegSetValueExW(hKey, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value));
        RegCloseKey(hKey);
    }
    SetEnvironmentVariableW(kChildMark, L"1");
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    DWORD exitCode = 1;
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    return static_cast<int>(exitCode);
}

}  // namespace

int main(int argc, char** argv)
{
    if (UnderWine() && GetEnvironmentVariableW(kChildMark, nullptr, 0) == 0)
        return RunUnmanaged();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
