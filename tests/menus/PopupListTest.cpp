// The drop-down list with a stand-in owner that opens it as the combo box does (through the dialog,
// with a message outside the dialog's own 1025..1030), records what the list reports and closes the
// list inside that very call. Layout, keys, bad indexes, the wheel with its offset, clicks, Enter and
// the delete button; and the real combo box opening the real list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MenusFixture.h"
#include "framework/PopupList.h"
#include "framework/controls/ComboDropList.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiScrollVertical.h"
#include "Waits.h"

using namespace mt_menus;

namespace {

const UINT kListMessage = WM_DUI_POPUP_NOTIFY;

// Opens the list like the combo box and hears its reports: a choice closes the list at once (the
// dialog sends it WM_CLOSE inside the report), a delete removes the row.
class ListOwner : public CControlBase
{
public:
    ListOwner(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

    CPopupList* Open(int width, int height, const std::vector<std::pair<std::wstring, std::wstring>>& rows,
                     const std::wstring& image = std::wstring())
    {
        auto* dialog = dynamic_cast<CDlgBase*>(GetParent());
        list = new CPopupList;
        list->SetOwnerControl(this);
        // Only the test closes it (windows of other programs may take the activation meanwhile).
        list->SetAttribute(L"autoclose", L"0", FALSE);
        list->SetListSize(width, height);
        dialog->OpenPopup(list, CRect(20, 60, 20 + width, 60 + (height > 0 ? height : 1)), kListMessage, FALSE);
        for (const auto& row : rows)
            list->AddItem(row.first.c_str(), row.second.c_str(), row.first.c_str(), 0, image.c_str(), 0xFF001423,
                          0xFFFFFFFF);
        list->ShowWindow(SW_SHOW);
        mt_windows::PumpUntilSettled(list->GetSafeHwnd());
        return list;
    }

    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg != kListMessage)
            return CControlBase::RunAction(uID, uMsg, wParam, lParam);
        reports.emplace_back(wParam, lParam);
        if (wParam == CPopupList::kNotifyChoice)
        {
            dynamic_cast<CDlgBase*>(GetParent())->ClosePopup();
            list = nullptr;
        }
        else if (wParam == CPopupList::kNotifyDelete && list)
        {
            list->DeleteItem(static_cast<int>(lParam));
        }
        return 0;
    }

    CPopupList* list = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> reports;
};

std::vector<std::pair<std::wstring, std::wstring>> Rows(int n, int withDesc = -1)
{
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    for (int i = 0; i < n; ++i)
        rows.emplace_back(L"行" + std::to_wstring(i), i == withDesc ? L"说明" : L"");
    return rows;
}

class PopupListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(env.Owner(), nullptr); }
    void TearDown() override
    {
        owner.reset();
        env.Owner()->ClosePopup();
        PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs);
        EXPECT_EQ(LivePopups(), 0);
    }
    ListOwner& Owner()
    {
        if (!owner)
            owner.reset(new ListOwner(env.OwnerWnd(), env.Owner()));
        return *owner;
    }
    static OwnerOptions Options()
    {
        OwnerOptions options;
        return options;
    }

    OwnerDialogTest env{Options()};
    std::unique_ptr<ListOwner> owner;
};

struct LayoutCase
{
    const char* label;
    int rows;
    int withDesc;  // row with a second line, -1 none
    int current;   // -1: the first (made current by the first row)
    int height;    // "height", 0: as high as the rows
    int windowHeight;
    std::vector<int> tops;
    std::vector<int> heights;
    bool scroll;
};

class PopupListLayoutTest : public PopupListTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PopupListLayoutTest, RowsWindowAndScrollBar)
{
    const LayoutCase& c = GetParam();
    CPopupList* list = Owner().Open(191, c.height, Rows(c.rows, c.withDesc));
    if (c.current >= 0)
        list->SetCurrentItem(c.current);
    RECT rc;
    GetWindowRect(list->GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, 191);
    EXPECT_EQ(rc.bottom - rc.top, c.windowHeight);
    int right = c.scroll ? 191 - 8 - 2 : 191 - 2;
    for (size_t i = 0; i < c.tops.size(); ++i)
    {
        EXPECT_EQ(list->GetItemRect(static_cast<int>(i)), CRect(2, c.tops[i], right, c.tops[i] + c.heights[i]))
            << "row " << i;
    }
    EXPECT_EQ(list->GetScrollBar()->GetVisible(), c.scroll ? TRUE : FALSE);
    if (c.scroll)
    {
        EXPECT_EQ(list->GetScrollBar()->GetRect(), CRect(191 - 8 - 1, 1, 191 - 1, c.height - 1));
        EXPECT_EQ(list->GetScrollBar()->GetScrollMaxRange(), list->GetContentHeight());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupListLayoutTest,
    ::testing::Values(
        LayoutCase{"five_rows", 5, -1, -1, 0, 124, {2, 26, 50, 74, 98}, {24, 24, 24, 24, 24}, false},
        LayoutCase{"two_line_second_current", 5, 0, 1, 0, 162, {2, 35, 79, 112, 136}, {33, 44, 33, 24, 24}, false},
        LayoutCase{"two_line_first_current", 3, 2, 0, 0, 24 * 3 + 24 + 18, {2, 46, 79}, {44, 33, 24}, false},
        LayoutCase{"fixed_height_scrolls", 10, -1, -1, 100, 100, {2, 26}, {24, 24}, true},
        LayoutCase{"fixed_height_room", 3, -1, -1, 100, 100, {2, 26, 50}, {24, 24, 24}, false},
        LayoutCase{"no_rows", 0, -1, -1, 0, 4, {}, {}, false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.label; });

struct KeyCase
{
    const char* label;
    int rows;
    int current;
    UINT key;
    int currentAfter;
    bool closed;
    std::vector<std::pair<WPARAM, LPARAM>> reports;
};

class PopupListKeyTest : public PopupListTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(PopupListKeyTest, KeyMovesClosesOrReports)
{
    const KeyCase& c = GetParam();
    CPopupList* list = Owner().Open(191, 0, Rows(c.rows));
    if (c.current >= 0)
        list->SetCurrentItem(c.current);
    ASSERT_EQ(list->GetCurrentItem(), c.current);
    HWND hList = list->GetSafeHwnd();
    PostKey(hList, c.key);
    // A close is posted while the key is handled: it is waited for, or a marker posted now comes
    // behind where it would be.
    if (c.closed)
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(!IsWindow(hList), c.closed);
    if (!c.closed)
        EXPECT_EQ(list->GetCurrentItem(), c.currentAfter);
    EXPECT_EQ(Owner().reports, c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PopupListKeyTest,
    ::testing::Values(KeyCase{"up_on_first_closes", 3, 0, VK_UP, 0, true, {}},
                      KeyCase{"up_moves_back", 3, 2, VK_UP, 1, false, {}},
                      KeyCase{"down_moves_on", 3, 0, VK_DOWN, 1, false, {}},
                      KeyCase{"down_on_last_stays", 3, 2, VK_DOWN, 2, false, {}},
                      KeyCase{"enter_reports_and_owner_closes", 3, 1, VK_RETURN, 1, true, {{11, 1}}},
                      KeyCase{"enter_without_rows_reports_nothing", 0, -1, VK_RETURN, -1, false, {}},
                      KeyCase{"up_without_rows", 0, -1, VK_UP, -1, false, {}},
                      KeyCase{"down_without_rows", 0, -1, VK_DOWN, -1, false, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.label; });

TEST_F(PopupListTest, IndexesOutsideTheRowsChangeNothing)
{
    CPopupList* list = Owner().Open(191, 0, Rows(3));
    list->SetCurrentItem(2);
    for (int index : {-1, 3, -1000})
    {
        CString text;
        int image = 0;
        EXPECT_FALSE(list->DeleteItem(index)) << index;
        EXPECT_FALSE(list->GetItemName(index, text));
        EXPECT_FALSE(list->GetItemDesc(index, text));
        EXPECT_FALSE(list->GetItemValue(index, text));
        EXPECT_FALSE(list->GetItemImage(index, image, text));
        list->SetCurrentItem(index);
    }
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetCurrentItem(), 2);
    // Deleting the current last row makes the one before it current.
    EXPECT_TRUE(list->DeleteItem(2));
    EXPECT_EQ(list->GetCurrentItem(), 1);
    CString name;
    EXPECT_TRUE(list->GetItemName(1, name));
    EXPECT_EQ(name, CString(L"行1"));
}

TEST_F(PopupListTest, WheelScrollsByItsDeltaAndHitTestsFollowTheOffset)
{
    CPopupList* list = Owner().Open(191, 100, Rows(10));
    HWND hList = list->GetSafeHwnd();
    ASSERT_EQ(list->GetContentHeight(), 244);
    POINT screen = {50, 10};
    ClientToScreen(hList, &screen);
    // Position = position - delta, kept within 0..range; offset = 144 x position / 244.
    struct Step
    {
        short delta;
        int pos;
        int offset;
        int rowAtY10;  // (10 + offset - 2) / 24
    };
    for (const Step& step : {Step{-120, 120, 70, 3}, Step{-240, 244, 144, 6}, Step{600, 0, 0, 0}})
    {
        SendMessageW(hList, WM_MOUSEWHEEL, MAKEWPARAM(0, step.delta), MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(list->GetScrollBar()->GetScrollCurrentPos(), step.pos) << step.delta;
        EXPECT_EQ(list->GetScrollOffset(), step.offset) << step.delta;
        EXPECT_EQ(list->HitTest(CPoint(50, 10)), step.rowAtY10) << step.delta;
    }
    // The scroll bar's own column is no row.
    EXPECT_EQ(list->HitTest(CPoint(186, 10)), -1);
}

TEST_F(PopupListTest, ClickOnTheCurrentRowReportsAndTheOwnerClosesTheList)
{
    CPopupList* list = Owner().Open(191, 0, Rows(4));
    HWND hList = list->GetSafeHwnd();
    PostMove(hList, CPoint(60, 2 + 24 * 2 + 10));
    EXPECT_EQ(list->GetCurrentItem(), 2);
    PostClick(hList, CPoint(60, 2 + 24 * 2 + 10));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
    ASSERT_EQ(Owner().reports.size(), 1u);
    EXPECT_EQ(Owner().reports[0], std::make_pair(WPARAM(11), LPARAM(2)));
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
}

TEST_F(PopupListTest, ClickBelowTheRowsReportsNothing)
{
    CPopupList* list = Owner().Open(191, 200, Rows(2));
    HWND hList = list->GetSafeHwnd();
    PostClick(hList, CPoint(60, 150));
    EXPECT_TRUE(Owner().reports.empty());
    EXPECT_TRUE(IsWindow(hList));
}

TEST_F(PopupListTest, DeleteButtonReportsTheRowWhichTheOwnerRemoves)
{
    std::wstring del = env.Fw().File(L"del.png");
    ASSERT_TRUE(mt_windows::WritePicture(del, 64, 16, RGB(200, 0, 0)));  // four 16 x 16 frames
    CPopupList* list = Owner().Open(191, 0, Rows(3));
    ASSERT_TRUE(list->SetDeleteImageFile(del.c_str()));
    HWND hList = list->GetSafeHwnd();
    PostMove(hList, CPoint(60, 2 + 24 + 10));
    ASSERT_EQ(list->GetCurrentItem(), 1);
    CRect rcDelete = list->GetDeleteButtonRect();
    EXPECT_EQ(rcDelete, CRect(191 - 16 - 9, 26 + 4 + 1, 191 - 9, 26 + 4 + 1 + 16));
    CPoint onDelete = rcDelete.CenterPoint();
    PostMove(hList, onDelete);
    EXPECT_EQ(list->GetDeleteState(), 1);
    PostPress(hList, onDelete);
    EXPECT_EQ(list->GetDeleteState(), 2);
    PostMove(hList, CPoint(onDelete.x + 1, onDelete.y));  // a little jitter keeps the press
    EXPECT_EQ(list->GetDeleteState(), 2);
    PostRelease(hList, onDelete);
    ASSERT_EQ(Owner().reports.size(), 1u);
    // A choice would have closed the list: stop here if that happened.
    ASSERT_EQ(Owner().reports[0], std::make_pair(WPARAM(12), LPARAM(1)));
    EXPECT_EQ(list->GetItemCount(), 2);
    CString name;
    list->GetItemName(1, name);
    EXPECT_EQ(name, CString(L"行2"));
    EXPECT_TRUE(IsWindowVisible(hList));
}

TEST_F(PopupListTest, ZeroRowsAreFourPixelsAndReportNothing)
{
    CPopupList* list = Owner().Open(191, 0, {});
    HWND hList = list->GetSafeHwnd();
    RECT rc;
    GetWindowRect(hList, &rc);
    EXPECT_EQ(rc.bottom - rc.top, 4);
    PostClick(hList, CPoint(50, 2));
    PostKey(hList, VK_RETURN);
    EXPECT_TRUE(Owner().reports.empty());
}

// A list without "height" and with far more rows than fit the screen: filled row by row (the time
// that takes is menus_list_bench's), only the rows in view drawn, and it still takes keys.
TEST_F(PopupListTest, HundredThousandRowsWithoutHeight)
{
    SetCursorPos(0, 0);
    std::vector<std::pair<std::wstring, std::wstring>> rows(100000, std::make_pair(L"行", L""));
    CPopupList* list = Owner().Open(191, 0, rows);
    EXPECT_EQ(list->GetContentHeight(), 24 * 100000 + 4);
    EXPECT_EQ(list->GetItemRect(99999), CRect(2, 2 + 24 * 99999, 189, 2 + 24 * 100000));
    HWND hList = list->GetSafeHwnd();
    RECT rc;
    GetClientRect(hList, &rc);
    InvalidateRect(hList, nullptr, TRUE);
    ASSERT_TRUE(mt_windows::PumpUntilSettled(hList));
    EXPECT_LE(list->GetLastDrawnRowCount(), rc.bottom / 24 + 2);
    PostKey(hList, VK_DOWN);
    EXPECT_EQ(list->GetCurrentItem(), 1);
}

// Each row keeps its own image through growth and deletes: the rows left still show theirs.
TEST_F(PopupListTest, RowImagesSurviveGrowthAndDeletes)
{
    std::wstring image = env.Fw().File(L"row.png");
    ASSERT_TRUE(mt_windows::WritePicture(image, 20, 20, RGB(0, 160, 0)));
    CPopupList* list = Owner().Open(191, 0, Rows(40), image);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(list->DeleteItem(5));
    ASSERT_EQ(list->GetItemCount(), 10);
    HWND hList = list->GetSafeHwnd();
    InvalidateRect(hList, nullptr, TRUE);
    RECT rc;
    GetWindowRect(hList, &rc);
    // Row 9's image square: (left + 1, top + 2), side 20; read once the screen shows it.
    CRect row = list->GetItemRect(9);
    PumpUntil(
        [&] {
            return mt_windows::ScreenShot(rc).At(rc.left + row.left + 10, rc.top + row.top + 12) == RGB(0, 160, 0);
        },
        mt_test::kHangMs);
    mt_windows::ScreenShot shot(rc);
    EXPECT_EQ(shot.At(rc.left + row.left + 10, rc.top + row.top + 12), RGB(0, 160, 0));
}

// The combo box's list is this list: it opens under the box, and a chosen row becomes its value.
TEST(PopupListComboTest, ComboBoxOpensTheFrameworkListAndTakesTheChoice)
{
    OwnerOptions options;
    options.body = LR"(<combobox name="combo" pos="20,20,200,44" value="b">
<item name="甲" value="a"/><item name="乙" value="b"/><item name="丙" value="c"/>
</combobox>)";
    OwnerDialogTest env(options);
    ASSERT_NE(env.Owner(), nullptr);
    auto* combo = dynamic_cast<CDuiComboBox*>(env.Owner()->FindControl(L"combo"));
    ASSERT_NE(combo, nullptr);
    PostClick(env.OwnerWnd(), CPoint(60, 30));
    ASSERT_TRUE(PumpUntil([] { return VisiblePopups().size() == 1; }, mt_test::kHangMs));
    HWND hList = VisiblePopups()[0];
    auto* list = dynamic_cast<CPopupList*>(PopupOf(hList));
    ASSERT_NE(list, nullptr);
    list->SetAttribute(L"autoclose", L"0", FALSE);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetCurrentItem(), 1);  // the row of the combo box's value
    RECT rcList;
    GetWindowRect(hList, &rcList);
    EXPECT_EQ(rcList.right - rcList.left, 180);
    EXPECT_EQ(rcList.bottom - rcList.top, 24 * 3 + 4);

    env.Handler()->calls.clear();
    PostMove(hList, CPoint(60, 2 + 48 + 10));
    PostClick(hList, CPoint(60, 2 + 48 + 10));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hList); }, mt_test::kHangMs));
    EXPECT_EQ(combo->GetComboValue(), CString(L"c"));
    EXPECT_EQ(combo->GetTitle(), CString(L"丙"));
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
}

}  // namespace
