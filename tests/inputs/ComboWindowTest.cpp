// The combo box with a real popup window as its list (a stand-in for the drop-down list that
// reports like it): the list opens under a press, takes the items, and a choice sets value and
// title, reaches the page once as (id, 11, row) and closes the list after the list's own handler
// returned; Enter on an empty list changes nothing; a delete removes the row from the list only;
// an id that equals one of the dialog's own messages never ends the dialog.
#include <gtest/gtest.h>

#include <string>

#include "InputsWindowFixture.h"
#include "framework/controls/DuiComboBox.h"
#include "Waits.h"

using namespace mt_windows;
using namespace inputs_test;

namespace {

const wchar_t kCombos[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" appwin="0"><base/><body>
<combobox name="combo" value="b" list-height="80" del-image="del.png" pos="20,20,220,44">
  <item name="Alpha" value="a"/><item name="Beta" value="b"/><item name="Gamma" value="c"/>
</combobox>
<combobox name="empty" pos="20,60,220,84"/>
<combobox name="okid" id="1029" pos="20,100,220,124"><item name="One" value="1"/></combobox>
</body></dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_combo"] = kCombos;
    return options;
}

class ComboWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dlg = OpenModeless(fw, L"dlg_combo");
        ASSERT_NE(dlg, nullptr);
        hDlg = dlg->GetSafeHwnd();
        handler = new RecordingHandler;
        ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler));
    }
    void TearDown() override
    {
        if (dlg)
            fw.Sys()->DestroyDialog(dlg);
        PumpUntil([] { return StandInDropList::liveCount == 0; }, mt_test::kHangMs);
        EXPECT_EQ(StandInDropList::liveCount, 0);
    }
    // Presses the combo box and returns the list it opened.
    StandInDropList* Open(CDuiComboBox* pCombo)
    {
        CRect rc = pCombo->GetRect();
        ClickAt(hDlg, rc.left + 10, rc.top + 5);
        return pCombo->IsListOpen() ? StandInDropList::last : nullptr;
    }
    size_t CallsWith(UINT uMsg) const
    {
        size_t n = 0;
        for (const auto& call : handler->calls)
            n += call.uMsg == uMsg ? 1 : 0;
        return n;
    }

    StandInListFactory factory;
    Framework fw{Dialogs()};
    CDlgBase* dlg = nullptr;
    HWND hDlg = nullptr;
    RecordingHandler* handler = nullptr;  // owned by the framework
};

}  // namespace

TEST_F(ComboWindowTest, APressOpensOneListUnderTheBoxFilledWithTheItems)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"combo");
    ASSERT_NE(pCombo, nullptr);
    EXPECT_EQ(pCombo->GetTitle(), CString(L"Beta"));
    StandInDropList* pList = Open(pCombo);
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(IsWindowVisible(pList->GetSafeHwnd()));
    ASSERT_EQ(pList->rows.size(), 3u);
    EXPECT_EQ(pList->rows[2].name, L"Gamma");
    EXPECT_EQ(pList->current, 1);  // the row of the current value
    EXPECT_EQ(pList->deleteImage, CString(L"del.png"));
    RECT rcList, rcDlg;
    GetWindowRect(pList->GetSafeHwnd(), &rcList);
    GetWindowRect(hDlg, &rcDlg);
    EXPECT_EQ(rcList.left - rcDlg.left, 20);
    EXPECT_EQ(rcList.top - rcDlg.top, 44);
    EXPECT_EQ(rcList.right - rcList.left, 200);
    EXPECT_EQ(rcList.bottom - rcList.top, 80);
    // A second press while it is open opens no second list.
    ClickAt(hDlg, 30, 25);
    EXPECT_EQ(StandInDropList::liveCount, 1);
}

TEST_F(ComboWindowTest, AChoiceSetsValueAndTitleOnceAndTheListOutlivesItsOwnHandler)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"combo");
    ASSERT_NE(pCombo, nullptr);
    StandInDropList* pList = Open(pCombo);
    ASSERT_NE(pList, nullptr);
    HWND hList = pList->GetSafeHwnd();
    handler->calls.clear();

    pList->current = 2;
    SendMessageW(hList, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The close was posted: the window the list's handler ran on still exists.
    EXPECT_TRUE(IsWindow(hList));
    EXPECT_FALSE(pCombo->IsListOpen());
    EXPECT_EQ(pCombo->GetComboValue(), CString(L"c"));
    EXPECT_EQ(pCombo->GetTitle(), CString(L"Gamma"));
    ASSERT_EQ(handler->calls.size(), 1u);
    EXPECT_EQ(handler->calls[0].uID, pCombo->GetID());
    EXPECT_EQ(handler->calls[0].name, L"combo");
    EXPECT_EQ(handler->calls[0].uMsg, pCombo->GetID());
    EXPECT_EQ(handler->calls[0].wParam, 11u);
    EXPECT_EQ(handler->calls[0].lParam, 2);

    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
    EXPECT_EQ(StandInDropList::liveCount, 0);
    EXPECT_EQ(handler->calls.size(), 1u);
}

TEST_F(ComboWindowTest, EnterOnAnEmptyListChangesNothingAndClosesIt)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"empty");
    ASSERT_NE(pCombo, nullptr);
    pCombo->SetComboValue(L"kept");
    StandInDropList* pList = Open(pCombo);
    ASSERT_NE(pList, nullptr);
    HWND hList = pList->GetSafeHwnd();
    pCombo->SetTitle(L"Kept");
    handler->calls.clear();
    SendMessageW(hList, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    EXPECT_EQ(std::wstring(pCombo->GetComboValue().GetString()), L"kept");
    EXPECT_EQ(std::wstring(pCombo->GetTitle().GetString()), L"Kept");
    EXPECT_EQ(CallsWith(pCombo->GetID()), 0u);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
}

TEST_F(ComboWindowTest, ADeleteRemovesTheRowFromTheListOnly)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"combo");
    ASSERT_NE(pCombo, nullptr);
    StandInDropList* pList = Open(pCombo);
    ASSERT_NE(pList, nullptr);
    handler->calls.clear();
    pList->current = 0;
    SendMessageW(pList->GetSafeHwnd(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(pList->rows.size(), 2u);
    EXPECT_EQ(pCombo->GetItems().size(), 3u);
    EXPECT_TRUE(pCombo->IsListOpen());
    ASSERT_EQ(CallsWith(pCombo->GetID()), 1u);
    EXPECT_EQ(handler->calls.back().wParam, 12u);
}

TEST_F(ComboWindowTest, AnIdEqualToTheEndMessageNeverEndsTheDialog)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"okid");
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->GetID(), 1029u);
    for (int round = 0; round < 2; ++round)
    {
        StandInDropList* pList = Open(pCombo);
        ASSERT_NE(pList, nullptr);
        HWND hList = pList->GetSafeHwnd();
        if (round == 0)
            PostMessageW(hList, WM_CLOSE, 0, 0);  // the list closing by itself
        else
            SendMessageW(hList, WM_LBUTTONUP, 0, 0);  // a choice
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
        // What the list's end posted is handled: the dialog must still be there.
        ASSERT_TRUE(PumpPosted());
        EXPECT_TRUE(IsWindowVisible(hDlg)) << "round " << round;
    }
    EXPECT_EQ(pCombo->GetTitle(), CString(L"One"));
    // The page still sees the id as the message code, the choice included.
    bool bChoice = false;
    for (const auto& call : handler->calls)
    {
        EXPECT_EQ(call.uMsg, 1029u);
        bChoice = bChoice || call.wParam == 11;
    }
    EXPECT_TRUE(bChoice);
}

TEST_F(ComboWindowTest, RemovingTheComboWhileItsListIsOpenLeavesNoReport)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"combo");
    ASSERT_NE(pCombo, nullptr);
    StandInDropList* pList = Open(pCombo);
    ASSERT_NE(pList, nullptr);
    HWND hList = pList->GetSafeHwnd();
    fw.Sys()->DestroyDialog(dlg);
    dlg = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
}

TEST_F(ComboWindowTest, DownOnTheFocusedActiveComboOpensTheList)
{
    auto* pCombo = Find<CDuiComboBox>(dlg, L"combo");
    ASSERT_NE(pCombo, nullptr);
    PostMessageW(hDlg, WM_KEYDOWN, VK_DOWN, 0x01500001);
    ASSERT_TRUE(PumpPosted());
    EXPECT_FALSE(pCombo->IsListOpen());  // not the focus control yet
    dlg->SetFocusControl(pCombo);
    handler->calls.clear();
    PostMessageW(hDlg, WM_KEYDOWN, VK_DOWN, 0x01500001);
    EXPECT_TRUE(PumpUntil([&] { return pCombo->IsListOpen(); }, mt_test::kHangMs));
    ASSERT_FALSE(handler->calls.empty());
    EXPECT_EQ(handler->calls[0].uMsg, pCombo->GetID());
    EXPECT_EQ(handler->calls[0].wParam, 1u);
    EXPECT_EQ(handler->calls[0].lParam, 1);
}
