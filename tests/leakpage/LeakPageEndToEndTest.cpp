// The real program from a copy of the program folder with the shipped engine, lists and demo
// packages, as a user drives it: started on tab 1 it scans, one click repairs the high-risk patches;
// the machine's keys and the logs show what was done, and a screenshot of each state is kept beside
// the tests ("leakpage_e2e_scanned.png", "leakpage_e2e_repaired.png").
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "LeakFixture.h"
#include "ProgramCopy.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

namespace {

const wchar_t kInstalledKey[] = L"SOFTWARE\\MVSoft\\REVizi\\Installed";
// The shipped 64-bit list: two high-risk patches (ticked at first) and two optional ones.
const wchar_t* const kHighRisk[] = {L"KB9100101", L"KB9100102"};
const wchar_t* const kOptional[] = {L"KB9100103", L"KB9100104"};

bool WaitFor(const std::function<bool()>& condition) { return mt_test::WaitUntil(condition); }

bool FileHas(const std::wstring& path, const std::string& text)
{
    return mt_test::ReadFileBytes(path).find(text) != std::string::npos;
}

// The demo packages' values under HKLM, as they were before the test and again after it.
class InstalledValues
{
public:
    InstalledValues()
    {
        for (const wchar_t* name : kHighRisk)
            Remove(name);
        for (const wchar_t* name : kOptional)
            Remove(name);
    }
    ~InstalledValues()
    {
        for (const wchar_t* name : kHighRisk)
            Remove(name);
        for (const wchar_t* name : kOptional)
            Remove(name);
        // The keys the installers made go too, as long as nothing else is in them.
        for (const wchar_t* key : {kInstalledKey, L"SOFTWARE\\MVSoft\\REVizi", L"SOFTWARE\\MVSoft"})
            DeleteIfEmpty(key);
    }
    InstalledValues(const InstalledValues&) = delete;
    InstalledValues& operator=(const InstalledValues&) = delete;

    static bool Has(const wchar_t* name)
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalledKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
            return false;
        DWORD value = 0, size = sizeof(value), type = 0;
        bool bHas = RegQueryValueExW(hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                    type == REG_DWORD && value == 1;
        RegCloseKey(hKey);
        return bHas;
    }

private:
    static void DeleteIfEmpty(const wchar_t* path)
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
            return;
        DWORD subKeys = 1, values = 1;
        bool empty = RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subKeys == 0 && values == 0;
        RegCloseKey(hKey);
        if (empty)
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY, 0);
    }
    static void Remove(const wchar_t* name)
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalledKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
            return;
        RegDeleteValueW(hKey, name);
        RegCloseKey(hKey);
    }
};

std::vector<HWND> MainWindows(const std::wstring& exe)
{
    std::vector<HWND> out;
    for (HWND hWnd : mt_app::VisibleWindowsOf(exe))
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        if (rc.right - rc.left >= 600 && rc.bottom - rc.top >= 400)
            out.push_back(hWnd);
    }
    return out;
}

// The colour shown at a client point of the window.
COLORREF ColourAt(HWND hWnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hWnd, &pt);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

bool IsButtonGreen(COLORREF c) { return GetGValue(c) > GetRValue(c) + 50 && GetGValue(c) > GetBValue(c) + 40; }

// Keeps a picture of the window beside the tests; true when it was written.
bool Screenshot(const std::wstring& title, const std::wstring& file)
{
    std::wstring shot = mt_app::ModuleFolder() + L"wndshot.exe";
    std::wstring cmd = L"\"" + shot + L"\" \"" + title + L"\" \"" + mt_app::ModuleFolder() + file + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(shot.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, mt_test::kHangMs);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code == 0;
}

// A click at a client point, as the mouse gives it; the pointer stands there too, so the window's
// own mouse tracking agrees with the messages.
void ClickAt(HWND hWnd, int x, int y)
{
    POINT screen = {x, y};
    ClientToScreen(hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
    LPARAM lPoint = MAKELPARAM(x, y);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, lPoint);
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    PostMessageW(hWnd, WM_LBUTTONUP, 0, lPoint);
}

TEST(LeakPageEndToEnd, ScanAndOneClickRepairWithTheShippedLists)
{
    mt_test::TempDir dir;
    ASSERT_TRUE(mt_app::CopyProgram(dir.Path()));
    const std::wstring bin = mt_app::ModuleFolder();
    for (const wchar_t* list : {L"REVizi_X64.xml", L"REVizi_X86.xml"})
        ASSERT_TRUE(CopyFileW((bin + list).c_str(), (dir.Path() + list).c_str(), FALSE)) << list;
    ASSERT_TRUE(mt_app::CopyTree(bin + L"patches", dir.Path()));
    const std::wstring exe = dir.Path() + L"MorvelTavrin.exe";
    InstalledValues values;
    leaktest::RunCountGuard runCount;
    // Only a test that failed leaves the program running.
    mt_app::ProcessesEndedOnExit ended(exe);

    // Started on tab 1: its first visit sets the engine up and scans.
    CKernelHandle program(mt_app::StartProgram(exe, L"1"));
    ASSERT_TRUE(program.IsValid());
    ASSERT_TRUE(WaitFor([&] { return MainWindows(exe).size() == 1; }));
    HWND hMain = MainWindows(exe)[0];
    const std::wstring operateLog = dir.Path() + L"operate.log";
    const std::wstring engineLog = dir.Path() + L"REViziRepair.log";
    ASSERT_TRUE(WaitFor([&] { return FileHas(operateLog, "漏洞扫描完成：高危2个，可选2个"); }));
    // The 64-bit list: its four patches checked, all missing.
    EXPECT_TRUE(WaitFor([&] { return FileHas(engineLog, "scan: 4 patches checked, 4 missing"); }));

    // Page origin (160, 40); "LoudongxiufuYijianxiufu" at "-200,38,-40,84" of the 740 x 560 page.
    const int xRepair = 160 + 740 - 200, yRepair = 40 + 38;
    EXPECT_TRUE(WaitFor([&] { return IsButtonGreen(ColourAt(hMain, xRepair + 20, yRepair + 23)); }));
    wchar_t title[128] = {};
    GetWindowTextW(hMain, title, 128);
    EXPECT_TRUE(Screenshot(title, L"leakpage_e2e_scanned.png"));

    ClickAt(hMain, xRepair + 80, yRepair + 23);
    ASSERT_TRUE(WaitFor([&] { return FileHas(operateLog, "漏洞修复完成，共修复2个"); }));
    for (const wchar_t* name : kHighRisk)
        EXPECT_TRUE(InstalledValues::Has(name)) << name;
    for (const wchar_t* name : kOptional)
        EXPECT_FALSE(InstalledValues::Has(name)) << name;
    EXPECT_EQ(runCount.Added(), 2u);
    EXPECT_TRUE(FileHas(operateLog, "开始修复2个补丁"));
    EXPECT_TRUE(FileHas(engineLog, "patch 9100102 installed; a restart completes it"));
    // Nothing is left in "temp\".
    std::vector<std::wstring> left = leaktest::FilesIn(dir.Path() + L"temp\\");
    EXPECT_TRUE(left.empty()) << left.size();
    EXPECT_TRUE(Screenshot(title, L"leakpage_e2e_repaired.png"));

    // "LoudongxiufuGuanbi" at "-68,10,-16,34" of the page: the page's own exit ends the program (the
    // exit's own bounds keep that short; only a hang runs out this wait).
    ClickAt(hMain, 160 + 740 - 42, 40 + 22);
    EXPECT_EQ(WaitForSingleObject(program.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
