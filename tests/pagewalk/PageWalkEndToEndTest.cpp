// The real program from a copy of the program folder, walked as a user walks it: every maintenance
// page's main action run to its end in one session (clean-up scan and clean, a boot item disabled,
// optimisation scan and acceleration, vulnerability scan and repair, system repair scan and run).
// What each page tells the user at the end (its own final line, written to the operation log) is
// held against what really happened on disk and in the registry, and each page is captured into
// "screenshots\walk_*.png" beside the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LeakFixture.h"
#include "ProgramCopy.h"
#include "RepairTestSupport.h"
#include "ScreenCheck.h"
#include "TempDir.h"
#include "Waits.h"
#include "sysrepair/SysRepair.h"

namespace {

using checkup_e2e::ClickClientPoint;
using checkup_e2e::ControlCentre;
using checkup_e2e::SaveWindowShot;

// Pages sit at (160, 40) of the 900 x 600 main window; the page bar's tabs are 48 high from y 40.
const POINT kPageOrigin = {160, 40};
const SIZE kPageSize = {740, 560};
enum PageTab
{
    kTabLeak = 1,
    kTabRepair = 2,
    kTabOptimise = 3,
    kTabClean = 4,
    kTabBoot = 6,
};

bool WaitFor(const std::function<bool()>& condition, DWORD dwTimeoutMs = mt_test::kHangMs)
{
    return mt_test::WaitUntil(condition, dwTimeoutMs);
}

// The logs are written in the ANSI code page (936 here).
std::string Ansi(const wchar_t* text)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

// The number right after the last occurrence of the text; -1 when the text is not there.
long NumberAfter(const std::string& log, const wchar_t* text)
{
    const std::string part = Ansi(text);
    size_t at = log.rfind(part);
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + part.size(), nullptr, 10);
}

int CountOf(const std::string& text, const wchar_t* what)
{
    const std::string part = Ansi(what);
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

HWND MainWindow(const std::wstring& exe)
{
    for (HWND hWnd : mt_app::VisibleWindowsOf(exe))
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        if (rc.right - rc.left == 900 && rc.bottom - rc.top == 600)
            return hWnd;
    }
    return nullptr;
}

COLORREF ColourAt(HWND hWnd, POINT client)
{
    ClientToScreen(hWnd, &client);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, client.x, client.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

bool IsGreen(COLORREF c) { return GetGValue(c) > GetRValue(c) + 50 && GetGValue(c) > GetBValue(c) + 40; }

int FilesIn(const std::wstring& folder)
{
    return static_cast<int>(leaktest::FilesIn(folder).size());
}

void WriteFileOfSize(const std::wstring& path, DWORD size)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<char> bytes(size, 'j');
    DWORD written = 0;
    WriteFile(h, bytes.data(), size, &written, nullptr);
    CloseHandle(h);
}

void WriteUtf8(const std::wstring& path, const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// The raw data of a registry value; empty when it is not there.
std::vector<BYTE> ValueData(HKEY root, const wchar_t* key, const wchar_t* name)
{
    DWORD size = 0;
    if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::vector<BYTE> data(size);
    if (RegGetValueW(root, key, name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return {};
    data.resize(size);
    return data;
}

// The settings the optimiser's items change.
struct Setting
{
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
};
const wchar_t kDesktop[] = L"Control Panel\\Desktop";
const wchar_t kTcpip[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
const wchar_t kFileSystem[] = L"SYSTEM\\CurrentControlSet\\Control\\FileSystem";
const Setting kSettings[] = {
    {HKEY_CURRENT_USER, kDesktop, L"MenuShowDelay"},
    {HKEY_CURRENT_USER, kDesktop, L"AutoEndTasks"},
    {HKEY_CURRENT_USER, kDesktop, L"WaitToKillAppTimeout"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control", L"WaitToKillServiceTimeout"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
     L"DisablePagingExecutive"},
    {HKEY_LOCAL_MACHINE, kTcpip, L"DefaultTTL"},
    {HKEY_LOCAL_MACHINE, kTcpip, L"Tcp1323Opts"},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"MaxConnectionsPerServer"},
    {HKEY_LOCAL_MACHINE, kFileSystem, L"NtfsDisableLastAccessUpdate"},
    {HKEY_LOCAL_MACHINE, kFileSystem, L"NtfsDisable8dot3NameCreation"},
};

std::vector<std::vector<BYTE>> SettingValues()
{
    std::vector<std::vector<BYTE>> values;
    for (const Setting& s : kSettings)
        values.push_back(ValueData(s.root, s.key, s.name));
    return values;
}

// Findings of the system repair back-end as the page lists and ticks them (advice 1 to 4).
int RepairFindings()
{
    SysRepairItemList items;
    for (int type = 0; type < 5; ++type)
        ScanSysItems(items, type);
    int n = 0;
    for (const SysRepairItem& item : items)
        n += item.advice >= kAdviceDelete && item.advice <= kAdviceProtectHomePage ? 1 : 0;
    return n;
}

// The demo patches the shipped lists offer; their installers' values are put back at the end.
const wchar_t kInstalledKey[] = L"SOFTWARE\\MVSoft\\REVizi\\Installed";
const wchar_t* const kDemoPatches[] = {L"KB9100101", L"KB9100102", L"KB9100103", L"KB9100104"};

int PatchesInstalled()
{
    int n = 0;
    for (const wchar_t* name : kDemoPatches)
    {
        DWORD value = 0, size = sizeof(value);
        n += RegGetValueW(HKEY_LOCAL_MACHINE, kInstalledKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
                         ERROR_SUCCESS &&
                     value == 1
                 ? 1
                 : 0;
    }
    return n;
}

class PageWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mt_app::CopyProgram(m_dir.Path()));
        const std::wstring bin = mt_app::ModuleFolder();
        for (const wchar_t* name : {L"rpr.bin", L"Zhuye.xml", L"REVizi_X64.xml", L"REVizi_X86.xml"})
            ASSERT_TRUE(CopyFileW((bin + name).c_str(), (m_dir.Path() + name).c_str(), FALSE)) << name;
        ASSERT_TRUE(mt_app::CopyTree(bin + L"patches", m_dir.Path()));
        m_exe = m_dir.Path() + L"MorvelTavrin.exe";
        for (const Setting& s : kSettings)
            m_guards.push_back(std::make_unique<ValueGuard>(s.root, s.key, s.name));
        for (const wchar_t* name : kDemoPatches)
            m_guards.push_back(std::make_unique<ValueGuard>(HKEY_LOCAL_MACHINE, kInstalledKey, name));
        for (const wchar_t* key : {kRunKey, kDisabledRunKey})
            m_guards.push_back(std::make_unique<ValueGuard>(HKEY_CURRENT_USER, key, kBootItem));
    }
    void TearDown() override { mt_app::EndProcessesOf(m_exe); }

    std::string OperateLog() const { return mt_test::ReadFileBytes(m_dir.Path() + L"operate.log"); }
    bool LogHas(const wchar_t* text) const { return OperateLog().find(Ansi(text)) != std::string::npos; }
    void Shot(const wchar_t* file) const { EXPECT_TRUE(SaveWindowShot(m_hMain, file)) << file; }
    void SelectTab(int nTab) const { ASSERT_TRUE(ClickClientPoint(m_hMain, POINT{80, 40 + 48 * nTab + 24})); }
    POINT Control(const wchar_t* tab, const wchar_t* name) const
    {
        return ControlCentre(mt_app::ModuleFolder(), tab, name, kPageOrigin, kPageSize);
    }

    // Clean-up: its own rules over one junk folder of three files, scanned and cleaned.
    void WalkCleanup();
    void WalkBoot();
    void WalkOptimisation();
    void WalkVulnerabilities();
    void WalkSystemRepair();

    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kDisabledRunKey = L"Software\\MVSoft\\MVOptimize\\DisabledRun";
    static constexpr const wchar_t* kBootItem = L"MtWalkBoot";

    mt_test::TempDir m_dir;
    mt_test::TempDir m_junk;
    std::wstring m_exe;
    HWND m_hMain = nullptr;
    std::vector<std::unique_ptr<ValueGuard>> m_guards;
};

void PageWalk::WalkCleanup()
{
    // The landing page's one-click scan and the scan page's clean-now, at their places in our skin.
    const POINT kOneClickScan = {760, 449};
    const POINT kCleanNow = {780, 101};
    const POINT kCleanNowFace = {716, 101};
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"电脑清理界面初始化"); }));
    ASSERT_TRUE(ClickClientPoint(m_hMain, kOneClickScan));
    ASSERT_TRUE(WaitFor([&] { return IsGreen(ColourAt(m_hMain, kCleanNowFace)); })) << "the scan did not end";
    ASSERT_TRUE(ClickClientPoint(m_hMain, kCleanNow));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"本次清理掉"); })) << "the clean did not end";
    Shot(L"walk_1_cleanup.png");
    const int nLeft = FilesIn(m_junk.Path());
    EXPECT_EQ(nLeft, 0);
    EXPECT_EQ(NumberAfter(OperateLog(), L"本次清理掉"), 3 - nLeft);
}

void PageWalk::WalkBoot()
{
    // Row 0 of the start-up grid (20, 140 in the page; header 28, rows 50): its switch in column 4.
    const POINT kSwitch = {kPageOrigin.x + 20 + 567, kPageOrigin.y + 140 + 28 + 22};
    SelectTab(kTabBoot);
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"开机加速界面初始化"); }));
    // The switch is green once the item's row is listed and drawn, and the switch placed in it.
    ASSERT_TRUE(WaitFor([&] { return IsGreen(ColourAt(m_hMain, kSwitch)); })) << "no start-up item listed";
    ASSERT_TRUE(ClickClientPoint(m_hMain, kSwitch));
    const bool bDisabled =
        WaitFor([&] { return !ValueData(HKEY_CURRENT_USER, kDisabledRunKey, kBootItem).empty(); });
    Shot(L"walk_2_boot.png");
    EXPECT_TRUE(bDisabled) << OperateLog();
    EXPECT_TRUE(ValueData(HKEY_CURRENT_USER, kRunKey, kBootItem).empty());
    EXPECT_EQ(CountOf(OperateLog(), L"开机加速禁止启动失败"), 0);
}

void PageWalk::WalkOptimisation()
{
    SelectTab(kTabOptimise);
    // The boot category is left out: its rows are the machine's own start items.
    ASSERT_TRUE(ClickClientPoint(m_hMain, Control(L"tab.youhuajiashu", L"YouhuajiashuKaijijiashu")));
    const std::vector<std::vector<BYTE>> before = SettingValues();
    ASSERT_TRUE(ClickClientPoint(m_hMain, Control(L"tab.youhuajiashu", L"YouhuajiashuYijianshaomiao1")));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"扫描完成，共发现"); })) << "the optimise scan did not end";
    const long nFound = NumberAfter(OperateLog(), L"扫描完成，共发现");
    ASSERT_TRUE(ClickClientPoint(m_hMain, Control(L"tab.youhuajiashuyijianshaomiao", L"YouhuajiashuYijianjiashu")));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"优化完成，已加速"); })) << "the acceleration did not end";
    Shot(L"walk_3_optimisation.png");
    const std::vector<std::vector<BYTE>> after = SettingValues();
    int nChanged = 0;
    for (size_t i = 0; i < before.size(); ++i)
        nChanged += before[i] != after[i] ? 1 : 0;
    EXPECT_GT(nFound, 0);
    EXPECT_EQ(NumberAfter(OperateLog(), L"优化完成，已加速"), nChanged);
    EXPECT_EQ(nChanged + CountOf(OperateLog(), L"修复失败,名称为"), nFound);
}

void PageWalk::WalkVulnerabilities()
{
    SelectTab(kTabLeak);
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"漏洞扫描完成"); })) << "the patch scan did not end";
    const long nHighRisk = NumberAfter(OperateLog(), L"漏洞扫描完成：高危");
    const POINT repair = Control(L"tab.loudongxiufu", L"LoudongxiufuYijianxiufu");
    ASSERT_TRUE(WaitFor([&] { return IsGreen(ColourAt(m_hMain, POINT{repair.x - 60, repair.y})); }));
    ASSERT_TRUE(ClickClientPoint(m_hMain, repair));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"漏洞修复完成，共修复"); }, 2 * mt_test::kHangMs)) << "the repair did not end";
    Shot(L"walk_4_vulnerabilities.png");
    EXPECT_GT(nHighRisk, 0);
    EXPECT_EQ(PatchesInstalled(), nHighRisk);
    EXPECT_EQ(NumberAfter(OperateLog(), L"漏洞修复完成，共修复"), PatchesInstalled());
}

void PageWalk::WalkSystemRepair()
{
    SelectTab(kTabRepair);
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"个可选修复项目"); }))
        << "the system scan did not end";
    const int nFindings = RepairFindings();
    ASSERT_TRUE(ClickClientPoint(m_hMain, Control(L"tab.xitongxiufu", L"XitongxiufuLijixiufu")));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"修复完成，成功修复"); })) << "the run did not end";
    Shot(L"walk_5_system_repair.png");
    const int nLeft = RepairFindings();
    const std::string log = OperateLog();
    // Every ticked finding the run reports repaired is gone; those it could not repair are counted
    // as such and are still found.
    HKEY hMenu = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt\\MtWalk menu", 0,
                            KEY_READ, &hMenu),
              ERROR_SUCCESS);
    if (hMenu)
        RegCloseKey(hMenu);
    const std::string done = Ansi(L"修复完成，成功修复");
    const size_t at = log.rfind(done);
    ASSERT_NE(at, std::string::npos);
    char* pEnd = nullptr;
    const long nRepaired = std::strtol(log.c_str() + at + done.size(), &pEnd, 10);
    const std::string failedPart = Ansi(L"项，");
    const long nFailed = log.compare(static_cast<size_t>(pEnd - log.c_str()), failedPart.size(), failedPart) == 0
                             ? std::strtol(pEnd + failedPart.size(), nullptr, 10)
                             : 0;
    EXPECT_EQ(nRepaired, nFindings - nLeft);
    EXPECT_EQ(nFailed, nLeft);
    EXPECT_EQ(CountOf(log, L"系统修复出错"), nLeft);
}

TEST_F(PageWalk, EveryPagesMainActionEndsAndSaysWhatHappened)
{
    // Clean-up rules of our own: one known category over one folder of three files.
    for (int i = 0; i < 3; ++i)
        WriteFileOfSize(m_junk.Path() + L"junk" + std::to_wstring(i) + L".tmp", 64 * 1024);
    WriteUtf8(m_dir.Path() + L"mvclean.xml",
              L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean version=\"1\">\n"
              L"  <category id=\"1\" title=\"系统垃圾\"/>\n"
              L"  <item id=\"11\" category=\"1\" name=\"临时文件\"><folder path=\"" +
                  m_junk.Path() +
                  L"\"/></item>\n</mvclean>\n");
    // A start item of our own; a menu extension the system repair deletes.
    TestKey menu(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt\\MtWalk menu");
    {
        HKEY hRun = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hRun, nullptr),
                  ERROR_SUCCESS);
        const wchar_t command[] = L"C:\\windows\\system32\\notepad.exe";
        RegSetValueExW(hRun, kBootItem, 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof(command));
        RegCloseKey(hRun);
    }
    leaktest::RunCountGuard runCount;
    mt_app::UnmanagedWindows unmanaged({L"MorvelTavrin.exe"});
    mt_app::ProcessesEndedOnExit ended(m_exe);

    HANDLE hProgram = mt_app::StartProgram(m_exe, L"4");
    ASSERT_NE(hProgram, nullptr);
    CloseHandle(hProgram);
    ASSERT_TRUE(WaitFor([&] { return (m_hMain = MainWindow(m_exe)) != nullptr; }));

    WalkCleanup();
    WalkBoot();
    WalkOptimisation();
    WalkVulnerabilities();
    WalkSystemRepair();
}

}  // namespace
