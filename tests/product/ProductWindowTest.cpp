// The result tree and the result grid in a real dialog on Xvfb: what the screen shows (check frames,
// separators, text start, the hover fill, cell controls at the edge), the dialog's tool tip text,
// rows filled by a worker thread through worker requests, and a window that stops painting once it
// is idle.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProbeControl.h"
#include "ProductFixtures.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiText.h"
#include "framework/controls/DuiScrollVertical.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/PageControlFactories.h"

using namespace mt_windows;
using product_test::ImageFolder;
using product_test::ProductImages;

namespace {

const wchar_t kDialog[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="760" height="520"><base/><body>
<div name="page" pos="0,0,760,520">
<treectrlmorvel name="tree" pos="10,10,370,310"/>
<gridctrlmorvel name="grid" pos="390,10,750,310"/>
</div>
</body></dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_product"] = kDialog;
    return options;
}

// A page handler that records the thread it runs on and can act on worker requests.
class PageHandler : public CDuiHandler
{
public:
    LRESULT OnDuiMessage(UINT, CString, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == MSG_WORKER_EVENT)
        {
            threads.push_back(::GetCurrentThreadId());
            if (onRequest)
                onRequest(static_cast<int>(wParam), reinterpret_cast<WorkerMessageBlock*>(lParam));
        }
        return 1;
    }
    std::vector<DWORD> threads;
    std::function<void(int, WorkerMessageBlock*)> onRequest;
};

class ProductWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The display's pointer stays away: the controls see only posted moves.
        ::SetCursorPos(1270, 1010);
        RegisterPageControlFactories(*fw.Sys());
        pDlg = fw.Sys()->CreateDialogFromXml(L"dlg_product", nullptr, CString(), FALSE);
        ASSERT_NE(nullptr, pDlg);
        hWnd = pDlg->GetSafeHwnd();
        ASSERT_TRUE(PumpUntilOnScreen(hWnd));
        pTree = dynamic_cast<CDuiTreeCtrlMorvel*>(pDlg->FindControl(L"tree"));
        pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(pDlg->FindControl(L"grid"));
        ASSERT_TRUE(pTree && pGrid);
    }
    void TearDown() override
    {
        if (pDlg)
            fw.Sys()->DestroyDialog(pDlg);
    }
    void Post(UINT uMsg, WPARAM wParam, int x, int y) { ::PostMessageW(hWnd, uMsg, wParam, MAKELPARAM(x, y)); }
    void MoveTo(int x, int y)
    {
        Post(WM_MOUSEMOVE, 0, x, y);
        PumpPosted();
        PumpUntilOnScreen(hWnd);
    }
    void Repaint(CControlBase* pControl)
    {
        pControl->RepaintViaParent(TRUE);
        PumpUntilOnScreen(hWnd);
    }
    COLORREF ClientPixel(int x, int y)
    {
        POINT pt = {x, y};
        ::ClientToScreen(hWnd, &pt);
        RECT rc = {pt.x, pt.y, pt.x + 1, pt.y + 1};
        ScreenShot shot(rc);
        return shot.At(pt.x, pt.y);
    }

    Framework fw{Dialogs()};
    ImageFolder folder;
    ProductImages images{folder};
    CDlgBase* pDlg = nullptr;
    HWND hWnd = nullptr;
    CDuiTreeCtrlMorvel* pTree = nullptr;
    CDuiGridCtrlMorvel* pGrid = nullptr;
};

// ---- the tree on the screen -------------------------------------------------------------------------------

TEST_F(ProductWindow, TreeCheckFramesSeparatorsAndTextStart)
{
    pTree->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
    pTree->SetAttribute(L"img-check-small", images.strCheckSmall.c_str(), FALSE);
    pTree->SetAttribute(L"img-sep", images.strSeparator.c_str(), FALSE);
    std::wstring strStrip = folder.Strip(L"cellstrip.bmp", {RGB(0, 90, 255), RGB(1, 1, 1), RGB(1, 1, 1), RGB(1, 1, 1)},
                                         20, 20);
    pTree->SetAttribute(L"image", strStrip.c_str(), FALSE);
    pTree->InsertColumn(-1, L"c", -1, 0);
    // Rows of 50 at y 10, 60, 110 of the window; boxes at x 210 (window 220), out of the way.
    int nIds[3] = {};
    const int nChecks[3] = {1, 0, -1};
    for (int i = 0; i < 3; ++i)
    {
        nIds[i] = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", nChecks[i]);
        pTree->SetNodeCheckBoxPosX(nIds[i], 210);
        pTree->SetNodeItem(nIds[i], 0, L"", L"", FALSE, 0, 0, L"");
    }
    MoveTo(600, 450);  // no row hovered
    Repaint(pTree);
    const COLORREF kOrange = product_test::kSeparator;
    EXPECT_EQ(product_test::kCheckFrames[2], ClientPixel(10 + 218, 10 + 11)) << "checked";
    EXPECT_EQ(product_test::kCheckFrames[0], ClientPixel(10 + 218, 60 + 11)) << "unchecked";
    EXPECT_NE(kOrange, ClientPixel(100, 10)) << "no separator above the first node ever added";
    EXPECT_EQ(kOrange, ClientPixel(100, 60));
    EXPECT_EQ(kOrange, ClientPixel(100, 110));
    // The cell image sits at the text start: after the box (16 + 3), or 11 pixels left of 0.
    const COLORREF kBlue = RGB(0, 90, 255);
    EXPECT_EQ(kBlue, ClientPixel(10 + 25, 10 + 20));
    EXPECT_NE(kBlue, ClientPixel(10 + 15, 10 + 20));
    EXPECT_EQ(kBlue, ClientPixel(10 + 5, 110 + 20)) << "a row without a box starts 11 pixels left";
    EXPECT_NE(kBlue, ClientPixel(10 + 12, 110 + 20));

    // With "tree-status" 0 and "tab-num" 2 every box shows frame 5, hovered or not.
    pTree->SetAttribute(L"tree-status", L"0", FALSE);
    pTree->SetAttribute(L"tab-num", L"2", FALSE);
    MoveTo(10 + 100, 60 + 20);
    Repaint(pTree);
    EXPECT_EQ(product_test::kCheckFrames[5], ClientPixel(10 + 218, 10 + 11));
    EXPECT_EQ(product_test::kCheckFrames[5], ClientPixel(10 + 218, 60 + 11));

    // After a clear the new first row has a separator: it is not the first node ever added.
    pTree->ClearNodes();
    pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    Repaint(pTree);
    EXPECT_EQ(kOrange, ClientPixel(100, 10));
}

TEST_F(ProductWindow, TreeCellControlHalfOutsideIsHidden)
{
    pTree->InsertColumn(-1, L"c", -1, 0);
    std::vector<int> vecIds;
    for (int i = 0; i < 8; ++i)
        vecIds.push_back(pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1));
    auto* pInside = new mt_test::ProbeControl(nullptr, nullptr, 8001, CRect(), RGB(255, 0, 255));
    pInside->SetPosText(L"100,5,150,45");  // row 4: window 210 .. 260
    auto* pCrossing = new mt_test::ProbeControl(nullptr, nullptr, 8002, CRect(), RGB(0, 255, 255));
    pCrossing->SetPosText(L"100,30,150,60");  // row 5: window 290 .. 320, the tree ends at 310
    pTree->AddNodeItemControl(vecIds[4], 0, pInside);
    pTree->AddNodeItemControl(vecIds[5], 0, pCrossing);
    Repaint(pTree);
    EXPECT_TRUE(pInside->GetVisible());
    EXPECT_FALSE(pCrossing->GetVisible());
    // A row without a box starts 11 pixels left: the controls' left edge is 10 + 100 - 11.
    EXPECT_EQ(RGB(255, 0, 255), ClientPixel(120, 240));
    EXPECT_NE(RGB(0, 255, 255), ClientPixel(120, 300)) << "hidden, not clipped";
}

// ---- the grid on the screen ---------------------------------------------------------------------------------

TEST_F(ProductWindow, GridLeftOffsetHoverFillAndCheckFrames)
{
    pGrid->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
    pGrid->SetAttribute(L"crrowhover", L"255,0,0", FALSE);
    pGrid->SetAttribute(L"show-left-image", L"0", FALSE);
    std::wstring strStrip = folder.Strip(L"gridstrip.bmp", {RGB(0, 90, 255), RGB(1, 1, 1), RGB(1, 1, 1), RGB(1, 1, 1)},
                                         8, 20);
    pGrid->SetAttribute(L"image", strStrip.c_str(), FALSE);
    pGrid->InsertColumn(-1, L"a", 200, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"b", -1, 0, 0xFFFF, 0xFFFF);
    for (int i = 0; i < 2; ++i)
    {
        pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", -1, 0);
        pGrid->SetRowItem(i, 0, L"", L"", FALSE, 0, 0, L"");
    }
    Repaint(pGrid);
    // No row with a box: the first cell's image starts at 10; the hover fill of row 0 (hovered
    // until the mouse comes) stops 20 pixels short of the content's right edge (the columns' 360).
    const COLORREF kBlue = RGB(0, 90, 255);
    EXPECT_EQ(10, pGrid->GetLeftPos());
    EXPECT_EQ(kBlue, ClientPixel(390 + 12, 10 + 13));
    EXPECT_NE(kBlue, ClientPixel(390 + 8, 10 + 13));
    EXPECT_EQ(RGB(255, 0, 0), ClientPixel(390 + 338, 10 + 45));
    EXPECT_NE(RGB(255, 0, 0), ClientPixel(390 + 342, 10 + 45));

    pGrid->SetRowCheck(0, 1);
    pGrid->SetRowCheck(1, 0);
    Repaint(pGrid);
    EXPECT_EQ(30, pGrid->GetLeftPos());
    EXPECT_EQ(kBlue, ClientPixel(390 + 32, 10 + 13));
    EXPECT_NE(kBlue, ClientPixel(390 + 28, 10 + 13));
    // Boxes at x 7..23, y 3..19 of their rows: row 0 hovered and checked, row 1 plain.
    EXPECT_EQ(product_test::kCheckFrames[4], ClientPixel(390 + 15, 10 + 11));
    EXPECT_EQ(product_test::kCheckFrames[0], ClientPixel(390 + 15, 60 + 11));
    MoveTo(390 + 150, 60 + 25);
    ASSERT_EQ(1, pGrid->GetHoverRow());
    EXPECT_EQ(product_test::kCheckFrames[2], ClientPixel(390 + 15, 10 + 11));
    EXPECT_EQ(product_test::kCheckFrames[1], ClientPixel(390 + 15, 60 + 11));
}

TEST_F(ProductWindow, GridCellWithoutRoomLeavesItsNeighbourUntouched)
{
    pGrid->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
    pGrid->InsertColumn(-1, L"narrow", 10, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"rest", -1, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 0, 0);
    pGrid->SetRowItem(0, 0, L"一个很长很长很长很长很长的标题，远远超出十个像素的宽度", L"", FALSE, -1, 0, L"");
    MoveTo(600, 450);
    Repaint(pGrid);
    const COLORREF background = ClientPixel(390 + 340, 10 + 45);
    int nTouched = 0;
    for (int x = 390 + 30; x < 390 + 340; x += 2)
    {
        for (int y = 10; y < 60; y += 2)
            nTouched += ClientPixel(x, y) != background;
    }
    EXPECT_EQ(0, nTouched);
}

// ---- a press with no move before it -----------------------------------------------------------------------------

struct RestingCase
{
    const char* pszName;
    int nRowsFirst;  // rows listed before the pointer comes to rest
    int nRestRow;    // the row whose box the pointer rests on
    int nRowsLater;  // rows listed under the resting pointer
    bool bWheel;     // the wheel then turns under it until row 2's box is there
};

class GridUnderRestingPointer : public ProductWindow, public ::testing::WithParamInterface<RestingCase>
{
};

// The pointer rests on the grid while its rows change under it (listed there, or scrolled there by
// the wheel); the user then clicks the box they see under it without moving: that row's box toggles.
TEST_P(GridUnderRestingPointer, AClickTogglesTheBoxShownUnderThePointer)
{
    const RestingCase& c = GetParam();
    const int kRowHeight = 50;
    pGrid->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
    pGrid->InsertColumn(-1, L"a", -1, 0, 0xFFFF, 0xFFFF);
    auto list = [&](int nRows) {
        for (int i = 0; i < nRows; ++i)
            pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 0, 0);
        pGrid->RepaintViaParent(TRUE);
    };
    list(c.nRowsFirst);
    // Boxes at x 7..23, y 3..19 of their rows; the grid at (390, 10).
    const CPoint pt(390 + 15, 10 + c.nRestRow * kRowHeight + 11);
    MoveTo(pt.x, pt.y);
    list(c.nRowsLater);
    auto rowUnderPointer = [&] {
        return (pt.y - 10 + pGrid->GetVOffset()) / kRowHeight;
    };
    auto inBox = [&] {
        return (pt.y - 10 + pGrid->GetVOffset()) % kRowHeight >= 3 &&
               (pt.y - 10 + pGrid->GetVOffset()) % kRowHeight < 19;
    };
    for (int nNotch = 0; c.bWheel && nNotch < 30 && !(rowUnderPointer() == 2 && inBox()); ++nNotch)
    {
        const int nOffset = pGrid->GetVOffset();
        POINT ptScreen = pt;
        ::ClientToScreen(hWnd, &ptScreen);
        ::PostMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(ptScreen.x, ptScreen.y));
        ASSERT_TRUE(PumpUntil([&] { return pGrid->GetVOffset() != nOffset; }, mt_test::kHangMs));
    }
    ASSERT_EQ(2, rowUnderPointer());
    ASSERT_TRUE(inBox());
    // What the user sees there: row 2's box, unchecked and not hovered.
    ASSERT_TRUE(PumpUntil([&] { return ClientPixel(pt.x, pt.y) == product_test::kCheckFrames[0]; }, mt_test::kHangMs));

    Post(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    Post(WM_LBUTTONUP, 0, pt.x, pt.y);
    ASSERT_TRUE(PumpUntil([&] { return pGrid->GetRowCheck(2) == 1; }, mt_test::kHangMs)) << "the click was lost";
    EXPECT_TRUE(PumpUntil([&] { return ClientPixel(pt.x, pt.y) == product_test::kCheckFrames[4]; }, mt_test::kHangMs))
        << "checked, under the pointer";
    for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow)
        EXPECT_EQ(nRow == 2 ? 1 : 0, pGrid->GetRowCheck(nRow)) << nRow;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridUnderRestingPointer,
    ::testing::Values(RestingCase{"ListedUnderIt", 0, 2, 3, false},     // it rested on the empty grid
                      RestingCase{"ScrolledUnderIt", 20, 1, 0, true}),  // it rested on row 1
    [](const ::testing::TestParamInfo<RestingCase>& info) { return std::string(info.param.pszName); });

// The tree decides on the release: rows listed under the resting pointer take its click as well.
TEST_F(ProductWindow, TreeRowsListedUnderTheRestingPointerTakeItsClick)
{
    // A box is drawn only when both box strips are there.
    pTree->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
    pTree->SetAttribute(L"img-check-small", images.strCheckSmall.c_str(), FALSE);
    // Rows of 50 from y 10 of the window; boxes at x 210 of the tree, y 3..19 of their rows.
    const CPoint pt(10 + 218, 10 + 2 * 50 + 11);
    MoveTo(pt.x, pt.y);
    pTree->InsertColumn(-1, L"c", -1, 0);
    std::vector<int> vecIds;
    for (int i = 0; i < 3; ++i)
    {
        vecIds.push_back(pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", 0));
        pTree->SetNodeCheckBoxPosX(vecIds.back(), 210);
    }
    pTree->RepaintViaParent(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return ClientPixel(pt.x, pt.y) == product_test::kCheckFrames[0]; }, mt_test::kHangMs));

    Post(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    Post(WM_LBUTTONUP, 0, pt.x, pt.y);
    ASSERT_TRUE(PumpUntil([&] { return pTree->GetNodeCheck(vecIds[2]) == 1; }, mt_test::kHangMs)) << "the click was lost";
    EXPECT_TRUE(PumpUntil([&] { return ClientPixel(pt.x, pt.y) == product_test::kCheckFrames[4]; }, mt_test::kHangMs));
    EXPECT_EQ(0, pTree->GetNodeCheck(vecIds[0]));
    EXPECT_EQ(0, pTree->GetNodeCheck(vecIds[1]));
}

// ---- the dialog's tool tip ------------------------------------------------------------------------------------

TEST_F(ProductWindow, CutTitlesTipTextIsTheWholeTitle)
{
    std::wstring strTitle;
    for (int i = 0; i < 40; ++i)
        strTitle += L"检测到的项目名称" + std::to_wstring(i);
    pTree->InsertColumn(-1, L"narrow", 120, 0);
    pTree->InsertColumn(-1, L"rest", -1, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    pTree->SetNodeItem(nId, 0, strTitle.c_str(), L"", FALSE, -1, 0, L"");
    pGrid->InsertColumn(-1, L"narrow", 120, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"rest", -1, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", -1, 0);
    pGrid->SetRowItem(0, 0, strTitle.c_str(), L"", FALSE, -1, 0, L"");
    Repaint(pTree);
    Repaint(pGrid);

    // The window's tool tip is made with its first tip.
    MoveTo(10 + 40, 10 + 20);
    MoveTo(10 + 45, 10 + 22);
    HWND hTip = ToolTipOf(hWnd);
    ASSERT_NE(nullptr, hTip);
    EXPECT_TRUE(ToolText(hTip, hWnd) == strTitle) << "the tree's tip";
    MoveTo(390 + 60, 10 + 20);
    MoveTo(390 + 65, 10 + 22);
    EXPECT_TRUE(ToolText(hTip, hWnd) == strTitle) << "the grid's tip";
    EXPECT_EQ(360, static_cast<int>(::SendMessageW(hTip, TTM_GETMAXTIPWIDTH, 0, 0))) << "no wider than the grid";
}

// ---- worker requests from a thread ------------------------------------------------------------------------------

TEST_F(ProductWindow, RowsArriveThroughWorkerRequestsOnTheWindowThread)
{
    auto* pHandler = new PageHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(pDlg, pHandler, L"page"));
    CControlBase* pPage = pDlg->FindControl(L"page");
    ASSERT_NE(nullptr, pPage);
    pTree->InsertColumn(-1, L"c", -1, 0);
    pGrid->InsertColumn(-1, L"c", -1, 0, 0xFFFF, 0xFFFF);
    std::atomic<int> nTreeRows{0}, nGridRows{0};
    int nGroup = 0;
    // The test's own request: one row for the tree and the grid.
    const int kRowRequest = 30;
    // What a page does with each request: find its controls by name, insert, fill, add controls.
    pHandler->onRequest = [&](int nCode, WorkerMessageBlock* pBlock) {
        auto* pTreeNow = dynamic_cast<CDuiTreeCtrlMorvel*>(pDlg->FindControl(L"tree"));
        auto* pGridNow = dynamic_cast<CDuiGridCtrlMorvel*>(pDlg->FindControl(L"grid"));
        if (!pTreeNow || !pGridNow || nCode != kRowRequest)
            return;
        int nRow = pBlock->word0;
        if (nRow % 50 == 0)
            nGroup = pTreeNow->InsertNode(0, L"group", L"分组", FALSE, -1, 0, L"", -1, L"", 1);
        int nId = pTreeNow->InsertNode(nGroup, L"item", L"项目", FALSE, -1, 0, L"", -1, L"", 0);
        auto* pText = new CDuiText(nullptr, nullptr);
        pText->SetTitle(L"待处理");
        pText->SetPosText(L"0,2,-0,-2");
        pTreeNow->AddNodeItemControl(nId, 0, pText);
        int nGridRow = pGridNow->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 0, 0);
        pGridNow->SetRowItem(nGridRow, 0, L"项目", L"", FALSE, -1, 0, L"");
        nTreeRows = pTreeNow->GetNodeCount();
        nGridRows = pGridNow->GetRowCount();
    };
    const int kRows = 200;
    std::atomic<bool> bDone{false};
    std::atomic<int> nMismatch{-1};
    std::thread worker([&] {
        for (int i = 0; i < kRows; ++i)
        {
            WorkerMessageBlock block;
            ZeroMemory(&block, sizeof(block));
            block.word0 = i;
            block.target = static_cast<CDuiObject*>(pPage);
            ::SendMessageW(hWnd, WM_WORKER_REQUEST, kRowRequest, reinterpret_cast<LPARAM>(&block));
            // The send returns once the page has placed the row.
            if (nGridRows != i + 1 && nMismatch < 0)
                nMismatch = i;
        }
        bDone = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return bDone.load(); }, mt_test::kHangMs));
    worker.join();
    EXPECT_EQ(-1, nMismatch.load());
    EXPECT_EQ(kRows + kRows / 50, nTreeRows.load());
    EXPECT_EQ(kRows, nGridRows.load());
    ASSERT_EQ(static_cast<size_t>(kRows), pHandler->threads.size());
    for (DWORD dwThread : pHandler->threads)
        ASSERT_EQ(::GetCurrentThreadId(), dwThread);
    Pump(100);
}

// ---- rows added one at a time ----------------------------------------------------------------------------------

// The grid's pixels on the screen, row by row.
std::vector<COLORREF> GridPicture(HWND hWnd, const CRect& rcGrid)
{
    POINT pt = {rcGrid.left, rcGrid.top};
    ::ClientToScreen(hWnd, &pt);
    RECT rc = {pt.x, pt.y, pt.x + rcGrid.Width(), pt.y + rcGrid.Height()};
    ScreenShot shot(rc);
    std::vector<COLORREF> vecPixels;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            vecPixels.push_back(shot.At(x, y));
    return vecPixels;
}

// A grid with a check box on some rows, a row separator, the hover fill, a strip image and a text
// control per row.
class StyledGrid : public ProductWindow
{
protected:
    void Style()
    {
        pGrid->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
        pGrid->SetAttribute(L"img-sep", images.strSeparator.c_str(), FALSE);
        pGrid->SetAttribute(L"crrowhover", L"200,230,255", FALSE);
        std::wstring strStrip = folder.Strip(L"addstrip.bmp", {RGB(0, 90, 255), RGB(220, 0, 90)}, 8, 20);
        pGrid->SetAttribute(L"image", strStrip.c_str(), FALSE);
        pGrid->InsertColumn(-1, L"名称", 200, 0, 0xFFFF, 0xFFFF);
        pGrid->InsertColumn(-1, L"状态", -1, 0, 0xFFFF, 0xFFFF);
    }
    void Add(int nAt)
    {
        int nRow = pGrid->InsertRow(nAt, L"r", m_nSerial % 2, 0, L"", -1, L"", m_nSerial % 3 == 0 ? 1 : -1, 0);
        pGrid->SetRowItem(nRow, 0, Title(m_nSerial), m_nSerial % 2 ? L"说明" : L"", FALSE, -1, 0, L"");
        auto* pText = new CDuiText(nullptr, nullptr);
        pText->SetTitle(L"已开启");
        pText->SetPosText(L"10,5,80,-5");
        pGrid->AddRowItemControl(nRow, 1, pText);
        ++m_nSerial;
    }
    static CString Title(int n)
    {
        CString str;
        str.Format(L"第%d项", n);
        return str;
    }
    // The picture now, then the number of pixels in which the same grid drawn at once differs.
    size_t DifferFromDrawnAtOnce()
    {
        const CRect rcGrid = pGrid->GetRect();
        std::vector<COLORREF> vecNow = GridPicture(hWnd, rcGrid);
        Repaint(pGrid);
        std::vector<COLORREF> vecAtOnce = GridPicture(hWnd, rcGrid);
        EXPECT_EQ(vecAtOnce.size(), vecNow.size());
        size_t nDiffer = 0;
        for (size_t i = 0; i < vecAtOnce.size() && i < vecNow.size(); ++i)
            nDiffer += vecAtOnce[i] != vecNow[i];
        return nDiffer;
    }

    int m_nSerial = 0;
};

struct AddCase
{
    const char* pszName;
    int nFirstRows;  // rows there before the additions
    int nScrollPos;  // the bar's position before the additions
    int nInsertAt;   // -1 appends
    int nAdded;
    bool bRowsOnly;  // each addition leaves the rest of the kept picture as it is
};

class GridRowsAdded : public StyledGrid, public ::testing::WithParamInterface<AddCase>
{
};

// Rows added one at a time with a paint after each: the picture equals that of the same rows drawn
// at once, and with the bar at the top the additions draw only the rows they changed.
TEST_P(GridRowsAdded, PictureEqualsTheGridDrawnAtOnce)
{
    const AddCase& c = GetParam();
    Style();
    for (int i = 0; i < c.nFirstRows; ++i)
        Add(-1);
    pGrid->GetVScrollBar()->SetScrollCurrentPos(c.nScrollPos);
    Repaint(pGrid);
    const int nFirstVisible = pGrid->GetFirstViewRow();
    const int nRendersBefore = pGrid->GetRenderCount();
    for (int i = 0; i < c.nAdded; ++i)
    {
        Add(c.nInsertAt);
        ASSERT_TRUE(PumpUntilOnScreen(hWnd));
    }
    const int nRenders = pGrid->GetRenderCount() - nRendersBefore;
    EXPECT_EQ(0u, DifferFromDrawnAtOnce());
    // What is shown moved with the rows added above it.
    if (c.nInsertAt == 0 && c.nScrollPos > 0)
    {
        EXPECT_EQ(nFirstVisible, pGrid->GetFirstViewRow());
        const GridItemRecord* pItem = pGrid->GetItem(nFirstVisible + c.nAdded, 0);
        ASSERT_NE(nullptr, pItem);
        EXPECT_EQ(Title(nFirstVisible), pItem->title);
    }
    if (c.bRowsOnly)
    {
        // One or two whole renders when the rows first outgrow the screen and the cache grows by
        // the part of a row the bar can scroll.
        EXPECT_LE(nRenders, 2) << "whole renders while adding " << c.nAdded << " rows";
        EXPECT_GT(pGrid->GetRowRenderCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridRowsAdded,
    ::testing::Values(AddCase{"Appended", 0, 0, -1, 8, true},          // the screen fills up, then no more
                      AddCase{"PastTheScreen", 3, 0, -1, 12, true},    // rows past the bottom change the bar only
                      AddCase{"InTheMiddle", 4, 0, 1, 5, true},        // the rows below move down
                      AddCase{"AboveTheView", 20, 300, 0, 4, false}),  // scrolled: the view shifts
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.pszName); });

struct PastBottomCase
{
    const char* pszName;
    int nFirstRows;
    bool bThumbMoves;  // the added row changes the bar
};

class GridRowPastTheBottom : public StyledGrid, public ::testing::WithParamInterface<PastBottomCase>
{
};

// A row added past the bottom changes nothing on screen but the bar: the window composes the bar's
// column again, not the rows it shows, and only while the bar's thumb still changes; the picture
// equals the grid drawn at once either way.
TEST_P(GridRowPastTheBottom, RecomposesTheBarOnlyWhenItChanges)
{
    const PastBottomCase& c = GetParam();
    Style();
    for (int i = 0; i < c.nFirstRows; ++i)
        Add(-1);
    Repaint(pGrid);
    ::UpdateWindow(hWnd);
    ASSERT_LT(pGrid->GetLastViewRow(), pGrid->GetRowCount() - 1);
    ASSERT_FALSE(pDlg->IsPaintPending());
    const CRect rcThumbBefore = pGrid->GetVScrollBar()->GetThumbRect();
    Add(-1);
    ASSERT_EQ(c.bThumbMoves, rcThumbBefore != pGrid->GetVScrollBar()->GetThumbRect());
    RECT rcUpdate = {};
    ASSERT_EQ(c.bThumbMoves, ::GetUpdateRect(hWnd, &rcUpdate, FALSE) != FALSE);
    EXPECT_EQ(c.bThumbMoves, pDlg->IsPaintPending() != FALSE);
    if (c.bThumbMoves)
    {
        const CRect rcBar = pGrid->GetVScrollBar()->GetRect();
        CRect rcBoth;
        rcBoth.UnionRect(&rcBar, &rcUpdate);
        EXPECT_EQ(rcBar, rcBoth) << "update " << rcUpdate.left << "," << rcUpdate.top << "," << rcUpdate.right << ","
                                 << rcUpdate.bottom;
    }
    ::UpdateWindow(hWnd);
    EXPECT_EQ(0u, DifferFromDrawnAtOnce());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridRowPastTheBottom,
    ::testing::Values(PastBottomCase{"ThumbStillShrinks", 8, true},  // the thumb is longer than its least
                      PastBottomCase{"ThumbAtItsLeast", 20, false}),
    [](const ::testing::TestParamInfo<PastBottomCase>& info) { return std::string(info.param.pszName); });

// A cell written without a repaint of its own, then a paint of a cell control's area only: that paint
// cannot see the background under the rows, so the row waits for the next whole-area paint (here a
// row added below it) and comes out as if drawn at once.
TEST_F(StyledGrid, RowWrittenDuringACellControlsPaintWaitsForTheWholeArea)
{
    Style();
    for (int i = 0; i < 3; ++i)
        Add(-1);
    Repaint(pGrid);
    pGrid->SetRowItem(1, 0, L"改写后的标题", L"", FALSE, -1, 0, L"");
    CControlBase* pCellText = pGrid->GetItem(0, 1)->controls.at(0);
    ASSERT_TRUE(pCellText->GetVisible());
    pCellText->RepaintViaParent(TRUE);
    ASSERT_TRUE(PumpUntilOnScreen(hWnd));
    Add(-1);
    ASSERT_TRUE(PumpUntilOnScreen(hWnd));
    EXPECT_EQ(0u, DifferFromDrawnAtOnce());
}

// ---- idle ----------------------------------------------------------------------------------------------------

// Counts WM_PAINT of a window while it lives.
class PaintCounter
{
public:
    explicit PaintCounter(HWND hWnd) : m_hWnd(hWnd)
    {
        s_pThis = this;
        m_pfnOld = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintCounter::Proc)));
    }
    ~PaintCounter()
    {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOld));
        s_pThis = nullptr;
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int nPaints = 0;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_PAINT)
            ++s_pThis->nPaints;
        return ::CallWindowProcW(s_pThis->m_pfnOld, hWnd, uMsg, wParam, lParam);
    }
    static PaintCounter* s_pThis;
    HWND m_hWnd;
    WNDPROC m_pfnOld = nullptr;
};
PaintCounter* PaintCounter::s_pThis = nullptr;

TEST_F(ProductWindow, AnIdleWindowStopsPainting)
{
    pTree->InsertColumn(-1, L"c", -1, 0);
    pGrid->InsertColumn(-1, L"c", -1, 0, 0xFFFF, 0xFFFF);
    for (int i = 0; i < 30; ++i)
    {
        int nId = pTree->InsertNode(0, L"n", L"行", FALSE, -1, 0, L"", -1, L"", 1);
        auto* pText = new CDuiText(nullptr, nullptr);
        pText->SetTitle(L"共3项");
        pText->SetPosText(L"100,2,200,-2");
        pTree->AddNodeItemControl(nId, 0, pText);
        pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 1, 0);
        auto* pButton = new CDuiText(nullptr, nullptr);
        pButton->SetTitle(L"修复");
        pButton->SetPosText(L"100,5,160,35");
        pGrid->AddRowItemControl(i, 0, pButton);
    }
    MoveTo(100, 100);
    PaintCounter counter(hWnd);
    // Kept on time: a window that paints again by itself does so on a timer, and only a while of
    // pumping can show that none comes.
    Pump(500);
    EXPECT_LE(counter.nPaints, 1);
}

}  // namespace
