// A dialog or popup that closes leaves the screen by its destruction, never by a hide first: the
// X11 display driver answers the hide of a shown window by waiting for the desktop's window manager
// to confirm it (two seconds when there is none), with the window still on the screen and its thread
// held, so a closed dialog stayed in view and a menu whose item opened a dialog stayed over it. What
// the window covered shows again once it has gone.
//
// A window that is only hidden (a close button with the "hide-window" action, the notification
// dialog) leaves the screen without a hide too, and comes back when it is shown again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "HideWatch.h"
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

TEST_P(WindowLeaveTest, GoesWithoutAHideAndShowsWhatItCovered)
{
    mt_test::HideWatch watch;
    ASSERT_TRUE(watch.Hooked());
    RECT rcShown = {};
    COLORREF shownColour = kOwnerColour;
    GetParam().openAndClose(owner, [&](HWND hWnd) {
        watch.Watch(hWnd);
        GetWindowRect(hWnd, &rcShown);
        shownColour = ScreenShot(rcShown).At(rcShown.left + 10, rcShown.bottom - 10);
    });
    HWND hGone = watch.Watched();
    ASSERT_NE(hGone, nullptr);
    EXPECT_TRUE(PumpUntil([hGone] { return !IsWindow(hGone); }, mt_test::kHangMs));
    EXPECT_EQ(watch.Hides(), 0);

    // The owner shows again where the window was (the window itself looked otherwise).
    POINT at = {rcShown.left + 10, rcShown.bottom - 10};
    EXPECT_NE(shownColour, kOwnerColour);
    EXPECT_TRUE(PumpUntil([&] { return ScreenShot(rcShown).At(at.x, at.y) == kOwnerColour; }, mt_test::kHangMs));
}

INSTANTIATE_TEST_SUITE_P(Closes, WindowLeaveTest,
                         ::testing::Values(LeaveCase{"modal dialog, its close button", &ModalDialogByItsCloseButton},
                                           LeaveCase{"popup, asked to close", &PopupAskedToClose},
                                           LeaveCase{"popup, activation lost", &PopupThatLosesTheActivation}));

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

TEST_P(WindowHideTest, GoesOffTheScreenWithoutAHideAndComesBack)
{
    const HideCase& c = GetParam();
    mt_test::HideWatch watch;
    ASSERT_TRUE(watch.Hooked());
    HWND hWnd = c.show(fw, owner);
    ASSERT_NE(hWnd, nullptr);
    RECT rc;
    GetWindowRect(hWnd, &rc);
    const POINT at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    auto screenAt = [&] {
        return ScreenShot(rc).At(at.x, at.y);
    };
    ASSERT_TRUE(PumpUntil([&] { return screenAt() == c.colour; }, mt_test::kHangMs));
    SetActiveWindow(hWnd);

    watch.Watch(hWnd);
    c.hide(fw, hWnd);
    EXPECT_TRUE(PumpUntil([hWnd] { return !IsWindowVisible(hWnd); }, mt_test::kHangMs));
    EXPECT_EQ(watch.Hides(), 0);
    // What it covered shows again: the owner, or whatever lies below the notification.
    auto uncovered = [&] {
        COLORREF now = screenAt();
        return c.bOwned ? now == kOwnerColour : now != c.colour;
    };
    EXPECT_TRUE(PumpUntil(uncovered, mt_test::kHangMs));
    EXPECT_NE(GetActiveWindow(), hWnd);
    if (c.bOwned)
        EXPECT_EQ(GetActiveWindow(), owner->GetSafeHwnd());

    c.showAgain(fw, hWnd);
    EXPECT_TRUE(IsWindowVisible(hWnd));
    EXPECT_TRUE(PumpUntil([&] { return screenAt() == c.colour; }, mt_test::kHangMs));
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
