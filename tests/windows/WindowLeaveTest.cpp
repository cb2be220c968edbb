// A dialog or popup that closes leaves the screen by its destruction, never by a hide first: the
// X11 display driver answers the hide of a shown window by waiting for the desktop's window manager
// to confirm it (two seconds when there is none), with the window still on the screen and its thread
// held, so a closed dialog stayed in view and a menu whose item opened a dialog stayed over it. What
// the window covered shows again once it has gone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

const COLORREF kOwnerColour = RGB(0x20, 0xA0, 0x40);

const wchar_t kOwner[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1" crbk="20A040"><base/><body/></dlg>)";
const wchar_t kClosable[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="120" appwin="0" crbk="C81E0A"><base>
<testctl name="button.close" pos="150,5,190,25"/>
</base><body/></dlg>)";
const wchar_t kPopup[] = LR"(<?xml version="1.0"?><popup width="160" height="80" topmost="1"/>)";

Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_owner"] = kOwner;
    options.dialogs[L"dlg_closable"] = kClosable;
    return options;
}

// Hides asked of the watched window while it was shown, seen by a hook on this thread's messages.
HWND g_watched = nullptr;
int g_hides = 0;

LRESULT CALLBACK CountHides(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->hwnd == g_watched && IsWindowVisible(cwp->hwnd))
    {
        if (cwp->message == WM_WINDOWPOSCHANGING &&
            (reinterpret_cast<const WINDOWPOS*>(cwp->lParam)->flags & SWP_HIDEWINDOW))
            ++g_hides;
        if (cwp->message == WM_SHOWWINDOW && !cwp->wParam)
            ++g_hides;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A window over the owner, painted, then closed as the case says. `shown` is told the window once it
// is on the screen; the call returns once the close has been asked for.
struct LeaveCase
{
    const char* what;
    void (*openAndClose)(CDlgBase* pOwner, const std::function<void(HWND)>& shown);
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.what; }

bool Painted(HWND hWnd) { return IsWindowVisible(hWnd) && !GetUpdateRect(hWnd, nullptr, FALSE); }

void ModalDialogByItsCloseButton(CDlgBase* pOwner, const std::function<void(HWND)>& shown)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    CDlgBase* pDlg = pSystem->CreateDialogFromXml(L"dlg_closable", pOwner);
    ASSERT_NE(pDlg, nullptr);
    RunWhen([pDlg] { return Shown(pDlg) && Painted(pDlg->GetSafeHwnd()); }, [pDlg, &shown] {
        HWND hDlg = pDlg->GetSafeHwnd();
        shown(hDlg);
        CPoint pt = pDlg->FindBaseControl(L"button.close")->GetRect().CenterPoint();
        SendMessageW(hDlg, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageW(hDlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        SendMessageW(hDlg, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); });
    EXPECT_EQ(pDlg->DoModal(), IDCANCEL);
    pSystem->DestroyDialog(pDlg);
}

HWND OpenPopup(CDlgBase* pOwner)
{
    auto* pPopup = new CDlgPopup;
    pPopup->LoadXmlText(kPopup);
    pOwner->OpenPopup(pPopup, CRect(100, 100, 260, 180), WM_APP + 12, TRUE);
    HWND hPopup = pPopup->GetSafeHwnd();
    EXPECT_TRUE(PumpUntil([hPopup] { return Painted(hPopup); }, mt_test::kHangMs));
    return hPopup;
}

void PopupAskedToClose(CDlgBase* pOwner, const std::function<void(HWND)>& shown)
{
    HWND hPopup = OpenPopup(pOwner);
    shown(hPopup);
    dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hPopup))->Close();
}

// As a menu does when the dialog its item opened takes the activation.
void PopupThatLosesTheActivation(CDlgBase* pOwner, const std::function<void(HWND)>& shown)
{
    HWND hPopup = OpenPopup(pOwner);
    SetActiveWindow(hPopup);
    shown(hPopup);
    SetActiveWindow(pOwner->GetSafeHwnd());
}

class WindowLeaveTest : public ::testing::TestWithParam<LeaveCase>
{
protected:
    void SetUp() override
    {
        owner = fw.Sys()->CreateDialogFromXml(L"dlg_owner", nullptr, CString(), FALSE);
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(PumpUntil([this] { return Painted(owner->GetSafeHwnd()); }, mt_test::kHangMs));
    }
    void TearDown() override
    {
        if (owner)
            fw.Sys()->DestroyDialog(owner);
    }
    Framework fw{Options()};
    CDlgBase* owner = nullptr;
};

TEST_P(WindowLeaveTest, GoesWithoutAHideAndShowsWhatItCovered)
{
    g_watched = nullptr;
    g_hides = 0;
    HHOOK hHook = SetWindowsHookExW(WH_CALLWNDPROC, &CountHides, nullptr, GetCurrentThreadId());
    ASSERT_NE(hHook, nullptr);
    RECT rcShown = {};
    COLORREF shownColour = kOwnerColour;
    GetParam().openAndClose(owner, [&](HWND hWnd) {
        g_watched = hWnd;
        GetWindowRect(hWnd, &rcShown);
        shownColour = ScreenShot(rcShown).At(rcShown.left + 10, rcShown.bottom - 10);
    });
    HWND hGone = g_watched;
    ASSERT_NE(hGone, nullptr);
    EXPECT_TRUE(PumpUntil([hGone] { return !IsWindow(hGone); }, mt_test::kHangMs));
    UnhookWindowsHookEx(hHook);
    EXPECT_EQ(g_hides, 0);

    // The owner shows again where the window was (the window itself looked otherwise).
    POINT at = {rcShown.left + 10, rcShown.bottom - 10};
    EXPECT_NE(shownColour, kOwnerColour);
    EXPECT_TRUE(PumpUntil([&] { return ScreenShot(rcShown).At(at.x, at.y) == kOwnerColour; }, mt_test::kHangMs));
}

INSTANTIATE_TEST_SUITE_P(Closes, WindowLeaveTest,
                         ::testing::Values(LeaveCase{"modal dialog, its close button", &ModalDialogByItsCloseButton},
                                           LeaveCase{"popup, asked to close", &PopupAskedToClose},
                                           LeaveCase{"popup, activation lost", &PopupThatLosesTheActivation}));

}  // namespace
