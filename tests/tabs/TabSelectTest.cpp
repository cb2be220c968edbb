// Selection: SelectTab's answers, messages, shown page and log line; a handler that selects another
// tab while code 1 is being handled; deleting tabs; a control without tabs.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "TabFixtures.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiPanel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"

using namespace tabs_test;

namespace {

// The dialog side of the tests: records what the bar sends and lets a test react to it while the
// message is still being handled, as the main window's handler does.
class HandlerHost : public mt_test::TestDialogHost
{
public:
    using mt_test::TestDialogHost::TestDialogHost;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT lResult = mt_test::TestDialogHost::OnMessage(uID, uMsg, wParam, lParam);
        if (onMessage)
            onMessage(uMsg, wParam);
        return lResult;
    }
    // "1(0) 1(5)": the codes the bar sent, with their wParam.
    std::string Sent(UINT uID) const
    {
        std::ostringstream os;
        for (const ControlMessage& m : messages)
        {
            if (m.uID == uID)
                os << (os.tellp() > 0 ? " " : "") << m.uMsg << "(" << m.wParam << ")";
        }
        return os.str();
    }
    std::function<void(UINT, WPARAM)> onMessage;
};

// Nine pages in a vertical bar, as the main window's: tabs 7 and 8 hidden.
std::wstring MainBarXml(const wchar_t* pszTag, const wchar_t* pszExtra)
{
    std::wstring xml = L"<" + std::wstring(pszTag) +
                       L" name=\"tabctrl.vertical\" pos=\"0,0,400,300\" tab-type=\"vertical\" tab-width=\"60\" "
                       L"item-height=\"30\" " +
                       pszExtra + L">";
    for (int i = 0; i < 9; ++i)
    {
        xml += L"<tab name=\"tab." + std::to_wstring(i) + L"\" title=\"T" + std::to_wstring(i) +
               L"\" pos=\"60,0,-0,-0\"";
        if (i >= 7)
            xml += L" visible=\"0\"";
        xml += L"/>";
    }
    return xml + L"</" + pszTag + L">";
}

class TabSelect : public ::testing::Test
{
protected:
    CDuiTabCtrlBase* LoadMainBar(const wchar_t* pszExtra = L"")
    {
        std::wstring xml = MainBarXml(L"tabctrlmorvel", pszExtra);
        return dynamic_cast<CDuiTabCtrlBase*>(host.AddFromXml(xml.c_str()));
    }

    ProgramFolder folder;
    HandlerHost host{false, CRect(0, 0, 400, 300)};
};

struct SelectCase
{
    const char* label;
    int index;
    int result;
    const char* sent;
    int current;
    int shown;
};

// Tabs: 0 current, 1 plain, 2 a link, 3 hidden.
const SelectCase kSelectCases[] = {
    {"the current index", 0, 0, "", 0, 0},
    {"negative", -1, 0, "", 0, 0},
    {"the count", 4, 0, "", 0, 0},
    {"a link only notifies", 2, 0, "1(2)", 0, 0},
    {"a hidden tab is selected", 3, 0, "1(3)", 3, 3},
    {"a plain tab", 1, 0, "1(1)", 1, 1},
};

class TabSelectTable : public TabSelect,
                       public ::testing::WithParamInterface<std::tuple<SelectCase, const wchar_t*>>
{
};

TEST_P(TabSelectTable, ResultMessagesCurrentShownPageAndLogLine)
{
    const SelectCase& c = std::get<0>(GetParam());
    const wchar_t* pszTag = std::get<1>(GetParam());
    folder.OpenLog(DUILOG_INFO);
    std::wstring xml = L"<" + std::wstring(pszTag) +
                       L" pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"50\">"
                       L"<tab active=\"true\" pos=\"0,30,-0,-0\"/><tab pos=\"0,30,-0,-0\"/>"
                       L"<tab outlink=\"1\" pos=\"0,30,-0,-0\"/><tab visible=\"0\" pos=\"0,30,-0,-0\"/></" +
                       pszTag + L">";
    auto* pTabs = dynamic_cast<CDuiTabCtrlBase*>(host.AddFromXml(xml.c_str()));
    ASSERT_NE(nullptr, pTabs);
    host.messages.clear();

    EXPECT_EQ(c.result, pTabs->SelectTab(c.index)) << c.label;
    EXPECT_EQ(c.sent, host.Sent(pTabs->GetID())) << c.label;
    EXPECT_EQ(c.current, pTabs->GetCurrentTab()) << c.label;
    EXPECT_EQ(std::vector<int>{c.shown}, ShownPages(*pTabs)) << c.label;

    // The product bar logs every request first, the ignored ones too; the standard control does not.
    std::vector<std::wstring> lines = folder.LogLines(L"Tab Number:");
    if (std::wstring(pszTag) == L"tabctrlmorvel")
    {
        ASSERT_EQ(1u, lines.size()) << c.label;
        EXPECT_EQ(0u, lines[0].find(L"INFO ")) << Narrow(lines[0]);
        std::wstring strTail = L"Tab Number:" + std::to_wstring(c.index);
        EXPECT_EQ(strTail, lines[0].substr(lines[0].size() - strTail.size())) << Narrow(lines[0]);
    }
    else
    {
        EXPECT_TRUE(lines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothTags, TabSelectTable,
                         ::testing::Combine(::testing::ValuesIn(kSelectCases),
                                            ::testing::Values(L"tabctrl", L"tabctrlmorvel")));

TEST_F(TabSelect, GetCurrentTabIsTheNewIndexWhileCodeOneIsHandled)
{
    CDuiTabCtrlBase* pTabs = LoadMainBar();
    ASSERT_NE(nullptr, pTabs);
    pTabs->SelectTab(5);
    int nSeen = -2;
    std::vector<int> shownDuringMessage;
    host.onMessage = [&](UINT uMsg, WPARAM) {
        if (uMsg == 1)
        {
            nSeen = pTabs->GetCurrentTab();
            shownDuringMessage = ShownPages(*pTabs);
        }
    };
    pTabs->SelectTab(2);
    EXPECT_EQ(2, nSeen);
    // The message goes out before the pages change.
    EXPECT_EQ(std::vector<int>{5}, shownDuringMessage);
    EXPECT_EQ(std::vector<int>{2}, ShownPages(*pTabs));
}

// The main window's handler answers code 1 for tab 0 by selecting tab 5 when no check-up was asked
// for. The handler's selection wins; the page of tab 0 is never shown and never slides.
struct NestedCase
{
    const char* label;
    int start;   // current tab before the selection of tab 0
    bool click;  // a click on tab 0 instead of SelectTab(0)
    const char* sent;
    int previous;  // the tab the slide starts from
    bool sliding;
};

const NestedCase kNestedCases[] = {
    {"SelectTab from home: no slide back to home", 5, false, "1(0) 1(5)", 5, false},
    {"click from home: no slide back to home", 5, true, "1(0) 1(5)", 5, false},
    {"SelectTab from tab 3 slides 3 out, not 0", 3, false, "1(0) 1(5)", 3, true},
    {"click from tab 3 slides 3 out, not 0", 3, true, "1(0) 1(5)", 3, true},
};

class TabNestedTable : public TabSelect, public ::testing::WithParamInterface<NestedCase>
{
};

TEST_P(TabNestedTable, TheHandlersSelectionWins)
{
    const NestedCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = LoadMainBar(L"animate=\"1\"");
    ASSERT_NE(nullptr, pTabs);
    pTabs->SelectTab(c.start);
    while (pTabs->OnTimerTick())
    {
    }
    host.messages.clear();
    host.onMessage = [&](UINT uMsg, WPARAM wParam) {
        if (uMsg == 1 && wParam == 0)
            pTabs->SelectTab(5);
    };
    if (c.click)
    {
        CRect rc = pTabs->GetTabItem(0)->rect;
        host.Move(rc.left + 5, rc.top + 5);
        host.Click(rc.left + 5, rc.top + 5);
    }
    else
    {
        pTabs->SelectTab(0);
    }
    EXPECT_EQ(c.sent, host.Sent(pTabs->GetID())) << c.label;
    EXPECT_EQ(5, pTabs->GetCurrentTab()) << c.label;
    EXPECT_EQ(std::vector<int>{5}, ShownPages(*pTabs)) << c.label;
    EXPECT_EQ(c.sliding, pTabs->IsSliding() != FALSE) << c.label;
    if (c.sliding)
        EXPECT_EQ(c.previous, pTabs->GetPreviousTab()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(MainBar, TabNestedTable, ::testing::ValuesIn(kNestedCases));

TEST_F(TabSelect, HiddenTabsSevenAndEightAreSelectable)
{
    CDuiTabCtrlBase* pTabs = LoadMainBar();
    ASSERT_NE(nullptr, pTabs);
    host.messages.clear();
    pTabs->SelectTab(7);
    EXPECT_EQ(7, pTabs->GetCurrentTab());
    EXPECT_EQ(std::vector<int>{7}, ShownPages(*pTabs));
    pTabs->SelectTab(8);
    EXPECT_EQ(std::vector<int>{8}, ShownPages(*pTabs));
    EXPECT_EQ("1(7) 1(8)", host.Sent(pTabs->GetID()));
}

// Deleting an earlier tab keeps the same tab current (no silent switch, no code 1) and stops
// nothing; deleting the current or the previous tab of a running slide stops the slide.
struct DeleteCase
{
    const char* label;
    int start;
    int selected;
    int deleted;
    int current;  // after the delete
    const char* currentName;
    bool sliding;
};

const DeleteCase kDeleteCases[] = {
    {"an earlier tab than both", 2, 4, 0, 3, "tab.4", true},
    {"the previous tab", 2, 4, 2, 3, "tab.4", false},
    {"the current tab stays at its number", 2, 4, 4, 4, "tab.5", false},
    {"a later tab", 2, 4, 6, 4, "tab.4", true},
    {"an out-of-range index", 2, 4, 9, 4, "tab.4", true},
};

class TabDeleteTable : public TabSelect, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(TabDeleteTable, CurrentTabFollowsItsTab)
{
    const DeleteCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = LoadMainBar(L"animate=\"1\"");
    ASSERT_NE(nullptr, pTabs);
    pTabs->SelectTab(c.start);
    while (pTabs->OnTimerTick())
    {
    }
    pTabs->SelectTab(c.selected);
    ASSERT_TRUE(pTabs->IsSliding());
    host.messages.clear();
    pTabs->DeleteTab(c.deleted);
    EXPECT_EQ(c.current, pTabs->GetCurrentTab()) << c.label;
    EXPECT_EQ(c.currentName, Narrow(pTabs->GetTabItem(pTabs->GetCurrentTab())->name.GetString())) << c.label;
    EXPECT_EQ(c.sliding, pTabs->IsSliding() != FALSE) << c.label;
    EXPECT_EQ("", host.Sent(pTabs->GetID())) << c.label;
    EXPECT_EQ(std::vector<int>{c.current}, ShownPages(*pTabs)) << c.label;
    if (c.sliding)
    {
        // The slide composes the pages it started with.
        EXPECT_EQ("tab.2", Narrow(pTabs->GetTabItem(pTabs->GetPreviousTab())->name.GetString())) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TabDeleteTable, ::testing::ValuesIn(kDeleteCases));

TEST_F(TabSelect, DeleteTabRemovesThePage)
{
    CDuiTabCtrlBase* pTabs = LoadMainBar();
    ASSERT_NE(nullptr, pTabs);
    size_t nChildren = pTabs->GetControls().size();
    pTabs->DeleteTabByName(L"tab.3");
    EXPECT_EQ(8, pTabs->GetTabCount());
    EXPECT_EQ(nChildren - 1, pTabs->GetControls().size());
    EXPECT_EQ(nullptr, pTabs->FindControl(L"tab.3"));
    pTabs->DeleteTabByName(L"no such tab");
    EXPECT_EQ(8, pTabs->GetTabCount());
}

TEST_F(TabSelect, WithoutTabsEveryOperationIsANoOp)
{
    auto* pTabs = dynamic_cast<CDuiTabCtrlBase*>(
        host.AddFromXml(L"<tabctrlmorvel pos=\"0,0,400,300\" tab-height=\"30\" animate=\"1\"/>"));
    ASSERT_NE(nullptr, pTabs);
    host.messages.clear();
    EXPECT_EQ(-1, pTabs->SelectTab(0));
    pTabs->DeleteTab(0);
    pTabs->DeleteTabByName(L"x");
    EXPECT_FALSE(pTabs->OnLButtonDown(0, CPoint(10, 10)));
    EXPECT_FALSE(pTabs->OnKeyDown(VK_DOWN, 1, 0));
    EXPECT_FALSE(pTabs->OnScroll(TRUE, 1, CPoint(10, 10)));
    EXPECT_FALSE(pTabs->OnTimerTick());
    EXPECT_EQ("", host.Sent(pTabs->GetID()));
    host.Paint();
    // Nothing drawn: the background stays.
    EXPECT_EQ(RGB(0xBA, 0xE2, 0xEF), host.Pixel(10, 10));
    EXPECT_EQ(0, pTabs->GetStripRenderCount());
}

}  // namespace
