// Combo box items and value without a list: the title the loading chooses, SetComboValue, AddItem,
// the item image rule and the attributes.
#include <gtest/gtest.h>

#include <string>

#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiComboBox.h"

using mt_test::TestDialogHost;

namespace {

// Two items share the value "b", so which one becomes the title shows how loading and
// SetComboValue search; the images cover a number, a file and a "skin:" name.
const wchar_t kCombo[] = LR"(<combobox name="c" value="b" pos="0,0,200,30">
  <item name="First A" value="a"/>
  <item name="First B" value="b" desc="one" crtext="255,0,0" image="7"/>
  <item name="Second B" value="b" image="row.png"/>
  <item name="Skin" value="s" image="skin:rowskin"/>
</combobox>)";

// dynamic_cast gives null when the control built from the XML is not a combo box, and each test's
// ASSERT_NE stops there.
CDuiComboBox* Load(TestDialogHost& host, const wchar_t* xml)
{
    return dynamic_cast<CDuiComboBox*>(host.AddFromXml(xml));
}

}  // namespace

TEST(ComboItems, LoadingShowsTheLastMatchAndSetComboValueTheFirst)
{
    TestDialogHost host;
    CDuiComboBox* pCombo = Load(host, kCombo);
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->GetItems().size(), 4u);
    // "First B" comes first, yet the loaded title is "Second B": loading keeps the last item whose
    // value matches.
    EXPECT_EQ(pCombo->GetTitle(), CString(L"Second B"));
    EXPECT_EQ(pCombo->GetComboValue(), CString(L"b"));

    pCombo->SetComboValue(L"b");
    // SetComboValue with the same value takes the first match instead.
    EXPECT_EQ(pCombo->GetTitle(), CString(L"First B"));
    pCombo->SetComboValue(L"nothing");
    EXPECT_EQ(pCombo->GetTitle(), CString());
    // A value that no item has empties the title, but the value itself is kept and returned.
    EXPECT_EQ(pCombo->GetComboValue(), CString(L"nothing"));
}

TEST(ComboItems, ItemRecordsTakeTheirColoursAndImages)
{
    TestDialogHost host;
    CDuiComboBox* pCombo = Load(host, kCombo);
    ASSERT_NE(pCombo, nullptr);
    const auto& items = pCombo->GetItems();
    // The first item has no crtext, so both colours are the loading's defaults; "255,0,0" on the
    // second becomes 0xFFFF0000, the three parts in order under an 0xFF top byte.
    EXPECT_EQ(items[0].clrText, 0xFF001423u);
    EXPECT_EQ(items[0].clrDesc, 0xFFFFFFFFu);
    EXPECT_EQ(items[1].clrText, 0xFFFF0000u);
    EXPECT_EQ(items[1].strDesc, CString(L"one"));
    // A number in "image" fills the index and leaves the file empty; a file name fills the file
    // and leaves the index 0.
    EXPECT_EQ(items[1].nImageIndex, 7);
    EXPECT_TRUE(items[1].strImageFile.IsEmpty());
    EXPECT_EQ(items[2].nImageIndex, 0);
    EXPECT_EQ(items[2].strImageFile, CString(L"row.png"));
    // An unknown skin name leaves neither file nor index.
    EXPECT_EQ(items[3].nImageIndex, 0);
    EXPECT_TRUE(items[3].strImageFile.IsEmpty());
}

TEST(ComboItems, AddItemTitlesAMatchAndKeepsTheCallersIndexForFiles)
{
    TestDialogHost host;
    CDuiComboBox* pCombo = Load(host, L"<combobox value=\"x\" pos=\"0,0,200,30\"/>");
    ASSERT_NE(pCombo, nullptr);
    EXPECT_TRUE(pCombo->GetTitle().IsEmpty());  // no items
    // AddItem returns the new item's position; "o" is not the value "x", so the title stays empty.
    EXPECT_EQ(pCombo->AddItem(L"Other", L"", L"o", 3, L"a.png", 0xFF000000, 0xFF000000), 0);
    EXPECT_TRUE(pCombo->GetTitle().IsEmpty());
    pCombo->AddItem(L"Ex", L"", L"x", 5, L"12", 0xFF000000, 0xFF000000);
    // An added item whose value equals the current one becomes the title at once.
    EXPECT_EQ(pCombo->GetTitle(), CString(L"Ex"));
    // With a file name the caller's index 3 is kept, while "12" as the image replaces the caller's
    // 5 and leaves the file empty.
    EXPECT_EQ(pCombo->GetItems()[0].nImageIndex, 3);
    EXPECT_EQ(pCombo->GetItems()[0].strImageFile, CString(L"a.png"));
    EXPECT_EQ(pCombo->GetItems()[1].nImageIndex, 12);
    EXPECT_TRUE(pCombo->GetItems()[1].strImageFile.IsEmpty());
    pCombo->ClearItems();
    EXPECT_TRUE(pCombo->GetItems().empty());
}

TEST(ComboItems, AValueSetOnALoadedComboShowsItsItem)
{
    TestDialogHost host;
    CDuiComboBox* pCombo = Load(host, kCombo);
    ASSERT_NE(pCombo, nullptr);
    // As the window applies its stored control values.
    pCombo->SetAttribute(L"value", L"a", FALSE);
    // Setting "value" after loading chooses the title again, here the only item with "a".
    EXPECT_EQ(pCombo->GetTitle(), CString(L"First A"));
}

TEST(ComboAttributes, ClassListHeightImagesAndReadOnly)
{
    ctl_test::SkinFolder folder;
    TestDialogHost host;
    CDuiComboBox* pCombo = Load(host, LR"(<combobox list-height="-40" head-image="5" del-image="del.png"
        img-scroll="bar.png" crhover="0,0,255" pos="0,0,200,30"/>)");
    ASSERT_NE(pCombo, nullptr);
    EXPECT_TRUE(pCombo->IsClass(L"combobox"));
    EXPECT_TRUE(pCombo->IsClass(L"edit"));
    EXPECT_EQ(CString(pCombo->GetBaseClassName()), CString(L"edit"));
    // A negative list-height of -40 reads back as 0.
    EXPECT_EQ(pCombo->GetListHeight(), 0);
    EXPECT_EQ(pCombo->GetScrollImage(), CString(L"bar.png"));
    EXPECT_EQ(pCombo->GetHoverColor(), 0xFF0000FFu);
    // No readonly attribute was given, yet the combo box is read-only until "readonly" is set to
    // "0".
    EXPECT_TRUE(pCombo->IsReadOnly());
    // An empty image value and an unknown skin name are both refused with E_FAIL.
    EXPECT_EQ(pCombo->SetAttribute(L"head-image", L"", TRUE), E_FAIL);
    EXPECT_EQ(pCombo->SetAttribute(L"del-image", L"skin:unknown", TRUE), E_FAIL);
    EXPECT_NE(pCombo->SetAttribute(L"readonly", L"0", TRUE), E_FAIL);
    EXPECT_FALSE(pCombo->IsReadOnly());
}
