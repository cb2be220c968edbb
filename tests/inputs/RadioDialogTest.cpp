// Radio groups in a dialog's "base" and "body" lists, and the stored "check" and "value" control
// values applied while the dialog initialises.
#include <gtest/gtest.h>

#include "InputsWindowFixture.h"
#include "framework/controls/CheckButton.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiRadioButton.h"

using namespace mt_windows;
using namespace inputs_test;

namespace {

// Both radio lists use the group name "g", each with one button checked at the start (base.2 and
// body.1), so a crossing between the lists would show as a lost check.
const wchar_t kRadios[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" appwin="0">
<base>
  <radiobtn name="base.1" group="g" title="b1" pos="10,10,100,30"/>
  <radiobtn name="base.2" group="g" title="b2" check="true" pos="10,40,100,60"/>
</base>
<body>
  <radiobtn name="body.1" group="g" title="y1" check="true" pos="150,10,250,30"/>
  <radiobtn name="body.2" group="g" title="y2" pos="150,40,250,60"/>
  <chkbtn name="box" title="box" pos="150,80,250,100"/>
  <chkbtn name="box.word" title="word" pos="150,110,250,130"/>
  <combobox name="combo" pos="150,140,250,164"><item name="One" value="1"/><item name="Two" value="2"/></combobox>
</body>
</dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_radios"] = kRadios;
    return options;
}

}  // namespace

TEST(RadioDialog, BaseAndBodyGroupsOfOneNameAreIndependent)
{
    Framework fw{Dialogs()};
    CDlgBase* dlg = OpenModeless(fw, L"dlg_radios");
    ASSERT_NE(dlg, nullptr);
    auto* pBase1 = Find<CDuiRadioButton>(dlg, L"base.1");
    auto* pBase2 = Find<CDuiRadioButton>(dlg, L"base.2");
    auto* pBody1 = Find<CDuiRadioButton>(dlg, L"body.1");
    auto* pBody2 = Find<CDuiRadioButton>(dlg, L"body.2");
    ASSERT_TRUE(pBase1 && pBase2 && pBody1 && pBody2);
    ASSERT_TRUE(pBase2->GetCheck() && pBody1->GetCheck());

    // (20,20) lies inside base.1's pos "10,10,100,30".
    ClickAt(dlg->GetSafeHwnd(), 20, 20);  // base.1
    EXPECT_TRUE(pBase1->GetCheck());
    EXPECT_FALSE(pBase2->GetCheck());  // its own group, in "base"
    EXPECT_TRUE(pBody1->GetCheck());   // the body group of the same name is left alone

    // The setter clears body.1 in the same group, while the check in "base" stays.
    pBody2->SetCheck(TRUE);
    EXPECT_FALSE(pBody1->GetCheck());
    EXPECT_TRUE(pBase1->GetCheck());
    fw.Sys()->DestroyDialog(dlg);
}

TEST(RadioDialog, StoredControlValuesApplyThroughTheSetters)
{
    Framework fw{Dialogs()};
    // Made without opening, so the values below are stored before DoModal starts the dialog's
    // initialisation.
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_radios");
    ASSERT_NE(dlg, nullptr);
    dlg->AddControlValue(L"box", L"check", L"true");
    // Upper-case "TRUE" is expected to leave box.word unchecked; only "true" is shown to check.
    dlg->AddControlValue(L"box.word", L"check", L"TRUE");
    // Applied through the setter, this clears body.1, the group's check from the XML, but not
    // base.2.
    dlg->AddControlValue(L"body.2", L"check", L"true");
    // "2" is matched against the items' value attributes, so the title becomes "Two".
    dlg->AddControlValue(L"combo", L"value", L"2");
    // Each starts opposite to what is expected, so the expectations fail if the callback never
    // ran.
    BOOL bBox = FALSE, bWord = TRUE, bBody1 = TRUE, bBody2 = FALSE, bBase2 = FALSE;
    CString strCombo;
    // The reads run inside the modal loop once the dialog is shown, while its controls still
    // exist.
    RunWhen([dlg] { return Shown(dlg); }, [&] {
        bBox = Find<CCheckButton>(dlg, L"box")->GetCheck();
        bWord = Find<CCheckButton>(dlg, L"box.word")->GetCheck();
        bBody1 = Find<CDuiRadioButton>(dlg, L"body.1")->GetCheck();
        bBody2 = Find<CDuiRadioButton>(dlg, L"body.2")->GetCheck();
        bBase2 = Find<CDuiRadioButton>(dlg, L"base.2")->GetCheck();
        strCombo = Find<CDuiComboBox>(dlg, L"combo")->GetTitle();
        PostMessageW(dlg->GetSafeHwnd(), WM_USER + 5, 2, 0); });
    dlg->DoModal();
    EXPECT_TRUE(bBox);
    EXPECT_FALSE(bWord);
    EXPECT_TRUE(bBody2);
    EXPECT_FALSE(bBody1);
    EXPECT_TRUE(bBase2);
    EXPECT_EQ(strCombo, CString(L"Two"));
    fw.Sys()->DestroyDialog(dlg);
}
