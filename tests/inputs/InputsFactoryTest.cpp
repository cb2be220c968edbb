// The nine tags: the factory makes each class with its tag as class name, and each loads from its
// XML element with its attributes.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "TestDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/CheckButton.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiEdit.h"
#include "framework/controls/DuiLayout.h"
#include "framework/controls/DuiNativeWnd.h"
#include "framework/controls/DuiRadioButton.h"
#include "framework/controls/HideButton.h"
#include "framework/controls/LinkButton.h"
#include "framework/controls/TextButton.h"

using mt_test::TestDialogHost;

namespace {

// One row of the parameterized table: an XML fragment for a single control, the class name the
// factory should report for it, and a check that casts the made control to its concrete class and
// reads back the attributes given in the fragment.
struct TagCase
{
    const wchar_t* xml;
    const wchar_t* tag;
    // Each check returns false when the cast fails, so a control made as the wrong class fails the
    // test instead of being dereferenced.
    bool (*loaded)(CControlBase*);
};

// Lets gtest name each case by its tag; the wide tag is narrowed one character at a time, which
// keeps its text only for ASCII tags like those in the table.
void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << std::string(c.tag, c.tag + wcslen(c.tag));
}

class TagTest : public ::testing::TestWithParam<TagCase>
{
};

}  // namespace

// Every fragment carries pos="5,6,105,36", so the rectangle check is the same for all nine cases,
// while the class name and IsClass are both checked against the case's own tag.
TEST_P(TagTest, FactoryMakesTheClassAndItLoadsItsAttributes)
{
    TestDialogHost host;
    CControlBase* pControl = host.AddFromXml(GetParam().xml);
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(std::wstring(pControl->GetClassName()), std::wstring(GetParam().tag));
    EXPECT_TRUE(pControl->IsClass(GetParam().tag));
    EXPECT_EQ(pControl->GetRect(), CRect(5, 6, 105, 36));
    EXPECT_TRUE(GetParam().loaded(pControl));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TagTest,
    ::testing::Values(
        TagCase{L"<chkbtn check=\"true\" crtext=\"1,2,3\" pos=\"5,6,105,36\"/>", L"chkbtn",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CCheckButton*>(p);
                    // crtext "1,2,3" is expected back as an opaque ARGB value: alpha 0xFF, then
                    // red 1, green 2 and blue 3 in the low three bytes.
                    return c && c->GetCheck() && c->GetTextColor() == 0xFF010203u;
                }},
        TagCase{L"<radiobtn group=\"g\" value=\"v\" check=\"true\" pos=\"5,6,105,36\"/>", L"radiobtn",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CDuiRadioButton*>(p);
                    return c && c->GetCheck() && c->GetGroupName() == L"g" && c->GetValue() == L"v";
                }},
        TagCase{L"<hidebtn text=\"lead\" pos=\"5,6,105,36\"/>", L"hidebtn",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CHideButton*>(p);
                    return c && c->GetLeadText() == L"lead";
                }},
        TagCase{L"<linkbtn href=\"http://h/\" pos=\"5,6,105,36\"/>", L"linkbtn",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CLinkButton*>(p);
                    return c && c->GetLink() == L"http://h/";
                }},
        TagCase{L"<textbtn title=\"t\" pos=\"5,6,105,36\"/>", L"textbtn",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CTextButton*>(p);
                    return c && c->GetTitle() == L"t";
                }},
        TagCase{L"<edit password=\"1\" maxchar=\"8\" pos=\"5,6,105,36\"/>", L"edit",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CDuiEdit*>(p);
                    return c && c->IsPassword() && c->GetMaxChar() == 8;
                }},
        TagCase{L"<combobox value=\"2\" pos=\"5,6,105,36\"><item name=\"two\" value=\"2\"/></combobox>", L"combobox",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CDuiComboBox*>(p);
                    // The combo box's title is the name of the item whose value equals its value
                    // attribute, so value "2" shows "two".
                    return c && c->GetTitle() == L"two";
                }},
        TagCase{L"<layout layout-type=\"vertical\" split-width=\"3\" pos=\"5,6,105,36\"><layout-div/></layout>",
                L"layout",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CDuiLayout*>(p);
                    // "vertical" is expected to read back as layout type 1, and the single
                    // layout-div child gives exactly one pane.
                    return c && c->IsLoaded() && c->GetLayoutType() == 1 && c->GetSplitWidth() == 3 &&
                           c->GetPaneCount() == 1;
                }},
        TagCase{L"<nativewnd delaycreate=\"true\" pos=\"5,6,105,36\"/>", L"nativewnd",
                [](CControlBase* p) {
                    auto* c = dynamic_cast<CDuiNativeWnd*>(p);
                    // With delaycreate set, no window is attached when loading ends.
                    return c && c->IsDelayCreate() && c->GetAttachedWindow() == nullptr;
                }}));

// An empty value is rejected with E_FAIL, and "TRUE" in capitals does not turn delay creation on,
// so the accepted spelling must match exactly; Attach with a null window is expected to fail.
TEST(NativeWndAttributes, DelayCreateIsExactAndEmptyFails)
{
    TestDialogHost host;
    auto* pHost = host.Add(new CDuiNativeWnd(nullptr, &host));
    EXPECT_EQ(pHost->SetAttribute(L"delaycreate", L"", TRUE), E_FAIL);
    pHost->SetAttribute(L"delaycreate", L"TRUE", TRUE);
    EXPECT_FALSE(pHost->IsDelayCreate());
    EXPECT_FALSE(pHost->Attach(nullptr));
}
