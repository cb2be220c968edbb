// The check-up page in our main dialog on Xvfb with the real trash-clean and leak-repair engines,
// the real system scan and browser lock of the test prefix, and the recording fake optimiser behind
// the program's own clients. What a user would see (rows, buttons, the score picture) and what the
// engines were asked to do.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CheckupPageFixture.h"
#include "DanglingShortcut.h"
#include "ExitBegun.h"
#include "FakeOptimiser.h"
#include "RepairTestSupport.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "shell/Common.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "sysrepair/RuleDbKey.h"

namespace {

using checkup::CheckupWindow;
using checkup::JunkItem;
using checkup::PumpFor;
using Page = CDuiHandlerLijitijian;

RunItemRecord BootItem(int nId, bool bEnabled)
{
    RunItemRecord item;
    item.n[RunItemRecord::kId] = nId;
    item.n[RunItemRecord::kKind] = kRunKindStartup;
    item.n[RunItemRecord::kState] = bEnabled ? 1 : 0;
    item.s[RunItemRecord::kName] = CString(L"启动项") + CString(std::to_wstring(nId).c_str());
    return item;
}

OptimiseItemRecord SysItem(int nId, int nLevel, bool bOptimisable, const wchar_t* pszName = L"设置")
{
    OptimiseItemRecord item;
    item.n[OptimiseItemRecord::kId] = nId;
    item.n[OptimiseItemRecord::kLevel] = nLevel;
    item.n[OptimiseItemRecord::kOptimisable] = bOptimisable ? 1 : 0;
    item.name = pszName;
    return item;
}

// The fake installed behind the program's four clients for one test.
class FakeClients
{
public:
    explicit FakeClients(FakeOptimiser* pFake) { InstallFakeClients(pFake); }
    ~FakeClients() { RemoveFakeClients(); }
};

// Points the system stages take that the fixture does not choose: anomalies of the prefix and an
// unlocked home page, each 2.
int PrefixDeductions(const CheckupWindow& window)
{
    return 2 * static_cast<int>(window.Rows(L"xtxf").size()) + (window.NodeId(L"zysd") ? 2 : 0);
}

// The points a group row says its findings cost ("... -N分"); -1 when it says none.
int GroupDeduction(const CheckupWindow& window, const wchar_t* pszSummary)
{
    const std::wstring text = window.Text(pszSummary);
    const size_t nMinus = text.rfind(L'-');
    if (nMinus == std::wstring::npos || text.find(L"分", nMinus) == std::wstring::npos)
        return -1;
    return std::stoi(text.substr(nMinus + 1));
}

// The score's digits stand centred in a round ring that keeps clear of the title bar.
void ExpectScoreInRing(const CheckupWindow& window, int nDigits)
{
    const CRect rcRing = window.Dlg()->FindControl(L"circle1")->GetRect();
    const int nTitleBar = window.Dlg()->FindControl(L"tabctrl.vertical")->GetRect().top;
    EXPECT_EQ(rcRing.Width(), rcRing.Height());
    EXPECT_GE(rcRing.top, nTitleBar + 4);
    CRect rcDigits;
    int nShown = 0;
    for (const wchar_t* pszDigit : {L"fenshubaiwei", L"fenshushiwei", L"fenshugewei"})
    {
        if (!window.Shown(pszDigit))
            continue;
        const CRect rc = window.Dlg()->FindControl(pszDigit)->GetRect();
        rcDigits = nShown++ ? CRect(std::min(rcDigits.left, rc.left), std::min(rcDigits.top, rc.top),
                                    std::max(rcDigits.right, rc.right), std::max(rcDigits.bottom, rc.bottom))
                            : rc;
    }
    ASSERT_EQ(nDigits, nShown);
    EXPECT_LE(std::abs(rcDigits.left + rcDigits.right - rcRing.left - rcRing.right), 2);
    EXPECT_LE(std::abs(rcDigits.top + rcDigits.bottom - rcRing.top - rcRing.bottom), 2);
    EXPECT_GT(rcDigits.left, rcRing.left);
    EXPECT_LT(rcDigits.right, rcRing.right);
}

// Every control the tree shows in a row lies within that row (as of the tree's last paint), and
// there are such controls; else the first one out of its row.
bool CellControlsInTheirRows(const CheckupWindow& window, std::string& what)
{
    CDuiTreeCtrlMorvel* pTree = window.Tree();
    const CRect rcTree = pTree->GetRect();
    int nChecked = 0;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const TreeNodeRecord* pNode = pTree->GetNode(pTree->GetNodeIdByRow(nRow));
        if (!pNode || pNode->vecItems.empty())
            continue;
        const int nTop = rcTree.top + pNode->rcRow.top - pTree->GetScrollOffset();
        const int nBottom = rcTree.top + pNode->rcRow.bottom - pTree->GetScrollOffset();
        for (CControlBase* pControl : pNode->vecItems[0].vecControl)
        {
            if (!pControl->GetVisible())
                continue;
            ++nChecked;
            const CRect rc = pControl->GetRect();
            if (rc.top < nTop || rc.bottom > nBottom)
            {
                what = std::string(CStringA(pControl->GetName()).GetString()) + " " + std::to_string(rc.top) + ".." +
                       std::to_string(rc.bottom) + " in row " + std::to_string(nTop) + ".." + std::to_string(nBottom);
                return false;
            }
        }
    }
    what = "controls shown: " + std::to_string(nChecked);
    return nChecked > 4;
}

std::string FileBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD dwRead = 0;
    while (::ReadFile(hFile, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead)
        bytes.append(buffer, dwRead);
    ::CloseHandle(hFile);
    return bytes;
}

// ---- every stage ends -------------------------------------------------------------------------------

struct EndCase
{
    const char* pszName;
    CheckupWindow::Rules rules;
    std::vector<JunkItem> junk;
    bool bLeakList;
    enum Clients
    {
        kNone,          // no clients at all
        kNoEngines,     // clients over no library
        kEmptyEngines,  // engines that report nothing
    } clients;
};

class CheckupStageEnds : public ::testing::TestWithParam<EndCase>
{};

TEST_P(CheckupStageEnds, TheRunReachesItsEnd)
{
    const EndCase& c = GetParam();
    FakeOptimiser fake;
    std::unique_ptr<FakeClients> clients;
    if (c.clients == EndCase::kNoEngines)
        clients.reset(new FakeClients(nullptr));
    else if (c.clients == EndCase::kEmptyEngines)
        clients.reset(new FakeClients(&fake));
    CheckupWindow::Options options;
    options.rules = c.rules;
    options.junk = c.junk;
    options.bLeakList = c.bLeakList;
    CheckupWindow window(options);
    ASSERT_TRUE(window.Ok());
    ASSERT_TRUE(window.RunCheckup(mt_test::kHangMs)) << "stage " << window.Page()->GetStage();
    EXPECT_EQ(Page::kStageOptimise, window.Page()->GetStage());
    EXPECT_TRUE(window.Rows(L"dnql").empty());
    EXPECT_TRUE(window.Rows(L"gwld").empty());
    EXPECT_EQ(100 - PrefixDeductions(window), window.Page()->Score().Score());
    EXPECT_TRUE(window.Shown(L"btnyijianxiufu"));
    EXPECT_FALSE(window.Shown(L"btnquxiaotijian"));
    // No thread of the run is left but the relays, which wait for the next job.
    EXPECT_TRUE(PumpFor([&] { return g_hCheckupSystemScanThread == nullptr || WaitForSingleObject(g_hCheckupSystemScanThread, 0) == WAIT_OBJECT_0; }, mt_test::kHangMs));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckupStageEnds,
    ::testing::Values(EndCase{"NoRulesNoListNoClients", CheckupWindow::Rules::kNone, {}, false, EndCase::kNone},
                      EndCase{"BrokenRulesClientsWithoutEngines", CheckupWindow::Rules::kBroken, {}, false, EndCase::kNoEngines},
                      EndCase{"EmptyEngines", CheckupWindow::Rules::kListed, {{1, 0, 0}}, true, EndCase::kEmptyEngines}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.pszName); });

// ---- a whole run and its one-click repair -----------------------------------------------------------

TEST(CheckupPageFlow, RunScoresListsAndRepairsTheTickedRows)
{
    FakeOptimiser fake;
    for (int i = 1; i <= 12; ++i)
        fake.runItems.push_back(BootItem(i, i <= 3));
    fake.sysItems = {SysItem(1, 1, false, L"系统"), SysItem(7, 3, true, L"关闭休眠"), SysItem(8, 3, true, L"关闭索引"),
                     SysItem(9, 3, false, L"已最优")};
    FakeClients clients(&fake);
    CheckupWindow::Options options;
    // Junk item 5 beside patch 5: only the patch's install marks "gwld5", only the clean "dnql5".
    options.junk = {{5, 2, 2048}, {6, 1, 1048576}, {7, 0, 0}};
    options.bLeakList = true;
    leakpage::FixturePatch patch;
    patch.nId = 5;
    patch.nSeverity = 4;
    options.patches = {patch};
    CheckupWindow window(options);
    ASSERT_TRUE(window.Ok());
    ASSERT_TRUE(window.RunCheckup());

    EXPECT_EQ((std::vector<std::wstring>{L"dnql5", L"dnql6"}), window.Rows(L"dnql"));
    EXPECT_EQ((std::vector<std::wstring>{L"kjjs1", L"kjjs2", L"kjjs3"}), window.Rows(L"kjjs"));
    EXPECT_EQ((std::vector<std::wstring>{L"gwld5"}), window.Rows(L"gwld"));
    EXPECT_EQ(L"检测到系统存在1个高危漏洞", window.Text(L"gaoweiloudong"));
    EXPECT_EQ((std::vector<std::wstring>{L"yhjs7", L"yhjs8"}), window.Rows(L"yhjs"));
    // Junk 2, boot 12 items 1, one patch 0, optimisation 2 x 2.
    const int nScore = 100 - 2 - 1 - 4 - PrefixDeductions(window);
    EXPECT_EQ(nScore, window.Page()->Score().Score());
    ExpectScoreInRing(window, 2);
    // What the four group rows say they cost adds up to what the score lost.
    int nShownLoss = 0;
    for (const wchar_t* pszSummary :
         {L"diannaoshudutishi", L"gaoweiloudongtishi", L"xitongyichangtishi", L"youhuanjianyitishi"})
    {
        const int nLoss = GroupDeduction(window, pszSummary);
        EXPECT_GE(nLoss, 0) << window.Text(pszSummary).size();
        nShownLoss += nLoss;
    }
    EXPECT_EQ(100 - nScore, nShownLoss);

    // Unticked rows stay as they are.
    window.SetCheck(L"kjjs2", 0);
    window.SetCheck(L"yhjs8", 0);
    ASSERT_TRUE(window.Click(L"btnyijianxiufu"));
    ASSERT_TRUE(window.WaitState(Page::kRepaired, mt_test::kHangMs)) << "state " << window.Page()->GetState();

    EXPECT_TRUE(window.Cleaned(5));
    EXPECT_TRUE(window.Cleaned(6));
    EXPECT_EQ(1, window.Handled(L"dnql5"));
    EXPECT_EQ(1, window.Handled(L"gwld5"));
    EXPECT_TRUE(window.Installed(5));
    EXPECT_EQ(1, window.Handled(L"kjjs1"));
    EXPECT_EQ(0, window.Handled(L"kjjs2"));
    EXPECT_EQ(1, window.Handled(L"yhjs7"));
    EXPECT_EQ(0, window.Handled(L"yhjs8"));
    EXPECT_EQ(std::vector<int>{7}, fake.OptimiseCalls());
    std::vector<int> vecBootIds;
    for (const FakeOptimiser::RunCall& call : fake.RunCalls())
        vecBootIds.push_back(call.itemId);
    EXPECT_EQ((std::vector<int>{1, 3}), vecBootIds);
    EXPECT_TRUE(window.Shown(L"btnfanhui"));

    CheckupResultRecord record = {};
    ASSERT_EQ(1, ReadCheckupResult(&record));
    EXPECT_EQ(0, record.firstCheckPending);
    EXPECT_EQ(window.Page()->Score().Score(), record.score);
    EXPECT_EQ(window.Page()->Score().Found(), record.problemCount);
    EXPECT_GT(record.unhandledCount, 0);  // the unticked rows
    EXPECT_LE(record.score, 99);
}

TEST(CheckupPageFlow, ManyFindingsScoreZero)
{
    FakeOptimiser fake;
    for (int i = 0; i < 150; ++i)
        fake.sysItems.push_back(SysItem(100 + i, 3, true));
    FakeClients clients(&fake);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.RunCheckup());
    EXPECT_EQ(0, window.Page()->Score().Score());
    EXPECT_EQ(150u, window.Rows(L"yhjs").size());
    // One digit, zero, centred.
    EXPECT_FALSE(window.Shown(L"fenshubaiwei"));
    EXPECT_FALSE(window.Shown(L"fenshushiwei"));
    ExpectScoreInRing(window, 1);
    EXPECT_EQ(0, window.Page()->MessageBoxesShown());
}

// A burst of records is shown whole: once its frame has come, the fill stands at the progress the
// last record left and the digits at its score.
TEST(CheckupPageFlow, ABurstOfRecordsIsShownWithItsLastFigures)
{
    FakeOptimiser fake;
    fake.asyncScan = true;  // the stage stays open until the test ends it
    FakeClients clients(&fake);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_TRUE(window.WaitStage(Page::kStageOptimise, mt_test::kHangMs));
    std::vector<OptimiseItemRecord> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(SysItem(300 + i, 3, true));
    for (OptimiseItemRecord& item : items)
        window.Send(kRequestOptimiseItem, &item);
    const int nProgress = window.Page()->Score().Progress();
    const int nScore = window.Page()->Score().Score();
    ASSERT_LT(nScore, 100);
    const int nBarWidth = window.Dlg()->FindControl(L"progressCheckPgr")->GetRect().Width();
    auto fillWidth = [&] {
        return window.Dlg()->FindControl(L"rectbk1")->GetRect().Width();
    };
    EXPECT_TRUE(PumpFor([&] { return fillWidth() == nBarWidth * nProgress / 100; }, mt_test::kHangMs))
        << fillWidth() << " of " << nBarWidth << " for " << nProgress;
    ExpectScoreInRing(window, nScore >= 10 ? 2 : 1);
    window.Send(kRequestOptimiseEnd);
    ASSERT_EQ(Page::kChecked, window.Page()->GetState());
}

// ---- records that come twice, late or wrong -----------------------------------------------------------

TEST(CheckupPageFaults, RepeatedAndBadOptimisationItemsCountOnce)
{
    FakeOptimiser fake;
    fake.asyncScan = true;  // the stage stays open until the test ends it
    FakeClients clients(&fake);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_TRUE(window.WaitStage(Page::kStageOptimise, mt_test::kHangMs));
    const int nFound = window.Page()->Score().Found();
    const int nScore = window.Page()->Score().Score();
    OptimiseItemRecord good = SysItem(7, 3, true, L"关闭休眠");
    OptimiseItemRecord cases[] = {good, good, SysItem(8, 2, true), SysItem(kBootHeaderId, 3, true),
                                  SysItem(9, 3, true, L"")};
    for (OptimiseItemRecord& item : cases)
        window.Send(kRequestOptimiseItem, &item);
    window.Send(kRequestOptimiseItem, nullptr);
    window.Send(99);  // a code the page has no row for
    // Stale ends of other stages do nothing here.
    window.Send(kRequestRunEnd);
    window.Send(kLeakRequestScanDone);
    window.Send(kRequestCheckupScanStep, nullptr, static_cast<INT32>(window.Page()->GetRun()), 1);
    EXPECT_EQ(Page::kStageOptimise, window.Page()->GetStage());
    EXPECT_EQ(nFound + 1, window.Page()->Score().Found());
    window.Send(kRequestOptimiseEnd);
    window.Send(kRequestOptimiseEnd);
    ASSERT_EQ(Page::kChecked, window.Page()->GetState());
    EXPECT_EQ(std::vector<std::wstring>{L"yhjs7"}, window.Rows(L"yhjs"));
    EXPECT_EQ(nScore - 2, window.Page()->Score().Score());
}

TEST(CheckupPageFaults, ASecondStartReusesTheLeakTaskAndClearsTheCleanedItems)
{
    CheckupWindow::Options options;
    options.junk = {{3, 1, 4096}};
    options.bLeakList = true;
    CheckupWindow window(options);
    ASSERT_TRUE(window.RunCheckup());
    ILeakRepairTask* pTask = window.Page()->LeakTask();
    ASSERT_NE(nullptr, pTask);
    HANDLE hLeakRelay = g_hCheckupLeakRelayThread;
    // The scan's relay ends once it has delivered the scan's end; the leak relay stays for the task.
    EXPECT_TRUE(PumpFor([&] { return window.Page()->RunningThreads() == 1; }, mt_test::kHangMs));
    ASSERT_TRUE(window.ClickRowAction(L"dnql3"));
    ASSERT_TRUE(PumpFor([&] { return window.Handled(L"dnql3") == 1; }, mt_test::kHangMs));
    // New junk in the same folder: the next run lists the item again.
    HANDLE hFile = CreateFileW((window.Folder() + L"junk3\\again.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
    DWORD dwWritten = 0;
    WriteFile(hFile, "junk", 4, &dwWritten, nullptr);
    CloseHandle(hFile);
    ASSERT_TRUE(window.RunCheckup());
    EXPECT_EQ(pTask, window.Page()->LeakTask());
    EXPECT_EQ(hLeakRelay, g_hCheckupLeakRelayThread);
    EXPECT_EQ(std::vector<std::wstring>{L"dnql3"}, window.Rows(L"dnql"));
    EXPECT_EQ(0, window.Handled(L"dnql3"));
}

TEST(CheckupPageFaults, AMissingScorePictureIsSaidOnce)
{
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.Ok());
    window.Dlg()->FindControl(L"fenshugewei")->SetName(L"renamed");
    int nBoxes = 0;
    int nRuns = 0;
    // Whatever box is open when a timer fires is answered and counted. The box is modal inside the
    // cancel, so the timers fire in its loop whenever it shows (all at once when it shows late), and
    // the answer ends that loop before the next can see the same box: when they run does not matter.
    const int kTimers = 10;
    for (int i = 1; i <= kTimers; ++i)
    {
        checkup::Later(200 * i, [&nBoxes, &nRuns] {
            ++nRuns;
            if (HWND hBox = FindWindowW(nullptr, L"加载图片资源异常"))
            {
                ++nBoxes;
                PostMessageW(hBox, WM_COMMAND, IDOK, 0);
            }
        });
    }
    for (int i = 0; i < 3; ++i)
        window.Page()->OnCancelCheckup(0, L"btnquxiaotijian", 2, 0, 0);
    // The timers left over hold this test's counters: all of them run before it ends.
    EXPECT_TRUE(checkup::PumpFor([&nRuns] { return nRuns == kTimers; }, mt_test::kHangMs));
    EXPECT_EQ(3, window.Page()->MessageBoxesShown());
    EXPECT_EQ(1, nBoxes);
}

// ---- cancel and back -----------------------------------------------------------------------------------

struct StopCase
{
    const char* pszName;
    int nStage;
    const wchar_t* pszButton;
    bool bShown;  // the back button is not shown while checking: its message comes as the skin sends it
};

class CheckupStops : public ::testing::TestWithParam<StopCase>
{};

TEST_P(CheckupStops, EveryScanStopsAndNoStageFollows)
{
    const StopCase& c = GetParam();
    FakeOptimiser fake;
    fake.asyncScan = true;
    FakeClients clients(&fake);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_TRUE(window.WaitStage(c.nStage, mt_test::kHangMs));
    const int nStops = fake.Stops();
    if (c.bShown)
        ASSERT_TRUE(window.Click(c.pszButton));
    else
        window.Page()->OnDuiMessage(0, c.pszButton, 2, 0, 0);
    EXPECT_EQ(nullptr, g_hCheckupSystemScanThread);
    EXPECT_EQ(0, window.Page()->RunningThreads());
    EXPECT_GT(fake.Stops(), nStops);
    EXPECT_EQ(Page::kChecked, window.Page()->GetState());
    // Whatever the stopped scans still deliver starts nothing: each threaded scan has told the client
    // its end (a request sent here, served), and what that posted is handled.
    ASSERT_TRUE(PumpFor([&] { return fake.ScanEnds() == fake.Scans(); }, mt_test::kHangMs));
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(c.nStage, window.Page()->GetStage());
    EXPECT_EQ(Page::kChecked, window.Page()->GetState());
}

INSTANTIATE_TEST_SUITE_P(Table, CheckupStops,
                         ::testing::Values(StopCase{"CancelInSystemScan", Page::kStageSystem, L"btnquxiaotijian", true},
                                           StopCase{"CancelInOptimisation", Page::kStageOptimise, L"btnquxiaotijian", true},
                                           StopCase{"BackInSystemScan", Page::kStageSystem, L"textbtnFanhui", false},
                                           StopCase{"BackInOptimisation", Page::kStageOptimise, L"btnfanhui", false}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.pszName); });

// ---- a cancelled check ------------------------------------------------------------------------------
// What a cancelled check shows of itself: the groups whose stages had all ended keep their figures,
// the others say they were not checked; the result line is coloured only as far as the check got,
// and its far end shows only for a check that ran to its end.

struct CancelCase
{
    const char* pszName;
    int nStage;        // the stage the cancel comes in; kStageNone: the check runs to its end
    bool bChecked[4];  // speed, patches, system, advice
};

class CheckupCancelled : public ::testing::TestWithParam<CancelCase>
{};

const wchar_t* const kGroupSummaries[] = {L"diannaoshudutishi", L"gaoweiloudongtishi", L"xitongyichangtishi",
                                          L"youhuanjianyitishi"};

TEST_P(CheckupCancelled, ShowsWhatItDidNotCheck)
{
    const CancelCase& c = GetParam();
    FakeOptimiser fake;
    fake.asyncScan = c.nStage != Page::kStageNone;  // a stage held until the cancel stops it
    FakeClients clients(&fake);
    CheckupWindow::Options options{CheckupWindow::Rules::kNone, {}, false, {}};
    if (c.nStage == Page::kStageJunk)
        options = CheckupWindow::Options{CheckupWindow::Rules::kListed, {{3, 1, 100}}, false, {}};
    CheckupWindow window(options);
    ASSERT_TRUE(window.Ok());

    // The track of the result line: a point near its far end and one near its start.
    HWND hWnd = window.Dlg()->GetSafeHwnd();
    const CRect rcTrack = window.Dlg()->FindControl(L"rectmid")->GetRect();
    POINT ptFar = {rcTrack.left + rcTrack.Width() * 97 / 100, (rcTrack.top + rcTrack.bottom) / 2};
    POINT ptNear = {rcTrack.left + rcTrack.Width() * 3 / 100, ptFar.y};
    ClientToScreen(hWnd, &ptFar);
    ClientToScreen(hWnd, &ptNear);
    auto pixels = [&] {
        RECT rcWindow;
        GetWindowRect(hWnd, &rcWindow);
        mt_windows::ScreenShot shot(rcWindow);
        return std::make_pair(shot.At(ptFar.x, ptFar.y), shot.At(ptNear.x, ptNear.y));
    };
    const auto hidden = pixels();  // the line is not shown while checking
    const COLORREF kTrack = RGB(230, 230, 230);

    if (c.nStage == Page::kStageNone)
    {
        ASSERT_TRUE(window.RunCheckup());
    }
    else
    {
        window.Send(kRequestCheckup);
        ASSERT_TRUE(window.WaitStage(c.nStage, mt_test::kHangMs));
        ASSERT_LT(window.Page()->Score().Progress(), 95);
        window.Page()->OnDuiMessage(0, L"btnquxiaotijian", MSG_BUTTON_UP, 0, 0);
        ASSERT_EQ(Page::kChecked, window.Page()->GetState());
    }
    for (size_t i = 0; i < 4; ++i)
    {
        const std::wstring text = window.Text(kGroupSummaries[i]);
        if (c.bChecked[i])
            EXPECT_NE(L"未检测", text) << i;
        else
            EXPECT_EQ(L"未检测", text) << i;
    }
    EXPECT_EQ(c.nStage == Page::kStageNone, window.Shown(L"circleright1"));
    std::pair<COLORREF, COLORREF> shown;
    if (c.nStage == Page::kStageNone)
    {
        // Coloured to its far end.
        EXPECT_TRUE(PumpFor([&] { return (shown = pixels()).first != hidden.first && shown.first != kTrack; },
                            mt_test::kHangMs));
    }
    else
    {
        // Grey at its far end, coloured at its start once the check had got anywhere.
        EXPECT_TRUE(PumpFor([&] { return (shown = pixels()).first == kTrack; }, mt_test::kHangMs));
        if (c.nStage > Page::kStageJunk)
            EXPECT_TRUE(shown.second != kTrack && shown.second != hidden.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CheckupCancelled,
                         ::testing::Values(CancelCase{"InJunk", Page::kStageJunk, {false, false, false, false}},
                                           CancelCase{"InSystemScan", Page::kStageSystem, {true, true, false, false}},
                                           CancelCase{"InOptimisation", Page::kStageOptimise, {true, true, true, false}},
                                           CancelCase{"NotCancelled", Page::kStageNone, {true, true, true, true}}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.pszName); });

// ---- long texts in the rows ------------------------------------------------------------------------------
// A shortcut on the desktop whose path is longer than its row is wide.
std::wstring LongLinkName(const wchar_t* pszKind)
{
    return std::wstring(L"MtCheckup ") + pszKind + L" 开始菜单 快捷方式 " + std::to_wstring(GetCurrentProcessId()) +
           L" 这是一个名字很长很长的程序的快捷方式 它的目标已经不存在了 long name.lnk";
}

// The system row that shows the path (its text may go on after it).
std::wstring RowOfPath(const CheckupWindow& window, const std::wstring& path)
{
    for (const std::wstring& row : window.Rows(L"xtxf"))
    {
        if (window.RowText(row).find(path) == 0)
            return row;
    }
    return std::wstring();
}

// The text control of a row once the tree's latest paint has placed it within the row, else null.
CDuiText* PlacedRowText(const CheckupWindow& window, const wchar_t* pszRow)
{
    CDuiTreeCtrlMorvel* pTree = window.Tree();
    const TreeNodeRecord* pNode = pTree->GetNode(window.NodeId(pszRow));
    CDuiText* pText = nullptr;
    for (CControlBase* pControl : pNode->vecItems[0].vecControl)
        pText = pText ? pText : dynamic_cast<CDuiText*>(pControl);
    const int nRowTop = pTree->GetRect().top + pNode->rcRow.top - pTree->GetScrollOffset();
    const bool bInRow =
        pText && pText->GetRect().top > nRowTop && pText->GetRect().top < nRowTop + pNode->rcRow.Height();
    return bInRow && pText->GetVisible() ? pText : nullptr;
}

// The row scrolled into sight and its text placed there.
CDuiText* ShowRowText(const CheckupWindow& window, const std::wstring& row)
{
    window.Tree()->EnsureNodeVisible(window.NodeId(row.c_str()));
    CDuiText* pText = nullptr;
    PumpFor([&] { return (pText = PlacedRowText(window, row.c_str())) != nullptr; }, mt_test::kHangMs);
    return pText;
}

// Pixels of pure red's kind within the lines nTop to nBottom of a dialog rectangle, on the screen.
int RedPixels(const CheckupWindow& window, const CRect& rc, int nTop, int nBottom)
{
    HWND hWnd = window.Dlg()->GetSafeHwnd();
    RECT rcWindow;
    GetWindowRect(hWnd, &rcWindow);
    mt_windows::ScreenShot shot(rcWindow);
    int nRed = 0;
    for (int y = nTop; y < nBottom; ++y)
    {
        for (int x = rc.left; x < rc.right; ++x)
        {
            POINT pt = {x, y};
            ClientToScreen(hWnd, &pt);
            const COLORREF clr = shot.At(pt.x, pt.y);
            nRed += GetGValue(clr) < 150 && GetRValue(clr) > GetGValue(clr) + 60 ? 1 : 0;
        }
    }
    return nRed;
}

// A finding row holds one line: a shortcut whose path is longer than the row is cut with an ellipsis
// and shows nothing of itself below that line (where the next row begins), and the row's tip gives
// the whole path. A short text has no tip.
TEST(CheckupRows, ALongTextIsCutToOneLineAndItsTipHoldsItWhole)
{
    checkup_e2e::DanglingShortcut link(LongLinkName(L"gone"), L"C:\\mt-gone\\long.exe");
    ASSERT_TRUE(link.ok);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.RunCheckup());
    const std::wstring row = RowOfPath(window, link.Path());
    ASSERT_FALSE(row.empty());
    ASSERT_EQ(link.Path(), window.RowText(row));
    CDuiText* pText = ShowRowText(window, row);
    ASSERT_NE(nullptr, pText);

    // The text in red, so that its pixels stand out from the row: once its first line shows red,
    // the screen shows this drawing of it, and nothing below that line may be red.
    const CRect rcText = pText->GetRect();
    const int nLineBottom = rcText.top + 15;
    ASSERT_EQ(0, RedPixels(window, rcText, rcText.top, rcText.bottom));
    pText->m_clrText = 0xFFFF0000;
    pText->RepaintViaParent(TRUE);
    ASSERT_TRUE(PumpFor([&] { return RedPixels(window, rcText, rcText.top, nLineBottom) > 0; }, mt_test::kHangMs));
    EXPECT_EQ(0, RedPixels(window, rcText, nLineBottom, rcText.bottom)) << "the text shows below its line";

    // The pointer over the row: the tip holds the whole path. Over a short text: no tip.
    HWND hWnd = window.Dlg()->GetSafeHwnd();
    auto hover = [&](const CRect& rc) {
        for (int dx : {0, 5})
            SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(rc.left + 40 + dx, (rc.top + rc.bottom) / 2));
    };
    hover(rcText);
    HWND hTip = mt_windows::ToolTipOf(hWnd);
    ASSERT_NE(nullptr, hTip);
    EXPECT_TRUE(mt_windows::ToolText(hTip, hWnd) == link.Path());
    CDuiText* pShort = ShowRowText(window, L"xtxf000");
    ASSERT_NE(nullptr, pShort);
    hover(pShort->GetRect());
    EXPECT_EQ(0, static_cast<int>(SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0)));
}

// A long row whose repair failed still says so on its line: the path gives way to the red mark.
TEST(CheckupRows, ALongRowWhoseRepairFailedShowsItsMark)
{
    checkup_e2e::DanglingShortcut link(LongLinkName(L"locked"), L"C:\\mt-gone\\locked.exe", true);
    ASSERT_TRUE(link.ok);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.RunCheckup());
    const std::wstring row = RowOfPath(window, link.Path());
    ASSERT_FALSE(row.empty());
    CDuiText* pText = ShowRowText(window, row);
    ASSERT_NE(nullptr, pText);
    ASSERT_EQ(0, RedPixels(window, pText->GetRect(), pText->GetRect().top, pText->GetRect().bottom));
    ASSERT_TRUE(window.ClickRowAction(row.c_str()));
    ASSERT_EQ(link.Path() + L"  修复失败", window.RowText(row));
    EXPECT_TRUE(PumpFor([&] { return RedPixels(window, pText->GetRect(), pText->GetRect().top, pText->GetRect().bottom) > 0; },
                        mt_test::kHangMs));
}

// ---- the row buttons under the wheel ---------------------------------------------------------------------

// Where the pointer rests on the result list: at the middle of its height, or just below its top edge
// (where the row under it is partly scrolled out of the list at most positions).
enum class Rest
{
    kMiddle,
    kTopEdge,
};

// One line of a walk down and up the list: the pointer rests at its spot (a move there when it is
// not there yet), then the wheel turns that many notches without a move, each one looked at.
// bAtOnce: the notches of a wheel spun fast, a hundred to a message, looked at once the list stops.
struct WheelStep
{
    const char* pszWhat;
    Rest rest;
    int nNotches;  // down (toward the user) when positive
    bool bAtOnce;
};

// The page's pixels as the screen shows them, line by line.
class PagePicture
{
public:
    PagePicture(HWND hWnd, const CRect& rcPage) : m_rc(rcPage)
    {
        RECT rcWindow;
        GetWindowRect(hWnd, &rcWindow);
        mt_windows::ScreenShot shot(rcWindow);
        POINT origin = {0, 0};
        ClientToScreen(hWnd, &origin);
        for (int y = m_rc.top; y < m_rc.bottom; ++y)
        {
            for (int x = m_rc.left; x < m_rc.right; ++x)
                m_pixels.push_back(shot.At(origin.x + x, origin.y + y));
        }
    }
    COLORREF At(int x, int y) const
    {
        return m_pixels[static_cast<size_t>(y - m_rc.top) * m_rc.Width() + static_cast<size_t>(x - m_rc.left)];
    }

private:
    CRect m_rc;
    std::vector<COLORREF> m_pixels;
};

// Something drawn over the list's own picture: the floating controls (a coloured button with white
// text, coloured texts) stand out from the washed background; the hover fill hardly changes it.
bool Drawn(COLORREF clr, COLORREF clrBelow)
{
    return std::abs(GetRValue(clr) - GetRValue(clrBelow)) > 40 || std::abs(GetGValue(clr) - GetGValue(clrBelow)) > 40 ||
           std::abs(GetBValue(clr) - GetBValue(clrBelow)) > 40;
}

// The result list of a check-up with enough findings to scroll. The pointer rests over a row and the
// wheel turns under it: the action and ignore buttons stand on the row the user sees under the
// pointer, and nothing of any row is ever drawn outside the list (the page's head with its progress
// line, and the links below the list, keep their pixels), also while the row under the pointer is
// partly scrolled out of the list.
TEST(CheckupRowButtons, TheWheelTakesThemToTheRowUnderThePointerAndNeverOutOfTheList)
{
    FakeOptimiser fake;
    for (int i = 0; i < 40; ++i)
        fake.sysItems.push_back(SysItem(500 + i, 3, true));
    FakeClients clients(&fake);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.RunCheckup());
    HWND hWnd = window.Dlg()->GetSafeHwnd();
    CDuiTreeCtrlMorvel* pTree = window.Tree();
    const CRect rcTree = pTree->GetRect();
    const CRect rcPage = window.Dlg()->FindControl(L"tab.lijitijian")->GetRect();
    // The columns the floating controls stand in, from the ignore link to the action button's end
    // (the group rows' collapse pictures begin right after it); nothing else of the rows is drawn
    // there.
    const int nLeft = window.Dlg()->FindControl(L"textbtnHulve")->GetRect().left;
    const int nRight = window.Dlg()->FindControl(L"btnQingli")->GetRect().right;
    ASSERT_GT(pTree->GetRowsTotalHeight(), 3 * rcTree.Height()) << "too few rows to scroll";
    ASSERT_EQ(0, pTree->GetScrollOffset());

    // The row the user sees at a line of the page, as the last paint put it.
    struct SeenRow
    {
        int nTop = 0;
        int nBottom = 0;
        bool bButtons = false;  // an item or sub-group row: group rows get none
    };
    auto rowAt = [&](int y) {
        SeenRow seen;
        const int nContentY = y - rcTree.top + pTree->GetScrollOffset();
        for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
        {
            const int nId = pTree->GetNodeIdByRow(nRow);
            const TreeNodeRecord* pNode = pTree->GetNode(nId);
            if (pNode->bHide || nContentY < pNode->rcRow.top || nContentY >= pNode->rcRow.bottom)
                continue;
            seen.nTop = rcTree.top + pNode->rcRow.top - pTree->GetScrollOffset();
            seen.nBottom = seen.nTop + pNode->rcRow.Height();
            seen.bButtons = pTree->GetNodeLevel(nId) > 0;
            break;
        }
        return seen;
    };
    // The middle spot is the middle of the first row with buttons at or below the list's middle.
    int nMiddle = 0;
    for (int y = rcTree.top + rcTree.Height() / 2; !nMiddle && y < rcTree.bottom; ++y)
    {
        const SeenRow seen = rowAt(y);
        if (seen.bButtons && seen.nTop >= y - 1)
            nMiddle = (seen.nTop + seen.nBottom) / 2;
    }
    ASSERT_NE(0, nMiddle);
    const int x = rcTree.left + 300;  // over the rows, away from the floating controls' columns
    ASSERT_LT(x, nLeft);
    auto spot = [&](Rest rest) {
        return CPoint(x, rest == Rest::kMiddle ? nMiddle : rcTree.top + 2);
    };

    // The real pointer rests there: the window's own tracking would otherwise take the hover to
    // wherever it stood.
    CPoint ptRest;
    auto restAt = [&](const CPoint& pt) {
        if (!mt_windows::RestPointerAt(hWnd, pt))
            return false;
        SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        ptRest = pt;
        return true;
    };
    auto wheel = [&](int nNotches) {
        POINT screen = ptRest;
        ClientToScreen(hWnd, &screen);
        PostMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -nNotches * WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
        return mt_windows::PumpPosted();
    };

    // The page with the pointer off the list: no floating control shown.
    ASSERT_TRUE(restAt(CPoint(rcPage.left + 4, rcTree.top - 4)));
    ASSERT_TRUE(mt_windows::PumpUntilOnScreen(hWnd));
    ASSERT_FALSE(window.Shown(L"btnQingli"));
    const PagePicture before(hWnd, rcPage);

    // What the screen shows now: the page outside the list as it was, and in the floating controls'
    // columns of the list something drawn only on the row under the pointer: the buttons, when that
    // row has them and lies wholly in the list, else nothing.
    auto expectSeen = [&](const std::string& what) {
        ASSERT_TRUE(mt_windows::PumpUntilOnScreen(hWnd));
        const SeenRow row = rowAt(ptRest.y);
        const PagePicture now(hWnd, rcPage);
        int nOutside = 0, nBeside = 0, nOnRow = 0;
        CPoint ptOutside, ptBeside;
        for (int y = rcPage.top; y < rcPage.bottom; ++y)
        {
            for (int nX = rcPage.left; nX < rcPage.right; ++nX)
            {
                if (!rcTree.PtInRect(CPoint(nX, y)))
                {
                    if (now.At(nX, y) != before.At(nX, y) && nOutside++ == 0)
                        ptOutside = CPoint(nX, y);
                }
                else if (nX >= nLeft && nX < nRight && Drawn(now.At(nX, y), before.At(nX, y)))
                {
                    if (y >= row.nTop && y < row.nBottom)
                        ++nOnRow;
                    else if (nBeside++ == 0)
                        ptBeside = CPoint(nX, y);
                }
            }
        }
        EXPECT_EQ(0, nOutside) << what << ": drawn outside the list (" << rcTree.top << ".." << rcTree.bottom
                               << "), first at " << ptOutside.x << "," << ptOutside.y;
        EXPECT_EQ(0, nBeside) << what << ": drawn beside the row under the pointer (" << row.nTop << ".."
                              << row.nBottom << "), first at " << ptBeside.x << "," << ptBeside.y;
        if (row.nTop < rcTree.top || row.nBottom > rcTree.bottom)
        {
            EXPECT_EQ(0, nOnRow) << what << ": buttons on a row partly out of the list (" << row.nTop << ".."
                                 << row.nBottom << ")";
        }
        else if (row.bButtons)
        {
            EXPECT_GT(nOnRow, 0) << what << ": no buttons on the row under the pointer (" << row.nTop << ".."
                                 << row.nBottom << ")";
        }
    };

    ASSERT_TRUE(restAt(spot(Rest::kMiddle)));
    expectSeen("at rest before the wheel");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(window.Shown(L"btnQingli"));

    const WheelStep steps[] = {
        {"one step down", Rest::kMiddle, 1, false},
        {"several steps down", Rest::kMiddle, 6, false},
        {"back up", Rest::kMiddle, -3, false},
        {"down with the pointer at the list's top edge", Rest::kTopEdge, 12, false},
        {"to the end", Rest::kMiddle, 1000, true},
    };
    for (const WheelStep& step : steps)
    {
        if (ptRest != spot(step.rest))
        {
            ASSERT_TRUE(restAt(spot(step.rest)));
        }
        if (step.bAtOnce)
        {
            for (int nDone = 0; nDone < step.nNotches; nDone += 100)
                ASSERT_TRUE(wheel(std::min(100, step.nNotches - nDone)));
            expectSeen(step.pszWhat);
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        const int nSign = step.nNotches < 0 ? -1 : 1;
        for (int i = 0; i < step.nNotches * nSign; ++i)
        {
            const int nPos = pTree->GetVScrollBar()->GetScrollCurrentPos();
            ASSERT_TRUE(wheel(nSign));
            ASSERT_NE(nPos, pTree->GetVScrollBar()->GetScrollCurrentPos()) << step.pszWhat << ": the list did not move";
            expectSeen(std::string(step.pszWhat) + ", notch " + std::to_string(i + 1));
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    EXPECT_EQ(pTree->GetRowsTotalHeight() - rcTree.Height(), pTree->GetScrollOffset()) << "not at the end";
}

// ---- the repair thread -------------------------------------------------------------------------------

TEST(CheckupPageRepair, CancelInTheRepairThreadSendsNoEndAndKeepsTheResultFile)
{
    FakeOptimiser fake;
    for (int i = 1; i <= 6; ++i)
        fake.sysItems.push_back(SysItem(10 + i, 3, true));
    FakeClients clients(&fake);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.RunCheckup());
    const std::wstring config = window.Folder() + L"Config.xml";
    const std::string before = "<Root><TijianJieguo><Fenshu>42</Fenshu></TijianJieguo><QQ><QQ1>7</QQ1></QQ></Root>";
    HANDLE hFile = CreateFileW(config.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD dwWritten = 0;
    WriteFile(hFile, before.data(), static_cast<DWORD>(before.size()), &dwWritten, nullptr);
    CloseHandle(hFile);

    ASSERT_TRUE(window.Click(L"btnyijianxiufu"));
    ASSERT_EQ(Page::kRepairing, window.Page()->GetState());
    ASSERT_TRUE(PumpFor([&] { return window.Handled(L"yhjs11") == 1; }, mt_test::kHangMs));
    ASSERT_TRUE(window.Click(L"btnquxiaoxiufu"));
    EXPECT_EQ(nullptr, g_hCheckupRepairThread);
    // Once no thread of the page runs, whatever they sent has been served.
    ASSERT_TRUE(PumpFor([&] { return window.Page()->RunningThreads() == 0; }, mt_test::kHangMs));
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(Page::kChecked, window.Page()->GetState());
    EXPECT_FALSE(window.Page()->IsOneClick());
    EXPECT_LT(fake.OptimiseCalls().size(), 6u);
    EXPECT_EQ(before, FileBytes(config));
}

TEST(CheckupPageRepair, AFailedPatchStillEndsTheRepair)
{
    CheckupWindow::Options options;
    options.rules = CheckupWindow::Rules::kNone;
    options.bLeakList = true;
    leakpage::FixturePatch good, bad;
    good.nId = 21;
    bad.nId = 22;
    bad.nExitCode = 1603;
    options.patches = {good, bad};
    CheckupWindow window(options);
    ASSERT_TRUE(window.RunCheckup());
    ASSERT_EQ((std::vector<std::wstring>{L"gwld21", L"gwld22"}), window.Rows(L"gwld"));
    ASSERT_TRUE(window.Click(L"btnyijianxiufu"));
    ASSERT_TRUE(window.WaitState(Page::kRepaired, mt_test::kHangMs)) << "state " << window.Page()->GetState();
    EXPECT_EQ(1, window.Handled(L"gwld21"));
    EXPECT_EQ(0, window.Handled(L"gwld22"));
    CheckupResultRecord record = {};
    ASSERT_EQ(1, ReadCheckupResult(&record));
    EXPECT_GE(record.unhandledCount, 1);
    EXPECT_NE(std::wstring::npos, window.RowText(L"gwld22").find(L"修复失败"));
    EXPECT_EQ(std::wstring::npos, window.RowText(L"gwld21").find(L"修复失败"));
}

// The finding rows the page lists: every problem it counts is one of them.
int FindingRows(const CheckupWindow& window)
{
    int nRows = window.NodeId(L"zysd") ? 1 : 0;
    for (const wchar_t* pszPrefix : {L"dnql", L"kjjs", L"gwld", L"xtxf", L"yhjs"})
        nRows += static_cast<int>(window.Rows(pszPrefix).size());
    return nRows;
}

// The page lists and repairs the high-risk patches only: an optional patch that is missing too is
// no problem of the check-up's, so the repair's end counts exactly the rows it left.
TEST(CheckupPageRepair, AMissingOptionalPatchIsNoProblemLeftAfterTheRepair)
{
    CheckupWindow::Options options;
    options.rules = CheckupWindow::Rules::kNone;
    options.bLeakList = true;
    leakpage::FixturePatch high, optional, present;
    high.nId = 31;
    optional.nId = 32;
    optional.nSeverity = 2;
    present.nId = 33;
    present.bMissing = false;
    options.patches = {high, optional, present};
    CheckupWindow window(options);
    ASSERT_TRUE(window.RunCheckup());
    ASSERT_EQ((std::vector<std::wstring>{L"gwld31"}), window.Rows(L"gwld"));
    EXPECT_EQ(FindingRows(window), window.Page()->Score().Found());

    ASSERT_TRUE(window.Click(L"btnyijianxiufu"));
    ASSERT_TRUE(window.WaitState(Page::kRepaired, mt_test::kHangMs)) << "state " << window.Page()->GetState();
    EXPECT_EQ(1, window.Handled(L"gwld31"));
    EXPECT_TRUE(window.Installed(31));
    EXPECT_FALSE(window.Installed(32));
    const int nLeft = FindingRows(window) - window.HandledItemRows();
    EXPECT_EQ(nLeft == 0 ? std::wstring(L"修复所有问题，电脑很安全")
                         : L"修复结束，还有" + std::to_wstring(nLeft) + L"个问题未处理",
              window.Text(L"txtCheckTip"));
    CheckupResultRecord record = {};
    ASSERT_EQ(1, ReadCheckupResult(&record));
    EXPECT_EQ(nLeft, record.unhandledCount);
}

// ---- repairs that fail -----------------------------------------------------------------------------------
// A dangling link on the desktop that is read-only: the system scan lists it, its deletion fails for
// real.

struct FailedRepairCase
{
    const char* pszName;
    bool bOneClick;  // else the row's own button
};

class CheckupFailedRepair : public ::testing::TestWithParam<FailedRepairCase>
{};

TEST_P(CheckupFailedRepair, TheRowStaysAndSaysSoAndNothingIsGivenBackForIt)
{
    checkup_e2e::DanglingShortcut link(L"MtCheckup locked " + std::to_wstring(GetCurrentProcessId()) + L".lnk",
                                       L"C:\\mt-gone\\locked.exe", true);
    ASSERT_TRUE(link.ok);
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.RunCheckup());
    std::wstring locked;
    for (const std::wstring& row : window.Rows(L"xtxf"))
    {
        if (window.RowText(row).find(link.Path()) == 0)
            locked = row;
    }
    ASSERT_FALSE(locked.empty());
    const std::wstring text = window.RowText(locked);
    const int nScore = window.Page()->Score().Score();
    const int nFound = window.Page()->Score().Found();

    if (GetParam().bOneClick)
    {
        ASSERT_TRUE(window.Click(L"btnyijianxiufu"));
        ASSERT_TRUE(window.WaitState(Page::kRepaired, mt_test::kHangMs)) << "state " << window.Page()->GetState();
    }
    else
    {
        ASSERT_TRUE(window.ClickRowAction(locked.c_str()));
    }
    ASSERT_TRUE(link.Exists());
    EXPECT_EQ(0, window.Handled(locked.c_str()));
    EXPECT_EQ(text + L"  修复失败", window.RowText(locked));
    // Each other row the repair really handled gives one point back, below 100.
    const int nRepaired = window.HandledItemRows();
    EXPECT_EQ(GetParam().bOneClick ? std::min(99, nScore + nRepaired) : nScore, window.Page()->Score().Score());
    if (!GetParam().bOneClick)
        return;
    const int nLeft = nFound - nRepaired;
    ASSERT_GE(nLeft, 1);
    EXPECT_EQ(L"修复结束，还有" + std::to_wstring(nLeft) + L"个问题未处理", window.Text(L"txtCheckTip"));
    EXPECT_NE(std::wstring::npos, window.Text(L"txtCheckResult").find(L"项修复失败"));
    CheckupResultRecord record = {};
    ASSERT_EQ(1, ReadCheckupResult(&record));
    EXPECT_EQ(nFound, record.problemCount);
    EXPECT_EQ(nLeft, record.unhandledCount);
    EXPECT_EQ(window.Page()->Score().Score(), record.score);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckupFailedRepair,
                         ::testing::Values(FailedRepairCase{"OneClick", true}, FailedRepairCase{"RowButton", false}),
                         [](const ::testing::TestParamInfo<FailedRepairCase>& info) {
                             return std::string(info.param.pszName);
                         });

// ---- the rule database's key -------------------------------------------------------------------------------
// The shipped "rpr.bin" lists the start page below as a changed home page; the system stage reads it
// with the installation's key setting.

struct RuleKeyCase
{
    const char* pszName;
    const char* pszKey;  // null: no setting
    bool bHomePageRow;
};

class CheckupRuleDbKey : public ::testing::TestWithParam<RuleKeyCase>
{};

TEST_P(CheckupRuleDbKey, TheSystemStageReadsTheRulesWithTheKeySetting)
{
    const std::wstring main = L"Software\\Microsoft\\Internet Explorer\\Main";
    ValueGuard start(HKEY_CURRENT_USER, main, L"Start Page");
    ValueGuard fallback(HKEY_CURRENT_USER, main, L"Default_Page_URL");
    start.SetString(L"http://www.114dh.cn/");
    fallback.SetString(L"http://www.114dh.cn/");
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.Ok());
    if (GetParam().pszKey)
        DuiSystem::Instance()->SetConfigValue(L"ruleDbKey", CString(GetParam().pszKey));
    ASSERT_TRUE(window.RunCheckup());
    bool bHomePageRow = false;
    for (const std::wstring& row : window.Rows(L"xtxf"))
        bHomePageRow = bHomePageRow || window.RowText(row) == L"主页设置";
    EXPECT_EQ(GetParam().bHomePageRow, bHomePageRow);
}

// ---- layout ----------------------------------------------------------------------------------------------

TEST(CheckupLayout, GroupRowsHoldTheirHeadersAndHiddenShapesLeaveNothingBehind)
{
    CheckupWindow window(CheckupWindow::Options{CheckupWindow::Rules::kNone, {}, false, {}});
    ASSERT_TRUE(window.Ok());
    HWND hWnd = window.Dlg()->GetSafeHwnd();
    // The result bar's end circles, and a point on their edge row below each (the ellipse covers it).
    std::vector<POINT> vecEdges;
    for (const wchar_t* pszEnd : {L"circleleft1", L"circleright1"})
    {
        const CRect rc = window.Dlg()->FindControl(pszEnd)->GetRect();
        POINT pt = {(rc.left + rc.right) / 2, rc.bottom};
        ClientToScreen(hWnd, &pt);
        vecEdges.push_back(pt);
    }
    auto edgePixels = [&] {
        RECT rcWindow;
        GetWindowRect(hWnd, &rcWindow);
        mt_windows::ScreenShot shot(rcWindow);
        std::vector<COLORREF> pixels;
        for (const POINT& pt : vecEdges)
            pixels.push_back(shot.At(pt.x, pt.y));
        return pixels;
    };

    window.Send(kRequestCheckup);
    ExpectScoreInRing(window, 3);
    // While the run goes on, the groups stand one under another.
    ASSERT_TRUE(window.WaitStage(Page::kStageSystem, mt_test::kHangMs));
    std::string what;
    EXPECT_TRUE(PumpFor([&] { return CellControlsInTheirRows(window, what); }, mt_test::kHangMs)) << what;
    // The bar has not been shown yet.
    const std::vector<COLORREF> before = edgePixels();
    ASSERT_TRUE(window.WaitState(Page::kChecked, mt_test::kHangMs));
    EXPECT_TRUE(PumpFor([&] { return CellControlsInTheirRows(window, what); }, mt_test::kHangMs)) << what;
    ASSERT_TRUE(window.Shown(L"circleleft1"));
    ASSERT_TRUE(PumpFor([&] { return edgePixels() != before; }, mt_test::kHangMs));

    // Repairing hides the bar: its ends go with it.
    ASSERT_TRUE(window.Click(L"btnyijianxiufu"));
    ASSERT_TRUE(window.WaitState(Page::kRepaired, mt_test::kHangMs));
    EXPECT_FALSE(window.Shown(L"circleleft1"));
    EXPECT_TRUE(PumpFor([&] { return edgePixels() == before; }, mt_test::kHangMs));
}

INSTANTIATE_TEST_SUITE_P(Table, CheckupRuleDbKey,
                         ::testing::Values(RuleKeyCase{"NoSetting", nullptr, true},
                                           RuleKeyCase{"TheShippedKey", kDefaultRuleDbKey, true},
                                           RuleKeyCase{"AnotherKey", "not.the.key", false}),
                         [](const ::testing::TestParamInfo<RuleKeyCase>& info) { return std::string(info.param.pszName); });

}  // namespace

// ---- records while a stage is held ---------------------------------------------------------------------
// The test thread is the window thread: while it does not pump, the relays wait inside their sends
// and the page stays in the stage the request 24 took it to; requests the test sends itself are
// handled at once.

TrashCleanEventData JunkRecord(int nSerial, int nId, INT64 nBytes, INT64 nFiles)
{
    TrashCleanEventData data = {};
    data.runSerial = nSerial;
    data.itemId = nId;
    data.sizeBytes = nBytes;
    data.fileCount = nFiles;
    return data;
}

LeakRepairItem PatchRecord(INT32 nId, bool bMissing, bool bFullTexts)
{
    LeakRepairItem item = {};
    item.patchId = nId;
    item.missing = bMissing ? 1 : 0;
    item.severity = 4;
    if (bFullTexts)
    {
        std::fill(std::begin(item.kb), std::end(item.kb), L'9');
        std::fill(std::begin(item.title), std::end(item.title), L'T');
        std::fill(std::begin(item.summary), std::end(item.summary), L'S');
    }
    else
    {
        wcscpy(item.kb, L"100");
        wcscpy(item.title, L"补丁");
    }
    return item;
}

// No junk rules, a patch list with one missing patch numbered 5.
CheckupWindow::Options OnePatchOnly()
{
    CheckupWindow::Options options;
    options.rules = CheckupWindow::Rules::kNone;
    options.bLeakList = true;
    leakpage::FixturePatch patch;
    patch.nId = 5;
    options.patches = {patch};
    return options;
}

TEST(CheckupHeldStages, JunkItemsCountOnceAndTheLastOneEndsTheStage)
{
    CheckupWindow::Options options;
    options.junk = {{3, 1, 100}, {4, 1, 100}};
    CheckupWindow window(options);
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_EQ(Page::kStageJunk, window.Page()->GetStage());
    const int nSerial = window.Page()->ScanSerial();
    ASSERT_GT(nSerial, 0);
    struct Step
    {
        const char* pszWhat;
        TrashCleanEventData data;
        bool bNull;
        int nFound;
        int nScore;
        int nStage;
    };
    const std::vector<Step> steps = {
        {"unrequested id", JunkRecord(nSerial, 99, 4096, 1), false, 0, 100, Page::kStageJunk},
        {"another scan's record", JunkRecord(nSerial + 7, 3, 4096, 1), false, 0, 100, Page::kStageJunk},
        {"no payload", {}, true, 0, 100, Page::kStageJunk},
        {"negative size", JunkRecord(nSerial, 3, -5, 0), false, 0, 100, Page::kStageJunk},
        {"the same id again", JunkRecord(nSerial, 3, 4096, 1), false, 0, 100, Page::kStageJunk},
        // The last requested item ends the stage without the scan's end.
        {"last item", JunkRecord(nSerial, 4, 4096, 1), false, 1, 99, Page::kStageBoot},
    };
    for (const Step& step : steps)
    {
        TrashCleanEventData data = step.data;
        window.Send(kTrashItemScanned, step.bNull ? nullptr : &data);
        EXPECT_EQ(step.nFound, window.Page()->Score().Found()) << step.pszWhat;
        EXPECT_EQ(step.nScore, window.Page()->Score().Score()) << step.pszWhat;
        EXPECT_LE(Page::kStageJunk, window.Page()->GetStage()) << step.pszWhat;
        if (step.nStage == Page::kStageJunk)
            EXPECT_EQ(Page::kStageJunk, window.Page()->GetStage()) << step.pszWhat;
    }
    EXPECT_GT(window.Page()->GetStage(), Page::kStageJunk);
    // The engine's own records of the same items come late and change nothing.
    ASSERT_TRUE(window.WaitState(Page::kChecked, mt_test::kHangMs));
    EXPECT_EQ(std::vector<std::wstring>{L"dnql4"}, window.Rows(L"dnql"));
}

TEST(CheckupHeldStages, PatchRecordsAreCheckedAndASecondStartKeepsOneTask)
{
    CheckupWindow window(OnePatchOnly());
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_EQ(Page::kStageLeak, window.Page()->GetStage());
    ILeakRepairTask* pTask = window.Page()->LeakTask();
    ASSERT_NE(nullptr, pTask);

    INT32 nNegativeTotal = -3;
    window.Send(kLeakRequestScanTotal, &nNegativeTotal);
    struct Step
    {
        const char* pszWhat;
        LeakRepairItem item;
        int nExamined;
        int nFound;
    };
    const std::vector<Step> steps = {
        {"id 0", PatchRecord(0, true, false), 0, 0},
        {"negative id", PatchRecord(-4, true, false), 0, 0},
        {"texts filling their fields", PatchRecord(40, true, true), 1, 1},
        {"the same id again", PatchRecord(40, true, false), 1, 1},
        {"present patch", PatchRecord(41, false, false), 2, 1},
    };
    for (const Step& step : steps)
    {
        LeakRepairItem item = step.item;
        window.Send(kLeakRequestScanItem, &item);
        EXPECT_EQ(step.nExamined, window.Page()->Examined()) << step.pszWhat;
        EXPECT_EQ(step.nFound, window.Page()->Score().Found()) << step.pszWhat;
    }
    window.Send(kLeakRequestScanItem, nullptr);
    window.Send(kLeakRequestScanDone);
    ASSERT_EQ(Page::kStageSystem, window.Page()->GetStage());
    ASSERT_EQ(std::vector<std::wstring>{L"gwld40"}, window.Rows(L"gwld"));

    // A second start in the middle of the run: the same task and relay, and only its own records.
    HANDLE hRelay = g_hCheckupLeakRelayThread;
    for (int i = 0; i < 2; ++i)
    {
        // The second of these comes while the patch scan of the first runs.
        window.Send(kRequestCheckup);
        EXPECT_EQ(Page::kStageLeak, window.Page()->GetStage());
        EXPECT_EQ(pTask, window.Page()->LeakTask());
        EXPECT_EQ(hRelay, g_hCheckupLeakRelayThread);
    }
    ASSERT_TRUE(window.WaitState(Page::kChecked, mt_test::kHangMs));
    EXPECT_EQ(std::vector<std::wstring>{L"gwld5"}, window.Rows(L"gwld"));
}

struct HeldStopCase
{
    const char* pszName;
    bool bJunkHeld;  // junk stage held, else the patch stage
};

class CheckupHeldStops : public ::testing::TestWithParam<HeldStopCase>
{};

TEST_P(CheckupHeldStops, CancelStopsTheEngineAndItsRecordsStartNothing)
{
    CheckupWindow::Options options;
    if (GetParam().bJunkHeld)
    {
        // Item ids apart from the category ids: the engine ignores an item numbered like its category.
        options.junk = {{3, 3, 100}};
    }
    else
    {
        options = OnePatchOnly();
    }
    CheckupWindow window(options);
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    const int nStage = GetParam().bJunkHeld ? Page::kStageJunk : Page::kStageLeak;
    ASSERT_EQ(nStage, window.Page()->GetStage());
    // The stage's relay has taken the engine's first records and waits in its send with them (this
    // thread serves nothing meanwhile): the cancel's stop serves it.
    ASSERT_TRUE(mt_test::WaitUntil([&] { return window.Page()->RecordsTaken() > 0; }));
    ASSERT_TRUE(window.Click(L"btnquxiaotijian"));
    EXPECT_EQ(Page::kChecked, window.Page()->GetState());
    // Only the leak relay stays, for the task that later runs reuse.
    EXPECT_EQ(GetParam().bJunkHeld ? 0 : 1, window.Page()->RunningThreads());
    // The stopped job's records come now, ahead of the fence the stop queued behind them; none of
    // them moves the run on.
    ASSERT_TRUE(PumpFor([&] { return !window.Page()->IsLeakFencePending(); }, mt_test::kHangMs));
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(nStage, window.Page()->GetStage());
    EXPECT_EQ(Page::kChecked, window.Page()->GetState());
    EXPECT_EQ(nullptr, g_hCheckupSystemScanThread);
    EXPECT_TRUE(window.Rows(L"dnql").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CheckupHeldStops,
                         ::testing::Values(HeldStopCase{"Junk", true}, HeldStopCase{"Patches", false}),
                         [](const ::testing::TestParamInfo<HeldStopCase>& info) { return std::string(info.param.pszName); });

TEST(CheckupHeldStages, TheEndOfTheProgramWhileTheLeakRelayWaitsInASend)
{
    CheckupWindow window(OnePatchOnly());
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_EQ(Page::kStageLeak, window.Page()->GetStage());
    HANDLE hRelay = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), g_hCheckupLeakRelayThread, GetCurrentProcess(), &hRelay, SYNCHRONIZE,
                                FALSE, 0));
    // The relay has taken the engine's first records and sits in its send to this thread, which is
    // not serving it yet.
    ASSERT_TRUE(mt_test::WaitUntil([&] { return window.Page()->RecordsTaken() > 0; }));
    ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hRelay, 0));
    window.Release();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hRelay, 0)) << "the release came back before the relay ended";
    EXPECT_EQ(nullptr, g_hCheckupLeakRelayThread);
    CloseHandle(hRelay);
}

TEST(CheckupHeldStages, AnItemCleanedTwiceCountsOnce)
{
    CheckupWindow::Options options;
    options.junk = {{3, 1, 100}};
    CheckupWindow window(options);
    ASSERT_TRUE(window.RunCheckup());
    const int nScore = window.Page()->Score().Score();
    ASSERT_TRUE(window.ClickRowAction(L"dnql3", false));
    const int nSerial = window.Page()->CleanSerial();
    ASSERT_GT(nSerial, 0);
    TrashCleanEventData cleaned = JunkRecord(nSerial, 3, 100, 1);
    window.Send(kTrashItemCleaned, &cleaned);
    window.Send(kTrashItemCleaned, &cleaned);
    EXPECT_EQ(1, window.Page()->Score().Fixed());
    EXPECT_EQ(std::min(nScore + 1, 99), window.Page()->Score().Score());
    EXPECT_EQ(1, window.Handled(L"dnql3"));
    // The engine's own report of the same item follows and changes nothing.
    ASSERT_TRUE(PumpFor([&] { return window.Page()->CleanSerial() == 0; }, mt_test::kHangMs));
    EXPECT_EQ(1, window.Page()->Score().Fixed());
    EXPECT_TRUE(window.Cleaned(3));
}

// ---- records delivered during the exit -----------------------------------------------------------------
// The exit waits for the relays, and a relay sends the batch it has taken whole: the page still
// takes those records, and none of them starts work any more.

TEST(CheckupAtExit, TheLastJunkItemEndsNoStageIntoTheNext)
{
    CheckupWindow::Options options;
    options.junk = {{3, 1, 100}};
    CheckupWindow window(options);
    ASSERT_TRUE(window.Ok());
    window.Send(kRequestCheckup);
    ASSERT_EQ(Page::kStageJunk, window.Page()->GetStage());
    const int nSerial = window.Page()->ScanSerial();
    mt_test::ExitBegun exit;
    TrashCleanEventData last = JunkRecord(nSerial, 3, 4096, 1);
    window.Send(kTrashItemScanned, &last);
    TrashCleanEventData end = JunkRecord(nSerial, 0, 0, 0);
    window.Send(kTrashScanFinished, &end);
    EXPECT_EQ(1, window.Page()->Score().Found());
    EXPECT_EQ(Page::kStageJunk, window.Page()->GetStage());
    EXPECT_FALSE(window.Page()->HasLeakTask());
    EXPECT_EQ(nullptr, g_hCheckupSystemScanThread);
}

TEST(CheckupAtExit, TheEndOfTheOneClickCleanTakesTheRepairNoFurther)
{
    CheckupWindow::Options options = OnePatchOnly();
    options.rules = CheckupWindow::Rules::kListed;
    options.junk = {{3, 1, 100}};
    CheckupWindow window(options);
    ASSERT_TRUE(window.RunCheckup());
    ASSERT_EQ(std::vector<std::wstring>{L"dnql3"}, window.Rows(L"dnql"));
    ASSERT_EQ(std::vector<std::wstring>{L"gwld5"}, window.Rows(L"gwld"));
    CheckupResultRecord before = {};
    const int nBefore = ReadCheckupResult(&before);
    // The button's down message, with nothing the clean's relay sends served meanwhile.
    window.Page()->OnDuiMessage(0, L"btnyijianxiufu", MSG_BUTTON_DOWN, 0, 0);
    const int nSerial = window.Page()->CleanSerial();
    ASSERT_GT(nSerial, 0);
    mt_test::ExitBegun exit;
    TrashCleanEventData cleaned = JunkRecord(nSerial, 3, 100, 1);
    window.Send(kTrashItemCleaned, &cleaned);
    TrashCleanEventData end = JunkRecord(nSerial, 0, 0, 0);
    window.Send(kTrashCleanFinished, &end);
    EXPECT_EQ(1, window.Handled(L"dnql3"));
    // No patch repair, no repair thread, no end and no result written.
    EXPECT_EQ(Page::kRepairing, window.Page()->GetState());
    EXPECT_EQ(nullptr, g_hCheckupRepairThread);
    CheckupResultRecord after = {};
    EXPECT_EQ(nBefore, ReadCheckupResult(&after));
    EXPECT_EQ(0, memcmp(&before, &after, sizeof(before)));
}

TEST(CheckupAtExit, ARowActionStartsNoClean)
{
    CheckupWindow::Options options;
    options.junk = {{3, 1, 100}};
    CheckupWindow window(options);
    ASSERT_TRUE(window.RunCheckup());
    mt_test::ExitBegun exit;
    ASSERT_TRUE(window.ClickRowAction(L"dnql3", false));
    EXPECT_EQ(0, window.Page()->CleanSerial());
    EXPECT_EQ(0, window.Handled(L"dnql3"));
}
