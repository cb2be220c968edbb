// The list control: attributes, XML rows, one-line and two-line rows, link and time places, links
// that queue their actions, boxes, and the row bookkeeping faults it shares with the grid.
#include <gtest/gtest.h>

#include <climits>

#include "GridFixtures.h"
#include "RecordingActionServices.h"
#include "framework/controls/Area.h"

using grid_test::CountPixels;
using grid_test::SkinFolder;
using mt_test::RecordingActionServices;
using mt_test::TestDialogHost;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Builds a list from XML through the host. The static_cast relies on the XML's root tag being
// listctrl, and callers check only for null.
CDuiListCtrl* LoadList(TestDialogHost& host, const wchar_t* pszXml)
{
    return static_cast<CDuiListCtrl*>(host.AddFromXml(pszXml));
}

// Builds an empty list in code, without XML. The row height goes through the same attribute path
// that XML uses. The rect starts at the origin, so the tests' host coordinates are also list
// coordinates. The default of 30 gives ten rows in the 300 pixel height.
CDuiListCtrl* AddList(TestDialogHost& host, int nRowHeight = 30)
{
    auto* pList = host.Add(new CDuiListCtrl(nullptr, &host));
    CString strHeight;
    strHeight.Format(L"%d", nRowHeight);
    pList->SetAttribute(L"row-height", strHeight, TRUE);
    pList->SetRect(CRect(0, 0, 400, 300));
    return pList;
}

}  // namespace

// One row of the attribute table. The name and value go to SetAttribute, hr is the result it must
// return, and read pulls the stored value back as a long long so that every getter fits one
// column.
struct ListAttributeCase
{
    const wchar_t* pszName;
    const wchar_t* pszValue;
    HRESULT hr;
    long long (*read)(const CDuiListCtrl&);
    long long nExpected;
};

class ListAttributes : public ::testing::TestWithParam<ListAttributeCase>
{
};

// Each case starts from a fresh list that has no XML, so a rejected value leaves the default in
// place. For example, row-height "0" or "abc" returns E_FAIL and the height still reads 50. On
// success this control returns 1.
TEST_P(ListAttributes, ResultAndStoredValue)
{
    SkinFolder skin;
    TestDialogHost host;
    auto* pList = host.Add(new CDuiListCtrl(nullptr, &host));
    const ListAttributeCase& c = GetParam();
    EXPECT_EQ(c.hr, pList->SetAttribute(c.pszName, c.pszValue, TRUE)) << c.pszName << "=" << c.pszValue;
    EXPECT_EQ(c.nExpected, c.read(*pList)) << c.pszName << "=" << c.pszValue;
}

long long ListWrap(const CDuiListCtrl& l) { return l.GetWrap(); }
long long ListDownRow(const CDuiListCtrl& l) { return l.GetDownRowFlag(); }
long long ListRowTip(const CDuiListCtrl& l) { return l.GetRowTip(); }
long long ListRowHeight(const CDuiListCtrl& l) { return l.GetRowHeight(); }
// -1 means no check image was loaded, which keeps a failed load apart from an image of width zero.
long long ListCheck(const CDuiListCtrl& l) { return l.GetCheckImage() ? l.GetCheckSize().cx : -1; }
long long ListCrTitle(const CDuiListCtrl& l) { return l.GetColor(L"crtitle"); }

// wrap and down-row take numbers only: "true" is accepted with result 1 but stores 0. The
// valign-header row only checks the E_FAIL result, and ListWrap serves as a reader that must still
// see 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ListAttributes,
    ::testing::Values(ListAttributeCase{L"wrap", L"true", 1, ListWrap, 0},
                      ListAttributeCase{L"wrap", L"1", 1, ListWrap, 1},
                      ListAttributeCase{L"down-row", L"true", 1, ListDownRow, 0},
                      ListAttributeCase{L"down-row", L"2", 1, ListDownRow, 2},
                      ListAttributeCase{L"row-tip", L"true", 1, ListRowTip, 0},
                      ListAttributeCase{L"row-height", L"0", E_FAIL, ListRowHeight, 50},
                      ListAttributeCase{L"row-height", L"abc", E_FAIL, ListRowHeight, 50},
                      ListAttributeCase{L"row-height", L"20", 1, ListRowHeight, 20},
                      ListAttributeCase{L"img-check", L"skin:chk", 1, ListCheck, 14},
                      ListAttributeCase{L"img-check", L"nosuch.png", E_FAIL, ListCheck, -1},
                      ListAttributeCase{L"crtitle", L"255,0,0", 1, ListCrTitle, 0xFFFF0000},
                      ListAttributeCase{L"valign-header", L"top", E_FAIL, ListWrap, 0}));

// A row's title has "[colname]" expanded into a string, while time and link1 keep their brackets
// as written. A row with no check attribute reads -1, meaning no box, and an image file that
// cannot be found leaves image null rather than failing the row.
TEST(ListXml, RowsTakeTheirAttributes)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiListCtrl* pList = LoadList(host,
                                   L"<listctrl pos=\"0,0,400,300\" image=\"strip.png\" img-count=\"4\">"
                                   L"<row id=\"a\" title=\"[colname]\" content=\"c\" time=\"[colname]\" check=\"1\" image=\"3\" right-img=\"skin:ico\""
                                   L" crtext=\"00FF00\" link1=\"[l1]\" linkaction1=\"link:1\" link2=\"l2\" linkaction2=\"link:2\"/>"
                                   L"<row image=\"missing.png\"/></listctrl>");
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(2, pList->GetRowCount());
    const ListRowRecord* pRow = pList->GetRow(0);
    EXPECT_EQ(CString(L"a"), pRow->id);
    EXPECT_EQ(CString(L"名称"), pRow->title);
    EXPECT_EQ(CString(L"[colname]"), pRow->time) << "the time is not expanded";
    EXPECT_EQ(CString(L"[l1]"), pRow->link1);
    EXPECT_EQ(CString(L"link:2"), pRow->linkAction2);
    EXPECT_EQ(1, pRow->check);
    EXPECT_EQ(3, pRow->imageIndex);
    EXPECT_EQ(16, pRow->sizeImage.cx);
    EXPECT_TRUE(pRow->rightImage);
    EXPECT_TRUE(pRow->hasTextColor);
    // The hex form "00FF00" is stored with a full alpha byte, so it reads back as 0xFF00FF00.
    EXPECT_EQ(0xFF00FF00u, pRow->clrText);
    EXPECT_EQ(-1, pList->GetRow(1)->check);
    EXPECT_FALSE(pList->GetRow(1)->image);
    EXPECT_FALSE(pList->IsSingleLine());
    EXPECT_TRUE(pList->GetArea() != nullptr);
    // The area child is 8 pixels narrower than the 400 pixel list. The link test below uses the
    // same 392 as its right edge.
    EXPECT_EQ(CRect(0, 0, 392, 300), pList->GetArea()->GetRect());
}

// A list whose only row has a title stays in one-line mode and centres the title in the whole 60
// pixel row, so red reaches the lower half. The first row with content switches every row to
// two-line layout, and ClearRows does not switch back.
TEST(ListDraw, OneLineModeEndsForGoodWithTheFirstRowThatHasContent)
{
    SkinFolder skin;
    TestDialogHost host;
    host.SetBackground(RGB(255, 255, 255));
    CDuiListCtrl* pList = LoadList(host,
                                   L"<listctrl pos=\"0,0,400,300\" row-height=\"60\" valign=\"middle\" font-title=\"bigtitle\" crtitle=\"255,0,0\""
                                   L" bk-transparent=\"0\"><row title=\"WWWWW\"/></listctrl>");
    ASSERT_NE(nullptr, pList);
    host.Move(200, 290);  // row 0 is no longer the hover row
    host.Paint();
    EXPECT_TRUE(pList->IsSingleLine());
    EXPECT_GT(CountPixels(host, CRect(0, 32, 300, 60), kRed, 60), 0) << "centred in the whole row";
    // Position -1 appends the row, and the third string is its content.
    pList->InsertRow(-1, L"", L"second", L"content", L"", -1, 0, L"", -1, L"", L"", L"", L"", L"", -1);
    host.Paint();
    EXPECT_FALSE(pList->IsSingleLine());
    EXPECT_GT(CountPixels(host, CRect(0, 0, 300, 30), kRed, 60), 20);
    EXPECT_EQ(0, CountPixels(host, CRect(0, 32, 300, 60), kRed, 60)) << "the title keeps to the upper half";
    pList->ClearRows();
    EXPECT_FALSE(pList->IsSingleLine());
}

// Row 0 is the default hover row, so the checks look at row 1, which with a row height of 40 spans
// y 40 to 80. Row 2 has the same long title but no time or links, which is why only row 1's title
// is cut.
TEST(ListDraw, LinksSitAtTheRightEndWithTheTimeLeftOfThem)
{
    SkinFolder skin;
    TestDialogHost host;
    host.SetBackground(RGB(255, 255, 255));
    CDuiListCtrl* pList = LoadList(host,
                                   L"<listctrl pos=\"0,0,400,300\" row-height=\"40\" font=\"bigtitle\" crtext=\"0,0,255\" crtitle=\"255,0,0\""
                                   L" bk-transparent=\"0\">"
                                   L"<row title=\"hover row\"/>"
                                   L"<row title=\"WWWWWWWWWWWWWWWW\" time=\"12:00\" right-img=\"icon.png\""
                                   L" link1=\"L1\" linkaction1=\"link:one\" link2=\"LINK2\" linkaction2=\"link:two\"/>"
                                   L"<row title=\"WWWWWWWWWWWWWWWW\"/>"
                                   L"</listctrl>");
    ASSERT_NE(nullptr, pList);
    host.Paint();
    const ListRowRecord* pRow = pList->GetRow(1);
    // V is the area's right edge and R the right image's width. Worked numbers: 392 - 21 - 10 =
    // 361 is link 2's right edge, and link 1 ends 10 pixels before link 2 begins.
    const int V = 392, R = 21;
    EXPECT_EQ(V - R - 10, pRow->rcLink2.right) << "link 2 at the right end, left of the right image";
    EXPECT_EQ(pRow->rcLink2.left - 10, pRow->rcLink1.right);
    EXPECT_GE(pRow->rcLink1.top, 40);
    EXPECT_LE(pRow->rcLink1.bottom, 80);
    EXPECT_EQ(grid_test::kIconColor, host.Pixel(V - 11, 60));
    // The time, in the text colour, ends left of link 1.
    EXPECT_GT(CountPixels(host, CRect(pRow->rcLink1.left - 70, 40, pRow->rcLink1.left - 2, 80), kBlue, 60), 10);
    EXPECT_TRUE(pRow->titleCut) << "narrowed by the time and the links";
    EXPECT_FALSE(pList->GetRow(2)->titleCut);
}

// The pointer is moved twice before the press, and hotLink 1 marks the second link, counted from
// zero. The press sends message 1 to the host, with wParam 1 and lParam 1. It also queues exactly
// one task with message 2, the same wParam and lParam, the control's name and the link's action
// text.
TEST(ListInput, APressOnLinkTwoSendsItsIndexAndQueuesItsAction)
{
    SkinFolder skin;
    RecordingActionServices services;
    TestDialogHost host;
    CDuiListCtrl* pList = LoadList(host,
                                   L"<listctrl name=\"list\" pos=\"0,0,400,300\" row-height=\"40\"><row title=\"a\"/>"
                                   L"<row title=\"b\" link1=\"one\" linkaction1=\"link:one\" link2=\"two\" linkaction2=\"link:two\"/></listctrl>");
    ASSERT_NE(nullptr, pList);
    host.Paint();
    CRect rcLink = pList->GetRow(1)->rcLink2;
    CPoint point = rcLink.CenterPoint();
    host.Move(point.x, point.y);
    host.Move(point.x, point.y + 1);
    EXPECT_EQ(1, pList->GetRow(1)->hotLink);
    host.Down(point.x, point.y + 1);
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_EQ(1u, host.messages[0].uMsg);
    EXPECT_EQ(1u, host.messages[0].wParam);
    EXPECT_EQ(1, host.messages[0].lParam);
    int nTasks = 0;
    for (const auto& call : services.calls)
    {
        if (call.strWhat != L"task")
            continue;
        ++nTasks;
        EXPECT_EQ(2u, call.uMsg);
        EXPECT_EQ(1u, call.wParam);
        EXPECT_EQ(1, call.lParam);
        EXPECT_EQ(L"list", call.strName);
        EXPECT_EQ(L"link:two", call.strText);
    }
    EXPECT_EQ(1, nTasks);
    services.Clear();
    // Neither of these direct RunAction calls may add a task.
    pList->RunAction(pList->GetID(), 1, 9, 0);  // the row is gone
    pList->RunAction(pList->GetID(), 1, 0, 1);  // a row without links
    // The check passes whether nothing at all was recorded or only calls of other kinds were.
    EXPECT_TRUE(services.calls.empty() || services.Kinds().find(L"task") == std::wstring::npos);
}

// With a row height of 30, point (7,40) lies in row 1, whose check value of 7 is out of range. The
// press alone sends nothing and the release sends {4,1}. The double click then sends {3,-1}, and
// its release toggles back, sending {4,0}.
TEST(ListInput, BoxesToggleOnReleaseAndADoubleClickOnOneSendsThree)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiListCtrl* pList = LoadList(host,
                                   L"<listctrl pos=\"0,0,400,300\" row-height=\"30\" img-check=\"check.png\"><row check=\"0\" title=\"a\"/>"
                                   L"<row check=\"7\" title=\"b\"/></listctrl>");
    ASSERT_NE(nullptr, pList);
    host.Paint();
    EXPECT_EQ(grid_test::kCheckColors[0], host.Pixel(7, 40)) << "an odd state draws unchecked";
    host.Move(7, 40);
    host.Down(7, 40);
    host.Up(7, 40);
    host.DblClick(7, 40);
    host.Up(7, 40);
    std::vector<std::pair<UINT, LPARAM>> sent;
    for (const auto& message : host.messages)
        sent.emplace_back(message.uMsg, message.lParam);
    EXPECT_EQ((std::vector<std::pair<UINT, LPARAM>>{{4, 1}, {3, -1}, {4, 0}}), sent);

    // A row set to no box after a paint never toggles.
    pList->SetRowCheck(0, -1);
    host.messages.clear();
    host.Move(7, 10);
    host.Click(7, 10);
    EXPECT_EQ(-1, pList->GetRowCheck(0));
    EXPECT_EQ(nullptr, grid_test::FindMessage(host, pList->GetID(), 4));
}

// down-row 1 makes the list track the pressed row, and the click at y 100 lands in row 3. Deleting
// a row above it moves the index to 2, inserting at the front moves it to 3, and deleting the row
// itself resets it to -1.
TEST(ListRows, BookkeepingFollowsInsertsDeletesAndLimits)
{
    TestDialogHost host;
    CDuiListCtrl* pList = AddList(host);
    pList->SetAttribute(L"down-row", L"1", TRUE);
    for (int i = 0; i < 5; ++i)
        pList->InsertRow(-1, L"row");
    host.Paint();
    host.Click(100, 3 * 30 + 10);
    ASSERT_EQ(3, pList->GetDownRow());
    pList->DeleteRow(1);
    EXPECT_EQ(2, pList->GetDownRow());
    pList->InsertRow(0, L"front");
    EXPECT_EQ(3, pList->GetDownRow());
    pList->DeleteRow(3);
    EXPECT_EQ(-1, pList->GetDownRow());
    // Indices below zero, equal to the count, or at either int limit are all refused without
    // touching a row.
    for (int nBad : {-1, pList->GetRowCount(), INT_MAX, INT_MIN})
    {
        EXPECT_EQ(nullptr, pList->GetRow(nBad));
        EXPECT_EQ(-1, pList->GetRowCheck(nBad));
        EXPECT_FALSE(pList->DeleteRow(nBad));
        EXPECT_FALSE(pList->EnsureRowVisible(nBad));
    }
    pList->ClearRows();
    EXPECT_EQ(-1, pList->GetHoverRow());
    EXPECT_FALSE(pList->GetVScrollBar()->GetVisible());

    // At a row height of 1000000, 2147 rows total 2,147,000,000 pixels, which fits in an int. A
    // 2148th row would make 2,148,000,000, past INT_MAX, so InsertRow refuses it with -1 and the
    // count stays 2147.
    ASSERT_EQ(1, pList->SetAttribute(L"row-height", L"1000000", TRUE));
    for (int i = 0; i < 2147; ++i)
        ASSERT_EQ(i, pList->InsertRow(-1, L"r"));
    EXPECT_EQ(-1, pList->InsertRow(-1, L"one too many"));
    EXPECT_EQ(2147, pList->GetRowCount());
}

// There are 100 rows of 24 pixels in a 300 pixel view, scrolled to the end. Deleting 60 from the
// front leaves 40 rows, still taller than the view at 960 pixels, so the view stays pinned at the
// bottom with row 39 last. The cache never grows past the view plus one row.
TEST(ListDraw, DeletingRowsWhileScrolledToTheBottomKeepsTheLastRowAtTheBottom)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiListCtrl* pList = AddList(host, 24);
    pList->SetAttribute(L"crsep", L"0,0,255", TRUE);
    for (int i = 0; i < 100; ++i)
        pList->InsertRow(-1, L"r");
    pList->SetVScrollPos(pList->GetVScrollBar()->GetScrollMaxRange());
    host.Paint();
    EXPECT_EQ(99, pList->GetLastViewRow());
    for (int i = 0; i < 60; ++i)
        pList->DeleteRow(0);
    host.Paint();
    EXPECT_LE(pList->GetFirstViewRow(), pList->GetLastViewRow());
    EXPECT_EQ(39, pList->GetLastViewRow());
    EXPECT_LE(pList->GetCacheHeight(), 300 + 24);
    // Separators every 24 pixels down to the bottom: rows fill the list.
    EXPECT_GT(CountPixels(host, CRect(10, 276, 20, 300), kBlue, 8), 0);
}

// Before any mouse move, row 0 is drawn with the hover fill. A move to y 45 hands the fill to row
// 1.
TEST(ListDraw, RowZeroIsTheHoverRowUntilTheMouseMoves)
{
    TestDialogHost host;
    CDuiListCtrl* pList = AddList(host);
    pList->SetAttribute(L"crrowhover", L"255,0,0", TRUE);
    pList->InsertRow(-1, L"a");
    pList->InsertRow(-1, L"b");
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(300, 15));
    EXPECT_NE(kRed, host.Pixel(300, 45));
    host.Move(300, 45);
    host.Paint();
    EXPECT_NE(kRed, host.Pixel(300, 15));
    EXPECT_EQ(kRed, host.Pixel(300, 45));
}

// Row 0 carries the default hover fill. After the scroll position is set to its maximum, row 99 is
// in view and no red may remain anywhere in the rows.
TEST(ListDraw, ABarPositionSetFromOutsideShowsTheNewRowsOverTheAreaChild)
{
    TestDialogHost host;
    CDuiListCtrl* pList = AddList(host);
    pList->SetAttribute(L"crrowhover", L"255,0,0", TRUE);
    for (int i = 0; i < 100; ++i)
        pList->InsertRow(-1, L"r");
    host.Paint();
    ASSERT_EQ(kRed, host.Pixel(200, 15));
    // The panel's position setter asks for a copy only; the rows under it moved all the same.
    pList->SetVScrollPos(pList->GetVScrollBar()->GetScrollMaxRange());
    host.Paint();
    EXPECT_EQ(99, pList->GetLastViewRow());
    EXPECT_EQ(0, CountPixels(host, CRect(0, 0, 390, 300), kRed, 8));
}
