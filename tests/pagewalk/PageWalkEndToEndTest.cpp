// The real program from a copy of the program folder, walked as a user walks it: every maintenance
// page's main action run to its end in one session (clean-up scan and clean, a boot item disabled,
// optimisation scan and acceleration, vulnerability scan and repair, system repair scan and run),
// then the program closed by its own button. The walk is made twice over the same seeds: once where
// everything can be done, and once where one thing per page cannot (a junk file held open, a start
// item whose disabled-items key takes no values, a damaged patch package, a dead shortcut held
// open). What each page tells the user at the end (its own final line, written to the operation
// log, and the red note of a failed row on the screen) is held against what really happened on disk
// and in the registry, and each page is captured into "screenshots\walk_*.png" beside the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DanglingShortcut.h"
#include "LeakFixture.h"
#include "ProgramCopy.h"
#include "RepairTestSupport.h"
#include "ScreenCheck.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"
#include "sysrepair/SysRepair.h"

namespace {

using checkup_e2e::ClickClientPoint;
using checkup_e2e::ClientPixel;
using checkup_e2e::ControlCentre;
using checkup_e2e::ControlRect;
using checkup_e2e::DanglingShortcut;
using checkup_e2e::Hue;
using checkup_e2e::PixelsIn;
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

bool PatchInstalled(const wchar_t* name)
{
    DWORD value = 0, size = sizeof(value);
    return RegGetValueW(HKEY_LOCAL_MACHINE, kInstalledKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
               ERROR_SUCCESS &&
           value == 1;
}

int PatchesInstalled()
{
    int n = 0;
    for (const wchar_t* name : kDemoPatches)
        n += PatchInstalled(name) ? 1 : 0;
    return n;
}

// Opens the file without sharing its deletion: nobody else can delete it while the handle lives.
HANDLE Hold(const std::wstring& path)
{
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Inverts bytes in the middle of the file: its size stays, its hash does not.
bool Damage(const std::wstring& path)
{
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    const DWORD size = file.IsValid() ? GetFileSize(file.Get(), nullptr) : 0;
    if (size < 64)
        return false;
    std::vector<char> bytes(32);
    DWORD done = 0;
    if (SetFilePointer(file.Get(), static_cast<LONG>(size / 2), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(file.Get(), bytes.data(), 32, &done, nullptr) || done != 32)
        return false;
    for (char& c : bytes)
        c = static_cast<char>(~c);
    return SetFilePointer(file.Get(), static_cast<LONG>(size / 2), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           WriteFile(file.Get(), bytes.data(), 32, &done, nullptr) && done == 32;
}

// Whether a line of the log holds both texts.
bool LineHas(const std::string& log, const wchar_t* first, const std::wstring& second)
{
    const std::string a = Ansi(first);
    const std::string b = Ansi(second.c_str());
    for (size_t at = log.find(a); at != std::string::npos; at = log.find(a, at + a.size()))
    {
        const size_t begin = log.rfind('\n', at);
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(begin == std::string::npos ? 0 : begin, end - begin);
        if (line.find(b) != std::string::npos)
            return true;
    }
    return false;
}

// One walk over the seeds: everything done, or one thing per page left undoable.
struct WalkCase
{
    const char* pszName;
    bool bFailing;
};

class PageWalk : public ::testing::TestWithParam<WalkCase>
{
protected:
    void SetUp() override
    {
        m_bFailing = GetParam().bFailing;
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
    // Only a walk that failed leaves the program running.
    void TearDown() override { mt_app::EndProcessesOf(m_exe); }

    std::string OperateLog() const { return mt_test::ReadFileBytes(m_dir.Path() + L"operate.log"); }
    bool LogHas(const std::wstring& text) const { return OperateLog().find(Ansi(text.c_str())) != std::string::npos; }
    void Shot(const wchar_t* file) const
    {
        const std::wstring name = std::wstring(L"walk_") + (m_bFailing ? L"fail_" : L"") + file;
        EXPECT_TRUE(SaveWindowShot(m_hMain, name.c_str())) << name.c_str();
    }
    void SelectTab(int nTab) const { ASSERT_TRUE(ClickClientPoint(m_hMain, POINT{80, 40 + 48 * nTab + 24})); }
    POINT Control(const wchar_t* tab, const wchar_t* name) const
    {
        return ControlCentre(mt_app::ModuleFolder(), tab, name, kPageOrigin, kPageSize);
    }
    RECT List(const wchar_t* tab, const wchar_t* name) const
    {
        return ControlRect(mt_app::ModuleFolder(), tab, name, kPageOrigin, kPageSize);
    }

    // Seeds of both walks, and on the failing one what makes one thing per page undoable.
    void Seed();
    void WalkCleanup();
    void WalkBoot();
    void WalkOptimisation();
    void WalkVulnerabilities();
    void WalkSystemRepair();
    void Close();

    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kDisabledRunKey = L"Software\\MVSoft\\MVOptimize\\DisabledRun";
    static constexpr const wchar_t* kBootItem = L"MtWalkBoot";
    static constexpr const wchar_t* kDamagedPatch = L"KB9100101";
    static constexpr const wchar_t* kDeadLink = L"MtWalk gone";
    static constexpr const wchar_t* kMenuExtension = L"Software\\Microsoft\\Internet Explorer\\MenuExt\\MtWalk menu";

    bool m_bFailing = false;
    mt_test::TempDir m_dir;
    mt_test::TempDir m_junk;
    std::wstring m_exe;
    CKernelHandle m_hProgram;
    HWND m_hMain = nullptr;
    std::vector<std::unique_ptr<ValueGuard>> m_guards;
    std::unique_ptr<TestKey> m_menu;
    std::unique_ptr<DanglingShortcut> m_link;
    std::unique_ptr<DeniedValues> m_deniedBoot;
    CKernelHandle m_heldJunk;
    CKernelHandle m_heldLink;
};

void PageWalk::Seed()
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
    // A start item of our own; a menu extension and a dead shortcut the system repair deletes.
    m_menu = std::make_unique<TestKey>(HKEY_CURRENT_USER, kMenuExtension);
    m_link = std::make_unique<DanglingShortcut>(std::wstring(kDeadLink) + L".lnk", m_junk.Path() + L"gone\\app.exe");
    ASSERT_TRUE(m_link->ok);
    {
        HKEY hRun = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hRun, nullptr),
                  ERROR_SUCCESS);
        const wchar_t command[] = L"C:\\windows\\system32\\notepad.exe";
        RegSetValueExW(hRun, kBootItem, 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof(command));
        RegCloseKey(hRun);
    }
    if (!m_bFailing)
        return;
    m_heldJunk.Reset(Hold(m_junk.Path() + L"junk0.tmp"));
    ASSERT_TRUE(m_heldJunk.IsValid());
    m_heldLink.Reset(Hold(m_link->Path()));
    ASSERT_TRUE(m_heldLink.IsValid());
    ASSERT_TRUE(Damage(m_dir.Path() + L"patches\\MV-" + kDamagedPatch + L"-x64.exe"));
    // The key the engine moves a disabled item's value to exists and takes no values.
    HKEY hDisabled = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kDisabledRunKey, 0, nullptr, 0, KEY_READ, nullptr, &hDisabled, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(hDisabled);
    m_deniedBoot = std::make_unique<DeniedValues>(HKEY_CURRENT_USER, kDisabledRunKey);
    ASSERT_TRUE(m_deniedBoot->Ok());
}

void PageWalk::WalkCleanup()
{
    // The landing page's one-click scan and the scan page's clean-now, at their places in our skin.
    const POINT kOneClickScan = {760, 449};
    const POINT kCleanNow = {780, 101};
    const POINT kCleanNowFace = {716, 101};
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"电脑清理界面初始化"); }));
    ASSERT_TRUE(ClickClientPoint(m_hMain, kOneClickScan));
    ASSERT_TRUE(WaitFor([&] { return IsGreen(ClientPixel(m_hMain, kCleanNowFace)); })) << "the scan did not end";
    ASSERT_TRUE(ClickClientPoint(m_hMain, kCleanNow));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"本次清理掉"); })) << "the clean did not end";
    // The item's row shows its green done mark only when its folder was emptied; else it keeps its
    // "清理" for another try.
    const RECT rcList = List(L"tab.diannaoqingliyijianshaomiao", L"DiannaoqingliYijiansaomiaoTreectrl");
    if (m_bFailing)
        EXPECT_EQ(PixelsIn(m_hMain, rcList, Hue::kGreen), 0);
    else
        EXPECT_TRUE(WaitFor([&] { return PixelsIn(m_hMain, rcList, Hue::kGreen) > 0; })) << "no done mark";
    Shot(L"1_cleanup.png");
    // The final texts count what the folder shows: files removed, and files in use and still there.
    const int nLeft = FilesIn(m_junk.Path());
    EXPECT_EQ(nLeft, m_bFailing ? 1 : 0);
    const std::wstring removed = L"本次清理掉" + std::to_wstring(3 - nLeft) + L"个文件，";
    EXPECT_TRUE(LogHas(nLeft == 0 ? removed + L"请保持清理习惯哦"
                                  : removed + std::to_wstring(nLeft) + L"个文件被占用，无法删除"))
        << OperateLog();
    EXPECT_TRUE(LogHas(nLeft == 0 ? L"清理完成，共节省" : L"清理结束，共节省"));
}

void PageWalk::WalkBoot()
{
    // Row 0 of the start-up grid (20, 140 in the page; header 28, rows 50): its switch in column 4.
    const POINT kSwitch = {kPageOrigin.x + 20 + 567, kPageOrigin.y + 140 + 28 + 22};
    SelectTab(kTabBoot);
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"开机加速界面初始化"); }));
    // The switch is green once the item's row is listed and drawn, and the switch placed in it.
    ASSERT_TRUE(WaitFor([&] { return IsGreen(ClientPixel(m_hMain, kSwitch)); })) << "no start-up item listed";
    ASSERT_TRUE(ClickClientPoint(m_hMain, kSwitch));
    const std::wstring failure = std::wstring(L"开机加速禁止启动失败:") + kBootItem;
    ASSERT_TRUE(WaitFor([&] {
        return LogHas(failure) || !ValueData(HKEY_CURRENT_USER, kDisabledRunKey, kBootItem).empty();
    })) << "the switch did nothing";
    // A failed switch keeps its row as it was (green, "已开启"); a switched one shows it off.
    EXPECT_TRUE(WaitFor([&] { return IsGreen(ClientPixel(m_hMain, kSwitch)) == m_bFailing; }));
    Shot(L"2_boot.png");
    const bool bStillStarts = !ValueData(HKEY_CURRENT_USER, kRunKey, kBootItem).empty();
    EXPECT_EQ(bStillStarts, m_bFailing);
    EXPECT_EQ(ValueData(HKEY_CURRENT_USER, kDisabledRunKey, kBootItem).empty(), bStillStarts);
    EXPECT_EQ(CountOf(OperateLog(), failure.c_str()), bStillStarts ? 1 : 0);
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
    Shot(L"3_optimisation.png");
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
    ASSERT_TRUE(WaitFor([&] { return IsGreen(ClientPixel(m_hMain, POINT{repair.x - 60, repair.y})); }));
    // The rows' status column (its cell control sits 590 to 680 px into the list): the group rows'
    // own icons are red, and are drawn whenever the list paints, so the list as a whole cannot
    // tell a failed row from a repaint.
    const RECT rcListWhole = List(L"tab.loudongxiufu", L"treectrlLoudongxiufu");
    const RECT rcList = {rcListWhole.left + 590, rcListWhole.top, rcListWhole.left + 680, rcListWhole.bottom};
    const int nRedBefore = PixelsIn(m_hMain, rcList, Hue::kRed);
    ASSERT_TRUE(ClickClientPoint(m_hMain, repair));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"漏洞修复完成，共修复") || LogHas(L"漏洞修复结束："); },
                        2 * mt_test::kHangMs))
        << "the repair did not end";
    // A failed patch's row says "修复失败" in red; without one, nothing new turns red.
    if (m_bFailing)
        EXPECT_TRUE(WaitFor([&] { return PixelsIn(m_hMain, rcList, Hue::kRed) > nRedBefore; })) << "no row says it failed";
    else
        EXPECT_LE(PixelsIn(m_hMain, rcList, Hue::kRed), nRedBefore);
    Shot(L"4_vulnerabilities.png");
    const int nInstalled = PatchesInstalled();
    const int nFailed = static_cast<int>(nHighRisk) - nInstalled;
    EXPECT_GT(nHighRisk, 1);
    EXPECT_EQ(nFailed, m_bFailing ? 1 : 0);
    EXPECT_NE(PatchInstalled(kDamagedPatch), m_bFailing);
    const std::wstring end = nFailed == 0 ? L"漏洞修复完成，共修复" + std::to_wstring(nInstalled) + L"个"
                                          : L"漏洞修复结束：已修复" + std::to_wstring(nInstalled) + L"个，" +
                                                std::to_wstring(nFailed) + L"个修复失败";
    EXPECT_TRUE(LogHas(end)) << OperateLog();
    const std::wstring damaged = std::wstring(L"补丁") + (kDamagedPatch + 2) + L"修复失败";
    EXPECT_EQ(LogHas(damaged), m_bFailing);
}

void PageWalk::WalkSystemRepair()
{
    SelectTab(kTabRepair);
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"个可选修复项目"); })) << "the system scan did not end";
    const int nFindings = RepairFindings();
    // The action column (after the check boxes' 30 px and the first three columns' 530): the home
    // page's row is written in red in the columns before it, whenever the grid paints.
    const RECT rcGridWhole = List(L"tab.xitongxiufu", L"gridctrl_xitongxiufu");
    const RECT rcGrid = {rcGridWhole.left + 560, rcGridWhole.top, rcGridWhole.right, rcGridWhole.bottom};
    const int nRedBefore = PixelsIn(m_hMain, rcGrid, Hue::kRed);
    ASSERT_TRUE(ClickClientPoint(m_hMain, Control(L"tab.xitongxiufu", L"XitongxiufuLijixiufu")));
    ASSERT_TRUE(WaitFor([&] { return LogHas(L"修复完成，成功修复"); })) << "the run did not end";
    // A finding that could not be repaired says "修复失败" in red on its row; without one, nothing
    // new turns red.
    if (m_bFailing)
        EXPECT_TRUE(WaitFor([&] { return PixelsIn(m_hMain, rcGrid, Hue::kRed) > nRedBefore; })) << "no row says it failed";
    else
        EXPECT_LE(PixelsIn(m_hMain, rcGrid, Hue::kRed), nRedBefore);
    Shot(L"5_system_repair.png");
    const int nLeft = RepairFindings();
    const std::string log = OperateLog();
    // Every ticked finding the run reports repaired is gone; those it could not repair are counted
    // as such and are still found.
    HKEY hMenu = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kMenuExtension, 0, KEY_READ, &hMenu), ERROR_SUCCESS);
    if (hMenu)
        RegCloseKey(hMenu);
    EXPECT_EQ(m_link->Exists(), m_bFailing);
    EXPECT_EQ(LineHas(log, L"系统修复出错", kDeadLink), m_bFailing);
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

void PageWalk::Close()
{
    // The page's own exit ends the process (the exit's own bounds keep that short).
    ASSERT_TRUE(ClickClientPoint(m_hMain, Control(L"tab.xitongxiufu", L"XitongxiufuGuanbi")));
    EXPECT_EQ(WaitForSingleObject(m_hProgram.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_P(PageWalk, EveryPagesMainActionEndsAndSaysWhatHappened)
{
    ASSERT_NO_FATAL_FAILURE(Seed());
    leaktest::RunCountGuard runCount;
    mt_app::ProcessesEndedOnExit ended(m_exe);

    m_hProgram.Reset(mt_app::StartProgram(m_exe, L"4"));
    ASSERT_TRUE(m_hProgram.IsValid());
    ASSERT_TRUE(WaitFor([&] { return (m_hMain = MainWindow(m_exe)) != nullptr; }));

    WalkCleanup();
    WalkBoot();
    WalkOptimisation();
    WalkVulnerabilities();
    WalkSystemRepair();
    Close();
}

INSTANTIATE_TEST_SUITE_P(Walks, PageWalk,
                         ::testing::Values(WalkCase{"EverythingCanBeDone", false},
                                           WalkCase{"OneThingPerPageCannot", true}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.pszName); });

}  // namespace
