// A window that goes leaves the display the way the system takes it off: a dialog or popup that
// closes is hidden and destroyed, and a window that only hides (a close button with the
// "hide-window" action, the notification dialog) is hidden and comes back when it is shown again.
// Each time its X window leaves the display (unmapped, or gone with the window), so nothing of it is
// left for a window manager to list, and what it covered shows again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Waits.h"
#include "WindowsFixture.h"
#include "XWindowState.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"

using namespace mt_windows;

namespace {

const COLORREF kOwnerColour = RGB(0x20, 0xA0, 0x40);

const wchar_t kOwner[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1" crbk="20A040"><base/><body/></dlg>)";
const wchar_t kClosable[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="120" appwin="0" crbk="C81E0A"><base>
<testctl name="button.close" pos="150,5,190,25"/>
</base><body/></dlg>)";
const wchar_t kHidable[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="120" appwin="0" crbk="C81E0A"><base>
<testctl name="button.close" pos="150,5,190,25" action="hide-window"/>
</base><body/></dlg>)";
const wchar_t kNotify[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="220" height="100" appwin="0" crbk="2030C0"><base/><body/></dlg>)";
const wchar_t kPopup[] = LR"(<?xml version="1.0"?><popup width="160" height="80" topmost="1"/>)";

Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_owner"] = kOwner;
    options.dialogs[L"dlg_closable"] = kClosable;
    options.dialogs[L"dlg_hidable"] = kHidable;
    options.dialogs[L"dlg_notify"] = kNotify;
    return options;
}

// A window over the owner, painted, then closed as the case says. `shown` is told the window once it
// has painted; the call returns once the close has been asked for.
struct LeaveCase
{
    const char* what;
    void (*openAndClose)(CDlgBase* pOwner, const std::function<void(HWND)>& shown);
    COLORREF colour;  // the window's own, 10 pixels in from its bottom left corner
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

// An owner dialog on the screen, in a colour of its own.
class OwnerOnScreen : public ::testing::Test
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

class WindowLeaveTest : public OwnerOnScreen, public ::testing::WithParamInterface<LeaveCase>
{
};

using mt_test::XMapState;
using mt_test::XMapStateName;
using mt_test::XWindowState;

// The X window is off the display: unmapped, or gone with its window.
bool OffTheDisplay(const XWindowState& x)
{
    const XMapState state = x.State();
    return state == XMapState::kUnmapped || state == XMapState::kNoWindow;
}

TEST_P(WindowLeaveTest, LeavesTheDisplayAndShowsWhatItCovered)
{
    const LeaveCase& c = GetParam();
    HWND hGone = nullptr;
    RECT rcShown = {};
    POINT at = {};
    bool bShown = false;
    std::unique_ptr<XWindowState> x;
    XMapState shownState = XMapState::kUnknown;
    c.openAndClose(owner, [&](HWND hWnd) {
        hGone = hWnd;
        GetWindowRect(hWnd, &rcShown);
        at = {rcShown.left + 10, rcShown.bottom - 10};
        // Its own drawing reaches the screen a little after its paint (a popup's is its layered
        // picture, which the screen shows as given).
        bShown = PumpUntil([&] { return ScreenShot(rcShown).At(at.x, at.y) == c.colour; }, mt_test::kHangMs);
        x = std::make_unique<XWindowState>(hWnd);
        shownState = x->State();
    });
    ASSERT_NE(hGone, nullptr);
    EXPECT_TRUE(bShown);
    ASSERT_TRUE(x && x->Known());
    EXPECT_EQ(shownState, XMapState::kViewable) << XMapStateName(shownState);

    EXPECT_TRUE(PumpUntil([hGone] { return !IsWindow(hGone); }, mt_test::kHangMs));
    EXPECT_TRUE(PumpUntil([&] { return OffTheDisplay(*x); }, mt_test::kHangMs)) << XMapStateName(x->State());
    // The owner shows again where the window was.
    EXPECT_TRUE(PumpUntil([&] { return ScreenShot(rcShown).At(at.x, at.y) == kOwnerColour; }, mt_test::kHangMs));
}

INSTANTIATE_TEST_SUITE_P(Closes, WindowLeaveTest,
                         ::testing::Values(LeaveCase{"modal dialog, its close button", &ModalDialogByItsCloseButton,
                                                     RGB(0xC8, 0x1E, 0x0A)},
                                           LeaveCase{"popup, asked to close", &PopupAskedToClose, RGB(255, 255, 255)},
                                           LeaveCase{"popup, activation lost", &PopupThatLosesTheActivation,
                                                     RGB(255, 255, 255)}));

// A window that only hides: shown (and painted) by `show`, hidden by `hide`, shown again by `showAgain`.
struct HideCase
{
    const char* what;
    HWND(*show)
    (Framework& fw, CDlgBase* pOwner);
    void (*hide)(Framework& fw, HWND hWnd);
    void (*showAgain)(Framework& fw, HWND hWnd);
    COLORREF colour;  // the window's own
    bool bOwned;      // over the owner, which takes the activation back
};

void PrintTo(const HideCase& c, std::ostream* os) { *os << c.what; }

HWND ShowHidable(Framework& fw, CDlgBase* pOwner)
{
    CDlgBase* pDlg = fw.Sys()->CreateDialogFromXml(L"dlg_hidable", pOwner, CString(), FALSE);
    return pDlg ? pDlg->GetSafeHwnd() : nullptr;
}

void ClickItsCloseButton(Framework&, HWND hWnd)
{
    auto* pDlg = dynamic_cast<CDlgBase*>(CWnd::FromHandlePermanent(hWnd));
    CPoint pt = pDlg->FindBaseControl(L"button.close")->GetRect().CenterPoint();
    SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

void ShowWindowAgain(Framework&, HWND hWnd) { ShowWindow(hWnd, SW_SHOW); }

// Shown as ever, then moved from its corner, which the desktop's own windows cover on the test
// screen, to a place where the screen shows it.
void ShowNotificationInView(Framework& fw)
{
    fw.Sys()->ShowNotifyDialog(0);
    SetWindowPos(fw.Sys()->GetNotifyDialog()->GetSafeHwnd(), nullptr, 40, 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND ShowNotification(Framework& fw, CDlgBase*)
{
    fw.Sys()->PrepareNotifyDialog(L"dlg_notify", CString());
    if (!fw.Sys()->GetNotifyDialog())
        return nullptr;
    ShowNotificationInView(fw);
    return fw.Sys()->GetNotifyDialog()->GetSafeHwnd();
}

void HideNotification(Framework& fw, HWND) { fw.Sys()->HideNotifyDialog(); }

void HideNotificationAfterItsDelay(Framework& fw, HWND) { fw.Sys()->GetNotifyDialog()->SetAutoClose(50, TRUE); }

void ShowNotificationAgain(Framework& fw, HWND) { ShowNotificationInView(fw); }

class WindowHideTest : public OwnerOnScreen, public ::testing::WithParamInterface<HideCase>
{
};

TEST_P(WindowHideTest, LeavesTheDisplayAndComesBack)
{
    const HideCase& c = GetParam();
    HWND hWnd = c.show(fw, owner);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(PumpUntilOnScreen(hWnd));
    RECT rc;
    GetWindowRect(hWnd, &rc);
    const POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    auto screenAt = [&] {
        return ScreenShot(rc).At(at.x, at.y);
    };
    ASSERT_EQ(screenAt(), c.colour);
    XWindowState x(hWnd);
    ASSERT_TRUE(x.Known());
    ASSERT_EQ(x.State(), XMapState::kViewable);
    SetActiveWindow(hWnd);

    c.hide(fw, hWnd);
    EXPECT_TRUE(PumpUntil([hWnd] { return !IsWindowVisible(hWnd); }, mt_test::kHangMs));
    // Hidden on the display as well: nothing of it is left there.
    EXPECT_TRUE(PumpUntil([&] { return x.State() == XMapState::kUnmapped; }, mt_test::kHangMs))
        << XMapStateName(x.State());
    // What it covered shows again: the owner, or whatever lies below the notification.
    auto uncovered = [&] {
        COLORREF now = screenAt();
        return c.bOwned ? now == kOwnerColour : now != c.colour;
    };
    EXPECT_TRUE(PumpUntil(uncovered, mt_test::kHangMs));
    EXPECT_NE(GetActiveWindow(), hWnd);
    if (c.bOwned)
    {
        EXPECT_EQ(GetActiveWindow(), owner->GetSafeHwnd());
    }

    c.showAgain(fw, hWnd);
    EXPECT_TRUE(IsWindowVisible(hWnd));
    EXPECT_TRUE(PumpUntilOnScreen(hWnd));
    EXPECT_EQ(x.State(), XMapState::kViewable);
    EXPECT_EQ(screenAt(), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Hides, WindowHideTest,
                         ::testing::Values(HideCase{"dialog, its hide-window close button", &ShowHidable, &ClickItsCloseButton,
                                                    &ShowWindowAgain, RGB(0xC8, 0x1E, 0x0A), true},
                                           HideCase{"notification, hidden", &ShowNotification, &HideNotification,
                                                    &ShowNotificationAgain, RGB(0x20, 0x30, 0xC0), false},
                                           HideCase{"notification, its hide delay", &ShowNotification,
                                                    &HideNotificationAfterItsDelay, &ShowNotificationAgain,
                                                    RGB(0x20, 0x30, 0xC0), false}));

}  // namespace
