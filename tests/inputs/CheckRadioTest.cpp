// Check boxes and radio buttons: one table of event sequences with the state, check flag and
// messages they leave, the flag a click handler reads, the exact "check" word, and radio groups as
// the siblings of one list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDialogHost.h"
#include "framework/controls/CheckButton.h"
#include "framework/controls/DuiRadioButton.h"

using mt_test::TestDialogHost;

namespace {

// Apply turns each event into a host call or a direct call on the button. The mouse events use
// (20,20), inside the button at 10,10,110,30, or (300,200), outside it.
enum Event
{
    kMoveIn,
    kMoveOut,
    kPressIn,
    kReleaseIn,
    kReleaseOut,
    kFocus,
    kSpace,
    kShortcut,  // "shortcut" is Ctrl+K
    kSetCheck,
    kClearCheck,
    kAttrTrue,
};

// Reads the control's flag while the click message is being handled.
class CheckReadingHost : public TestDialogHost
{
public:
    // Records the check flag of the control whose ID matches before the base host logs the
    // message, so a test sees the flag at the moment the handler runs. Every matching control is
    // read as a check-state button. In SequenceTest the host holds only the one button.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        for (CControlBase* pControl : Controls())
        {
            if (pControl->GetID() == uID)
                checkAtMessage.push_back(static_cast<CCheckStateButton*>(pControl)->GetCheck());
        }
        return TestDialogHost::OnMessage(uID, uMsg, wParam, lParam);
    }
    std::vector<BOOL> checkAtMessage;
};

// One sequence: checkedFirst and disabled are applied in that order before the events run. state
// is the expected GetButtonState value, check is the final flag, and clicks is the number of
// messages.
struct SequenceCase
{
    const char* name;
    const wchar_t* tag;
    bool checkedFirst;
    bool disabled;
    std::vector<Event> events;
    int state;
    bool check;
    int clicks;  // messages 2; no other code may be sent
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

void Apply(CheckReadingHost& host, CCheckStateButton* pButton, Event event)
{
    switch (event)
    {
    case kMoveIn: host.Move(20, 20); break;
    case kMoveOut: host.Move(300, 200); break;
    case kPressIn: host.Down(20, 20); break;
    case kReleaseIn: host.Up(20, 20); break;
    case kReleaseOut: host.Up(300, 200); break;
    case kFocus: pButton->ChangeFocus(TRUE); break;
    case kSpace: host.Key(VK_SPACE); break;
    case kShortcut: host.Key('K', true); break;
    case kSetCheck: pButton->SetCheck(TRUE); break;
    case kClearCheck: pButton->SetCheck(FALSE); break;
    case kAttrTrue: pButton->SetAttribute(L"check", L"true", FALSE); break;
    }
}

class SequenceTest : public ::testing::TestWithParam<SequenceCase>
{
};

}  // namespace

// The tag picks a check box or a radio button. The shortcut attribute CTRL+K matches the kShortcut
// event.
TEST_P(SequenceTest, LeavesStateCheckAndMessages)
{
    const SequenceCase& c = GetParam();
    CheckReadingHost host;
    std::wstring xml = std::wstring(L"<") + c.tag + L" title=\"x\" shortcut=\"CTRL+K\" pos=\"10,10,110,30\"/>";
    auto* pButton = dynamic_cast<CCheckStateButton*>(host.AddFromXml(xml.c_str()));
    ASSERT_NE(pButton, nullptr);
    // Checking comes before disabling because a disabled button ignores later checks, as
    // DisableBeforeCheckKeepsTheBoxUnchecked shows.
    if (c.checkedFirst)
        pButton->SetCheck(TRUE);
    if (c.disabled)
        pButton->SetDisable(TRUE);
    for (Event event : c.events)
        Apply(host, pButton, event);

    EXPECT_EQ(pButton->GetButtonState(), c.state);
    EXPECT_EQ(pButton->GetCheck() != FALSE, c.check);
    int clicks = 0;
    for (const auto& message : host.messages)
    {
        // Every message must be code 2, and clicks counts them.
        EXPECT_EQ(message.uMsg, 2u);
        clicks += message.uMsg == 2 ? 1 : 0;
    }
    EXPECT_EQ(clicks, c.clicks);
    // The handler of the last click already reads the flag that click left.
    if (!host.checkAtMessage.empty())
        EXPECT_EQ(host.checkAtMessage.back() != FALSE, c.check);
}

// From the cases: 0 is unchecked and normal, 1 unchecked under the pointer, 2 checked and normal,
// and 4 checked under the pointer. 3 and 5 are the disabled unchecked and checked states. Space on
// a focused check box and the shortcut both toggle it without a message. A radio button stays
// checked when clicked or spaced again, yet a click still sends one message.
INSTANTIATE_TEST_SUITE_P(
    Buttons, SequenceTest,
    ::testing::Values(
        SequenceCase{"CheckHover", L"chkbtn", false, false, {kMoveIn}, 1, false, 0},
        SequenceCase{"CheckedHoverLeave", L"chkbtn", true, false, {kMoveIn, kMoveOut}, 2, true, 0},
        SequenceCase{"CheckClick", L"chkbtn", false, false, {kMoveIn, kPressIn, kReleaseIn}, 4, true, 1},
        SequenceCase{"CheckClickTwice", L"chkbtn", false, false, {kMoveIn, kPressIn, kReleaseIn, kPressIn, kReleaseIn}, 1, false, 2},
        SequenceCase{"CheckReleaseOutside", L"chkbtn", false, false, {kMoveIn, kPressIn, kReleaseOut}, 0, false, 0},
        SequenceCase{"CheckSpaceFocused", L"chkbtn", false, false, {kFocus, kSpace}, 2, true, 0},
        SequenceCase{"CheckSpaceUnfocused", L"chkbtn", false, false, {kSpace}, 0, false, 0},
        SequenceCase{"CheckShortcut", L"chkbtn", true, false, {kShortcut}, 0, false, 0},
        SequenceCase{"CheckSetWhileHover", L"chkbtn", false, false, {kMoveIn, kSetCheck}, 2, true, 0},
        SequenceCase{"CheckAttribute", L"chkbtn", false, false, {kAttrTrue}, 2, true, 0},
        SequenceCase{"CheckDisabledIgnoresAll", L"chkbtn", false, true, {kMoveIn, kPressIn, kReleaseIn, kFocus, kSpace, kShortcut, kSetCheck, kAttrTrue}, 3, false, 0},
        SequenceCase{"CheckDisabledChecked", L"chkbtn", true, true, {kClearCheck, kMoveIn}, 5, true, 0},
        SequenceCase{"RadioClick", L"radiobtn", false, false, {kMoveIn, kPressIn, kReleaseIn}, 4, true, 1},
        SequenceCase{"RadioClickCheckedAgain", L"radiobtn", true, false, {kMoveIn, kPressIn, kReleaseIn}, 4, true, 1},
        SequenceCase{"RadioSpace", L"radiobtn", false, false, {kFocus, kSpace, kSpace}, 2, true, 0},
        SequenceCase{"RadioShortcut", L"radiobtn", false, false, {kShortcut}, 2, true, 0},
        SequenceCase{"RadioDisabled", L"radiobtn", false, true, {kMoveIn, kPressIn, kReleaseIn, kShortcut, kSetCheck}, 3, false, 0}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// Only the exact word "true" checks the box. "1", "TRUE" and " true" are accepted with result 0
// but leave it unchecked, and an empty value returns E_FAIL. Each case gets a new button, so no
// flag carries over.
TEST(CheckAttribute, OnlyTheExactWordChecksAndEmptyFails)
{
    TestDialogHost host;
    struct Case
    {
        const wchar_t* value;
        HRESULT hr;
        BOOL check;
    };
    const Case cases[] = {{L"true", 0, TRUE}, {L"1", 0, FALSE}, {L"TRUE", 0, FALSE}, {L" true", 0, FALSE}, {L"", E_FAIL, FALSE}};
    for (const Case& c : cases)
    {
        auto* pButton = host.Add(new CCheckButton(nullptr, &host));
        EXPECT_EQ(pButton->SetAttribute(L"check", c.value, FALSE), c.hr) << "value '" << c.value << "'";
        EXPECT_EQ(pButton->GetCheck(), c.check) << "value '" << c.value << "'";
    }
}

// The disable attribute is read before check, so the check is ignored and the state is the
// disabled unchecked one.
TEST(CheckAttribute, DisableBeforeCheckKeepsTheBoxUnchecked)
{
    TestDialogHost host;
    auto* pButton = dynamic_cast<CCheckButton*>(host.AddFromXml(L"<chkbtn disable=\"1\" check=\"true\" pos=\"0,0,50,20\"/>"));
    ASSERT_NE(pButton, nullptr);
    EXPECT_FALSE(pButton->GetCheck());
    EXPECT_EQ(pButton->GetButtonState(), CCheckStateButton::enUncheckedDisabled);
}

namespace {

// Two panels that use the same group name, each with a hidden and a disabled member checked first.
const wchar_t kGroups[] = LR"(<div name="root" pos="0,0,400,300">
  <div name="left" pos="0,0,200,300">
    <radiobtn name="l.hidden" group="g" value="lh" check="true" show="0" pos="0,0,100,20"/>
    <radiobtn name="l.disabled" group="g" value="ld" check="true" disable="1" pos="0,30,100,50"/>
    <radiobtn name="l.a" group="g" value="la" pos="0,60,100,80"/>
    <radiobtn name="l.b" group="g" value="lb" pos="0,90,100,110"/>
    <radiobtn name="l.other" group="h" value="lo" check="true" pos="0,120,100,140"/>
  </div>
  <div name="right" pos="200,0,400,300">
    <radiobtn name="r.a" group="g" value="ra" check="true" pos="200,0,300,20"/>
  </div>
</div>)";

}  // namespace

// A group is formed by same-named siblings under one parent. Checking l.b clears l.a only, and
// leaves the hidden and disabled members, the group h and the same group name in the right panel
// alone. The group value read through l.a is lb even though the hidden and disabled members are
// still checked.
TEST(RadioGroup, SiblingsOfOneListFormTheGroup)
{
    TestDialogHost host;
    CControlBase* pRoot = host.AddFromXml(kGroups);
    ASSERT_NE(pRoot, nullptr);
    // FindControl searches the whole tree under the root, and dynamic_cast yields null for
    // anything that is not a radio button.
    auto radio = [&](const wchar_t* name) {
        return dynamic_cast<CDuiRadioButton*>(pRoot->FindControl(name));
    };
    ASSERT_TRUE(radio(L"l.a") && radio(L"l.b") && radio(L"r.a") && radio(L"l.hidden") && radio(L"l.disabled"));

    radio(L"l.a")->SetCheck(TRUE);
    radio(L"l.b")->SetCheck(TRUE);
    EXPECT_FALSE(radio(L"l.a")->GetCheck());
    EXPECT_TRUE(radio(L"l.b")->GetCheck());
    // Hidden and disabled members keep their flag; another group and another panel are untouched.
    EXPECT_TRUE(radio(L"l.hidden")->GetCheck());
    EXPECT_TRUE(radio(L"l.disabled")->GetCheck());
    EXPECT_TRUE(radio(L"l.other")->GetCheck());
    EXPECT_TRUE(radio(L"r.a")->GetCheck());
    EXPECT_EQ(CString(L"lb"), radio(L"l.a")->GetGroupValue());
    EXPECT_EQ(CString(L"ra"), radio(L"r.a")->GetGroupValue());
}
