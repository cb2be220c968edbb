// The optimisation landing and scan pages in our main dialog on Xvfb, with a recording fake
// optimiser behind the real client: rows grouped under their top ancestor's header, progress and
// gains, ignores by node id, every scan start afresh, the acceleration with its counts, and how the
// accelerate thread stops.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <vector>

#include "PageHarness.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerYouhuajiashu.h"
#include "face/source/DuiHandlerYouhuajiashuyijianshaomiao.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

const wchar_t kPanel[] = L"tab.youhuajiashuyijianshaomiao";
using Page = CDuiHandlerYouhuajiashuyijianshaomiao;

class OptimisePage : public ::testing::Test
{
protected:
    PageHarness h;
    Page* page = nullptr;
    INT32 flags[4] = {1, 1, 1, 1};

    void Open()
    {
        h.Open(L"showui");
        page = h.ScanPage();
        ASSERT_NE(page, nullptr);
        page->SetRowPause(20);
        page->SetGainDraw([] { return 5; });
    }
    // Scripted requests, as the client sends them.
    void Start(const INT32* pFlags)
    {
        h.SelectPage(7);
        h.Send(kPanel, kRequestOptimiseStart, const_cast<INT32*>(pFlags));
    }
    void Item(const OptimiseItemRecord& item) { h.Send(kPanel, kRequestOptimiseItem, const_cast<OptimiseItemRecord*>(&item)); }
    void End() { h.Send(kPanel, kRequestOptimiseEnd, flags); }
    void Route(const wchar_t* pszName, UINT uID = 0) { page->OnDuiMessage(uID, pszName, MSG_BUTTON_UP, 0, 0); }

    int Node(int itemId) const
    {
        CString name;
        name.Format(L"%d", itemId);
        return h.Tree()->FindNodeByName(name);
    }
    CDuiText* StateText(int itemId) const
    {
        TreeItemRecord* pCell = h.Tree()->GetNodeItem(Node(itemId), 0);
        return pCell && !pCell->vecControl.empty() ? dynamic_cast<CDuiText*>(pCell->vecControl.back()) : nullptr;
    }
    CString State(int itemId) const
    {
        CDuiText* pText = StateText(itemId);
        return pText ? pText->GetTitle() : CString(L"<none>");
    }
    CControlBase* IgnoreButton(int itemId) const
    {
        TreeItemRecord* pCell = h.Tree()->GetNodeItem(Node(itemId), 0);
        return pCell && pCell->vecControl.size() >= 2 ? pCell->vecControl[pCell->vecControl.size() - 2] : nullptr;
    }
    int Progress() const
    {
        auto* pBar = dynamic_cast<CDuiProgressMorvel*>(h.Control(L"YouhuajiashuPgr"));
        return pBar ? pBar->GetProgress() : -1;
    }
    bool WaitState(int state, DWORD ms = mt_test::kHangMs)
    {
        return mt_windows::PumpUntil([&] { return page->Model().m_nState == state; }, ms);
    }
};

TEST_F(OptimisePage, ItemsGroupUnderTheHeaderOfTheirTopAncestor)
{
    Open();
    Start(flags);
    const OptimiseItemRecord script[] = {
        MakeOptItem(1, 0, 1, 1, L"系统加速"),
        MakeOptItem(10, 1, 3, 1, L"hulve"),        // named like a row control
        MakeOptItem(11, 10, 3, 1, L"keyiyouhua"),  // under an item: shown under its header
        MakeOptItem(12, 11, 3, 0, L"deep"),
        MakeOptItem(13, 1, 2, 1, L"level two"),
        MakeOptItem(20, 21, 3, 1, L"cycle a"),
        MakeOptItem(21, 20, 3, 1, L"cycle b"),
        MakeOptItem(5, 5, 3, 1, L"self"),
        MakeOptItem(77, 66, 3, 1, L"orphan"),
        MakeOptItem(2, 0, 1, 1, L"网络加速"),
        MakeOptItem(3, 0, 1, 1, L"硬盘加速"),
        MakeOptItem(4, 0, 1, 1, L"第五类"),
        MakeOptItem(kBootHeaderId, 0, 1, 1, L"开机加速"),
        MakeOptItem(401, 4, 3, 1, L"under the fifth"),
        MakeOptItem(70099, kBootHeaderId, 3, 1, L"boot row"),
    };
    for (const OptimiseItemRecord& item : script)
        Item(item);
    End();
    h.Paint();

    CDuiTreeCtrlMorvel* pTree = h.Tree();
    for (int id : {10, 11, 12})
    {
        ASSERT_GT(Node(id), 0) << id;
        EXPECT_EQ(pTree->GetNodeParent(Node(id)), Node(1)) << id;
    }
    for (int id : {13, 20, 21, 5, 77})
        EXPECT_EQ(Node(id), 0) << id;
    EXPECT_EQ(pTree->GetNodeParent(Node(401)), Node(4));
    EXPECT_EQ(pTree->GetNodeParent(Node(70099)), Node(kBootHeaderId));
    EXPECT_EQ(pTree->GetNodeCount(), 5 + 5);
    // Rows under the boot header carry the (hidden) picture before their texts.
    EXPECT_EQ(pTree->GetNodeItem(Node(70099), 0)->vecControl.size(), 4u);
    EXPECT_EQ(pTree->GetNodeItem(Node(10), 0)->vecControl.size(), 3u);
    // Controls are found by place: the item called "hulve" keeps its texts.
    EXPECT_EQ(State(10), CString(L"可以优化"));
    EXPECT_EQ(State(12), CString(L"已最优"));
    EXPECT_EQ(pTree->GetNodeCheck(Node(12)), -1);
    // Every optimisable item received counts, shown or not.
    EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), CString(L"扫描完成，共发现8个可加速项"));
}

TEST_F(OptimisePage, ProgressFollowsTheItemsReceived)
{
    Open();
    Start(flags);
    Item(MakeOptItem(1, 0, 1, 1, L"系统加速"));
    const std::pair<int, int> marks[] = {{20, 30}, {66, 99}, {80, 99}};
    int sent = 1;
    for (const auto& mark : marks)
    {
        for (; sent < mark.first; ++sent)
            Item(MakeOptItem(100 + sent, 1, 3, 1, L"item"));
        EXPECT_EQ(Progress(), mark.second) << mark.first;
    }
    EXPECT_EQ(h.Title(L"YouhuajiashuCheckResult"), CString(L"正在扫描：item"));
    End();
    EXPECT_EQ(Progress(), 0);
}

TEST_F(OptimisePage, GainsOnlyForTheSelectedCategories)
{
    Open();
    const INT32 diskOnly[4] = {0, 0, 0, 1};
    Start(diskOnly);
    Item(MakeOptItem(3, 0, 1, 1, L"硬盘加速"));
    Item(MakeOptItem(2, 0, 1, 1, L"网络加速"));
    Item(MakeOptItem(kBootHeaderId, 0, 1, 1, L"开机加速"));
    End();
    auto gain = [&](int id) {
        TreeItemRecord* pCell = h.Tree()->GetNodeItem(Node(id), 0);
        auto* pText = dynamic_cast<CDuiText*>(pCell->vecControl.back());
        return std::make_pair(pText->GetTitle(), pText->GetSubShow());
    };
    EXPECT_EQ(gain(3).first, CString(L"可提速0.35 %"));
    EXPECT_TRUE(gain(3).second);
    EXPECT_EQ(gain(2).first, CString());
    EXPECT_EQ(gain(kBootHeaderId).first, CString());
}

TEST_F(OptimisePage, AnIgnoreRemovesTheClickedRowWhereverTheMouseGoesNext)
{
    struct Case
    {
        const char* what;
        bool toOtherRow;
    };
    for (const Case& c : {Case{"to another row", true}, Case{"off the rows", false}})
    {
        PageHarness local;
        local.Open(L"showui");
        Page* p = local.ScanPage();
        local.SelectPage(7);
        local.Send(kPanel, kRequestOptimiseStart, flags);
        OptimiseItemRecord items[] = {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"X"),
                                      MakeOptItem(102, 1, 3, 1, L"Y"), MakeOptItem(103, 1, 3, 1, L"Z")};
        for (OptimiseItemRecord& item : items)
            local.Send(kPanel, kRequestOptimiseItem, &item);
        local.Send(kPanel, kRequestOptimiseEnd, flags);
        local.Paint();
        CDuiTreeCtrlMorvel* pTree = local.Tree();
        auto node = [&](int id) {
            CString name;
            name.Format(L"%d", id);
            return pTree->FindNodeByName(name);
        };
        TreeItemRecord* pX = pTree->GetNodeItem(node(101), 0);
        CControlBase* pIgnoreX = pX->vecControl[pX->vecControl.size() - 2];
        CRect rcY = pTree->GetNodeItem(node(102), 0)->vecControl[0]->GetRect();
        // The click is handled; before the posted removal runs the mouse is elsewhere.
        local.MoveTo(pIgnoreX);
        CRect rc = pIgnoreX->GetRect();
        POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        local.Mouse(WM_LBUTTONDOWN, pt);
        local.Mouse(WM_LBUTTONUP, pt);
        local.Mouse(WM_MOUSEMOVE, c.toOtherRow ? POINT{rcY.left + 5, (rcY.top + rcY.bottom) / 2} : POINT{5, 5});
        EXPECT_TRUE(mt_windows::PumpUntil([&] { return node(101) == 0; }, mt_test::kHangMs)) << c.what;
        EXPECT_GT(node(102), 0) << c.what;
        EXPECT_GT(node(103), 0) << c.what;
        EXPECT_GT(node(1), 0) << c.what;
        // The item stays received; the selection no longer counts it.
        EXPECT_EQ(p->Model().ItemCount(), 4u) << c.what;
        EXPECT_EQ(p->CountSelectedItems(), 2) << c.what;
        EXPECT_EQ(p->Model().m_nOptimisableCount, 3) << c.what;
    }
}

TEST_F(OptimisePage, ThreeRowsAccelerateToTheEndAndAFailureKeepsItsRow)
{
    h.fake.optimiseResults[102] = 0;
    Open();
    Start(flags);
    for (const OptimiseItemRecord& item : {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A"),
                                           MakeOptItem(102, 1, 3, 1, L"B"), MakeOptItem(103, 1, 3, 1, L"C")})
        Item(item);
    End();
    page->SetRowPause(300);
    Route(L"YouhuajiashuYijianjiashu");
    EXPECT_EQ(page->Model().m_nState, COptimiseScanModel::kAccelerating);
    std::vector<int> seen;
    mt_windows::PumpUntil([&] {
        int value = Progress();
        if (seen.empty() || seen.back() != value)
            seen.push_back(value);
        return page->Model().m_nState == COptimiseScanModel::kAccelerated;
    },
                          mt_test::kHangMs);
    EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 0}));
    EXPECT_EQ(page->Model().m_nState, COptimiseScanModel::kAccelerated);
    EXPECT_EQ(h.fake.OptimiseCalls(), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(State(101), CString(L"已最优"));
    EXPECT_EQ(h.Tree()->GetNodeCheck(Node(101)), -1);
    // The failed row keeps its box and says that it failed, in red.
    EXPECT_EQ(State(102), CString(L"加速失败"));
    EXPECT_EQ(StateText(102)->m_clrText, 0xFFFF0000u);
    EXPECT_EQ(h.Tree()->GetNodeCheck(Node(102)), 1);
    EXPECT_EQ(State(103), CString(L"已最优"));
    // Only the successes count as accelerated.
    EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), CString(L"优化完成，已加速2项"));
    EXPECT_TRUE(h.Control(L"YouhuajiashuChongxinshaomiao")->GetVisible());
    EXPECT_FALSE(h.Control(L"YouhuajiashuYijianjiashu")->GetVisible());
    EXPECT_NE(h.OperationLog().find(Ansi(L"修复失败,名称为：B")), std::string::npos);
}

TEST_F(OptimisePage, BootRowsAreFoundUnderTheBootHeaderWhereverItStands)
{
    // The network header comes first; the client puts the boot header before the system header.
    h.fake.sysItems = {MakeOptItem(2, 0, 1, 1, L"网络加速"), MakeOptItem(201, 2, 3, 1, L"net"),
                       MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"sys"),
                       MakeOptItem(70099, kBootHeaderId, 3, 1, L"no such boot item")};
    h.fake.runItems = {MakeRunItem(70001, 1, 1, L"Tool", L"C:\\t\\tool.exe")};
    Open();
    h.SelectPage(3);
    const INT32 bootOnly[4] = {1, 0, 0, 0};
    for (int i = 1; i < 4; ++i)
        h.Control(CDuiHandlerYouhuajiashu::kCategories[i].pszChecked)->SetVisible(FALSE);
    h.LandingPage()->OneClickScan();
    ASSERT_TRUE(WaitState(COptimiseScanModel::kScanned));
    ASSERT_EQ(page->Model().HeaderIndex(kBootHeaderId), 1);
    EXPECT_EQ(std::vector<INT32>(page->Model().Selected(), page->Model().Selected() + 4),
              std::vector<INT32>(bootOnly, bootOnly + 4));
    Route(L"YouhuajiashuYijianjiashu");
    ASSERT_TRUE(WaitState(COptimiseScanModel::kAccelerated));

    auto runCalls = h.fake.RunCalls();
    ASSERT_EQ(runCalls.size(), 1u);
    EXPECT_EQ(runCalls[0].slot, 1);
    EXPECT_EQ(runCalls[0].enable, 0);
    EXPECT_EQ(runCalls[0].itemId, 70001);
    EXPECT_EQ(h.fake.OptimiseCalls(), (std::vector<int>{201, 101}));
    EXPECT_EQ(State(70001), CString(L"已最优"));
    // A boot row without its boot item reaches no engine, keeps its box and says it failed.
    EXPECT_EQ(State(70099), CString(L"加速失败"));
    EXPECT_EQ(h.Tree()->GetNodeCheck(Node(70099)), 1);
}

TEST_F(OptimisePage, AnIgnoreDuringTheRunLeavesTheOtherRowsTheirResults)
{
    Open();
    Start(flags);
    for (const OptimiseItemRecord& item : {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A"),
                                           MakeOptItem(102, 1, 3, 1, L"B"), MakeOptItem(103, 1, 3, 1, L"C"),
                                           MakeOptItem(104, 1, 3, 1, L"D")})
        Item(item);
    End();
    h.fake.optimiseResults[103] = 0;
    page->SetRowPause(400);
    Route(L"YouhuajiashuYijianjiashu");
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return State(101) == L"已最优"; }, mt_test::kHangMs));
    // B goes while the run is on; its index would now name C.
    h.Click(IgnoreButton(102));
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return Node(102) == 0; }, mt_test::kHangMs));
    ASSERT_TRUE(WaitState(COptimiseScanModel::kAccelerated));
    EXPECT_EQ(State(103), CString(L"加速失败")) << "C failed";
    EXPECT_EQ(h.Tree()->GetNodeCheck(Node(103)), 1);
    EXPECT_EQ(State(104), CString(L"已最优"));
    EXPECT_EQ(h.Tree()->GetNodeCheck(Node(104)), -1);
}

TEST_F(OptimisePage, NoRescanWhileTheAccelerateThreadRuns)
{
    h.fake.sysItems = {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A")};
    h.fake.HoldOptimise();
    Open();
    h.SelectPage(3);
    h.LandingPage()->OneClickScan();
    ASSERT_TRUE(WaitState(COptimiseScanModel::kScanned));
    const int generation = page->Model().Generation();
    Route(L"YouhuajiashuYijianjiashu");
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return !h.fake.OptimiseCalls().empty(); }, mt_test::kHangMs));
    Route(L"YouhuajiashuChongxinshaomiaoTxtBtn");
    h.LandingPage()->OneClickScan();
    EXPECT_EQ(page->Model().Generation(), generation);
    EXPECT_EQ(h.fake.Scans(), 1);
    EXPECT_GT(Node(101), 0);
    h.fake.ReleaseOptimise();
    ASSERT_TRUE(WaitState(COptimiseScanModel::kAccelerated));
    EXPECT_EQ(State(101), CString(L"已最优"));
}

// One-click acceleration with no row to handle ends at once, as a run over rows would: the page does
// not stay "accelerating" with both buttons live, and no row is claimed optimal.
struct NothingToAccelerate
{
    const char* what;
    std::vector<OptimiseItemRecord> items;
    int untickedItem;  // 0: none
};

std::ostream& operator<<(std::ostream& os, const NothingToAccelerate& c) { return os << c.what; }

class OptimiseNothing : public OptimisePage, public ::testing::WithParamInterface<NothingToAccelerate>
{
};

TEST_P(OptimiseNothing, TheAccelerationEndsAtOnce)
{
    h.fake.sysItems = GetParam().items;
    Open();
    h.SelectPage(3);
    h.LandingPage()->OneClickScan();
    ASSERT_TRUE(WaitState(COptimiseScanModel::kScanned));
    if (GetParam().untickedItem)
        h.Tree()->SetNodeCheck(Node(GetParam().untickedItem), 0);
    Route(L"YouhuajiashuYijianjiashu");
    EXPECT_EQ(page->Model().m_nState, COptimiseScanModel::kAccelerated);
    EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), CString(L"优化完成，已加速0项"));
    EXPECT_TRUE(h.Control(L"YouhuajiashuChongxinshaomiao")->GetVisible());
    EXPECT_FALSE(h.Control(L"YouhuajiashuYijianjiashu")->GetVisible());
    EXPECT_EQ(Progress(), 0);
    // A wrongly started run would have called the engine before its thread ended.
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return !page->Worker().IsRunning(); }, mt_test::kHangMs));
    EXPECT_TRUE(h.fake.OptimiseCalls().empty());
    if (GetParam().untickedItem)
    {
        EXPECT_EQ(State(GetParam().untickedItem), CString(L"可以优化"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptimiseNothing,
    ::testing::Values(NothingToAccelerate{"nothing found", {}, 0},
                      NothingToAccelerate{"nothing ticked",
                                          {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A")},
                                          101}));

TEST_F(OptimisePage, EachLandingScanStartsAfreshAndItsAccelerationEnds)
{
    h.fake.sysItems = {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A"),
                       MakeOptItem(102, 1, 3, 1, L"B")};
    Open();
    for (int round = 0; round < 2; ++round)
    {
        h.SelectPage(3);
        h.LandingPage()->OneClickScan();
        ASSERT_TRUE(WaitState(COptimiseScanModel::kScanned)) << round;
        EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), CString(L"扫描完成，共发现2个可加速项")) << round;
        EXPECT_EQ(h.Tree()->GetNodeCount(), 4) << round;
        EXPECT_EQ(page->Model().ItemCount(), 4u) << round;  // the boot header, the system header, two items
        Route(L"YouhuajiashuYijianjiashu");
        ASSERT_TRUE(WaitState(COptimiseScanModel::kAccelerated)) << round;
        EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), CString(L"优化完成，已加速2项")) << round;
    }
    EXPECT_EQ(g_bOneClickOptimiseStarted, 1);
}

TEST_F(OptimisePage, AfterACancelNoStageStartsAndRescanWaitsForTheLateEnd)
{
    h.fake.asyncScan = true;
    h.fake.endDelayAfterStopMs = 800;
    h.fake.sysItems = {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A")};
    Open();
    h.SelectPage(3);
    h.LandingPage()->OneClickScan();
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return Node(101) > 0; }, mt_test::kHangMs));
    Route(L"YouhuajiashuQuxiaoshaomiao");
    EXPECT_EQ(page->Model().m_nState, COptimiseScanModel::kScanned);
    EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), CString(L"扫描完成，共发现1个可加速项"));
    const int generation = page->Model().Generation();
    Route(L"YouhuajiashuChongxinshaomiaoTxtBtn");
    EXPECT_EQ(page->Model().Generation(), generation) << "refused while the stopped pass is out";
    EXPECT_GT(Node(101), 0);
    // The late end comes; it starts nothing and ends no scan.
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return h.fake.ScanEnds() == 1; }, mt_test::kHangMs));
    EXPECT_EQ(h.fake.Enums(), 0);
    EXPECT_EQ(h.fake.CategoryScans(), 0);
    EXPECT_EQ(page->Model().m_nState, COptimiseScanModel::kScanned);
    Route(L"YouhuajiashuChongxinshaomiaoTxtBtn");
    EXPECT_EQ(page->Model().Generation(), generation + 1);
    EXPECT_EQ(h.fake.Scans(), 2);
    Route(L"YouhuajiashuQuxiaoshaomiao");
}

TEST_F(OptimisePage, WithoutTheLibraryTheScanPageWaitsUntilCancelled)
{
    PageHarness bare(PageHarness::Library::kMissing);
    bare.Open(L"3");
    Page* p = bare.ScanPage();
    ASSERT_NE(p, nullptr);
    // Without the library no engine runs: only what the start posted could move the page on.
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(p->Model().m_nState, COptimiseScanModel::kScanning);
    EXPECT_TRUE(bare.Control(L"YouhuajiashuQuxiaoshaomiao")->GetVisible());
    p->OnDuiMessage(0, L"YouhuajiashuQuxiaoshaomiao", MSG_BUTTON_UP, 0, 0);
    EXPECT_EQ(p->Model().m_nState, COptimiseScanModel::kScanned);
    EXPECT_EQ(bare.Title(L"YouhuajiashuCheckTip"), CString(L"扫描完成，共发现0个可加速项"));
    // Null payloads of the client's requests are nothing.
    const int kClientCodes[] = {kRequestOptimiseRunItem, kRequestOptimiseItem, kRequestOptimiseStart,
                                kRequestOptimiseEnd, kRequestAccelerated};
    for (int code : kClientCodes)
        bare.Send(kPanel, code, nullptr);
    EXPECT_EQ(p->Model().m_nState, COptimiseScanModel::kScanned);
}

TEST_F(OptimisePage, ThePageGoingStopsTheThreadWithinTheBound)
{
    h.fake.sysItems = {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A"),
                       MakeOptItem(102, 1, 3, 1, L"B")};
    h.fake.HoldOptimise();
    Open();
    h.SelectPage(3);
    h.LandingPage()->OneClickScan();
    ASSERT_TRUE(WaitState(COptimiseScanModel::kScanned));
    Route(L"YouhuajiashuYijianjiashu");
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return !h.fake.OptimiseCalls().empty(); }, mt_test::kHangMs));
    HANDLE hThread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), page->Worker().ThreadHandle(), GetCurrentProcess(), &hThread, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    h.Release();
    // The page went while the engine call still runs: it waited its bound, not for the call.
    EXPECT_EQ(WaitForSingleObject(hThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    h.fake.ReleaseOptimise();
    ASSERT_EQ(WaitForSingleObject(hThread, mt_test::kHangMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(hThread, &code);
    CloseHandle(hThread);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(h.fake.OptimiseCalls(), std::vector<int>{101});
}

// Last: the exit routine of the process runs once.
TEST_F(OptimisePage, TheExitStopsTheThreadBeforeTheClientsGoAndKeepsTheClientItStillUses)
{
    h.fake.sysItems = {MakeOptItem(1, 0, 1, 1, L"系统加速"), MakeOptItem(101, 1, 3, 1, L"A"),
                       MakeOptItem(102, 1, 3, 1, L"B")};
    h.fake.HoldOptimise();
    Open();
    h.SelectPage(3);
    h.LandingPage()->OneClickScan();
    ASSERT_TRUE(WaitState(COptimiseScanModel::kScanned));
    Route(L"YouhuajiashuYijianjiashu");
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return !h.fake.OptimiseCalls().empty(); }, mt_test::kHangMs));
    HANDLE hThread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), page->Worker().ThreadHandle(), GetCurrentProcess(), &hThread, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    AppExitRoutine().ExitApplication(nullptr);
    // The exit came back while the engine call still runs: it waited its bound, not for the call.
    EXPECT_EQ(WaitForSingleObject(hThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The thread was still inside the optimisation client: that client stays, the others went.
    EXPECT_NE(g_pOptimiseRunopt, nullptr);
    EXPECT_EQ(g_pCheckupRunopt, nullptr);
    EXPECT_EQ(g_pBootRun, nullptr);
    h.fake.ReleaseOptimise();
    ASSERT_EQ(WaitForSingleObject(hThread, mt_test::kHangMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(hThread, &code);
    CloseHandle(hThread);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(h.fake.OptimiseCalls(), std::vector<int>{101});
    EXPECT_EQ(h.fake.OptimiseReturnsWithEngineAlive(), std::vector<bool>{true})
        << "the client was alive when the call returned";
    // The thread has ended: a report it sent would be waiting here to be served.
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(State(101), CString(L"可以优化")) << "nothing applied once the stop began";
}

}  // namespace

// ---- the result lists' scroll bar ----------------------------------------------------------------

// Every result list of the shipped skin has a picture for its scroll bar: without one the bar draws
// no thumb, and a wheel step moves such a list by a few pixels only, so its last rows stay out of
// reach.
TEST_F(OptimisePage, EveryResultListOfTheSkinHasAScrollBarPicture)
{
    Open();
    for (const wchar_t* name :
         {L"treectrl_morveltavrin", L"treectrlLoudongxiufu", L"YouhuajiashuTreectrl", L"DiannaoqingliYijiansaomiaoTreectrl",
          L"gridctrl_xitongxiufu", L"gridctrl_qidongxiang", L"gridctrl_jihuarenwu", L"gridctrl_ziqidongchajian",
          L"gridctrl_yingyongruanjianfuwu", L"gridctrl_xitongguanjianfuwu"})
    {
        auto* pList = dynamic_cast<CDuiPanel*>(h.Control(name));
        ASSERT_NE(pList, nullptr) << name;
        EXPECT_NE(pList->GetVScrollBar()->GetImage(), nullptr) << name;
    }
}

// The scan's rows as the system optimiser reports them (the boot header first, then three categories
// of five, three and two items) are more than the list shows: its thumb drags to the end, and the
// last row is then in view.
TEST_F(OptimisePage, TheThumbDragsTheListToItsLastRow)
{
    Open();
    Start(flags);
    Item(MakeOptItem(kBootHeaderId, 0, 1, 1, L"开机加速"));
    const std::vector<int> categories[] = {{101, 102, 103, 104, 105}, {201, 202, 203}, {301, 302}};
    const wchar_t* names[] = {L"系统加速", L"网络加速", L"硬盘加速"};
    for (int c = 0; c < 3; ++c)
    {
        Item(MakeOptItem(c + 1, 0, 1, 1, names[c]));
        for (int id : categories[c])
            Item(MakeOptItem(id, c + 1, 3, 1, L"item"));
    }
    End();
    h.Paint();

    CDuiTreeCtrlMorvel* pTree = h.Tree();
    const int nSpan = pTree->GetRowsTotalHeight() - pTree->GetRect().Height();
    ASSERT_GT(nSpan, 0);
    CDuiScrollVertical* pBar = pTree->GetVScrollBar();
    ASSERT_TRUE(pBar->GetVisible());
    ASSERT_TRUE(pBar->IsScrollable());
    CRect rcThumb = pBar->GetThumbRect();
    ASSERT_FALSE(rcThumb.IsRectEmpty());

    POINT from = {rcThumb.CenterPoint().x, rcThumb.CenterPoint().y};
    h.Mouse(WM_MOUSEMOVE, from);
    h.Mouse(WM_LBUTTONDOWN, from);
    h.Mouse(WM_MOUSEMOVE, POINT{from.x, pBar->GetRect().bottom + 100});
    h.Mouse(WM_LBUTTONUP, POINT{from.x, pBar->GetRect().bottom + 100});
    h.Paint();
    // Scrolled by the whole span: the last row's bottom is the list's bottom.
    EXPECT_EQ(pTree->GetScrollOffset(), nSpan);
    EXPECT_EQ(pTree->GetNodeIdByRow(pTree->GetVisibleRowCount() - 1), Node(302));
}
