// The system repair page in the shipped "dlg_main" on Xvfb: a real scan over fixtures of the test
// prefix, and runs over synthetic items (a back-end of the test's own) with the clicks a user
// gives: unticking, repairing, cancelling, continuing during the tail of a run, double clicks, row
// buttons clicked with a hover row that names another row, trust, and the home-page row.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "RepairPageFixture.h"
#include "WindowsFixture.h"
#include "face/source/DuiHandlerXitongxiufu.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiComboBox.h"
#include "interfaces/BrowserLock.h"
#include "platform/HandleOwners.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "sysrepair/RepairRegistry.h"
#include "sysrepair/SysRepair.h"
#include "Waits.h"

using namespace repairpage;
using mt_windows::PumpPosted;
using mt_windows::PumpUntil;
using mt_windows::RunWhen;
using mt_windows::Shown;

namespace {

// ---- a back-end of the test's own ------------------------------------------------------------------

SysRepairItem Item(const std::wstring& name, const wchar_t* category, int advice, int type = kRepairBrowser)
{
    SysRepairItem item;
    wcsncpy(item.name, name.c_str(), kRepairTextChars - 1);
    wcsncpy(item.category, category, kRepairTextChars - 1);
    item.advice = advice;
    item.type = type;
    // The trust value of a browser item is named by its identifier.
    std::wstring identifier = L"{6D745254-0000-4000-8000-" + std::wstring(12 - std::min<size_t>(12, name.size()), L'0') +
                              name.substr(0, 12) + L"}";
    wcsncpy(item.registry.identifier, identifier.c_str(), kRepairTextChars - 1);
    return item;
}

struct FakeBackend
{
    static std::mutex lock;
    static std::vector<SysRepairItemList> categories;
    static std::vector<std::wstring> repaired;
    static std::set<std::wstring> failing;

    static void Reset(std::vector<SysRepairItemList> found)
    {
        std::lock_guard<std::mutex> guard(lock);
        categories = std::move(found);
        categories.resize(5);
        repaired.clear();
        failing.clear();
    }
    static void Scan(SysRepairItemList& items, int nCategory, const SysRepairSettings&)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (nCategory >= 0 && nCategory < static_cast<int>(categories.size()))
            items.insert(items.end(), categories[nCategory].begin(), categories[nCategory].end());
    }
    static BOOL Repair(const SysRepairItem& item)
    {
        std::lock_guard<std::mutex> guard(lock);
        repaired.push_back(item.name);
        return failing.count(item.name) ? FALSE : TRUE;
    }
    static std::vector<std::wstring> Repaired()
    {
        std::lock_guard<std::mutex> guard(lock);
        return repaired;
    }
    static SysRepairBackend Get() { return SysRepairBackend{&Scan, &Repair, &TrustSysItem, &UntrustSysItem}; }
};

std::mutex FakeBackend::lock;
std::vector<SysRepairItemList> FakeBackend::categories;
std::vector<std::wstring> FakeBackend::repaired;
std::set<std::wstring> FakeBackend::failing;

// Ten findings in category 1, nothing else.
std::vector<SysRepairItemList> TenFindings()
{
    SysRepairItemList items;
    for (int i = 0; i < 10; ++i)
        items.push_back(Item(L"item" + std::to_wstring(i), L"浏览器组件", kAdviceDelete));
    return {{}, items};
}

// What the page showed after each request it applied.
struct Step
{
    int code;
    int state;
    int progress;
    int processed;
    int succeeded;
    std::wstring result;
};

// The control is shown, answers the pointer and was placed: a press lands on it. A press that
// missed every control would start the window's caption drag, which waits for a real release.
bool Pressable(const CControlBase* pControl)
{
    return pControl && pControl->IsVisibleEffective() && pControl->GetSubShow() && pControl->GetResponse() &&
           !pControl->GetRect().IsRectEmpty();
}

class PageTest : public ::testing::Test
{
protected:
    void Open(std::vector<SysRepairItemList> found, DWORD dwScanPauseMs = 1, DWORD dwFixPauseMs = 1)
    {
        FakeBackend::Reset(std::move(found));
        OpenWith(FakeBackend::Get(), dwScanPauseMs, dwFixPauseMs);
    }
    void OpenWith(const SysRepairBackend& backend, DWORD dwScanPauseMs, DWORD dwFixPauseMs)
    {
        m_window = std::make_unique<MainWindow>(backend, dwScanPauseMs, dwFixPauseMs);
        ASSERT_TRUE(m_window->Page());
        m_window->Page()->SetStepObserver([this](int nCode) {
            CDuiHandlerXitongxiufu* pPage = m_window->Page();
            const int nProgress =
                nCode == kRequestSysRepairScanStep ? pPage->GetScanProgress() : pPage->GetRepairProgress();
            m_steps.push_back(Step{nCode, pPage->GetPageState(), nProgress,
                                   pPage->GetProcessed(), pPage->GetSucceeded(),
                                   m_window->Title(L"XitongxiufuCheckResult")});
        });
    }
    void ScanToEnd()
    {
        m_window->StartScan();
        ASSERT_TRUE(m_window->WaitForState(kPageScanned));
        // The scan's thread has said its last word, and the rows it left are laid out and painted
        // where a click finds them.
        ASSERT_TRUE(m_window->WaitForThreadsToEnd());
        ASSERT_TRUE(mt_windows::PumpUntilSettled(m_window->Dlg()));
    }
    // A control of the page or of a row, clicked where the last paint placed it (a row's controls are
    // placed as the row is drawn): it acts while its posted release is handled.
    void ClickOn(CControlBase* pControl)
    {
        ASSERT_TRUE(mt_windows::PumpUntilSettled(m_window->Dlg()));
        ASSERT_TRUE(Pressable(pControl));
        ClickControl(pControl);
        ASSERT_TRUE(PumpPosted());
    }
    void Click(const wchar_t* pszButton) { ClickOn(m_window->Control(pszButton)); }
    // The check box of a row, as a user clicks it: once it is drawn, where it is drawn.
    void ClickCheck(int nRow)
    {
        CDuiGridCtrlMorvel* pGrid = m_window->Grid();
        ASSERT_TRUE(PumpUntil([&] { return !pGrid->GetRow(nRow)->rcCheck.IsRectEmpty(); }, mt_test::kHangMs));
        CRect rcCheck = pGrid->GetRow(nRow)->rcCheck;
        CPoint pt = rcCheck.CenterPoint();
        pt.Offset(pGrid->GetRect().left - pGrid->GetHOffset(),
                  pGrid->GetRect().top + pGrid->GetHeaderHeight() - pGrid->GetVOffset());
        PostClick(m_window->Hwnd(), pt);
    }
    // A press and release on the row's control without a move before it: the pointer jumped there.
    void JumpClick(int nRow, const wchar_t* pszControl)
    {
        ASSERT_TRUE(mt_windows::PumpUntilSettled(m_window->Dlg()));
        CControlBase* pControl = m_window->RowControl(nRow, pszControl);
        ASSERT_TRUE(Pressable(pControl));
        CPoint pt = pControl->GetRect().CenterPoint();
        LPARAM lParam = MAKELPARAM(pt.x, pt.y);
        PostMessageW(m_window->Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        PostMessageW(m_window->Hwnd(), WM_LBUTTONUP, 0, lParam);
        ASSERT_TRUE(PumpPosted());
    }
    std::wstring RowText(int nRow, const wchar_t* pszControl) const
    {
        auto* pText = dynamic_cast<CControlBaseFont*>(m_window->RowControl(nRow, pszControl));
        return pText ? std::wstring(pText->GetTitle().GetString()) : L"<none>";
    }
    int CountSteps(int nCode, size_t nFrom = 0) const
    {
        return static_cast<int>(std::count_if(m_steps.begin() + static_cast<std::ptrdiff_t>(nFrom), m_steps.end(),
                                              [&](const Step& s) { return s.code == nCode; }));
    }

    Program m_program;
    std::unique_ptr<MainWindow> m_window;
    std::vector<Step> m_steps;
};

// ---- scan and grid ---------------------------------------------------------------------------------------

TEST_F(PageTest, ScanListsFindingsFirstAndTicksThemAtTheEnd)
{
    Open({{Item(L"主页设置", L"主页修复", kAdviceProtectHomePage, kRepairHomePage)},
          {Item(L"bho del", L"浏览器组件", kAdviceDelete), Item(L"bho keep", L"浏览器组件", kAdviceKeep)},
          {Item(L"desk keep", L"桌面快捷方式", kAdviceKeep, kRepairShortcut),
           Item(L"menu del", L"开始菜单", kAdviceDelete, kRepairShortcut), Item(L"", L"开始菜单", kAdviceDelete)},
          {Item(L"EXE文件", L"文件关联", kAdviceKeep, kRepairAssociation)},
          {Item(L"signed", L"资源管理器组件", kAdviceKeepSigned, kRepairExplorer)}});
    EXPECT_TRUE(m_window->Visible(L"XitongxiufuTingzhi"));
    ScanToEnd();
    struct Row
    {
        const wchar_t* name;
        const wchar_t* advice;
        int check;
        std::vector<std::wstring> shown;
        const wchar_t* action;
    } rows[] = {
        {L"主页设置", L"主页防护", 1, {L"zhuyefanghu"}, nullptr},
        {L"bho del", L"建议删除", 1, {L"zhijieshanchu", L"xinren"}, L"直接删除"},
        {L"menu del", L"建议删除", 1, {L"zhijieshanchu", L"xinren"}, L"直接删除"},
        {L"无效项", L"建议删除", 1, {L"zhijieshanchu", L"xinren"}, L"直接删除"},
        {L"signed", L"建议保持", 0, {L"zhijieshanchu", L"xinren"}, L"直接删除"},
        {L"bho keep", L"建议保持", 0, {L"zhijieshanchu", L"xinren"}, L"直接删除"},
        {L"EXE文件", L"建议保持", 0, {L"zhijieshanchu"}, L"修复"},
    };
    ASSERT_EQ(m_window->Rows(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < m_window->Rows(); ++i)
    {
        const Row& row = rows[i];
        EXPECT_EQ(std::wstring(m_window->Grid()->GetItem(i, 0)->title.GetString()), row.name) << i;
        EXPECT_EQ(std::wstring(m_window->Grid()->GetItem(i, 2)->title.GetString()), row.advice) << i;
        EXPECT_EQ(m_window->Check(i), row.check) << i;
        EXPECT_EQ(m_window->ShownControls(i), row.shown) << i;
        if (row.action)
        {
            auto* pAction = dynamic_cast<CControlBaseFont*>(m_window->RowControl(i, L"zhijieshanchu"));
            ASSERT_TRUE(pAction);
            EXPECT_EQ(std::wstring(pAction->GetTitle().GetString()), row.action) << i;
        }
    }
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckResult"), L"扫描完成，共发现7个可选修复项目");
    EXPECT_TRUE(m_window->Visible(L"XitongxiufuLijixiufu"));
    EXPECT_FALSE(m_window->Visible(L"XitongxiufuTingzhi"));
    // 100 steps each asked for a rebuild; the rows were made anew only when the list changed.
    EXPECT_EQ(CountSteps(kRequestSysRepairScanStep), 100);
    EXPECT_LE(m_window->Page()->GetRebuildCount(), 6);
    // The home page is listed first from the first category on.
    EXPECT_EQ(m_steps.front().result, L"正在扫描：主页设置、主页修复");
}

// A postpone during the scan resets the shown progress; the scan still ends (the thread counts its
// own steps).
TEST_F(PageTest, PostponeDuringTheScanDoesNotKeepItFromEnding)
{
    Open(TenFindings(), 20);
    m_window->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return m_steps.size() >= 10; }, mt_test::kHangMs));
    size_t nAtPostpone = m_steps.size();
    Click(L"XitongxiufuZanbuxiufu");
    EXPECT_TRUE(m_window->WaitForState(kPageScanned));
    EXPECT_EQ(CountSteps(kRequestSysRepairScanStep), 100);
    // The steps after the postpone go on from the thread's own count.
    ASSERT_GT(m_steps.size(), nAtPostpone + 1);
    EXPECT_GT(m_steps[nAtPostpone + 1].progress, static_cast<int>(nAtPostpone));
}

TEST_F(PageTest, StopShowsTheRowsSoFarAndRescanReplacesThem)
{
    Open(TenFindings(), 40);
    m_window->StartScan();
    ASSERT_TRUE(PumpUntil([&] { return m_window->Page()->GetCategory() == 2; }, mt_test::kHangMs));
    Click(L"XitongxiufuTingzhi");
    EXPECT_EQ(m_window->Page()->GetPageState(), kPageScanStopped);
    size_t nStepsAtStop = m_steps.size();
    // Whatever the stopped thread still sent has been answered.
    ASSERT_TRUE(m_window->WaitForThreadsToEnd());
    EXPECT_EQ(m_steps.size(), nStepsAtStop);
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckTip"), L"扫描已终止");
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckResult"), L"扫描已终止，共发现10个可选修复项目，建议重新扫描");
    EXPECT_TRUE(m_window->Visible(L"XitongxiufuChongxinshaomiao"));
    EXPECT_EQ(m_window->Rows(), 10);
    EXPECT_EQ(m_window->Check(0), -1);
    EXPECT_TRUE(m_window->ShownControls(0).empty());
    Click(L"XitongxiufuChongxinshaomiao");
    EXPECT_EQ(m_window->Page()->GetPageState(), kPageScanning);
    EXPECT_TRUE(m_window->WaitForState(kPageScanned));
}

// Requests that are not the running scan's own change nothing: no payload, an old run's number, or
// no scan at all.
TEST_F(PageTest, StrayRequestsAreIgnored)
{
    Open(TenFindings());
    CControlBase* pPanel = m_window->Control(CDuiHandlerXitongxiufu::kPagePanel);
    SysRepairScanStep stale;
    stale.nRunNumber = 9999;
    stale.nProgress = 50;
    stale.bRebuild = TRUE;
    stale.bLast = TRUE;
    stale.items = std::make_shared<const SysRepairItemList>(TenFindings()[1]);
    SysRepairFixStep fix;
    fix.nRunNumber = 9999;
    fix.nProgress = 100;
    fix.bFinished = TRUE;
    auto sendAll = [&] {
        for (int nCode : {kRequestSysRepairScanStep, kRequestSysRepairFixStep})
        {
            SendWorkerRequest(m_window->Hwnd(), nCode, nullptr, pPanel);
            void* pPayload = nCode == kRequestSysRepairScanStep ? static_cast<void*>(&stale) : &fix;
            SendWorkerRequest(m_window->Hwnd(), nCode, pPayload, pPanel);
        }
    };
    sendAll();  // no thread yet
    EXPECT_EQ(m_window->Page()->GetDroppedRequests(), 4);
    EXPECT_EQ(m_window->Page()->GetPageState(), kPageScanning);
    EXPECT_EQ(m_window->Rows(), 0);
    ScanToEnd();
    sendAll();  // a scan has run: its number is not 9999
    EXPECT_EQ(m_window->Page()->GetDroppedRequests(), 8);
    EXPECT_EQ(m_window->Page()->GetPageState(), kPageScanned);
    EXPECT_TRUE(m_steps.size() == 100u);
}

// ---- the run ----------------------------------------------------------------------------------------------

// Three ticked rows of ten, one of whose repairs fails: only they go, the progress reads 33, 66 and
// 100 at them, and only the two repaired rows are shown done.
TEST_F(PageTest, OnlyTickedRowsAreRepairedAndOnlySuccessesCount)
{
    Open(TenFindings());
    ScanToEnd();
    FakeBackend::failing = {L"item5"};
    ASSERT_NO_FATAL_FAILURE(ClickCheck(0));  // a user unticks the first row
    ASSERT_TRUE(PumpUntil([&] { return m_window->Check(0) == 0; }, mt_test::kHangMs));
    for (int nRow : {1, 2, 4, 6, 7, 8})
        m_window->Grid()->SetRowCheck(nRow, 0);
    size_t nFrom = m_steps.size();
    Click(L"XitongxiufuLijixiufu");
    ASSERT_TRUE(m_window->WaitForState(kPageRepaired));
    ASSERT_TRUE(PumpUntil([&] { return CountSteps(kRequestSysRepairFixStep, nFrom) == 10; }, mt_test::kHangMs));
    EXPECT_EQ(FakeBackend::Repaired(), (std::vector<std::wstring>{L"item3", L"item5", L"item9"}));
    // The progress at each step that processed a marked row.
    std::vector<int> progressAtMarked;
    int nProcessedBefore = 0;
    for (size_t i = nFrom; i < m_steps.size(); ++i)
    {
        if (m_steps[i].processed != nProcessedBefore)
            progressAtMarked.push_back(m_steps[i].progress);
        nProcessedBefore = m_steps[i].processed;
    }
    EXPECT_EQ(progressAtMarked, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckResult"), L"修复完成，成功修复2项，1项未能修复");
    EXPECT_TRUE(m_window->Visible(L"XitongxiufuJixuxiufu"));
    for (int nRow = 0; nRow < 10; ++nRow)
    {
        std::vector<std::wstring> shown = {L"zhijieshanchu", L"xinren"};
        if (nRow == 3 || nRow == 9)
            shown = {L"yishanchutubiao", L"yishanchu"};
        else if (nRow == 5)
            shown = {L"zhijieshanchu", L"chulishibai"};
        EXPECT_EQ(m_window->ShownControls(nRow), shown) << nRow;
    }
    EXPECT_EQ(RowText(5, L"chulishibai"), L"修复失败");
}

TEST_F(PageTest, ADoubleClickStartsOneRun)
{
    // The run's steps are a second apart in all, so that it is still running when the clicks have
    // been handled, however slowly this machine handles them.
    Open(TenFindings(), 1, 100);
    ScanToEnd();
    size_t nFrom = m_steps.size();
    // A user's double click: press, release, double-click press, release.
    CPoint pt = m_window->Control(L"XitongxiufuLijixiufu")->GetRect().CenterPoint();
    PostMove(m_window->Hwnd(), pt);
    LPARAM lParam = MAKELPARAM(pt.x, pt.y);
    for (UINT uMsg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageW(m_window->Hwnd(), uMsg, uMsg == WM_LBUTTONUP ? 0 : MK_LBUTTON, lParam);
    ASSERT_TRUE(PumpPosted());
    EXPECT_FALSE(m_window->Visible(L"XitongxiufuLijixiufu"));
    EXPECT_TRUE(m_window->Visible(L"XitongxiufuQuxiao"));
    ASSERT_TRUE(m_window->WaitForState(kPageRepaired));
    // The run has visited its last row: a second run would have stepped as well.
    ASSERT_TRUE(m_window->WaitForThreadsToEnd());
    EXPECT_EQ(CountSteps(kRequestSysRepairFixStep, nFrom), 10);
    EXPECT_EQ(FakeBackend::Repaired().size(), 10u);
}

TEST_F(PageTest, CancelEndsTheRunAndNoLaterStepIsApplied)
{
    Open(TenFindings(), 1, 150);
    ScanToEnd();
    size_t nFrom = m_steps.size();
    Click(L"XitongxiufuLijixiufu");
    ASSERT_TRUE(PumpUntil([&] { return CountSteps(kRequestSysRepairFixStep, nFrom) >= 2; }, mt_test::kHangMs));
    Click(L"XitongxiufuQuxiao");
    EXPECT_EQ(m_window->Page()->GetPageState(), kPageScanned);
    EXPECT_FALSE(m_window->Page()->IsRepairRunning());
    size_t nAtCancel = m_steps.size();
    size_t nRepairedAtCancel = FakeBackend::Repaired().size();
    // Whatever the cancelled thread still sent has been answered.
    ASSERT_TRUE(m_window->WaitForThreadsToEnd());
    EXPECT_EQ(m_steps.size(), nAtCancel);
    EXPECT_EQ(FakeBackend::Repaired().size(), nRepairedAtCancel);
    EXPECT_LE(nRepairedAtCancel, 3u);
    EXPECT_EQ(m_window->Page()->GetRepairProgress(), 0);
    EXPECT_TRUE(m_window->Visible(L"XitongxiufuLijixiufu"));
    // Rows show their buttons again without check boxes; a new run finds no mark and repairs nothing.
    EXPECT_EQ(m_window->Check(5), -1);
    EXPECT_EQ(m_window->ShownControls(5), (std::vector<std::wstring>{L"zhijieshanchu", L"xinren"}));
    Click(L"XitongxiufuLijixiufu");
    ASSERT_TRUE(m_window->WaitForState(kPageRepaired));
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckResult"), L"修复完成，成功修复0项");
    // The new run has visited every row.
    ASSERT_TRUE(m_window->WaitForThreadsToEnd());
    EXPECT_EQ(FakeBackend::Repaired().size(), nRepairedAtCancel);
}

// The run has reached 100 at its only ticked row and still visits the rest: "continue" then stops it
// before it clears the grid and scans again; nothing unticked is repaired and no step of the old run
// is applied afterwards.
TEST_F(PageTest, ContinueDuringTheTailStopsTheRunFirst)
{
    Open(TenFindings(), 1, 200);
    ScanToEnd();
    for (int nRow = 1; nRow < 10; ++nRow)
        m_window->Grid()->SetRowCheck(nRow, 0);
    size_t nFrom = m_steps.size();
    Click(L"XitongxiufuLijixiufu");
    ASSERT_TRUE(m_window->WaitForState(kPageRepaired));
    EXPECT_TRUE(m_window->Page()->IsRepairRunning());
    Click(L"XitongxiufuJixuxiufu");
    EXPECT_EQ(m_window->Page()->GetPageState(), kPageScanning);
    size_t nAtContinue = m_steps.size();
    EXPECT_LT(CountSteps(kRequestSysRepairFixStep, nFrom), 10);
    ASSERT_TRUE(m_window->WaitForState(kPageScanned));
    // The stopped run and the new scan have both said their last word.
    ASSERT_TRUE(m_window->WaitForThreadsToEnd());
    EXPECT_EQ(CountSteps(kRequestSysRepairFixStep, nAtContinue), 0);
    EXPECT_EQ(FakeBackend::Repaired(), (std::vector<std::wstring>{L"item0"}));
    EXPECT_EQ(m_window->Rows(), 10);
}

// ---- row buttons -------------------------------------------------------------------------------------------

struct HoverCase
{
    const char* label;
    bool overRowZero;  // the pointer rests on row 0 (hover row 0); else outside the grid (hover -1)
    int target;
};

std::ostream& operator<<(std::ostream& os, const HoverCase& c) { return os << c.label; }

class RowButtonTest : public PageTest, public ::testing::WithParamInterface<HoverCase>
{
};

TEST_P(RowButtonTest, OnlyTheSendersItemChanges)
{
    Open(TenFindings());
    ScanToEnd();
    CDuiGridCtrlMorvel* pGrid = m_window->Grid();
    CPoint ptRest = GetParam().overRowZero
                        ? CPoint(pGrid->GetRect().left + 60, pGrid->GetRect().top + pGrid->GetHeaderHeight() + 10)
                        : CPoint(pGrid->GetRect().left + 60, pGrid->GetRect().top - 40);
    PostMove(m_window->Hwnd(), ptRest);
    EXPECT_EQ(pGrid->GetHoverRow(), GetParam().overRowZero ? 0 : -1);
    JumpClick(GetParam().target, L"zhijieshanchu");
    EXPECT_EQ(FakeBackend::Repaired(), (std::vector<std::wstring>{L"item" + std::to_wstring(GetParam().target)}));
    for (int nRow = 0; nRow < 6; ++nRow)
        EXPECT_EQ(m_window->UserState(nRow), nRow == GetParam().target ? kRowDone : kRowPending) << nRow;
}

INSTANTIATE_TEST_SUITE_P(Hover, RowButtonTest,
                         ::testing::Values(HoverCase{"hover row names another row", true, 3},
                                           HoverCase{"no hover row", false, 4}));

// The row stays pending and says that its repair failed; a later success takes the note away.
TEST_F(PageTest, AFailingDirectActionLeavesTheRowPendingAndSaysSo)
{
    Open(TenFindings());
    ScanToEnd();
    FakeBackend::failing = {L"item2"};
    ClickOn(m_window->RowControl(2, L"zhijieshanchu"));
    EXPECT_EQ(FakeBackend::Repaired(), (std::vector<std::wstring>{L"item2"}));
    EXPECT_EQ(m_window->UserState(2), kRowPending);
    EXPECT_EQ(m_window->ShownControls(2), (std::vector<std::wstring>{L"zhijieshanchu", L"chulishibai"}));
    EXPECT_EQ(RowText(2, L"chulishibai"), L"修复失败");
    ASSERT_TRUE(mt_windows::PumpUntilOnScreen(m_window->Hwnd()));
    SaveScreenshot(m_window->Hwnd(), ScreenshotFolder() + L"xitongxiufu_failed_row.png");
    std::string log = mt_test::ReadFileBytes(m_program.File(L"operate.log"));
    EXPECT_NE(log.find("item2"), std::string::npos);
    FakeBackend::failing.clear();
    ClickOn(m_window->RowControl(2, L"zhijieshanchu"));
    EXPECT_EQ(m_window->UserState(2), kRowDone);
    EXPECT_EQ(m_window->ShownControls(2), (std::vector<std::wstring>{L"yishanchutubiao", L"yishanchu"}));
}

struct TrustCase
{
    const char* label;
    int type;
    bool denied;
    bool trusted;
};

std::ostream& operator<<(std::ostream& os, const TrustCase& c) { return os << c.label; }

class TrustTest : public PageTest, public ::testing::WithParamInterface<TrustCase>
{
};

// The row shows trust only when the registry holds it.
TEST_P(TrustTest, RowFollowsTheRegistry)
{
    const TrustCase& c = GetParam();
    TestKey trustKey(HKEY_LOCAL_MACHINE, L"software\\MVSoft\\SysRepair");
    std::unique_ptr<DeniedValues> pDenied;
    if (c.denied)
    {
        pDenied = std::make_unique<DeniedValues>(HKEY_LOCAL_MACHINE, L"software\\MVSoft\\SysRepair");
        ASSERT_TRUE(pDenied->Ok());
    }
    Open({{}, {Item(L"trustme", L"浏览器组件", kAdviceDelete, c.type)}});
    ScanToEnd();
    ClickOn(m_window->RowControl(0, L"xinren"));
    EXPECT_EQ(m_window->UserState(0), c.trusted ? kRowTrusted : kRowPending);
    EXPECT_EQ(m_window->ShownControls(0),
              c.trusted ? (std::vector<std::wstring>{L"quxiaoxinren"})
                        : (std::vector<std::wstring>{L"zhijieshanchu", L"chulishibai"}));
    if (!c.trusted)
    {
        EXPECT_EQ(RowText(0, L"chulishibai"), L"信任失败");
        return;
    }
    ClickOn(m_window->RowControl(0, L"quxiaoxinren"));
    EXPECT_EQ(m_window->UserState(0), kRowPending);
    EXPECT_EQ(m_window->Check(0), 1);
    EXPECT_EQ(m_window->ShownControls(0), (std::vector<std::wstring>{L"zhijieshanchu", L"xinren"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, TrustTest,
                         ::testing::Values(TrustCase{"writable key", kRepairBrowser, false, true},
                                           TrustCase{"denied key", kRepairBrowser, true, false}));

// ---- file associations over the real back-end -----------------------------------------------------------

// The real back-end with its scan kept to the file associations.
struct AssociationBackend
{
    static void Scan(SysRepairItemList& items, int nCategory, const SysRepairSettings& settings)
    {
        if (nCategory == kRepairAssociation)
            ScanSysItems(items, nCategory, settings);
    }
    static SysRepairBackend Get() { return SysRepairBackend{&Scan, &RepairSysItem, &TrustSysItem, &UntrustSysItem}; }
};

std::wstring CommandOf(const wchar_t* pszType)
{
    wchar_t text[kRepairTextChars] = {};
    ReadRegString(HKEY_CLASSES_ROOT, (std::wstring(pszType) + L"\\shell\\open\\command").c_str(), nullptr, text,
                  false);
    return text;
}

// Association rows have no trust value, so they offer no "信任"; a changed command is repaired from
// its row, a missing command key by the run, and the row repaired on its own stays done after it.
TEST_F(PageTest, AssociationRowsAreRepairedAndOfferNoTrust)
{
    // Every value the repairs may write is put back (keys the run makes go again).
    auto commandKey = [](const wchar_t* pszType) {
        return std::wstring(L"Software\\Classes\\") + pszType + L"\\shell\\open\\command";
    };
    std::vector<std::unique_ptr<ValueGuard>> guards;
    for (const wchar_t* pszType : {L"exefile", L"scrfile", L"cmdfile", L"comfile", L"batfile"})
        guards.push_back(std::make_unique<ValueGuard>(HKEY_LOCAL_MACHINE, commandKey(pszType), L""));
    guards.push_back(std::make_unique<ValueGuard>(HKEY_LOCAL_MACHINE, commandKey(L"exefile"), L"IsolatedCommand"));
    guards.front()->SetString(L"wrong.exe \"%1\"");
    KeyCleanup cmdMissing(HKEY_LOCAL_MACHINE, commandKey(L"cmdfile"));
    OpenWith(AssociationBackend::Get(), 1, 1);
    ScanToEnd();
    ASSERT_EQ(m_window->Rows(), 5);
    const int nExe = m_window->RowOf(L"EXE文件");
    const int nCmd = m_window->RowOf(L"CMD文件");
    ASSERT_GE(nExe, 0);
    ASSERT_GE(nCmd, 0);
    for (int nRow = 0; nRow < m_window->Rows(); ++nRow)
        EXPECT_EQ(m_window->ShownControls(nRow), (std::vector<std::wstring>{L"zhijieshanchu"})) << nRow;

    ClickOn(m_window->RowControl(nExe, L"zhijieshanchu"));
    EXPECT_EQ(CommandOf(L"exefile"), L"\"%1\" %*");
    const std::vector<std::wstring> kDone = {L"yishanchutubiao", L"yishanchu"};
    EXPECT_EQ(m_window->ShownControls(nExe), kDone);

    std::vector<int> ticked;
    for (int nRow = 0; nRow < m_window->Rows(); ++nRow)
    {
        if (m_window->Check(nRow) == 1)
            ticked.push_back(nRow);
    }
    ASSERT_NE(std::find(ticked.begin(), ticked.end(), nCmd), ticked.end());
    Click(L"XitongxiufuLijixiufu");
    ASSERT_TRUE(m_window->WaitForState(kPageRepaired));
    ASSERT_TRUE(PumpUntil([&] { return !m_window->Page()->IsRepairRunning(); }, mt_test::kHangMs));
    EXPECT_EQ(CommandOf(L"cmdfile"), L"\"%1\" %*");
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckResult"),
              L"修复完成，成功修复" + std::to_wstring(ticked.size()) + L"项");
    EXPECT_EQ(m_window->ShownControls(nExe), kDone);
    for (int nRow : ticked)
        EXPECT_EQ(m_window->ShownControls(nRow), kDone) << nRow;
}

// ---- shortcuts over the real back-end ------------------------------------------------------------------------

std::wstring CommonDesktop()
{
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE);
    return path;
}

// The real back-end with its scan kept to the shortcuts.
struct ShortcutBackend
{
    static void Scan(SysRepairItemList& items, int nCategory, const SysRepairSettings& settings)
    {
        if (nCategory == kRepairShortcut)
            ScanSysItems(items, nCategory, settings);
    }
    static SysRepairBackend Get() { return SysRepairBackend{&Scan, &RepairSysItem, &TrustSysItem, &UntrustSysItem}; }
};

// A link file the test makes and removes.
class DesktopLink
{
public:
    DesktopLink(const wchar_t* pszName, const std::wstring& target) : m_path(CommonDesktop() + L"\\" + pszName)
    {
        m_bMade = MakeLink(m_path, target);
    }
    ~DesktopLink() { DeleteFileW(m_path.c_str()); }
    DesktopLink(const DesktopLink&) = delete;
    DesktopLink& operator=(const DesktopLink&) = delete;
    const std::wstring& Path() const { return m_path; }
    bool Made() const { return m_bMade; }

private:
    std::wstring m_path;
    bool m_bMade = false;
};

// The list is from before another repair deleted one of its dead links: that row is repaired, and
// only the link held open counts as not repaired.
TEST_F(PageTest, ALinkDeletedSinceTheScanCountsAsRepaired)
{
    TempFolder targets;
    DesktopLink gone(L"MtRepairPage gone.lnk", targets.File(L"gone.exe"));
    DesktopLink held(L"MtRepairPage held.lnk", targets.File(L"held.exe"));
    DesktopLink dead(L"MtRepairPage dead.lnk", targets.File(L"dead.exe"));
    ASSERT_TRUE(gone.Made() && held.Made() && dead.Made());
    OpenWith(ShortcutBackend::Get(), 1, 1);
    ScanToEnd();
    std::vector<int> ticked;
    for (int nRow = 0; nRow < m_window->Rows(); ++nRow)
    {
        if (m_window->Check(nRow) == 1)
            ticked.push_back(nRow);
    }
    const int nGone = m_window->RowOf(gone.Path()), nHeld = m_window->RowOf(held.Path()),
              nDead = m_window->RowOf(dead.Path());
    std::sort(ticked.begin(), ticked.end());
    std::vector<int> ours = {nGone, nHeld, nDead};
    std::sort(ours.begin(), ours.end());
    ASSERT_EQ(ticked, ours);

    ASSERT_TRUE(DeleteFileW(gone.Path().c_str()));
    CKernelHandle holder(
        CreateFileW(held.Path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.IsValid());
    Click(L"XitongxiufuLijixiufu");
    ASSERT_TRUE(m_window->WaitForState(kPageRepaired));
    ASSERT_TRUE(PumpUntil([&] { return !m_window->Page()->IsRepairRunning(); }, mt_test::kHangMs));
    EXPECT_EQ(m_window->Title(L"XitongxiufuCheckResult"), L"修复完成，成功修复2项，1项未能修复");
    const std::vector<std::wstring> kDone = {L"yishanchutubiao", L"yishanchu"};
    EXPECT_EQ(m_window->ShownControls(nGone), kDone);
    EXPECT_EQ(m_window->ShownControls(nDead), kDone);
    EXPECT_EQ(m_window->ShownControls(nHeld), (std::vector<std::wstring>{L"zhijieshanchu", L"chulishibai"}));
    EXPECT_EQ(RowText(nHeld, L"chulishibai"), L"修复失败");
    EXPECT_NE(GetFileAttributesW(held.Path().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(dead.Path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---- the home-page row ---------------------------------------------------------------------------------------

// The row reads "已修复" only when the dialog closed with the home page locked: never without the
// driver, and after a lock with the probe seam.
TEST_F(PageTest, HomePageRowFollowsTheDialog)
{
    LockRegistry registry;
    Open({{Item(L"主页设置", L"主页修复", kAdviceProtectHomePage, kRepairHomePage)}});
    ScanToEnd();
    ASSERT_EQ(m_window->ShownControls(0), (std::vector<std::wstring>{L"zhuyefanghu"}));
    auto openFromRow = [&](const std::function<void(CDlgBase*)>& script) {
        bool bRan = false;
        RunWhen([] { return Shown(OpenDialog(L"dlg_zhuyefanghu")); }, [&] {
            CDlgBase* pDlg = OpenDialog(L"dlg_zhuyefanghu");
            bRan = true;
            script(pDlg);
            ClickControl(DialogControl(pDlg, L"ZhuyeGuanbi")); });
        ClickControl(m_window->RowControl(0, L"zhuyefanghu"));
        EXPECT_TRUE(PumpUntil([&] { return bRan && !OpenDialog(L"dlg_zhuyefanghu"); }, mt_test::kHangMs));
        EXPECT_TRUE(PumpPosted());
    };
    openFromRow([](CDlgBase*) {});
    EXPECT_EQ(m_window->UserState(0), kRowHomePage);
    EXPECT_EQ(m_window->ShownControls(0), (std::vector<std::wstring>{L"zhuyefanghu"}));

    DriverSeam seam;
    openFromRow([](CDlgBase* pDlg) {
        if (auto* pCombo = dynamic_cast<CDuiComboBox*>(DialogControl(pDlg, L"comboboxhttp")))
            pCombo->SetTitle(L"row-lock.org");
        ClickControl(DialogControl(pDlg, L"checkbuttonhttpgreen"));
        EXPECT_TRUE(PumpPosted());
    });
    EXPECT_EQ(registry.StartPage(), L"http://row-lock.org");
    EXPECT_EQ(m_window->UserState(0), kRowHomePageProtected);
    EXPECT_EQ(m_window->Check(0), 0);
    EXPECT_EQ(m_window->ShownControls(0), (std::vector<std::wstring>{L"yixiufu", L"yishanchutubiao"}));
    UnlockMainPage();
}

// ---- a real scan ---------------------------------------------------------------------------------------------

TEST_F(PageTest, RealScanOverFixturesTakesTenSecondsAndListsThem)
{
    const std::wstring kClasses = L"Software\\Classes\\CLSID\\";
    const std::wstring missing = L"{6D745254-0000-4000-8000-00000000C001}";
    const std::wstring handler = L"{6D745254-0000-4000-8000-00000000C002}";
    TempFolder targets;
    // A dead shortcut on the desktop, a menu extension, an add-on whose module is gone and an
    // Explorer handler whose module is present but draws attention.
    std::wstring link = CommonDesktop() + L"\\MtRepairPage dead.lnk";
    ASSERT_TRUE(MakeLink(link, targets.File(L"gone.exe")));
    TestKey menu(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt\\MtRepairPage menu");
    TestKey addonClass(HKEY_LOCAL_MACHINE, kClasses + missing);
    addonClass.SetString(nullptr, L"MtRepairPage missing add-on");
    TestKey addonServer(HKEY_LOCAL_MACHINE, kClasses + missing + L"\\InprocServer32");
    addonServer.SetString(nullptr, targets.File(L"absent.dll"));
    TestKey addon(HKEY_LOCAL_MACHINE,
                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\" + missing);
    TestKey handlerClass(HKEY_LOCAL_MACHINE, kClasses + handler);
    handlerClass.SetString(nullptr, L"MtRepairPage handler");
    TestKey handlerServer(HKEY_LOCAL_MACHINE, kClasses + handler + L"\\InprocServer32");
    handlerServer.SetString(nullptr, ProgramFile(L"sysrepair_notice_en.dll"));
    TestKey handlerEntry(HKEY_LOCAL_MACHINE, L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\MtRepairPage handler");
    handlerEntry.SetString(nullptr, handler);

    OpenWith(SysRepairBackend::Real(), 100, 300);
    DWORD dwStart = GetTickCount();
    m_window->StartScan();
    ASSERT_TRUE(m_window->WaitForState(kPageScanned));
    DWORD dwElapsed = GetTickCount() - dwStart;
    DeleteFileW(link.c_str());
    EXPECT_GE(dwElapsed, 10000u);
    ASSERT_TRUE(mt_windows::PumpUntilOnScreen(m_window->Hwnd()));
    SaveScreenshot(m_window->Hwnd(), ScreenshotFolder() + L"xitongxiufu_grid.png");

    struct Expect
    {
        std::wstring name;
        const wchar_t* advice;
        int check;
    } expects[] = {
        {L"MtRepairPage menu", L"建议删除", 1},
        {link, L"建议删除", 1},
        {L"MtRepairPage handler", L"建议保持", 0},
        {L"MtRepairPage missing add-on", L"建议保持", 0},
    };
    int nLastRow = -1;
    for (const Expect& e : expects)
    {
        int nRow = m_window->RowOf(e.name);
        ASSERT_GE(nRow, 0) << std::string(e.name.begin(), e.name.end());
        EXPECT_EQ(std::wstring(m_window->Grid()->GetItem(nRow, 2)->title.GetString()), e.advice);
        EXPECT_EQ(m_window->Check(nRow), e.check);
        // Findings in scan order, then the signed-and-kept handler, then the other items to keep.
        EXPECT_GT(nRow, nLastRow);
        nLastRow = nRow;
    }
    EXPECT_EQ(m_window->RowOf(L"主页设置") >= 0, true);
}

}  // namespace
