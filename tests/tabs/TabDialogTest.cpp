// The product page bar in a real dialog on Xvfb: its 30 ms tick, posted mouse messages, the
// dialog's tool tip and what the screen shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "TabFixtures.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiPanel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "Waits.h"
#include "pagecontrols/PageControlFactories.h"

using namespace mt_windows;

namespace {

// Counts the dialog's animation ticks: every control gets one per tick. The probe is the dialog's
// first control, so within a tick it runs before the bar: onTick sees what the bar's tick before left.
class TickProbe : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"tickprobe";
    TickProbe(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    BOOL IsClass(LPCWSTR lpszName) const override { return lpszName && wcscmp(lpszName, kClassTag) == 0; }
    LPCWSTR GetClassName() const override { return kClassTag; }
    BOOL OnTimerTick() override
    {
        ++ticks;
        if (onTick)
            onTick();
        return FALSE;
    }
    static int ticks;
    static std::function<void()> onTick;
};
int TickProbe::ticks = 0;
std::function<void()> TickProbe::onTick;

// Counts the WM_PAINT messages one window takes off the queue.
class PaintCounter
{
public:
    explicit PaintCounter(HWND hWnd)
    {
        s_hWnd = hWnd;
        s_nPaints = 0;
        m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~PaintCounter()
    {
        if (m_hHook)
            ::UnhookWindowsHookEx(m_hHook);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int Paints() const { return s_nPaints; }

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (nCode == HC_ACTION && wParam == PM_REMOVE && pMsg->message == WM_PAINT && pMsg->hwnd == s_hWnd)
            ++s_nPaints;
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    HHOOK m_hHook = nullptr;
    static HWND s_hWnd;
    static int s_nPaints;
};
HWND PaintCounter::s_hWnd = nullptr;
int PaintCounter::s_nPaints = 0;

const COLORREF kPageColours[9] = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200),
                                  RGB(200, 200, 40), RGB(40, 200, 200), RGB(200, 40, 200),
                                  RGB(120, 60, 0), RGB(0, 60, 120), RGB(60, 120, 0)};
const wchar_t kLongCaption[] = L"这一页的标题长得放不下";

// The main window's page bar: nine pages, 7 and 8 hidden, 7 showing its selection on tab 3.
std::wstring MainDialog(bool bInPanel)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"400\" height=\"300\"><base/><body>"
                       L"<tickprobe name=\"probe\" pos=\"0,0,1,1\"/>";
    if (bInPanel)
        xml += L"<div name=\"holder\" pos=\"0,0,-0,-0\">";
    xml += L"<tabctrlmorvel name=\"tabctrl.vertical\" pos=\"0,0,-0,-0\" tab-type=\"vertical\" tab-width=\"80\" "
           L"item-height=\"30\" animate=\"1\" animate-count=\"10\" crtext=\"0,0,0\">";
    for (int i = 0; i < 9; ++i)
    {
        COLORREF clr = kPageColours[i];
        wchar_t szColour[32];
        wsprintfW(szColour, L"%d,%d,%d", GetRValue(clr), GetGValue(clr), GetBValue(clr));
        std::wstring strTitle = i == 2 ? kLongCaption : L"P" + std::to_wstring(i);
        xml += L"<tab name=\"tab." + std::to_wstring(i) + L"\" title=\"" + strTitle +
               L"\" image=\"tab3.png\" pos=\"80,0,-0,-0\"";
        if (i == 0)
            xml += L" active=\"true\"";
        if (i == 7)
            xml += L" visible=\"0\" show-icon-num=\"3\"";
        if (i == 8)
            xml += L" visible=\"0\"";
        xml += L"><rect color=\"" + std::wstring(szColour) + L"\" pos=\"0,0,-0,-0\"/></tab>";
    }
    xml += L"</tabctrlmorvel>";
    if (bInPanel)
        xml += L"</div>";
    return xml + L"</body></dlg>";
}

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_pages"] = MainDialog(false);
    options.dialogs[L"dlg_pages_panel"] = MainDialog(true);
    return options;
}

class TabDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tabs_test::WriteFixtureImages(fw.Folder());
        RegisterPageControlFactories(*fw.Sys());
        fw.Sys()->AddControlFactory(NewControlFactoryEntry<TickProbe>());
    }
    CDlgBase* Open(const wchar_t* pszName)
    {
        CDlgBase* pDlg = fw.Sys()->CreateDialogFromXml(pszName, nullptr, CString(), FALSE);
        if (!pDlg)
            return nullptr;
        handler = new RecordingHandler;
        fw.Sys()->RegisterHandler(pDlg, handler);
        // Shown and painted once.
        HWND hWnd = pDlg->GetSafeHwnd();
        PumpUntil([&] { return ::IsWindowVisible(hWnd) && !PaintOwed(pDlg); }, mt_test::kHangMs);
        return pDlg;
    }
    CDuiTabCtrlMorvel* Bar(CDlgBase* pDlg)
    {
        CControlBase* pControl = pDlg->FindControl(L"tabctrl.vertical");
        if (!pControl)
        {
            if (CControlBase* pHolder = pDlg->FindControl(L"holder"))
                pControl = pHolder->FindControl(L"tabctrl.vertical");
        }
        return dynamic_cast<CDuiTabCtrlMorvel*>(pControl);
    }
    static void Click(CDlgBase* pDlg, int x, int y)
    {
        HWND hWnd = pDlg->GetSafeHwnd();
        ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        ::PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::PostMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The bar's code-1 messages the handler got: "1(4) 1(7)".
    std::string Selections() const
    {
        std::string s;
        for (const auto& call : handler->calls)
        {
            if (call.name == L"tabctrl.vertical" && call.uMsg == 1)
                s += (s.empty() ? "" : " ") + std::string("1(") + std::to_string(call.wParam) + ")";
        }
        return s;
    }
    static COLORREF ClientPixel(CDlgBase* pDlg, int x, int y)
    {
        POINT pt = {x, y};
        ::ClientToScreen(pDlg->GetSafeHwnd(), &pt);
        RECT rc = {pt.x, pt.y, pt.x + 1, pt.y + 1};
        ScreenShot shot(rc);
        return shot.At(pt.x, pt.y);
    }
    struct Spot
    {
        int x, y;
        COLORREF clr;
    };
    // Once the screen shows every spot's colour at once: a paint reaches the screen some time after
    // the change that asks for it, and a slide's earlier frames may still be on their way. Fails
    // naming a spot that differs when a hang's bound ran out first.
    static ::testing::AssertionResult ScreenShows(CDlgBase* pDlg, std::initializer_list<Spot> spots)
    {
        auto differing = [&]() -> std::string {
            for (const Spot& spot : spots)
            {
                COLORREF clr = ClientPixel(pDlg, spot.x, spot.y);
                if (clr != spot.clr)
                    return "(" + std::to_string(spot.x) + "," + std::to_string(spot.y) + ") shows " +
                           std::to_string(clr) + ", not " + std::to_string(spot.clr);
            }
            return std::string();
        };
        if (PumpUntil([&] { return differing().empty(); }, mt_test::kHangMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing();
    }
    // The page area shows one colour from its top to its bottom: no frame of a slide does.
    static ::testing::AssertionResult PageShows(CDlgBase* pDlg, COLORREF clr)
    {
        return ScreenShows(pDlg, {{85, 5, clr}, {300, 150, clr}, {85, 295, clr}});
    }
    static bool PaintOwed(CDlgBase* pDlg) { return ::GetUpdateRect(pDlg->GetSafeHwnd(), nullptr, FALSE) != FALSE; }

    // A test that ended early leaves no tick hook over its own locals.
    void TearDown() override { TickProbe::onTick = nullptr; }

    Framework fw{Dialogs()};
    RecordingHandler* handler = nullptr;  // owned by the handler registry
};

TEST_F(TabDialog, ARealClickAndSelectTabSwitchPagesHiddenOnesIncluded)
{
    CDlgBase* pDlg = Open(L"dlg_pages");
    ASSERT_NE(nullptr, pDlg);
    CDuiTabCtrlMorvel* pBar = Bar(pDlg);
    ASSERT_NE(nullptr, pBar);
    EXPECT_TRUE(PageShows(pDlg, kPageColours[0]));

    Click(pDlg, 40, 4 * 30 + 25);
    ASSERT_TRUE(PumpUntil([&] { return Selections() == "1(4)"; }, mt_test::kHangMs)) << Selections();
    ASSERT_TRUE(PumpUntil([&] { return !pBar->IsSliding(); }, mt_test::kHangMs));
    EXPECT_EQ(4, pBar->GetCurrentTab());
    EXPECT_TRUE(PageShows(pDlg, kPageColours[4]));

    pBar->SelectTab(7);
    EXPECT_EQ("1(4) 1(7)", Selections());
    ASSERT_TRUE(PumpUntil([&] { return !pBar->IsSliding(); }, mt_test::kHangMs));
    EXPECT_TRUE(PageShows(pDlg, kPageColours[7]));
    // Hidden tab 7 shows its selection on tab 3: the tab image's current frame (blue); tab 0 its
    // normal frame (red).
    EXPECT_TRUE(ScreenShows(pDlg, {{20, 3 * 30 + 15, RGB(0, 0, 255)}, {20, 15, RGB(255, 0, 0)}}));

    pBar->SelectTab(8);
    ASSERT_TRUE(PumpUntil([&] { return !pBar->IsSliding(); }, mt_test::kHangMs));
    EXPECT_TRUE(PageShows(pDlg, kPageColours[8]));
    EXPECT_EQ("1(4) 1(7) 1(8)", Selections());
    fw.Sys()->DestroyDialog(pDlg);
}

TEST_F(TabDialog, TheHandlersOwnSelectionWinsOverAClick)
{
    CDlgBase* pDlg = Open(L"dlg_pages");
    ASSERT_NE(nullptr, pDlg);
    CDuiTabCtrlMorvel* pBar = Bar(pDlg);
    ASSERT_NE(nullptr, pBar);
    pBar->SelectTab(5);
    ASSERT_TRUE(PumpUntil([&] { return !pBar->IsSliding(); }, mt_test::kHangMs));
    handler->calls.clear();
    // No check-up was asked for: the handler sends the user back to page 5.
    handler->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.name == L"tabctrl.vertical" && call.uMsg == 1 && call.wParam == 0)
            pBar->SelectTab(5);
        return 0;
    };
    Click(pDlg, 40, 15);
    ASSERT_TRUE(PumpUntil([&] { return Selections() == "1(0) 1(5)"; }, mt_test::kHangMs)) << Selections();
    EXPECT_FALSE(pBar->IsSliding());
    ASSERT_TRUE(PumpUntil([&] { return !PaintOwed(pDlg); }, mt_test::kHangMs));
    EXPECT_EQ(5, pBar->GetCurrentTab());
    EXPECT_TRUE(PageShows(pDlg, kPageColours[5]));
    EXPECT_EQ(std::vector<int>{5}, tabs_test::ShownPages(*pBar));
    fw.Sys()->DestroyDialog(pDlg);
}

TEST_F(TabDialog, ASlidePaintsOnceATickAndStopsWithIt)
{
    CDlgBase* pDlg = Open(L"dlg_pages");
    ASSERT_NE(nullptr, pDlg);
    CDuiTabCtrlMorvel* pBar = Bar(pDlg);
    ASSERT_NE(nullptr, pBar);
    ASSERT_TRUE(PumpUntil([&] { return !PaintOwed(pDlg); }, mt_test::kHangMs));
    PaintCounter counter(pDlg->GetSafeHwnd());
    // At each tick, whether what came before it asked for a paint: one was made since the tick
    // before, or one is still owed. Ticks may come faster than paints; each step still asks.
    std::vector<bool> asked;
    int nPaintsSeen = 0;
    TickProbe::onTick = [&] {
        asked.push_back(counter.Paints() > nPaintsSeen || PaintOwed(pDlg));
        nPaintsSeen = counter.Paints();
    };
    pBar->SelectTab(2);
    ASSERT_TRUE(PumpUntil([&] { return !pBar->IsSliding(); }, mt_test::kHangMs));
    const size_t nTicks = asked.size();
    const int nPaints = counter.Paints();
    // Ten steps, plus at most the tick that was under way when the slide started; the selection
    // and every step asked for a paint, and none was painted twice.
    EXPECT_GE(nTicks, 10u);
    EXPECT_LE(nTicks, 11u);
    EXPECT_EQ(std::vector<bool>(nTicks, true), asked);
    EXPECT_LE(nPaints, static_cast<int>(nTicks) + 1);
    // Once the slide has ended nothing asks for more paints: after its last step's paint, ticks
    // come and find none made or owed.
    auto quiet = [&] {
        return asked.size() >= nTicks + 4 && !asked[asked.size() - 1] && !asked[asked.size() - 2] &&
               !asked[asked.size() - 3];
    };
    EXPECT_TRUE(PumpUntil(quiet, mt_test::kHangMs));
    TickProbe::onTick = nullptr;
    EXPECT_TRUE(asked[nTicks]) << "the last step asked for its paint";
    EXPECT_LE(counter.Paints(), nPaints + 1);
    EXPECT_TRUE(PageShows(pDlg, kPageColours[2]));
    fw.Sys()->DestroyDialog(pDlg);
}

TEST_F(TabDialog, AClippedCaptionBecomesTheToolTipOfItsTab)
{
    CDlgBase* pDlg = Open(L"dlg_pages");
    ASSERT_NE(nullptr, pDlg);
    CDuiTabCtrlMorvel* pBar = Bar(pDlg);
    ASSERT_NE(nullptr, pBar);
    ASSERT_TRUE(pBar->GetTabItem(2)->textClipped);
    HWND hWnd = pDlg->GetSafeHwnd();
    ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 75));
    ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(41, 76));
    HWND hTip = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            hTip = ToolTipOf(hWnd);
            return hTip && ::SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0) > 0;
        },
        mt_test::kHangMs));
    ASSERT_EQ(1, ::SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0));
    wchar_t szText[256] = {};
    TOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.lpszText = szText;
    ASSERT_TRUE(::SendMessageW(hTip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(std::wstring(kLongCaption), std::wstring(szText));
    EXPECT_EQ(CRect(0, 60, 80, 90), CRect(info.rect));
    fw.Sys()->DestroyDialog(pDlg);
}

TEST_F(TabDialog, TheBarDeletedMidSlideWhileTheDialogTicks)
{
    CDlgBase* pDlg = Open(L"dlg_pages_panel");
    ASSERT_NE(nullptr, pDlg);
    CControlBase* pHolder = pDlg->FindControl(L"holder");
    CDuiTabCtrlMorvel* pBar = Bar(pDlg);
    ASSERT_TRUE(pHolder && pBar);
    pBar->SelectTab(3);
    int nTicksBefore = TickProbe::ticks;
    ASSERT_TRUE(PumpUntil([&] { return TickProbe::ticks >= nTicksBefore + 3; }, mt_test::kHangMs));
    ASSERT_TRUE(pBar->IsSliding());
    ASSERT_TRUE(pHolder->RemoveControl(pBar));
    ::InvalidateRect(pDlg->GetSafeHwnd(), nullptr, TRUE);
    nTicksBefore = TickProbe::ticks;
    ASSERT_TRUE(PumpUntil([&] { return TickProbe::ticks >= nTicksBefore + 10; }, mt_test::kHangMs));
    EXPECT_TRUE(::IsWindow(pDlg->GetSafeHwnd()));
    EXPECT_EQ(nullptr, pDlg->FindControl(L"tab.3"));
    EXPECT_TRUE(PageShows(pDlg, RGB(0xBA, 0xE2, 0xEF)));
    fw.Sys()->DestroyDialog(pDlg);
}

}  // namespace
