// Input dispatch, notifications, shortcuts, tool tips, the action hook and handler routing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProbeControl.h"
#include "RecordingActionServices.h"
#include "TestDialogHost.h"
#include "Waits.h"
#include "SkinFiles.h"
#include "TestPopupHost.h"
#include "framework/DuiSystem.h"

using mt_test::ProbeControl;
using mt_test::RecordingActionServices;
using mt_test::TestDialogHost;
using mt_test::TestPopupHost;

namespace {

// Builds a factory "rect" under the given parent, optionally bound to a window, and applies "pos"
// at once. The caller takes ownership, usually by passing it to Adopt or Add.
CControlBase* NewRect(CDuiObject* pParent, const wchar_t* pszPos, HWND hWnd = nullptr)
{
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(L"rect", hWnd, pParent);
    pControl->SetAttribute(L"pos", pszPos, TRUE);
    return pControl;
}

// Collects the message codes the probe received, in arrival order, so whole sequences can be
// compared.
std::vector<UINT> Codes(const ProbeControl& probe)
{
    std::vector<UINT> codes;
    for (const auto& message : probe.messages)
        codes.push_back(message.uMsg);
    return codes;
}

// Each n gives the address of a separate byte in a static array, so distinct n values give
// distinct pointers that are only compared. n must stay between 0 and 7.
CDuiHandler* FakeHandler(int n)
{
    // Handlers are only passed on to the services, never called here.
    static char tags[8];
    return reinterpret_cast<CDuiHandler*>(&tags[n]);
}

}  // namespace

// ---- dispatch --------------------------------------------------------------------------------------

class OverlappingChildren : public ::testing::Test
{
protected:
    // Children are adopted in order, so later ones lie above earlier ones. The disabled child at
    // 60..120 lies inside both of the others.
    void SetUp() override
    {
        pContainer = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 200, 200)));
        pBelow = pContainer->Adopt(new ProbeControl(nullptr, pContainer, 11, CRect(10, 10, 100, 100)));
        pAbove = pContainer->Adopt(new ProbeControl(nullptr, pContainer, 12, CRect(50, 50, 150, 150)));
        pDisabled = pContainer->Adopt(new ProbeControl(nullptr, pContainer, 13, CRect(60, 60, 120, 120)));
        pDisabled->DoSetDisable(TRUE);
    }

    TestDialogHost host;
    ProbeControl* pContainer = nullptr;
    ProbeControl* pBelow = nullptr;
    ProbeControl* pAbove = nullptr;
    ProbeControl* pDisabled = nullptr;
};

TEST_F(OverlappingChildren, PressGoesToTheTopmostEnabledChildWhichTakesTheFocus)
{
    // (70,70) lies in all three children. The disabled child is skipped, so press and release
    // reach pAbove, which gains the focus.
    host.Click(70, 70);
    EXPECT_EQ(0, pDisabled->lButtonDowns);
    EXPECT_EQ(1, pAbove->lButtonDowns);
    EXPECT_EQ(1, pAbove->lButtonUps);
    EXPECT_EQ(0, pBelow->lButtonDowns);
    EXPECT_EQ(pAbove, host.GetFocusControl());
    EXPECT_EQ(1, pAbove->focusGained);

    // (20,20) lies only in pBelow. The focus moves there and pAbove records one focus loss.
    host.Click(20, 20);
    EXPECT_EQ(1, pBelow->lButtonDowns);
    EXPECT_EQ(pBelow, host.GetFocusControl());
    EXPECT_EQ(1, pAbove->focusLost);
}

TEST_F(OverlappingChildren, MouseMoveMakesTheLastContainingChildCurrentEvenWhenDisabled)
{
    // For moves the disabled child still becomes current as the last child containing the point.
    // The earlier child pBelow receives the move as well.
    for (ProbeControl* pChild : {pBelow, pAbove, pDisabled})
        pChild->SetRespondsToMove(TRUE);
    host.Move(70, 70);
    EXPECT_EQ(pDisabled, pContainer->GetCurrentChild());
    EXPECT_EQ(1, pBelow->mouseMoves);
    host.Move(20, 20);
    EXPECT_EQ(pBelow, pContainer->GetCurrentChild());
}

TEST_F(OverlappingChildren, AnUnresponsiveChildGetsNothing)
{
    // "response" 0 takes this child out of both move and press dispatch.
    pBelow->SetAttribute(L"response", L"0", TRUE);
    pBelow->SetRespondsToMove(TRUE);
    host.Move(20, 20);
    host.Click(20, 20);
    EXPECT_EQ(0, pBelow->mouseMoves);
    EXPECT_EQ(0, pBelow->lButtonDowns);
    EXPECT_EQ(1, pContainer->lButtonDowns);  // the press fell through to the container itself
}

TEST_F(OverlappingChildren, RemovingTheCurrentAndFocusedChildLeavesNoDanglingPointers)
{
    // A nested child with a leaf inside it. A click at (180,180) focuses the leaf two levels down
    // and makes pNested the container's current child.
    auto* pNested = pContainer->Adopt(new ProbeControl(nullptr, pContainer, 14, CRect(160, 160, 200, 200)));
    auto* pLeaf = pNested->Adopt(new ProbeControl(nullptr, pNested, 15, CRect(170, 170, 190, 190)));
    host.Click(180, 180);
    ASSERT_EQ(pLeaf, host.GetFocusControl());
    ASSERT_EQ(pNested, pContainer->GetCurrentChild());

    // Removing the nested child clears both the container's current child and the host's focus,
    // which pointed into the removed subtree.
    EXPECT_TRUE(pContainer->RemoveControl(pNested));
    EXPECT_EQ(nullptr, pContainer->GetCurrentChild());
    EXPECT_EQ(nullptr, host.GetFocusControl());

    host.Click(70, 70);
    ASSERT_EQ(pAbove, pContainer->GetCurrentChild());
    // pAbove is removed while it is current. The later press at (70,70) skips the disabled child
    // and lands on pBelow.
    EXPECT_TRUE(pContainer->RemoveControl(pAbove));
    // The next press must not reach the deleted child.
    host.Down(70, 70);
    host.Up(70, 70);
    EXPECT_EQ(1, pBelow->lButtonDowns);
}

// ---- notifications -----------------------------------------------------------------------------------

TEST(Notifications, MoveLeavePressReleaseAndKeySequence)
{
    TestDialogHost host;
    auto* pContainer = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 200, 200)));
    CControlBase* pRect = pContainer->Adopt(NewRect(pContainer, L"10,10,50,50"));
    // Four message kinds are enabled for reporting. The codes seen are 7 for a move, 8 for a
    // leave, 9 for a press, 10 for a release and 13 for a key.
    pRect->SetAttribute(L"duimsg", L"mousemove|mouseldown|mouselup|keydown", TRUE);

    pRect->DispatchMouseMove(0, CPoint(100, 100));  // outside before any entry: no 8
    pRect->DispatchMouseMove(0, CPoint(20, 20));
    pRect->DispatchMouseMove(0, CPoint(21, 20));
    pRect->DispatchMouseMove(0, CPoint(100, 100));
    pRect->DispatchMouseMove(0, CPoint(101, 100));  // 8 once per leave
    pRect->DispatchLButtonDown(MK_LBUTTON, CPoint(20, 20));
    pRect->DispatchLButtonUp(0, CPoint(90, 90));             // 10 needs no inside test
    pRect->DispatchLButtonDown(MK_LBUTTON, CPoint(90, 90));  // 9 needs the point inside
    pRect->DispatchKeyDown('Q', 1, 0x11);
    // The sequence: two moves inside give 7 twice, the first move outside gives 8 and the second
    // nothing, and the inside press gives 9. The release outside gives 10, the press outside
    // nothing, and the key 13.
    EXPECT_EQ((std::vector<UINT>{7, 7, 8, 9, 10, 13}), Codes(*pContainer));
    EXPECT_EQ(static_cast<WPARAM>('Q'), pContainer->messages.back().wParam);
    // The key's flags come through unchanged as lParam.
    EXPECT_EQ(0x11, pContainer->messages.back().lParam);
}

TEST(Notifications, DoubleClickIsASecondPressWithoutTheDoubleClickFlag)
{
    TestDialogHost host;
    auto* pContainer = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 200, 200)));
    auto* pPlain = pContainer->Adopt(new ProbeControl(nullptr, pContainer, 1, CRect(0, 0, 50, 50)));
    auto* pDouble = pContainer->Adopt(new ProbeControl(nullptr, pContainer, 2, CRect(100, 0, 150, 50)));
    // With double clicks enabled, this control handles them itself instead of taking them as a
    // press.
    pDouble->SetDblClk(TRUE);
    for (ProbeControl* p : {pPlain, pDouble})
        p->SetAttribute(L"duimsg", L"mouseldblclk", TRUE);

    // The plain control treats the double click as one more press and reports nothing. Only
    // pDouble reports code 3, with its id 2.
    pPlain->DispatchLButtonDblClk(MK_LBUTTON, CPoint(10, 10));
    pDouble->DispatchLButtonDblClk(MK_LBUTTON, CPoint(110, 10));
    EXPECT_EQ(1, pPlain->lButtonDowns);
    EXPECT_EQ(0, pDouble->lButtonDowns);
    ASSERT_EQ(1u, pContainer->messages.size());
    EXPECT_EQ(3u, pContainer->messages[0].uMsg);
    EXPECT_EQ(2u, pContainer->messages[0].uID);
}

// ---- shortcuts -----------------------------------------------------------------------------------------

struct ShortcutCase
{
    // One shortcut row: the shortcut text, the key pressed, which modifiers are held, and whether
    // the shortcut should fire.
    const wchar_t* pszShortcut;
    UINT nKey;
    bool bCtrl, bShift, bAlt;
    bool bFires;
};

class Shortcuts : public ::testing::TestWithParam<ShortcutCase>
{
};

TEST_P(Shortcuts, FireOnlyOnTheExactModifierCode)
{
    const ShortcutCase& c = GetParam();
    TestDialogHost host;
    auto* pContainer = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 200, 200)));
    CControlBase* pRect = pContainer->Adopt(NewRect(pContainer, L"0,0,10,10"));
    pRect->SetAttribute(L"shortcut", c.pszShortcut, TRUE);
    pRect->DoSetDisable(TRUE);  // a disabled but visible control keeps its shortcut
    // Key returns nonzero when a shortcut took the key. A firing shortcut sends the container 1
    // and then 2.
    EXPECT_EQ(c.bFires, host.Key(c.nKey, c.bCtrl, c.bShift, c.bAlt) != FALSE);
    EXPECT_EQ(c.bFires ? (std::vector<UINT>{1, 2}) : std::vector<UINT>{}, Codes(*pContainer));
}

// Rows: holding Shift as well still fires "ctrl+a", while an added Alt or Ctrl stops the other
// combinations. The upper-case "RETURN" is accepted and matches only VK_RETURN.
INSTANTIATE_TEST_SUITE_P(Table, Shortcuts,
                         ::testing::Values(ShortcutCase{L"ctrl+a", 'A', true, false, false, true},
                                           ShortcutCase{L"ctrl+a", 'A', true, true, false, true},
                                           ShortcutCase{L"ctrl+a", 'A', true, false, true, false},
                                           ShortcutCase{L"ctrl+a", 'A', false, false, false, false},
                                           ShortcutCase{L"alt+x", 'X', false, false, true, true},
                                           ShortcutCase{L"alt+x", 'X', true, false, true, false},
                                           ShortcutCase{L"shift+f5", VK_F5, false, true, false, true},
                                           ShortcutCase{L"shift+f5", VK_F5, true, true, false, false},
                                           ShortcutCase{L"RETURN", VK_RETURN, false, false, false, true},
                                           ShortcutCase{L"RETURN", 'R', false, false, false, false}));

TEST(ShortcutOfHiddenControl, DoesNotFire)
{
    TestDialogHost host;
    auto* pContainer = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 200, 200)));
    CControlBase* pRect = pContainer->Adopt(NewRect(pContainer, L"0,0,10,10"));
    pRect->SetAttribute(L"shortcut", L"F2", TRUE);
    // Hiding the control stops its shortcut, whereas the disabled control in the table above still
    // fires.
    pRect->DoSetVisible(FALSE);
    EXPECT_FALSE(host.Key(VK_F2));
    EXPECT_TRUE(pContainer->messages.empty());
}

// ---- tool tips -------------------------------------------------------------------------------------------

TEST(Tooltips, ShownOnceForTheOwnerAndReplacedByTheNextControl)
{
    TestDialogHost host(true);
    CControlBase* pFirst = host.Add(NewRect(&host, L"0,0,50,50"));
    pFirst->SetAttribute(L"tip", L"first", TRUE);
    CControlBase* pSecond = host.Add(NewRect(&host, L"100,0,150,50"));
    pSecond->SetAttribute(L"tip", L"second", TRUE);

    host.Move(10, 10);
    // A second move inside the same control does not show the tip again.
    host.Move(12, 12);
    EXPECT_EQ(1, host.tooltipShows);
    EXPECT_EQ(L"first", host.tooltipText);
    // The tip is tied to the owner's id and placed over that control's rectangle.
    EXPECT_EQ(pFirst->GetID(), host.GetTooltipOwner());
    EXPECT_EQ(CRect(0, 0, 50, 50), host.tooltipRect);
    host.Move(300, 200);  // leaving does not remove it
    EXPECT_EQ(0, host.tooltipClears);
    // Entering the second control shows its tip in place of the first without any clear call.
    host.Move(110, 10);
    EXPECT_EQ(2, host.tooltipShows);
    EXPECT_EQ(L"second", host.tooltipText);
    EXPECT_EQ(pSecond->GetID(), host.GetTooltipOwner());
}

// ---- popups --------------------------------------------------------------------------------------------------

TEST(Popups, OpenedAtTheAnchorInScreenCoordinatesAndClosedThroughTheirWindow)
{
    TestDialogHost host(true);
    CControlBase* pCombo = host.Add(NewRect(&host, L"10,20,110,40"));
    // Two popup hosts share one opener, so the second opening can be checked to close the first.
    TestPopupHost first(pCombo, true);
    TestPopupHost second(pCombo, true);
    POINT ptOrigin = {0, 0};
    ::ClientToScreen(host.GetDialogHwnd(), &ptOrigin);

    // The anchor is given in client coordinates and the popup is created in screen coordinates,
    // shifted by the client origin. The host window becomes its parent and WM_USER + 7 is passed
    // on.
    pCombo->OpenPopup(&first, CRect(10, 40, 110, 140), WM_USER + 7, TRUE);
    EXPECT_EQ(1, first.creations);
    EXPECT_EQ(host.GetDialogHwnd(), first.createdParent);
    EXPECT_EQ(CRect(ptOrigin.x + 10, ptOrigin.y + 40, ptOrigin.x + 110, ptOrigin.y + 140), first.createdRect);
    EXPECT_EQ(WM_USER + 7, first.createdMessage);
    EXPECT_TRUE(::IsWindowVisible(first.GetDialogHwnd()));

    // Opening another closes the first (its window gets WM_CLOSE and goes).
    HWND hFirst = first.GetDialogHwnd();
    pCombo->OpenPopup(&second, CRect(0, 0, 50, 50), WM_USER + 7, FALSE);
    EXPECT_FALSE(::IsWindow(hFirst));
    EXPECT_EQ(1, second.creations);
    HWND hSecond = second.GetDialogHwnd();
    // Closing destroys the window of the open popup.
    pCombo->ClosePopup();
    EXPECT_FALSE(::IsWindow(hSecond));
    pCombo->ClosePopup();  // nothing open: nothing happens
}

TEST(HostThread, ControlsReportCallsFromAnotherThreadThanTheWindows)
{
    ctl_test::SkinFolder folder;
    // Captures the log so the failure lines can be counted.
    ctl_test::LogCapture log(folder);
    TestDialogHost host;
    CControlBase* pControl = host.Add(NewRect(&host, L"0,0,10,10"));
    // Called on the thread that made the host's windows, the check logs nothing.
    pControl->TestMainThread();
    EXPECT_EQ(0, log.Count(L"TestMainThread failed"));
    // A lambda without captures converts to the thread start routine and receives the control as
    // its argument.
    HANDLE hThread = ::CreateThread(
        nullptr, 0, [](void* p) -> DWORD {
            static_cast<CControlBase*>(p)->TestMainThread();
            return 0;
        },
        pControl, 0, nullptr);
    ASSERT_TRUE(hThread);
    // The wait is bounded by kHangMs, so a hang fails the test instead of blocking it.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hThread, mt_test::kHangMs));
    ::CloseHandle(hThread);
    // Exactly one failure line appears, from the call on the other thread.
    EXPECT_EQ(1, log.Count(L"TestMainThread failed"));
}

// ---- the action hook ----------------------------------------------------------------------------------------

struct ActionCase
{
    // The action and name are always set on the control, the id only when it is nonzero, and
    // taskmsg always. uMsg is the message handed to RunAction.
    const wchar_t* pszAction;
    const wchar_t* pszName;
    UINT uID;
    int nTaskMsg;
    UINT uMsg;
    const wchar_t* pszKinds;  // services called, in order
    const wchar_t* pszText;   // text handed to the last service, or null
    LRESULT lrExpected;
    UINT uPosted;  // message posted to the host window, or 0
    WPARAM wPosted;
};

class ActionHook : public ::testing::TestWithParam<ActionCase>
{
};

TEST_P(ActionHook, RunsTheBranchesInOrder)
{
    const ActionCase& c = GetParam();
    RecordingActionServices services;
    // A handler result of 42 makes the every-handler branch show in the return value.
    services.handlerResult = 42;
    TestDialogHost host(true);
    services.dialogWindow = host.GetDialogHwnd();
    // The control is bound to the dialog's window so that posted results reach that window.
    CControlBase* pControl = host.Add(NewRect(&host, L"10,20,110,60", host.GetDialogHwnd()));
    pControl->SetAttribute(L"action", c.pszAction, TRUE);
    pControl->SetAttribute(L"name", c.pszName, TRUE);
    if (c.uID)
        pControl->SetAttribute(L"id", std::to_wstring(c.uID).c_str(), TRUE);
    pControl->SetAttribute(L"taskmsg", std::to_wstring(c.nTaskMsg).c_str(), TRUE);

    // wParam 3 and lParam 4 are passed with the message.
    LRESULT lr = pControl->RunAction(pControl->GetID(), c.uMsg, 3, 4);
    EXPECT_EQ(c.lrExpected, lr);
    EXPECT_EQ(std::wstring(c.pszKinds), services.Kinds());
    if (c.pszText)
    {
        ASSERT_FALSE(services.calls.empty());
        EXPECT_EQ(std::wstring(c.pszText), services.calls.back().strText);
    }
    // When no post is expected, WM_USER + 5 is still drained to prove that nothing arrived.
    std::vector<MSG> posted = host.TakePosted(c.uPosted ? c.uPosted : WM_USER + 5);
    if (c.uPosted)
    {
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(c.wPosted, posted[0].wParam);
    }
    else
    {
        EXPECT_TRUE(posted.empty());
    }
}

// With taskmsg 1, message 7 goes to the task service with the whole action text, and message 16
// reaches every handler and returns 42. "dlg:" acts on 2 with the text after the prefix, "menu:"
// acts on 1 and 2, "link:" and "popup:" call nothing, and "close-window:" finds the dialog and
// posts WM_QUIT. Result names and ids 911 and 913 post WM_USER + 5 on message 2, even over an
// action. Other names and "Dlg:" fall through to every handler.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionHook,
    ::testing::Values(
        ActionCase{L"dlg:about", L"", 0, 1, 7, L"task", L"dlg:about", 0, 0, 0},
        ActionCase{L"dlg:about", L"", 0, 0, 16, L"all", nullptr, 42, 0, 0},
        ActionCase{L"dlg:about", L"", 0, 0, 1, L"", nullptr, 0, 0, 0},
        ActionCase{L"dlg:about", L"", 0, 0, 2, L"dlg", L"about", 0, 0, 0},
        ActionCase{L"popup:x", L"", 0, 0, 2, L"", nullptr, 0, 0, 0},
        ActionCase{L"menu:m.xml", L"", 0, 0, 1, L"menu", L"m.xml", 0, 0, 0},
        ActionCase{L"menu:m.xml", L"", 0, 0, 2, L"menu", L"m.xml", 0, 0, 0},
        ActionCase{L"link:http://example.invalid/", L"", 0, 0, 1, L"", nullptr, 0, 0, 0},
        ActionCase{L"link:", L"", 0, 0, 2, L"", nullptr, 0, 0, 0},
        ActionCase{L"run:Tool.exe|A", L"", 0, 0, 1, L"", nullptr, 0, 0, 0},
        ActionCase{L"run:Tool.exe|A", L"", 0, 0, 2, L"run", L"Tool.exe|A", 0, 0, 0},
        ActionCase{L"close-window:dlg_x", L"", 0, 0, 1, L"", nullptr, 0, 0, 0},
        ActionCase{L"close-window:dlg_x", L"", 0, 0, 2, L"find-dialog", L"dlg_x", 0, WM_QUIT, 0},
        ActionCase{L"", L"button.ok", 0, 0, 2, L"", nullptr, 0, WM_USER + 5, IDOK},
        ActionCase{L"", L"button.ok", 0, 0, 1, L"", nullptr, 0, 0, 0},
        ActionCase{L"", L"", 911, 0, 2, L"", nullptr, 0, WM_USER + 5, IDCANCEL},
        ActionCase{L"", L"button.yes", 0, 0, 2, L"", nullptr, 0, WM_USER + 5, IDYES},
        ActionCase{L"", L"", 913, 0, 2, L"", nullptr, 0, WM_USER + 5, IDNO},
        ActionCase{L"show-window:x", L"button.cancel", 0, 0, 2, L"", nullptr, 0, WM_USER + 5, IDCANCEL},
        ActionCase{L"", L"button.cancel", 0, 0, 7, L"", nullptr, 0, 0, 0},
        ActionCase{L"", L"plain", 0, 0, 2, L"all", nullptr, 42, 0, 0},
        ActionCase{L"Dlg:about", L"plain", 0, 0, 2, L"all", nullptr, 42, 0, 0}));

TEST(ActionHook, MenuAnchorsAtTheBottomCentreOrAtMenuposWithShifts)
{
    RecordingActionServices services;
    TestDialogHost host(true);
    CControlBase* pControl = host.Add(NewRect(&host, L"10,20,110,60", host.GetDialogHwnd()));
    pControl->SetAttribute(L"action", L"menu:m.xml", TRUE);
    POINT ptOrigin = {0, 0};
    ::ClientToScreen(host.GetDialogHwnd(), &ptOrigin);

    // Without "menupos" the menu opens at the bottom centre, (10 + 110) / 2 = 60 and bottom 60,
    // moved to screen coordinates. The host is passed as the object.
    pControl->RunAction(pControl->GetID(), 1, 0, 0);
    ASSERT_EQ(1u, services.calls.size());
    EXPECT_EQ(ptOrigin.x + 60, services.calls[0].pt.x);
    EXPECT_EQ(ptOrigin.y + 60, services.calls[0].pt.y);
    EXPECT_EQ(&host, services.calls[0].pObject);

    // "5,-5,-0,-0" places the menu at left + 5 = 15 and bottom - 5 = 55, and this "menupos" sets
    // both shift flags.
    pControl->SetAttribute(L"menupos", L"5,-5,-0,-0", TRUE);
    pControl->RunAction(pControl->GetID(), 2, 0, 0);
    ASSERT_EQ(2u, services.calls.size());
    EXPECT_EQ(ptOrigin.x + 15, services.calls[1].pt.x);
    EXPECT_EQ(ptOrigin.y + 55, services.calls[1].pt.y);
    EXPECT_TRUE(services.calls[1].bShiftLeft);
    EXPECT_TRUE(services.calls[1].bShiftUp);
}

TEST(ActionHook, ResultButtonInsideAPopupEndsTheDialogBehindIt)
{
    RecordingActionServices services;
    TestDialogHost host(true);
    CControlBase* pOpener = host.Add(NewRect(&host, L"0,0,10,10"));
    TestPopupHost popup(pOpener);
    CControlBase* pOk = popup.Add(NewRect(&popup, L"0,0,10,10"));
    pOk->SetName(L"button.ok");
    // The button lives in a popup opened from the dialog. Its result reaches the dialog behind it
    // as WM_USER + 5 with IDOK, and no service is called.
    pOk->RunAction(pOk->GetID(), 2, 0, 0);
    std::vector<MSG> posted = host.TakePosted(WM_USER + 5);
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(static_cast<WPARAM>(IDOK), posted[0].wParam);
    EXPECT_TRUE(services.calls.empty());
}

// ---- routing to handlers ------------------------------------------------------------------------------------

TEST(HandlerRouting, OwnHandlerThenTheNearestOneUpTheChainThenEveryHandler)
{
    RecordingActionServices services;
    TestDialogHost host;
    auto* pPanel = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 200, 200)));
    CControlBase* pChild = pPanel->Adopt(NewRect(pPanel, L"0,0,10,10"));
    pChild->SetName(L"child");

    // With no handler anywhere, the call goes to every handler.
    pChild->RouteToHandler(2, 5, 6);
    // Handlers are added from the host inward, and each later call uses the nearest one, ending
    // with the child's own.
    mt_test::SetHandlerForTest(&host, FakeHandler(0));
    pChild->RouteToHandler(2, 5, 6);
    mt_test::SetHandlerForTest(pPanel, FakeHandler(1));
    pChild->RouteToHandler(2, 5, 6);
    mt_test::SetHandlerForTest(pChild, FakeHandler(2));
    pChild->RouteToHandler(2, 5, 6);

    ASSERT_EQ(L"all handler handler handler", services.Kinds());
    EXPECT_EQ(FakeHandler(0), services.calls[1].pObject);
    EXPECT_EQ(FakeHandler(1), services.calls[2].pObject);
    EXPECT_EQ(FakeHandler(2), services.calls[3].pObject);
    // Every call, whichever branch took it, carries the child's id and name and the message
    // arguments as given.
    for (const auto& call : services.calls)
    {
        EXPECT_EQ(pChild->GetID(), call.uID);
        EXPECT_EQ(L"child", call.strName);
        EXPECT_EQ(2u, call.uMsg);
        EXPECT_EQ(5u, call.wParam);
        EXPECT_EQ(6, call.lParam);
    }
}

TEST(HandlerRouting, PopupsContinueAtTheirOwnerAndDialogsAtTheirParentControl)
{
    RecordingActionServices services;
    TestDialogHost outer;
    auto* pPage = outer.Add(new ProbeControl(nullptr, &outer, 100, CRect(0, 0, 200, 200)));
    mt_test::SetHandlerForTest(pPage, FakeHandler(3));
    CControlBase* pOpener = pPage->Adopt(NewRect(pPage, L"0,0,10,10"));

    TestPopupHost popup(pOpener);
    CControlBase* pInPopup = popup.Add(NewRect(&popup, L"0,0,10,10"));
    TestDialogHost dialog;
    // The dialog's owner is set to the opener, so routing from inside the dialog goes on from the
    // opener and reaches the page's handler.
    dialog.SetOwnerObject(pOpener);
    CControlBase* pInDialog = dialog.Add(NewRect(&dialog, L"0,0,10,10"));

    // The popup goes on from its opener as well, so both calls land on the page handler with their
    // own ids.
    pInPopup->RouteToHandler(2, 0, 0);
    pInDialog->RouteToHandler(2, 0, 0);
    ASSERT_EQ(L"handler handler", services.Kinds());
    EXPECT_EQ(FakeHandler(3), services.calls[0].pObject);
    EXPECT_EQ(pInPopup->GetID(), services.calls[0].uID);
    EXPECT_EQ(FakeHandler(3), services.calls[1].pObject);
    EXPECT_EQ(pInDialog->GetID(), services.calls[1].uID);
}

TEST(HandlerRouting, AClickReachesThePageHandlerThroughTheHost)
{
    RecordingActionServices services;
    TestDialogHost host;
    mt_test::SetHandlerForTest(&host, FakeHandler(4));
    // Loading from XML gives the button its factory defaults, including reporting its press and
    // click to the handler.
    CControlBase* pButton = host.AddFromXml(L"<button name=\"btn.go\" pos=\"10,10,90,40\"/>");
    ASSERT_TRUE(pButton);
    host.Click(20, 20);
    // Press (1) and click (2), both routed with the button's id and name.
    ASSERT_EQ(L"handler handler", services.Kinds());
    EXPECT_EQ(1u, services.calls[0].uMsg);
    EXPECT_EQ(2u, services.calls[1].uMsg);
    EXPECT_EQ(L"btn.go", services.calls[1].strName);
    EXPECT_EQ(pButton->GetID(), services.calls[1].uID);
}
