// The page dispatcher in both forms on a test page: which member runs, what it answers, and which
// messages leave a trace line in the framework log.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "ExitBegun.h"
#include "WindowsFixture.h"
#include "face/source/DuiPageHandler.h"
#include "face/source/DuiHandlerFankui.h"
#include "face/source/DuiHandlerGuanyu.h"
#include "face/source/DuiHandlerHome.h"

namespace {

using Form = CDuiPageHandler::DispatchForm;

// Form B's traits carry this value, and the test expects it back when no route takes a message in
// that form. It differs from every answer a member gives (0, 1, 16, 21), so a member that runs by
// mistake cannot pass for no match.
const LRESULT kUnmatched = 9;

// The class name in Form A's traits must sit directly before every traced line, as
// "CTestPageA::OnDuiMessage:...". Its answer for an unmatched message is 0, which is what the A
// cases with no member expect.
const CDuiPageHandler::PageTraits kTraitsA = {L"CTestPageA", "测试", "tests\\pages\\DispatchTest", Form::A, 0,
                                              nullptr, nullptr};
const CDuiPageHandler::PageTraits kTraitsB = {L"CTestPageB", "测试", "tests\\pages\\DispatchTest", Form::B,
                                              kUnmatched, nullptr, nullptr};

// One class covers both dispatchers: the constructor picks the traits by form. Each member records
// its name and returns its own value, so a case can tell which route ran from either one.
class TestPage : public CDuiPageHandler
{
public:
    explicit TestPage(Form form) : CDuiPageHandler(form == Form::A ? kTraitsA : kTraitsB, nullptr) {}

    LRESULT Zero(UINT, const CString&, UINT, WPARAM, LPARAM) { return Record("Zero", 0); }
    LRESULT One(UINT, const CString&, UINT, WPARAM, LPARAM) { return Record("One", 1); }
    LRESULT Hover(UINT, const CString&, UINT, WPARAM, LPARAM) { return Record("Hover", 1); }
    LRESULT RunItem(UINT, const CString&, UINT, WPARAM, LPARAM) { return Record("RunItem", 21); }
    LRESULT Worker(UINT, const CString&, UINT, WPARAM, LPARAM) { return Record("Worker", 16); }

    // Names of the members that ran, in call order. Each test builds a fresh page, so a case
    // expecting no call expects this to be empty.
    std::vector<std::string> calls;

protected:
    // Row order is what the cases check. The two ("first", button up) rows let "first match
    // decides" show Zero (answer 0) winning over One. The worker rows put a specific request code
    // before the catch-all, so kRequestRunItem reaches RunItem and any other code reaches Worker.
    const RouteTable& Routes() const override
    {
        // Function-local statics are built on the first call and shared by every TestPage,
        // whichever form it uses.
        static const Route kRoutes[] = {
            On(L"first", MSG_BUTTON_UP, &TestPage::Zero),
            On(L"first", MSG_BUTTON_UP, &TestPage::One),
            On(L"btn", MSG_BUTTON_UP, &TestPage::One),
            On(L"btn", MSG_MOUSE_MOVE, &TestPage::Hover),
            On(L"btn", MSG_MOUSE_LEAVE, &TestPage::Hover),
            On(L"btn", MSG_SCROLL_CHANGE, &TestPage::One),
            On(L"skin.wnd", MSG_BUTTON_UP, &TestPage::One),
            OnWorker(kRequestRunItem, &TestPage::RunItem),
            OnAnyWorker(&TestPage::Worker),
        };
        static const RouteTable table(kRoutes);
        return table;
    }

private:
    // Logs the call first, then returns the chosen answer, so a case checks both the member that
    // ran and the value that came out of OnDuiMessage.
    LRESULT Record(const char* name, LRESULT result)
    {
        calls.push_back(name);
        return result;
    }
};

// A route row names its control message: a bare number does not make a row.
template <class Page, class = void>
struct RowTakesNumber : std::false_type
{
};
// This specialisation is chosen only if On accepts a plain int where the message goes; otherwise
// substitution fails and the primary false_type applies.
template <class Page>
struct RowTakesNumber<Page, std::void_t<decltype(Page::On(L"btn", 2, &Page::One))>> : std::true_type
{
};
// The build breaks if a bare number is ever accepted as a route's message.
static_assert(!RowTakesNumber<TestPage>::value, "a route row takes a DuiControlMessage, not a number");
// This is the positive half: a named message compiles and yields a Route, so the check above
// cannot pass just because On fails to compile at all.
static_assert(std::is_same<decltype(TestPage::On(L"btn", MSG_BUTTON_UP, &TestPage::One)), CDuiPageHandler::Route>::value,
              "a named message makes a row");

struct DispatchCase
{
    const char* label;
    Form form;
    UINT uID;
    const wchar_t* name;
    UINT msg;
    WPARAM wParam;
    LRESULT result;
    const char* call;  // null: no member runs
    // Whether the base "::OnDuiMessage:" line for this exact message must appear in dui.log; when
    // false, it must be absent.
    bool traced;
};

// Lets gtest print a failing case by its label rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const DispatchCase& c) { return os << c.label; }

class Dispatch : public ::testing::TestWithParam<DispatchCase>
{
protected:
    // Sends the framework log to dui.log at level 1; the trace checks read that file back.
    static mt_windows::Framework::Options Options()
    {
        mt_windows::Framework::Options options;
        options.config[L"logfile"] = L"dui.log";
        options.config[L"loglevel"] = L"1";
        return options;
    }
    // Built fresh for each test before the body runs, so each test gets its own log file.
    mt_windows::Framework fw{Options()};
};

TEST_P(Dispatch, FirstMatchDecides)
{
    const DispatchCase& c = GetParam();
    TestPage page(c.form);
    EXPECT_EQ(page.OnDuiMessage(c.uID, c.name, c.msg, c.wParam, 0), c.result);
    if (c.call)
        EXPECT_EQ(page.calls, std::vector<std::string>{c.call});
    else
        EXPECT_TRUE(page.calls.empty());

    std::string log = mt_test::ReadFileBytes(fw.File(L"dui.log"));
    char trace[160];
    // Rebuilds the exact trace text: %ls for the wide name, and wParam cast to unsigned to match
    // %u. Each case uses its own uID and name pair, so a line written by another case cannot
    // satisfy or spoil the search. Example: A_move_untraced searches for "uID=1002, name=btn,
    // msg=..." and expects to find nothing.
    snprintf(trace, sizeof(trace), "::OnDuiMessage:uID=%u, name=%ls, msg=%u, wParam=%u", c.uID, c.name, c.msg,
             static_cast<unsigned>(c.wParam));
    EXPECT_EQ(log.find(trace) != std::string::npos, c.traced) << trace;
    if (c.traced)
        EXPECT_NE(log.find("CTestPageA" + std::string(trace)), std::string::npos);
}

// The name generator turns each label into the test name, so a failure names its row.
INSTANTIATE_TEST_SUITE_P(
    Table, Dispatch,
    ::testing::Values(
        // Form A: base call, trace (not for a mouse move), id 100, "skin.wnd", then the chain.
        DispatchCase{"A_first_match_answers_zero", Form::A, 1001, L"first", MSG_BUTTON_UP, 0, 0, "Zero", true},
        DispatchCase{"A_move_untraced", Form::A, 1002, L"btn", MSG_MOUSE_MOVE, 0, 1, "Hover", false},
        DispatchCase{"A_leave_traced", Form::A, 1003, L"btn", MSG_MOUSE_LEAVE, 0, 1, "Hover", true},
        DispatchCase{"A_unknown_control", Form::A, 1004, L"nothing", MSG_BUTTON_UP, 0, 0, nullptr, true},
        DispatchCase{"A_worker_by_code", Form::A, 1005, L"tab.x", MSG_WORKER_EVENT, kRequestRunItem, 21, "RunItem", true},
        DispatchCase{"A_worker_any_code", Form::A, 1006, L"tab.x", MSG_WORKER_EVENT, kRequestCheckup, 16, "Worker", true},
        DispatchCase{"A_id100_without_record", Form::A, 100, L"x", MSG_BUTTON_UP, 0, 1, nullptr, true},
        DispatchCase{"A_skin_background_first", Form::A, 1008, L"skin.wnd", MSG_BUTTON_UP, 0, 0, nullptr, true},
        DispatchCase{"A_other_code", Form::A, 1009, L"btn", MSG_SCROLL_CHANGE, 0, 1, "One", true},
        // Form B: no base call, no trace, no id 100 or "skin.wnd"; worker, click, move and leave only.
        DispatchCase{"B_first_match_answers_zero", Form::B, 1101, L"first", MSG_BUTTON_UP, 0, 0, "Zero", false},
        DispatchCase{"B_code_outside_the_groups", Form::B, 1102, L"btn", MSG_SCROLL_CHANGE, 0, kUnmatched, nullptr, false},
        DispatchCase{"B_id100_is_a_control", Form::B, 100, L"btn", MSG_BUTTON_UP, 0, 1, "One", false},
        DispatchCase{"B_skin_wnd_is_a_control", Form::B, 1104, L"skin.wnd", MSG_BUTTON_UP, 0, 1, "One", false},
        DispatchCase{"B_worker_by_code", Form::B, 1105, L"tab.x", MSG_WORKER_EVENT, kRequestRunItem, 21, "RunItem", false},
        DispatchCase{"B_unknown_control", Form::B, 1106, L"zzz", MSG_BUTTON_UP, 0, kUnmatched, nullptr, false},
        DispatchCase{"B_move", Form::B, 1107, L"btn", MSG_MOUSE_MOVE, 0, 1, "Hover", false}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.label); });

// Once the exit has begun, a request that asks a page to start its work is taken (1) and reaches
// no route in either form; the page's other requests still do.
TEST_F(Dispatch, StartRequestsReachNoRouteOnceTheExitHasBegun)
{
    // The request codes that ask a page to start its work; kRequestRunItem is left out on purpose,
    // to show that other requests still reach their routes.
    const int kStarts[] = {kRequestOneClickClean, kRequestSysRepairScan, kRequestOneClickOptimise, kRequestCheckup,
                           kRequestLeakScan};
    // For the rest of this scope, the exit counts as begun.
    mt_test::ExitBegun exit;
    for (Form form : {Form::A, Form::B})
    {
        for (int nCode : kStarts)
        {
            // A fresh page for each code keeps calls empty between checks, so a stray call is
            // pinned to the code that caused it.
            TestPage page(form);
            EXPECT_EQ(page.OnDuiMessage(1401, L"tab.x", MSG_WORKER_EVENT, nCode, 0), 1) << nCode;
            EXPECT_TRUE(page.calls.empty()) << nCode;
        }
        // Still answered by RunItem with 21, so the exit blocks only the start requests and not
        // the whole worker route.
        TestPage page(form);
        EXPECT_EQ(page.OnDuiMessage(1402, L"tab.x", MSG_WORKER_EVENT, kRequestRunItem, 0), 21);
    }
}

// The popup handlers: "tijiao" is taken and reported as not handled; the trace carries their names.
TEST_F(Dispatch, PopupHandlersTakeSubmitAsUnhandled)
{
    CDuiHandlerFankui feedback;
    CDuiHandlerGuanyu about;
    // Shows that a route for "tijiao" exists, so the 0 answer below comes from that route and not
    // from an unmatched message.
    EXPECT_EQ(feedback.FindRoute(L"tijiao", MSG_BUTTON_UP, 0) != nullptr, true);
    EXPECT_EQ(feedback.OnDuiMessage(1201, L"tijiao", MSG_BUTTON_UP, 0, 0), 0);
    EXPECT_EQ(about.OnDuiMessage(1202, L"tijiao", MSG_BUTTON_UP, 0, 0), 0);
    std::string log = mt_test::ReadFileBytes(fw.File(L"dui.log"));
    EXPECT_NE(log.find("CDuiHandlerFankui::OnDuiMessage:uID=1201, name=tijiao, msg=2"), std::string::npos);
    EXPECT_NE(log.find("CDuiHandlerGuanyu::OnDuiMessage:uID=1202, name=tijiao, msg=2"), std::string::npos);
}

// "tab.Home" answers nothing, not even a hand-over, and traces what reaches it.
TEST_F(Dispatch, HomeTabHandlerTracesAndAnswersNothing)
{
    CDuiHandlerHome home;
    EXPECT_EQ(home.OnDuiMessage(1301, L"tab.Home", MSG_BUTTON_UP, 0, 0), 0);
    // Even id 100, which Form A handles on its own, answers 0 here.
    EXPECT_EQ(home.OnDuiMessage(100, L"x", MSG_BUTTON_UP, 0, 0), 0);
    EXPECT_EQ(home.OnDuiMessage(1302, L"tab.Home", MSG_MOUSE_MOVE, 0, 0), 0);
    std::string log = mt_test::ReadFileBytes(fw.File(L"dui.log"));
    EXPECT_NE(log.find("CDuiHandlerHome::OnDuiMessage:uID=1301, name=tab.Home, msg=2"), std::string::npos);
    // The mouse move leaves no trace line, found by its unique uID.
    EXPECT_EQ(log.find("uID=1302"), std::string::npos);
}

}  // namespace
