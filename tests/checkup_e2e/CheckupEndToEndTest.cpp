// The real program from a copy of the program folder, with its own "mvclean.xml" and patch list,
// against the real stand-in engines in the test prefix, as a user drives it: the home page's
// check-up button runs the six stages; the one-click repair cleans, installs, disables, repairs and
// optimises and writes "Config.xml"; closed and started again, the home page shows the score. The
// score and the counts the program writes are compared with what the engines' bare scans of the
// same machine give, before the repair and after it. One thing of each group cannot be done (a junk
// file held open, a damaged patch package, a Run value whose disabled-values key takes no values, a
// read-only dead shortcut), so the repair does not fix everything: what the page says, in its final
// line and in the red notes of the failed rows, must be what the engines find left.
// Screenshots go to "screenshots\".
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "BareScans.h"
#include "CheckupSeed.h"
#include "ProgramCopy.h"
#include "ScreenCheck.h"
#include "TempDir.h"
#include "Waits.h"

namespace {

using namespace checkup_e2e;

// Pages sit at (160, 40) of the 900 x 600 main window.
const POINT kPageOrigin = {160, 40};
const SIZE kPageSize = {740, 560};

bool WaitFor(const std::function<bool()>& condition, DWORD dwTimeoutMs = mt_test::kHangMs)
{
    return mt_test::WaitUntil(condition, dwTimeoutMs);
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

// The shipped skin logs from INFO up; the dispatch trace this test follows is written at DEBUG, so
// the copy's resource index is set to log everything.
bool TraceEverything(const std::wstring& folder)
{
    const std::wstring path = folder + L"DARuvuRA\\xml\\resource.xml";
    std::string xml = mt_test::ReadFileBytes(path);
    const std::string key = "name=\"loglevel\" value=\"";
    size_t at = xml.find(key);
    size_t end = at == std::string::npos ? at : xml.find('"', at + key.size());
    if (end == std::string::npos)
        return false;
    xml.replace(at + key.size(), end - at - key.size(), "1");
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr) && written == xml.size();
    CloseHandle(h);
    return ok;
}

// A trace line of the check-up page's dispatch in the framework log.
bool TraceHas(const std::wstring& folder, const char* what)
{
    std::string log = mt_test::ReadFileBytes(folder + L"ZerIvurid.log");
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
    {
        size_t begin = log.rfind('\n', at);
        std::string line = log.substr(begin == std::string::npos ? 0 : begin, at - begin);
        if (line.find("CDuiHandlerLijitijian::OnDuiMessage") != std::string::npos)
            return true;
    }
    return false;
}

// A click the page must answer: its trace line comes.
bool ClickTraced(HWND hWnd, POINT point, const std::wstring& folder, const char* trace)
{
    return ClickClientPoint(hWnd, point) && WaitFor([&] { return TraceHas(folder, trace); });
}

// What a failed test leaves running of the copy ends before the seeds are taken out.
struct ProgramsEnded
{
    std::wstring exe;
    ~ProgramsEnded() { mt_app::EndProcessesOf(exe); }
};

// The log's narrow text of a wide one.
std::string Ansi(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// The number in <tag>..</tag> of the result store; -1 when it is not there.
long long StoreValue(const std::string& xml, const std::string& tag)
{
    size_t at = xml.find("<" + tag + ">");
    if (at == std::string::npos)
        return -1;
    return std::strtoll(xml.c_str() + at + tag.size() + 2, nullptr, 10);
}

TEST(CheckupEndToEnd, CheckRepairWriteTheResultAndShowItOnTheHomePage)
{
    mt_test::TempDir dir;
    ASSERT_TRUE(mt_app::CopyProgram(dir.Path()));
    ASSERT_TRUE(TraceEverything(dir.Path()));
    const std::wstring bin = mt_app::ModuleFolder();
    for (const wchar_t* name : {L"rpr.bin", L"Zhuye.xml"})
        CopyFileW((bin + name).c_str(), (dir.Path() + name).c_str(), FALSE);
    const std::wstring exe = dir.Path() + L"MorvelTavrin.exe";

    SeedCounts counts;
    counts.heldJunkFiles = 1;
    counts.damagedPatches = 1;
    counts.machineRunValuesStay = true;
    CheckupSeed seed(dir.Path(), counts);
    ASSERT_EQ(seed.Failure(), L"");
    BareScanResult bare;
    std::wstring failure;
    ASSERT_TRUE(RunBareScans(dir.Path(), bare, failure)) << failure.c_str();
    // Each seed is what the engines find.
    EXPECT_EQ(bare.junkNonEmpty, seed.Counts().junkItems);
    EXPECT_EQ(bare.junkItems, seed.Counts().junkItems + seed.Counts().emptyJunkItems);
    EXPECT_EQ(bare.patchesMissing, seed.Counts().patches);
    EXPECT_GE(bare.bootProblems, seed.Counts().runValues);
    EXPECT_GE(bare.anomalies, seed.Counts().shortcuts + seed.Counts().lockedShortcuts);
    EXPECT_FALSE(bare.homePageLocked);
    EXPECT_GE(bare.optimisable, 1);
    const int found = bare.Found();
    // Below the cap, the score written tells the check-up's own score exactly.
    ASSERT_LT(bare.Score() + found, 99) << "the fixture no longer shows the check-up score";

    const std::string storeBefore = mt_test::ReadFileBytes(dir.Path() + L"Config.xml");
    const long long qq = StoreValue(storeBefore, "QQ1");
    ASSERT_GT(qq, 0);
    ProgramsEnded ended{exe};

    HANDLE hProgram = mt_app::StartProgram(exe, L"showui");
    ASSERT_NE(hProgram, nullptr);
    HWND hMain = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hMain = MainWindow(exe)) != nullptr; }));
    const long long started = static_cast<long long>(std::time(nullptr));

    // "btnlijitijian" of the home page.
    ASSERT_TRUE(ClickTraced(hMain, ControlCentre(bin, L"tab.shouye", L"btnlijitijian", kPageOrigin, kPageSize),
                            dir.Path(), "msg=16, wParam=24,"));
    // The page while the run goes on: the patch scan has ended, the later stages follow.
    if (WaitFor([&] { return TraceHas(dir.Path(), "msg=16, wParam=30,"); }, 3 * mt_test::kHangMs))
        EXPECT_TRUE(SaveWindowShot(hMain, L"checkup_e2e_running.png"));
    ASSERT_TRUE(WaitFor([&] { return TraceHas(dir.Path(), "msg=16, wParam=17,"); }, 3 * mt_test::kHangMs))
        << "the optimisation stage did not end";
    EXPECT_TRUE(SaveWindowShot(hMain, L"checkup_e2e_checked.png"));
    const RECT rcResults = ControlRect(bin, L"tab.lijitijian", L"treectrl_morveltavrin", kPageOrigin, kPageSize);
    const int nRedBefore = PixelsIn(hMain, rcResults, Hue::kRed);

    ASSERT_TRUE(ClickTraced(hMain, ControlCentre(bin, L"tab.lijitijian", L"btnyijianxiufu", kPageOrigin, kPageSize),
                            dir.Path(), "name=btnyijianxiufu, msg=1,"));
    ASSERT_TRUE(WaitFor([&] { return TraceHas(dir.Path(), "msg=16, wParam=26,"); }, 3 * mt_test::kHangMs))
        << "the repair did not end";
    // The rows that could not be repaired say "修复失败" in red (those in view: the held junk item,
    // the Run value and the patch are).
    EXPECT_TRUE(WaitFor([&] { return PixelsIn(hMain, rcResults, Hue::kRed) > nRedBefore; })) << "no row says it failed";
    EXPECT_TRUE(SaveWindowShot(hMain, L"checkup_e2e_repaired.png"));

    // One junk item keeps its held file, one Run value still starts, the read-only link stays and one
    // patch is still missing; everything else went.
    EXPECT_EQ(seed.JunkFilesLeft(), counts.heldJunkFiles);
    EXPECT_EQ(seed.RunValuesStillStarting(), seed.MachineRunValues());
    EXPECT_EQ(seed.ShortcutsLeft(), 0);
    EXPECT_EQ(seed.ShortcutsLeft(true), counts.lockedShortcuts);
    EXPECT_EQ(seed.PatchesInstalled(), counts.patches - counts.damagedPatches);
    EXPECT_FALSE(seed.SettingStillSeeded());
    // The held files are the first ones, one to an item.
    const int nFailed = std::min(counts.heldJunkFiles, counts.junkItems) + counts.damagedPatches +
                        seed.MachineRunValues() + counts.lockedShortcuts;

    // The page's own close button ends the process (the exit's own bounds keep that short).
    ASSERT_TRUE(ClickClientPoint(hMain, ControlCentre(bin, L"tab.lijitijian", L"btnguanbi", kPageOrigin, kPageSize)));
    EXPECT_EQ(WaitForSingleObject(hProgram, mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hProgram);

    // What the engines find left is what the repair did not fix.
    BareScanResult after;
    ASSERT_TRUE(RunBareScans(dir.Path(), after, failure)) << failure.c_str();
    const int unhandled = after.Found();
    EXPECT_GE(after.anomalies, seed.Counts().lockedShortcuts);
    // Each junk item, boot item, anomaly and setting of the repair's groups that is gone gave a point
    // back; installed patches are fixed without one.
    const int pointsBack = (bare.junkNonEmpty - after.junkNonEmpty) + (bare.bootProblems - after.bootProblems) +
                           (bare.anomalies - after.anomalies) + (bare.optimisable - after.optimisable);
    const int finalScore = unhandled == 0 ? 100 : std::min(99, bare.Score() + pointsBack);
    const std::string store = mt_test::ReadFileBytes(dir.Path() + L"Config.xml");
    EXPECT_EQ(StoreValue(store, "ShouciTijian"), 0);
    EXPECT_GE(StoreValue(store, "ShangciTijianShijian"), started);
    EXPECT_LE(StoreValue(store, "ShangciTijianShijian"), static_cast<long long>(std::time(nullptr)));
    EXPECT_EQ(StoreValue(store, "Fenshu"), finalScore) << "check-up score " << bare.Score();
    EXPECT_EQ(StoreValue(store, "WentiGeshu"), found);
    EXPECT_EQ(StoreValue(store, "WeiChuliWentiGetshu"), unhandled);
    EXPECT_EQ(StoreValue(store, "QQ1"), qq);
    // The page's last words, as it showed them.
    const std::wstring tip = unhandled == 0 ? std::wstring(L"修复所有问题，电脑很安全")
                                            : L"修复结束，还有" + std::to_wstring(unhandled) + L"个问题未处理";
    const std::string log = mt_test::ReadFileBytes(dir.Path() + L"operate.log");
    const size_t atEnd = log.rfind(Ansi(L"修复结束：" + tip + L"，"));
    ASSERT_NE(atEnd, std::string::npos);
    const std::string endLine = log.substr(atEnd, log.find('\n', atEnd) - atEnd);
    EXPECT_NE(endLine.find(Ansi(L"，" + std::to_wstring(nFailed) + L"项修复失败")), std::string::npos) << endLine;

    hProgram = mt_app::StartProgram(exe, L"showui");
    ASSERT_NE(hProgram, nullptr);
    ASSERT_TRUE(WaitFor([&] { return (hMain = MainWindow(exe)) != nullptr; }));
    // The home page shows the score once its first paint is done.
    HomeScoreView view;
    WaitFor([&] {
        view = ReadHomeScore(hMain, kPageOrigin);
        return view.scorePicture && view.textLeft >= 0;
    });
    EXPECT_TRUE(SaveWindowShot(hMain, L"checkup_e2e_home.png"));
    EXPECT_TRUE(view.scorePicture);
    // "fenshu" starts at 120, 100 or 80 for one, two or three digits; its first pixel lies within
    // the first digit's bearing of that, well short of the next place.
    const long long score = StoreValue(store, "Fenshu");
    const int left = score >= 100 ? 80 : score >= 10 ? 100
                                                     : 120;
    EXPECT_GE(view.textLeft, left);
    EXPECT_LT(view.textLeft, left + 16);
    ASSERT_TRUE(ClickClientPoint(hMain, ControlCentre(bin, L"tab.shouye", L"btnguanbi", kPageOrigin, kPageSize)));
    EXPECT_EQ(WaitForSingleObject(hProgram, mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hProgram);
}

}  // namespace
