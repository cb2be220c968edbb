// Mouse, wheel, keys and tool tips of the strip, as sequences of user input through the test host.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "RecordingActionServices.h"
#include "TabFixtures.h"
#include "framework/controls/DuiPanel.h"

using namespace tabs_test;

namespace {

// Five tabs 70 wide along the top (x 0 to 350; 350 to 400 is empty strip), 30 high, with tab buttons
// at x + 57 .. x + 67, y 6 .. 16:
//   0 "Home", current, page tip "Home tip"     1 a caption that does not fit
//   2 "Two", page tip "Page two tip"            3 "Act" with an action
//   4 "Out", a link with an action
// Pages below the strip scroll; tab 0's page holds a control with the F5 shortcut.
std::wstring InputXml(const wchar_t* pszAttributes)
{
    // The attributes are spliced into the opening tag after the fixed ones and before its '>'.
    // They must therefore be complete attributes such as tab-tip="0"; an empty string keeps the
    // defaults.
    return std::wstring(L"<tabctrl name=\"bar\" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"70\" "
                        L"img-tabbtn=\"tabbtn.png\" ") +
           pszAttributes +
           L">"
           L"<tab title=\"Home\" tip=\"Home tip\" active=\"true\" scroll=\"1\" pos=\"0,30,-0,-0\">"
           L"<rect name=\"tall\" pos=\"0,0,50,1000\"/><rect name=\"key\" shortcut=\"F5\" pos=\"60,0,70,10\"/></tab>"
           L"<tab title=\"A caption far too long for its tab\" pos=\"0,30,-0,-0\"/>"
           L"<tab title=\"Two\" tip=\"Page two tip\" pos=\"0,30,-0,-0\"/>"
           L"<tab title=\"Act\" action=\"link:about:act\" pos=\"0,30,-0,-0\"/>"
           L"<tab title=\"Out\" outlink=\"1\" action=\"link:about:out\" pos=\"0,30,-0,-0\"/>"
           L"</tabctrl>";
}

// Members are built in declaration order, so the program folder (images written, program path set)
// exists before the services and the host.
class TabInput : public ::testing::Test
{
protected:
    // Returns null when the XML does not produce a CDuiTabCtrlBase; each test asserts on that.
    CDuiTabCtrlBase* Load(const wchar_t* pszAttributes = L"")
    {
        std::wstring xml = InputXml(pszAttributes);
        auto* pTabs = dynamic_cast<CDuiTabCtrlBase*>(host.AddFromXml(xml.c_str()));
        // Drawing decides which captions are clipped.
        host.Paint();
        // Messages and service calls from loading and the first paint are dropped, so every count
        // covers only the test's own steps.
        host.messages.clear();
        services.Clear();
        return pTabs;
    }
    // "move 100,10; click 20,10; down 5,5; leave"
    void Run(const std::string& strSteps)
    {
        // Each ';'-separated step reads as a word, x, a comma and y. "leave" reads no numbers and
        // leaves x and y at 0, and an unknown word only paints.
        std::istringstream in(strSteps);
        std::string strStep;
        while (std::getline(in, strStep, ';'))
        {
            std::istringstream step(strStep);
            std::string strWhat;
            int x = 0, y = 0;
            char comma = 0;
            // operator>> skips the space that follows each ';', so "move 100,10; click 20,10"
            // splits cleanly.
            step >> strWhat >> x >> comma >> y;
            if (strWhat == "move")
                host.Move(x, y);
            else if (strWhat == "click")
                host.Click(x, y);
            else if (strWhat == "down")
                host.Down(x, y);
            else if (strWhat == "leave")
                host.Leave();
            // Painting after every step lets clipping and hover state drawn by one step be seen by
            // the next.
            host.Paint();
        }
    }
    // Lists the messages sent with the control's id as "uMsg(wParam)", joined by spaces; tellp
    // shows whether anything has been written yet. A click that selects tab 3 gives "1(3)".
    std::string Sent(UINT uID) const
    {
        std::ostringstream os;
        for (const auto& m : host.messages)
        {
            if (m.uID == uID)
                os << (os.tellp() > 0 ? " " : "") << m.uMsg << "(" << m.wParam << ")";
        }
        return os.str();
    }
    // Only "task" calls count, each followed by its narrowed text, as in "2(3) link:about:act".
    std::string Tasks() const
    {
        std::ostringstream os;
        for (const auto& call : services.calls)
        {
            if (call.strWhat == L"task")
                os << (os.tellp() > 0 ? " " : "") << call.uMsg << "(" << call.wParam << ") " << Narrow(call.strText);
        }
        return os.str();
    }

    ProgramFolder folder;
    mt_test::RecordingActionServices services;
    mt_test::TestDialogHost host{false, CRect(0, 0, 400, 300)};
};

// A hover of -1 means no tab is hot; tooltipShows counts how many times a tip was shown.
struct InputCase
{
    const char* label;
    const wchar_t* attributes;
    const char* steps;
    const char* sent;
    const char* tasks;
    const wchar_t* tooltip;  // the text of the last tool tip shown
    int tooltipShows;
    int current;
    int hover;
};

// Tabs are 70 wide, so x 250 falls in tab 3 (210 to 280) and x 300 in tab 4 (280 to 350). At x
// 132, y 10 the point is in tab 1 (70 to 140), inside its button at 127 to 137, y 6 to 16. That
// click sends only 6(1) and leaves tab 1 hot.
const InputCase kInputCases[] = {
    {"moving onto a tab makes it hot, no tip yet", L"", "move 100,20", "", "", L"", 0, 0, 1},
    {"the next move inside shows the clipped caption, once", L"", "move 100,20; move 101,20; move 102,21", "", "",
     L"A caption far too long for its tab", 1, 0, 1},
    {"a caption that fits, without a page tip: no tip", L"", "move 250,20; move 251,20", "", "", L"", 0, 0, 3},
    {"the page's tip", L"", "move 180,20; move 181,20", "", "", L"Page two tip", 1, 0, 2},
    // "active" leaves the current tab marked hot until the pointer leaves it; it still cannot be clicked.
    {"over the current tab its tip shows at once", L"", "move 10,20", "", "", L"Home tip", 1, 0, 0},
    {"the current tab is never made hot", L"", "move 100,20; move 10,20", "", "", L"Home tip", 1, 0, -1},
    {"tab-tip 0 shows no tip", L"tab-tip=\"0\"", "move 100,20; move 101,20; move 10,20", "", "", L"", 0, 0, -1},
    {"leaving the control clears the hot tab", L"", "move 100,20; leave", "", "", L"", 0, 0, -1},
    {"a click on the current tab does nothing", L"", "click 10,20", "", "", L"Home tip", 1, 0, 0},
    {"a click selects", L"", "click 100,20", "1(1)", "", L"", 0, 1, -1},
    {"an action is queued, then the tab selected", L"", "click 250,20", "1(3)", "2(3) link:about:act", L"", 0, 3,
     -1},
    {"a link queues its action and only notifies", L"", "click 300,20", "1(4)", "2(4) link:about:out", L"", 0, 0,
     -1},
    {"a tab button sends 6 only", L"", "click 132,10", "6(1)", "", L"", 0, 0, 1},
    {"a press on the page area is not a tab click", L"", "move 100,20; down 100,200", "", "", L"", 0, 0, 1},
};

class TabInputTable : public TabInput, public ::testing::WithParamInterface<InputCase>
{
};

TEST_P(TabInputTable, MessagesTasksTipsAndState)
{
    const InputCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = Load(c.attributes);
    ASSERT_NE(nullptr, pTabs);
    Run(c.steps);
    // Every expectation carries the case's label, so a failure names its row.
    EXPECT_EQ(c.sent, Sent(pTabs->GetID())) << c.label;
    EXPECT_EQ(c.tasks, Tasks()) << c.label;
    EXPECT_EQ(std::wstring(c.tooltip), host.tooltipText) << c.label;
    EXPECT_EQ(c.tooltipShows, host.tooltipShows) << c.label;
    EXPECT_EQ(c.current, pTabs->GetCurrentTab()) << c.label;
    EXPECT_EQ(c.hover, pTabs->GetHoverTab()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabInputTable, ::testing::ValuesIn(kInputCases));

struct PressCase
{
    const char* label;
    int x, y;
    BOOL takes;
};

// x 330 is inside tab 4's place, which the test hides, and x 380 is past the last tab. y 200 is
// below the 30-high strip, on the page.
const PressCase kPressCases[] = {
    {"on a tab", 100, 20, TRUE},
    {"on the empty strip: the window is dragged", 380, 20, FALSE},
    {"on a hidden tab's place", 330, 20, FALSE},
    {"on the page area", 380, 200, TRUE},
};

class TabPressTable : public TabInput, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(TabPressTable, CanRespondOnlyOverVisibleTabsInTheStrip)
{
    const PressCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = Load();
    ASSERT_NE(nullptr, pTabs);
    // The tab is hidden after loading, so its place in the strip stays empty.
    pTabs->SetTabVisible(4, FALSE);
    EXPECT_EQ(c.takes, pTabs->CanRespond(0, CPoint(c.x, c.y))) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabPressTable, ::testing::ValuesIn(kPressCases));

TEST_F(TabInput, TheWheelScrollsTheCurrentPageOnlyOverTheCurrentTab)
{
    CDuiTabCtrlBase* pTabs = Load();
    ASSERT_NE(nullptr, pTabs);
    // Tab 0's page has scroll="1" and holds a rect 1000 high, so there is room to scroll.
    CDuiPanel* pPage = pTabs->GetTabItem(0)->page;
    ASSERT_EQ(0, pPage->GetVScrollPos());
    host.Move(100, 20);
    // Over tab 1, which is not current, the wheel is refused and the page does not move.
    EXPECT_FALSE(host.Wheel(100, 20, true));
    EXPECT_EQ(0, pPage->GetVScrollPos());
    host.Move(10, 20);
    // Over the current tab, the same wheel scrolls its page down.
    EXPECT_TRUE(host.Wheel(10, 20, true));
    EXPECT_GT(pPage->GetVScrollPos(), 0);
}

TEST_F(TabInput, KeysGoToTheCurrentPage)
{
    CDuiTabCtrlBase* pTabs = Load();
    ASSERT_NE(nullptr, pTabs);
    host.Move(10, 20);
    EXPECT_TRUE(host.Key(VK_F5));
    // The shortcut control on the current page pressed and clicked itself.
    std::ostringstream os;
    for (const auto& call : services.calls)
    {
        if (call.strName == L"key")
            os << call.uMsg << " ";
    }
    // The key control's two calls, 1 then 2, each followed by a space from the loop.
    EXPECT_EQ("1 2 ", os.str());
    // Once tab 1 is current, tab 0's page no longer gets keys, so F5 is refused and nothing
    // reaches the services.
    pTabs->SelectTab(1);
    services.Clear();
    EXPECT_FALSE(host.Key(VK_F5));
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(TabInput, APressedButtonStaysPressedUntilAMoveRecomputesTheButtons)
{
    CDuiTabCtrlBase* pTabs = Load();
    ASSERT_NE(nullptr, pTabs);
    // The point lands on tab 1's button; after the click its state is 2.
    Run("click 132,10");
    EXPECT_EQ(2, pTabs->GetTabItem(1)->buttonState);
    // Moves inside the hot tab change nothing, the buttons included.
    Run("move 133,11");
    EXPECT_EQ(2, pTabs->GetTabItem(1)->buttonState);
    // Onto the next tab's button: the buttons are recomputed.
    Run("move 202,10");
    EXPECT_EQ(0, pTabs->GetTabItem(1)->buttonState);
    EXPECT_EQ(1, pTabs->GetTabItem(2)->buttonState);
}

}  // namespace
