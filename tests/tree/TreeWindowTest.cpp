// The tree in a shown window: the drawing cache and scrolled rows, cell controls at the bottom
// edge, a link press, and a window that stops painting once it is idle.
#include <gtest/gtest.h>

#include <string>

#include "ProbeControl.h"
#include "Waits.h"
#include "TreeFixtures.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiText.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// The host's window shown on the screen, painting the host into itself and counting WM_PAINT.
class ShownHost
{
public:
    ShownHost() : host(true, CRect(0, 0, 400, 300))
    {
        HWND hWnd = host.GetDialogHwnd();
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_pfnOld = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShownHost::WindowProc)));
    }
    ~ShownHost()
    {
        ::SetWindowLongPtrW(host.GetDialogHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOld));
    }
    ShownHost(const ShownHost&) = delete;
    ShownHost& operator=(const ShownHost&) = delete;

    void Show()
    {
        // The host keeps its window far off the screen; this one is to be seen.
        ::SetWindowPos(host.GetDialogHwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(host.GetDialogHwnd(), SW_SHOWNOACTIVATE);
        // What the system invalidates when a window appears varies: the whole window is painted.
        ::InvalidateRect(host.GetDialogHwnd(), nullptr, FALSE);
        ::UpdateWindow(host.GetDialogHwnd());
    }
    // Handles the window's messages for the time.
    void Pump(DWORD dwMilliseconds)
    {
        PumpUntil([] { return false; }, dwMilliseconds);
    }
    // Handles the window's messages until the condition holds; false when the bound ran out first.
    template <typename Condition>
    bool PumpUntil(Condition condition, DWORD dwBoundMs = mt_test::kHangMs)
    {
        DWORD dwStart = ::GetTickCount();
        for (;;)
        {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (condition())
                return true;
            DWORD dwElapsed = ::GetTickCount() - dwStart;
            if (dwElapsed >= dwBoundMs)
                return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, dwBoundMs - dwElapsed, QS_ALLINPUT);
        }
    }
    // Handles the window's messages until no part of it waits to be painted, also after everything
    // posted meanwhile (a paint that asks for another would post or invalidate it) has been handled.
    bool PumpUntilPainted()
    {
        HWND hWnd = host.GetDialogHwnd();
        auto painted = [hWnd] {
            return !::GetUpdateRect(hWnd, nullptr, FALSE);
        };
        if (!PumpUntil(painted))
            return false;
        bool bMarker = false;
        m_pMarker = &bMarker;
        ::PostMessageW(hWnd, kMarkerMessage, 0, 0);
        const bool bDone = PumpUntil([&] { return bMarker; }) && PumpUntil(painted);
        m_pMarker = nullptr;
        return bDone;
    }

    TestDialogHost host;
    int nPaints = 0;

private:
    static const UINT kMarkerMessage = WM_APP + 0x3A2;

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = reinterpret_cast<ShownHost*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == kMarkerMessage && pThis)
        {
            if (pThis->m_pMarker)
                *pThis->m_pMarker = true;
            return 0;
        }
        if (uMsg == WM_ERASEBKGND)
            return 1;
        if (uMsg == WM_PAINT && pThis)
        {
            ++pThis->nPaints;
            PAINTSTRUCT ps;
            HDC hDC = ::BeginPaint(hWnd, &ps);
            CRect rcPaint(ps.rcPaint);
            pThis->host.Paint(rcPaint);
            ::BitBlt(hDC, rcPaint.left, rcPaint.top, rcPaint.Width(), rcPaint.Height(), pThis->host.CanvasDC(),
                     rcPaint.left, rcPaint.top, SRCCOPY);
            ::EndPaint(hWnd, &ps);
            return 0;
        }
        return ::CallWindowProcW(pThis->m_pfnOld, hWnd, uMsg, wParam, lParam);
    }

    WNDPROC m_pfnOld = nullptr;
    bool* m_pMarker = nullptr;
};

const COLORREF kRowColours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0), RGB(0, 200, 200),
                                RGB(200, 0, 200), RGB(100, 0, 0), RGB(0, 100, 0), RGB(0, 0, 100), RGB(100, 100, 0)};

}  // namespace

TEST(TreeWindow, RowHeightFiftyInTwoHundredCachesFiveRows)
{
    ShownHost shown;
    CDuiTreeCtrl* pTree = AddTree(shown.host, CRect(0, 0, 300, 200), 50);
    for (int i = 0; i < 8; ++i)
        pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    shown.Show();
    ASSERT_TRUE(shown.PumpUntilPainted());
    ASSERT_GT(shown.nPaints, 0);
    EXPECT_EQ(CSize(300 - 8, 250), pTree->GetCacheSize());
}

TEST(TreeWindow, OffsetThirtyShowsRowZeroFromItsLine31)
{
    ImageFolder folder;
    ShownHost shown;
    CDuiTreeCtrl* pTree = AddTree(shown.host, CRect(0, 0, 300, 200), 50);
    for (int i = 0; i < 10; ++i)
    {
        std::wstring strName = L"row" + std::to_wstring(i) + L".bmp";
        // 46 high in rows of 50: drawn from line 3 to line 48 of its row.
        std::wstring strImage = folder.Strip(strName.c_str(), {kRowColours[i]}, 40, 46);
        pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, strImage.c_str(), -1, L"", -1);
    }
    shown.Show();
    ASSERT_TRUE(shown.PumpUntilPainted());
    // Ten rows of 50 in 200: the offset is 300 x position / 500.
    pTree->GetVScrollBar()->SetScrollCurrentPos(50);
    pTree->RepaintViaParent(TRUE);
    ASSERT_TRUE(shown.PumpUntilPainted());
    ASSERT_EQ(30, pTree->GetScrollOffset());
    const Rgb row0 = ToRgb(kRowColours[0]);
    const Rgb row1 = ToRgb(kRowColours[1]);
    EXPECT_EQ(row0, PixelAt(shown.host, 20, 0)) << "line 30 of row 0";
    EXPECT_EQ(row0, PixelAt(shown.host, 20, 18)) << "line 48 of row 0";
    EXPECT_NE(row0, PixelAt(shown.host, 20, 19)) << "line 49 of row 0 is below its image";
    EXPECT_NE(row1, PixelAt(shown.host, 20, 22)) << "line 2 of row 1 is above its image";
    EXPECT_EQ(row1, PixelAt(shown.host, 20, 23)) << "line 3 of row 1";
}

TEST(TreeWindow, CellControlCrossingTheBottomIsHidden)
{
    ShownHost shown;
    CDuiTreeCtrl* pTree = AddTree(shown.host, CRect(0, 0, 300, 200), 50);
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nIds[5] = {};
    for (int& nId : nIds)
        nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    auto* pInside = new mt_test::ProbeControl(nullptr, nullptr, 5001, CRect(), RGB(255, 0, 255));
    pInside->SetPosText(L"10,5,60,45");  // row 3: 151 .. 196
    auto* pCrossing = new mt_test::ProbeControl(nullptr, nullptr, 5002, CRect(), RGB(0, 255, 255));
    pCrossing->SetPosText(L"100,30,150,60");  // row 3: 181 .. 211
    pTree->AddNodeItemControl(nIds[3], 0, pInside);
    pTree->AddNodeItemControl(nIds[3], 0, pCrossing);
    shown.Show();
    ASSERT_TRUE(shown.PumpUntilPainted());
    EXPECT_TRUE(pInside->GetVisible());
    EXPECT_FALSE(pCrossing->GetVisible());
    EXPECT_EQ(Rgb({255, 0, 255}), PixelAt(shown.host, 30, 170));
    EXPECT_NE(Rgb({0, 255, 255}), PixelAt(shown.host, 120, 190)) << "hidden, not clipped";

    // Scrolled by a row: the crossing control fits now.
    pTree->GetVScrollBar()->SetScrollCurrentPos(pTree->GetVScrollBar()->GetScrollMaxRange());
    pTree->RepaintViaParent(TRUE);
    ASSERT_TRUE(shown.PumpUntilPainted());
    EXPECT_TRUE(pCrossing->GetVisible());
    EXPECT_EQ(Rgb({0, 255, 255}), PixelAt(shown.host, 120, 190 - pTree->GetScrollOffset()));
}

TEST(TreeWindow, LinkPressQueuesItsAction)
{
    ShownHost shown;
    CDuiTreeCtrl* pTree = AddTree(shown.host, CRect(0, 0, 300, 200), 30);
    pTree->SetName(L"tree.links");
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    pTree->SetNodeItemLink(nId, 0, L"details", L"run:notepad.exe", -1, 0, L"");
    shown.Show();
    ASSERT_TRUE(shown.PumpUntilPainted());
    mt_test::RecordingActionServices services;
    shown.host.Click(50, 15);
    ASSERT_FALSE(services.calls.empty());
    EXPECT_EQ(L"task", services.calls[0].strWhat);
    EXPECT_EQ(2u, services.calls[0].uMsg);
    EXPECT_EQ(L"run:notepad.exe", services.calls[0].strText);
    EXPECT_EQ(L"tree.links", services.calls[0].strName);
}

TEST(TreeWindow, ARebuildPaintsOnceAndAnIdleWindowNotAtAll)
{
    ShownHost shown;
    CDuiTreeCtrl* pTree = AddTree(shown.host, CRect(0, 0, 400, 300), 24);
    pTree->InsertColumn(-1, L"a", 150, 0);
    pTree->InsertColumn(-1, L"b", -1, 0);
    for (int g = 0; g < 3; ++g)
    {
        int nGroup = pTree->InsertNode(0, L"g", L"group", FALSE, -1, 0, L"", -1, L"", 1);
        for (int i = 0; i < 10; ++i)
        {
            int nId = pTree->InsertNode(nGroup, L"i", L"item", FALSE, -1, 0, L"", -1, L"", 0);
            auto* pText = new CDuiText(nullptr, nullptr);
            pText->SetTitle(L"共3项");
            pText->SetPosText(L"0,2,-0,-2");
            pTree->AddNodeItemControl(nId, 1, pText);
        }
    }
    shown.Show();
    ASSERT_TRUE(shown.PumpUntilPainted());
    ASSERT_GT(shown.nPaints, 0);

    // A rebuild places and shows the cell controls inside the paint; that asks for no other paint.
    shown.nPaints = 0;
    shown.host.Wheel(200, 50, true);
    ASSERT_TRUE(shown.PumpUntilPainted());
    EXPECT_EQ(1, shown.nPaints);

    // Kept on time: a window that paints again by itself does so on a timer, and only a while of
    // pumping can show that none comes.
    shown.nPaints = 0;
    shown.Pump(500);
    EXPECT_LE(shown.nPaints, 1);
}
