// The boot speed-up page in our main dialog on Xvfb, with a recording fake optimiser behind the real
// clients: rows from request 21, the row the user touched (never the row the mouse last crossed),
// the engine first, the counts, the filter, the folder, and pictures decoded once per path and
// shared by the rows, which no row's drawing changes.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PageHarness.h"
#include "WindowsFixture.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerKaijijiashu.h"
#include "face/source/RowButton.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/DuiSystem.h"
#include "framework/controls/CheckStateButton.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "platform/HandleOwners.h"

namespace {

// The three grids the rows land in: items of kind 1 go to kStartGrid, kind 2 to kTaskGrid and kind
// 3 to kServiceGrid, as the first test checks. Kind 7 has no grid of its own.
const wchar_t kStartGrid[] = L"gridctrl_qidongxiang";
const wchar_t kTaskGrid[] = L"gridctrl_jihuarenwu";
const wchar_t kServiceGrid[] = L"gridctrl_yingyongruanjianfuwu";

// Column 4 of a row holds the row's buttons: index 0 is the switch named jinzhiqidong and index 1
// is the menu button. Returns null for a null grid, a missing cell or an index past the cell's
// controls, so callers can assert on the result.
CControlBase* CellButton(CDuiGridCtrlMorvel* pGrid, int nRow, size_t nIndex)
{
    GridItemRecord* pCell = pGrid ? pGrid->GetItem(nRow, 4) : nullptr;
    return pCell && pCell->controls.size() > nIndex ? pCell->controls[nIndex] : nullptr;
}

// Row ids are the page's item numbers as decimal text. Items are numbered in arrival order, so the
// second item sent (e.g. fake id 102) has id "2". Returns -1 when no row has that number, which
// the tests use to show a row has left the grid.
int RowOfId(CDuiGridCtrlMorvel* pGrid, int nNumber)
{
    CString id;
    id.Format(L"%d", nNumber);
    for (int i = 0; pGrid && i < pGrid->GetRowCount(); ++i)
        if (pGrid->GetRow(i)->id == id)
            return i;
    return -1;
}

CString Cell(CDuiGridCtrlMorvel* pGrid, int nRow, int nColumn)
{
    GridItemRecord* pItem = pGrid->GetItem(nRow, nColumn);
    return pItem ? pItem->title : CString(L"<none>");
}

// The switch picture's first frame: green while the item starts, grey while it does not.
bool SwitchShowsOn(CControlBase* pButton)
{
    // Any control that is not a CRowButton, or a picture that is not a GDI+ Bitmap, reads as off.
    auto* pRow = dynamic_cast<CRowButton*>(pButton);
    auto* pBitmap = pRow ? dynamic_cast<Gdiplus::Bitmap*>(pRow->GetImage()) : nullptr;
    if (!pBitmap)
        return false;
    Gdiplus::Color color;
    pBitmap->GetPixel(20, 12, &color);
    // The pixel at (20, 12) counts as green when its green channel exceeds its red channel by more
    // than 60. For example, R 46 and G 184 passes, while an equal grey such as 128/128/128 does
    // not.
    return color.GetG() > color.GetR() + 60;
}

// Every pixel of the picture as 32-bit ARGB; empty when it cannot be read.
std::vector<UINT32> Pixels(Gdiplus::Image* pImage)
{
    auto* pBitmap = dynamic_cast<Gdiplus::Bitmap*>(pImage);
    if (!pBitmap)
        return {};
    // Locks the whole bitmap converted to 32bpp ARGB, so pictures of any stored format compare as
    // the same kind of values.
    Gdiplus::Rect rc(0, 0, static_cast<INT>(pBitmap->GetWidth()), static_cast<INT>(pBitmap->GetHeight()));
    Gdiplus::BitmapData data;
    if (pBitmap->LockBits(&rc, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return {};
    std::vector<UINT32> pixels;
    for (INT y = 0; y < rc.Height; ++y)
    {
        // Stride is the byte length of a locked line and can exceed Width*4. Each line is
        // therefore reached through the byte pointer, and only Width pixels are taken from it.
        const auto* pLine = reinterpret_cast<const UINT32*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        pixels.insert(pixels.end(), pLine, pLine + rc.Width);
    }
    pBitmap->UnlockBits(&data);
    return pixels;
}

// Writes an icon file under the program folder's icon folder (a copy of the fallback icon).
void PlaceIcon(const PageHarness& h, const wchar_t* pszName)
{
    // The page looks icons up by the program's file name with its last extension replaced by .ico,
    // so "b.setup.ico" serves C:\a\b.setup.exe. Copying dui1.ico over an existing file is allowed
    // (FALSE).
    std::wstring folder = h.Folder() + L"DARuvuRA\\skins\\ExeIcon\\";
    CopyFileW((folder + L"dui1.ico").c_str(), (folder + pszName).c_str(), FALSE);
}

class BootPage : public ::testing::Test
{
protected:
    PageHarness h;
    // Set by OpenWith. Null until then, and the tests that call h.Open themselves set it directly.
    CDuiHandlerKaijijiashu* page = nullptr;

    void OpenWith(const std::vector<RunItemRecord>& items)
    {
        // Opens page "6" of the dialog, which is the boot page. The items are sent only after the
        // page exists, and one Paint follows so that rows and their buttons are laid out before
        // any test reads rows or pixels.
        h.Open(L"6");
        page = h.BootPage();
        ASSERT_NE(page, nullptr);
        for (const RunItemRecord& item : items)
            h.SendRunItem(item);
        h.Paint();
    }
    // Calls the page's message handler as the dialog would after a button release on the named
    // control, without moving or clicking the mouse.
    void Route(const wchar_t* pszName, UINT uID = 0) { page->OnDuiMessage(uID, pszName, MSG_BUTTON_UP, 0, 0); }
};

TEST_F(BootPage, EachKindLandsInItsGridWithItsTexts)
{
    PlaceIcon(h, L"b.setup.ico");
    RunItemRecord deleteAdvice = MakeRunItem(5, 1, 0, L"Gone", L"C:\\a\\gone.exe");
    // kPresent 0 together with kAdvice 2 gives the advice 建议删除 in the expected rows. The row stays
    // in the start grid with state 已禁用 and flag 1, as for any item whose state is 0.
    deleteAdvice.n[RunItemRecord::kPresent] = 0;
    deleteAdvice.n[RunItemRecord::kAdvice] = 2;
    // Icons cover three cases. "b.setup.exe" has a placed b.setup.ico. "noext" has no extension.
    // "b/../x.exe" mixes separators and has no x.ico. Both of the last two must fall back to
    // dui1.ico.
    OpenWith({MakeRunItem(1, 1, 1, L"Setup", L"C:\\a\\b.setup.exe"), MakeRunItem(2, 2, 1, L"Task", L"C:\\a\\t.exe"),
              MakeRunItem(3, 3, 0, L"Service", L"C:\\a\\s.exe"), MakeRunItem(4, 7, 1, L"Other", L"C:\\a\\o.exe"),
              deleteAdvice, MakeRunItem(6, 1, 1, L"NoDot", L"C:\\a\\noext"),
              MakeRunItem(7, 1, 1, L"Slash", L"C:\\a\\b/../x.exe")});

    struct Row
    {
        const wchar_t* grid;
        int number;
        const wchar_t* title;
        const wchar_t* advice;
        const wchar_t* state;
        int flag;
        const wchar_t* icon;  // below the icon folder
    };
    const Row rows[] = {
        {kStartGrid, 1, L"Setup", L"可以禁止", L"已开启", 0, L"b.setup.ico"},
        {kTaskGrid, 2, L"Task", L"可以禁止", L"已开启", 0, L"dui1.ico"},
        {kServiceGrid, 3, L"Service", L"可以禁止", L"已禁用", 1, L"dui1.ico"},
        {kStartGrid, 5, L"Gone", L"建议删除", L"已禁用", 1, L"dui1.ico"},
        {kStartGrid, 6, L"NoDot", L"可以禁止", L"已开启", 0, L"dui1.ico"},
        {kStartGrid, 7, L"Slash", L"可以禁止", L"已开启", 0, L"dui1.ico"},
    };
    const CString icons = CString(h.Folder().c_str()) + L"DARuvuRA\\skins\\ExeIcon\\";
    for (const Row& r : rows)
    {
        CDuiGridCtrlMorvel* pGrid = h.Grid(r.grid);
        int nRow = RowOfId(pGrid, r.number);
        ASSERT_GE(nRow, 0) << r.number;
        EXPECT_EQ(Cell(pGrid, nRow, 0), CString(r.title));
        // Column 0 carries the title as its title and the store's description string as its
        // content.
        EXPECT_EQ(pGrid->GetItem(nRow, 0)->content, page->Store().Find(r.number)->s[RunItemRecord::kDescription]);
        EXPECT_EQ(Cell(pGrid, nRow, 2), CString(r.advice)) << r.number;
        EXPECT_EQ(Cell(pGrid, nRow, 3), CString(r.state)) << r.number;
        EXPECT_EQ(pGrid->GetRow(nRow)->userFlag, r.flag) << r.number;
        // Pointer equality shows that the row holds the very picture cached for that icon path,
        // not a second decode of it.
        EXPECT_EQ(pGrid->GetRow(nRow)->image.get(), page->Pictures().Get(icons + r.icon).get()) << r.number;
        EXPECT_TRUE(pGrid->GetRow(nRow)->image) << r.number;
        CControlBase* pSwitch = CellButton(pGrid, nRow, 0);
        ASSERT_NE(pSwitch, nullptr);
        EXPECT_EQ(pSwitch->GetName(), CString(L"jinzhiqidong"));
        // userFlag 0 means started: the switch must show green exactly when the flag is 0.
        EXPECT_EQ(SwitchShowsOn(pSwitch), r.flag == 0) << r.number;
        ASSERT_NE(CellButton(pGrid, nRow, 1), nullptr);
        EXPECT_EQ(CellButton(pGrid, nRow, 1)->GetAction(), CString(L"menu:menu_qidongxiang"));
    }
    // Kind 7 is kept but shown and counted nowhere.
    EXPECT_NE(page->Store().Find(4), nullptr);
    // The start grid holds items 1, 5, 6 and 7. Item 4 (kind 7) stays in the store but in no grid
    // and no tab count.
    EXPECT_EQ(h.Grid(kStartGrid)->GetRowCount(), 4);
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(4)"));
    EXPECT_EQ(h.Title(L"kaijijiashuTabText1"), CString(L"计划任务(1)"));
    EXPECT_EQ(h.Title(L"kaijijiashuTabText3"), CString(L"应用软件服务(1)"));
    // A null record is no item.
    h.Send(L"tab.kaijijiashu", kRequestRunItem, nullptr);
    // All seven items, item 4 included, are still the only ones in the store.
    EXPECT_EQ(page->Store().Count(), 7u);
}

TEST_F(BootPage, ARowButtonActsOnItsOwnRowWhateverTheHoverRow)
{
    OpenWith({MakeRunItem(101, 1, 1, L"A", L"C:\\a\\a.exe"), MakeRunItem(102, 1, 1, L"B", L"C:\\a\\b.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    // The grid sees the mouse over row A's text; the press lands on B's switch.
    h.MoveTo(POINT{pGrid->GetRect().left + 60, pGrid->GetRect().top + pGrid->GetHeaderHeight() + 10});
    ASSERT_EQ(pGrid->GetHoverRow(), 0);
    // Press delivers the press to B's switch without the grid seeing the pointer move, which the
    // unchanged hover row below confirms.
    h.Press(CellButton(pGrid, 1, 0));
    EXPECT_EQ(pGrid->GetHoverRow(), 0);

    // The fake records the id the item was made with (102), while the store and grid use arrival
    // numbers (2). A switch press is recorded under slot 1, with enable 0 to disable.
    auto calls = h.fake.RunCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, 1);
    EXPECT_EQ(calls[0].enable, 0);
    EXPECT_EQ(calls[0].itemId, 102);
    EXPECT_EQ(Cell(pGrid, 1, 3), CString(L"已禁用"));
    EXPECT_EQ(Cell(pGrid, 0, 3), CString(L"已开启"));
    EXPECT_EQ(page->Store().Find(2)->n[RunItemRecord::kState], 0);
    EXPECT_EQ(page->Store().Find(1)->n[RunItemRecord::kState], 1);
    // Twice on the same row: disabled, then restored.
    h.Click(CellButton(pGrid, 1, 0));
    calls = h.fake.RunCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].enable, 1);
    EXPECT_EQ(calls[1].itemId, 102);
    EXPECT_EQ(Cell(pGrid, 1, 3), CString(L"已开启"));
    EXPECT_TRUE(SwitchShowsOn(CellButton(pGrid, 1, 0)));
}

TEST_F(BootPage, RowsShareButtonPicturesThatNoRowsDrawingChanges)
{
    OpenWith({MakeRunItem(151, 1, 1, L"A", L"C:\\a\\a.exe"), MakeRunItem(152, 1, 1, L"B", L"C:\\a\\b.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    const CString strFolder = DuiSystem::GetExePath();
    // The three button pictures are fetched from the shared cache by their full paths under the
    // exe folder. The asserts below compare the rows' pictures to them by pointer.
    Gdiplus::Image* pOn = page->Pictures().Get(strFolder + CDuiHandlerKaijijiashu::kEnabledImage).get();
    Gdiplus::Image* pOff = page->Pictures().Get(strFolder + CDuiHandlerKaijijiashu::kDisabledImage).get();
    Gdiplus::Image* pSettings = page->Pictures().Get(strFolder + CDuiHandlerKaijijiashu::kSettingsImage).get();
    auto* pSwitchA = dynamic_cast<CRowButton*>(CellButton(pGrid, 0, 0));
    auto* pSwitchB = dynamic_cast<CRowButton*>(CellButton(pGrid, 1, 0));
    ASSERT_TRUE(pOn && pOff && pSettings && pSwitchA && pSwitchB);
    EXPECT_EQ(pSwitchA->GetImage(), pOn);
    EXPECT_EQ(pSwitchB->GetImage(), pOn);
    for (int nRow : {0, 1})
        EXPECT_EQ(dynamic_cast<CRowButton*>(CellButton(pGrid, nRow, 1))->GetImage(), pSettings) << nRow;
    // A copy of the on picture's pixels, taken before any hover or press, against which the shared
    // bitmap is compared after drawing.
    const std::vector<UINT32> on = Pixels(pOn);
    ASSERT_FALSE(on.empty());

    // A is drawn hovered, then B hovered, pressed and switched off: B alone shows the other picture.
    h.MoveTo(pSwitchA);
    h.Paint();
    h.Click(pSwitchB);
    h.Paint();
    ASSERT_EQ(Cell(pGrid, 1, 3), CString(L"已禁用"));
    EXPECT_EQ(pSwitchB->GetImage(), pOff);
    EXPECT_EQ(pSwitchA->GetImage(), pOn);
    // Hover and press drawing on A and B must not have written into the shared on picture that A
    // still shows.
    EXPECT_EQ(Pixels(pOn), on);
    EXPECT_TRUE(SwitchShowsOn(pSwitchA));
    EXPECT_FALSE(SwitchShowsOn(pSwitchB));
}

// Clicks the named item of the open row menu of the button.
bool ChooseMenuItem(const PageHarness& h, CControlBase* pButton, const wchar_t* pszItem)
{
    // Each popup owned by the button is checked. Popups that lack the item, or are not open, are
    // skipped, so a closed popup from an earlier opening is never clicked.
    for (CDlgPopup* pPopup : CDlgPopup::FindOwnedBy(pButton))
    {
        CControlBase* pItem = pPopup->FindControlByName(pszItem);
        if (!pItem || !pPopup->IsOpened())
            continue;
        CRect rc = pItem->GetRect();
        // The centre of the item, in the popup's own client coordinates, which is what the popup's
        // mouse messages expect.
        LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        HWND hMenu = pPopup->GetDialogHwnd();
        // Sent: the item has its click before this goes on, however busy the machine is.
        SendMessageW(hMenu, WM_MOUSEMOVE, 0, at);
        SendMessageW(hMenu, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(hMenu, WM_LBUTTONUP, 0, at);
        // Messages posted while the click was handled, for instance by the page acting on the
        // choice, are run before returning, so callers can check results at once. Returns false
        // when no open popup has the item.
        mt_windows::PumpPosted();
        return true;
    }
    return false;
}

TEST_F(BootPage, TheMenuActsOnTheRowOfItsLastOpening)
{
    OpenWith({MakeRunItem(201, 1, 1, L"A", L"C:\\a\\a.exe"), MakeRunItem(202, 1, 1, L"B", L"C:\\a\\b.exe"),
              MakeRunItem(203, 1, 1, L"C", L"C:\\a\\c.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    CControlBase* pMenuA = CellButton(pGrid, 0, 1);
    // A, then B, then A again. The page must act on the row of the last opening, which is A, store
    // number 1, as GetMenuItemNumber shows.
    h.Click(pMenuA);
    h.Click(CellButton(pGrid, 1, 1));
    h.Click(pMenuA);
    EXPECT_EQ(page->GetMenuItemNumber(), 1);
    ASSERT_TRUE(ChooseMenuItem(h, pMenuA, L"item_shanchuciqidongxiang"));

    auto calls = h.fake.RunCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Deletion is recorded under slot 3, for fake id 201. Row "1" then leaves the grid and the tab
    // count drops from 3 to 2.
    EXPECT_EQ(calls[0].slot, 3);
    EXPECT_EQ(calls[0].itemId, 201);
    EXPECT_EQ(RowOfId(pGrid, 1), -1);
    EXPECT_EQ(pGrid->GetRowCount(), 2);
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(2)"));
}

TEST_F(BootPage, TheMenuAfterARefillActsOnTheRowWhoseButtonOpenedIt)
{
    // D is disabled: showing only enabled items moves every row below it up one.
    OpenWith({MakeRunItem(301, 1, 1, L"A", L"C:\\a\\a.exe"), MakeRunItem(302, 1, 0, L"D", L"C:\\a\\d.exe"),
              MakeRunItem(303, 1, 1, L"B", L"C:\\a\\b.exe"), MakeRunItem(304, 1, 1, L"C", L"C:\\a\\c.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    // The mouse rests over the third row (B) when the filter refills the grid.
    h.MoveTo(POINT{pGrid->GetRect().left + 60, pGrid->GetRect().top + pGrid->GetHeaderHeight() + 2 * 50 + 10});
    ASSERT_EQ(pGrid->GetHoverRow(), 2);
    auto* pFilter = dynamic_cast<CCheckStateButton*>(h.Control(L"checkbutton"));
    ASSERT_NE(pFilter, nullptr);
    pFilter->SetCheck(TRUE);
    Route(L"checkbutton");
    h.Paint();
    // D (id 2) is hidden, leaving A, B and C with ids 1, 3 and 4. The hover row, still 2, now
    // names C.
    ASSERT_EQ(pGrid->GetRowCount(), 3);
    // Row 2 is now C; the user opens B's menu (row 1) without the grid seeing the mouse move.
    CControlBase* pMenuB = CellButton(pGrid, RowOfId(pGrid, 3), 1);
    h.Press(pMenuB);
    EXPECT_EQ(pGrid->GetHoverRow(), 2) << "the grid still names C's row";
    ASSERT_TRUE(ChooseMenuItem(h, pMenuB, L"item_jinzhiqidong"));

    auto calls = h.fake.RunCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The action reaches 303 (B, the row whose button opened the menu), not C under the stale
    // hover row.
    EXPECT_EQ(calls[0].itemId, 303);
    EXPECT_EQ(calls[0].enable, 0);
    // Only enabled items are listed: B, now disabled, has left the list; C is untouched.
    EXPECT_EQ(RowOfId(pGrid, 3), -1);
    EXPECT_EQ(page->Store().Find(3)->n[RunItemRecord::kState], 0);
    EXPECT_EQ(Cell(pGrid, RowOfId(pGrid, 4), 3), CString(L"已开启"));
}

std::vector<CString> RowIds(CDuiGridCtrlMorvel* pGrid)
{
    std::vector<CString> ids;
    for (int i = 0; i < pGrid->GetRowCount(); ++i)
        ids.push_back(pGrid->GetRow(i)->id);
    return ids;
}

TEST_F(BootPage, TheFilterHoldsAfterAChangeAndForItemsArrivingLater)
{
    OpenWith({MakeRunItem(351, 1, 1, L"A", L"C:\\a\\a.exe"), MakeRunItem(352, 1, 1, L"B", L"C:\\a\\b.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    auto* pFilter = dynamic_cast<CCheckStateButton*>(h.Control(L"checkbutton"));
    ASSERT_NE(pFilter, nullptr);
    pFilter->SetCheck(TRUE);
    Route(L"checkbutton");
    h.Paint();
    // Both items are enabled, so the filter keeps both, in arrival order.
    ASSERT_EQ(RowIds(pGrid), (std::vector<CString>{L"1", L"2"}));

    // A is switched off from its row: it leaves the list at once.
    h.Click(CellButton(pGrid, RowOfId(pGrid, 1), 0));
    ASSERT_EQ(h.fake.RunCalls().size(), 1u);
    // The row goes as soon as the change succeeds, without another filter click, and the start tab
    // count follows.
    EXPECT_EQ(RowIds(pGrid), (std::vector<CString>{L"2"}));
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(1)"));
    // Items still arriving obey the filter too.
    h.SendRunItem(MakeRunItem(353, 1, 0, L"Off", L"C:\\a\\c.exe"));
    h.SendRunItem(MakeRunItem(354, 1, 1, L"On", L"C:\\a\\d.exe"));
    h.Paint();
    // 353 arrives disabled and is stored as 3 but not listed. 354 is listed as 4 and counted,
    // which gives 2.
    EXPECT_EQ(RowIds(pGrid), (std::vector<CString>{L"2", L"4"}));
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(2)"));

    pFilter->SetCheck(FALSE);
    Route(L"checkbutton");
    // Unchecking refills from the store in arrival order, bringing back both the switched-off A
    // and the hidden 3.
    EXPECT_EQ(RowIds(pGrid), (std::vector<CString>{L"1", L"2", L"3", L"4"}));
}

TEST_F(BootPage, AFailedChangeLeavesRowAndItemAndIsLogged)
{
    // A result of 0 from the fake's state change and delete makes both actions report failure.
    h.fake.setStateResult = 0;
    h.fake.deleteResult = 0;
    // The title holds %s and %n so that the log lines below must contain them as literal text.
    OpenWith({MakeRunItem(401, 1, 1, L"Keep%s%n", L"C:\\a\\a.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    h.Click(CellButton(pGrid, 0, 0));
    EXPECT_EQ(h.fake.RunCalls().size(), 1u);
    // After a failed disable, the state text, the flag, the switch picture and the stored state
    // all keep their enabled values.
    EXPECT_EQ(Cell(pGrid, 0, 3), CString(L"已开启"));
    EXPECT_EQ(pGrid->GetRow(0)->userFlag, 0);
    EXPECT_TRUE(SwitchShowsOn(CellButton(pGrid, 0, 0)));
    EXPECT_EQ(page->Store().Find(1)->n[RunItemRecord::kState], 1);

    h.Click(CellButton(pGrid, 0, 1));
    ASSERT_TRUE(ChooseMenuItem(h, CellButton(pGrid, 0, 1), L"item_shanchuciqidongxiang"));
    EXPECT_EQ(h.fake.RunCalls().size(), 2u);
    // After a failed delete the row stays, the item is not marked deleted, and the tab count stays
    // at 1.
    EXPECT_EQ(pGrid->GetRowCount(), 1);
    EXPECT_EQ(page->Store().Find(1)->n[RunItemRecord::kDeleted], 0);
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(1)"));

    std::string log = h.OperationLog();
    // Ansi converts the expected wide text for a search in the byte log. Each failure is logged as
    // its message, a colon, and the item's title.
    EXPECT_NE(log.find(Ansi(L"开机加速禁止启动失败:Keep%s%n")), std::string::npos) << log;
    EXPECT_NE(log.find(Ansi(L"开机加速删除启动项失败:Keep%s%n")), std::string::npos) << log;
}

TEST(BootPageWithoutLibrary, RowActionsFailCleanly)
{
    // No optimiser library is loaded. Rows still fill from sent items, but every row action must
    // fail.
    PageHarness h(PageHarness::Library::kMissing);
    h.Open(L"6");
    CDuiHandlerKaijijiashu* page = h.BootPage();
    ASSERT_NE(page, nullptr);
    h.SendRunItem(MakeRunItem(501, 1, 1, L"Lonely", L"C:\\a\\a.exe"));
    h.Paint();
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    ASSERT_EQ(pGrid->GetRowCount(), 1);
    h.Click(CellButton(pGrid, 0, 0));
    // Without a library the disable leaves the row and the store enabled, and only the log records
    // the failure.
    EXPECT_EQ(Cell(pGrid, 0, 3), CString(L"已开启"));
    EXPECT_EQ(page->Store().Find(1)->n[RunItemRecord::kState], 1);
    EXPECT_NE(h.OperationLog().find(Ansi(L"开机加速禁止启动失败:Lonely")), std::string::npos);
}

TEST_F(BootPage, CountsStayTrueAndTheFilterStaysOnThroughADeletion)
{
    OpenWith({MakeRunItem(601, 1, 1, L"Only", L"C:\\a\\a.exe"), MakeRunItem(602, 2, 1, L"T1", L"C:\\a\\t.exe"),
              MakeRunItem(603, 2, 0, L"T2", L"C:\\a\\t2.exe"), MakeRunItem(604, 2, 1, L"T3", L"C:\\a\\t3.exe")});
    // The last startup item goes: its tab says so.
    CDuiGridCtrlMorvel* pStart = h.Grid(kStartGrid);
    h.Click(CellButton(pStart, 0, 1));
    ASSERT_TRUE(ChooseMenuItem(h, CellButton(pStart, 0, 1), L"item_shanchuciqidongxiang"));
    // Deleting the only startup row leaves the grid empty, and its tab then reads 0 rather than
    // keeping the old count.
    EXPECT_EQ(pStart->GetRowCount(), 0);
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(0)"));

    // Only enabled items; then a task goes: the disabled task stays hidden.
    auto* pFilter = dynamic_cast<CCheckStateButton*>(h.Control(L"checkbutton"));
    pFilter->SetCheck(TRUE);
    Route(L"checkbutton");
    Route(L"kaijijiashuTab1");
    h.Paint();
    CDuiGridCtrlMorvel* pTasks = h.Grid(kTaskGrid);
    // Tasks 602 and 604 (numbers 2 and 4) are enabled and listed. 603 (number 3) is disabled and
    // hidden.
    ASSERT_EQ(pTasks->GetRowCount(), 2);
    EXPECT_EQ(h.Title(L"kaijijiashuTabText1"), CString(L"计划任务(2)"));
    // Switching tabs and filtering must not disturb the other tabs' counts: 0 startup items after
    // the deletion, and 0 services.
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(0)"));
    EXPECT_EQ(h.Title(L"kaijijiashuTabText3"), CString(L"应用软件服务(0)"));
    CControlBase* pMenu = CellButton(pTasks, RowOfId(pTasks, 2), 1);
    h.Click(pMenu);
    ASSERT_TRUE(ChooseMenuItem(h, pMenu, L"item_shanchuciqidongxiang"));
    ASSERT_EQ(pTasks->GetRowCount(), 1);
    // After the deletion only 604 remains shown. The disabled 603 stays hidden, so the filter was
    // not dropped by the refill after the deletion.
    EXPECT_EQ(pTasks->GetRow(0)->id, CString(L"4"));
    EXPECT_EQ(h.Title(L"kaijijiashuTabText1"), CString(L"计划任务(1)"));
    // Unchecked: every item not deleted is back.
    pFilter->SetCheck(FALSE);
    Route(L"checkbutton");
    // Unchecking brings back 3 but not the deleted 2, so deleted items stay out of every refill.
    EXPECT_EQ(pTasks->GetRowCount(), 2);
    EXPECT_EQ(RowOfId(pTasks, 2), -1);
}

TEST_F(BootPage, StartWhenIdleAndTheDisabledItemFromTheMenuChangeNothing)
{
    OpenWith({MakeRunItem(701, 1, 0, L"Off", L"C:\\a\\a.exe")});
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    CControlBase* pMenu = CellButton(pGrid, 0, 1);
    h.Click(pMenu);
    // The item is disabled already: neither idle start nor disable may reach the optimiser or
    // change the row.
    ASSERT_TRUE(ChooseMenuItem(h, pMenu, L"item_kongxianqidong"));
    h.Click(pMenu);
    ASSERT_TRUE(ChooseMenuItem(h, pMenu, L"item_jinzhiqidong"));
    EXPECT_TRUE(h.fake.RunCalls().empty());
    EXPECT_EQ(Cell(pGrid, 0, 3), CString(L"已禁用"));
    EXPECT_EQ(pGrid->GetRow(0)->userFlag, 1);
}

// Filled by RecordOpen. It is cleared by the test after the launcher is set, so only the menu
// choices below are counted.
std::vector<std::wstring> g_opened;
// Given to the page as its folder launcher. It records the path the page asks to open and reports
// success without launching anything.
BOOL WINAPI RecordOpen(SHELLEXECUTEINFOW* pInfo)
{
    g_opened.push_back(pInfo->lpFile ? pInfo->lpFile : L"");
    return TRUE;
}

TEST_F(BootPage, TheFolderOpensOnlyWhenItExists)
{
    // The folder name has blanks and a non-ASCII letter, so the path must reach the launcher
    // unchanged.
    std::wstring folder = h.Folder() + L"Pro gram \u00e9";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    OpenWith({MakeRunItem(801, 1, 1, L"There", (folder + L"\\x.exe").c_str()),
              MakeRunItem(802, 1, 1, L"Bare", L"x.exe")});
    page->SetFolderLauncher(&RecordOpen);
    g_opened.clear();
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    for (int nRow : {0, 1})
    {
        CControlBase* pMenu = CellButton(pGrid, nRow, 1);
        h.Click(pMenu);
        ASSERT_TRUE(ChooseMenuItem(h, pMenu, L"item_dakaisuozaimulu"));
    }
    // Only the first row's folder exists. "x.exe" has no folder part, so no launch is made for it
    // and a failure is logged with its path.
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], folder);
    EXPECT_NE(h.OperationLog().find(Ansi(L"开机加速打开所在目录失败:x.exe")), std::string::npos);
}

// The window's pixels over the five list tabs, row by row.
std::vector<COLORREF> ListTabPixels(const PageHarness& h)
{
    std::vector<COLORREF> pixels;
    // The band runs from tab 0's left edge to tab 4's right edge, with tab 0's top and bottom.
    CRect rcTabs = h.Control(L"kaijijiashuTab0")->GetRect();
    rcTabs.right = h.Control(L"kaijijiashuTab4")->GetRect().right;
    // Pixels are read from the window's device context, so they are what the window shows, not
    // what a control would draw off screen.
    CWindowDCHandle dc(h.Window());
    for (int y = rcTabs.top; y < rcTabs.bottom; ++y)
        for (int x = rcTabs.left; x < rcTabs.right; ++x)
            pixels.push_back(::GetPixel(dc.Get(), x, y));
    return pixels;
}

TEST_F(BootPage, ListTabsLookAtFirstAsAfterASwitchThereAndBack)
{
    OpenWith({});
    const std::vector<COLORREF> first = ListTabPixels(h);
    // Read from the screen: the chosen tab's green is there.
    ASSERT_NE(std::count(first.begin(), first.end(), RGB(46, 184, 112)), 0);
    // A switch gives both tabs their pictures anew, each drawn whole as one frame.
    Route(L"kaijijiashuTab1");
    Route(L"kaijijiashuTab0");
    h.Paint();
    EXPECT_EQ(ListTabPixels(h), first);
}

TEST_F(BootPage, PicturesAreDecodedOncePerPath)
{
    std::vector<RunItemRecord> items;
    // Thirty icon files, prog0.ico to prog29.ico, are placed before any item arrives.
    for (int i = 0; i < 30; ++i)
    {
        wchar_t icon[32];
        wsprintfW(icon, L"prog%d.ico", i);
        PlaceIcon(h, icon);
    }
    for (int i = 0; i < 300; ++i)
    {
        wchar_t program[64];
        // i % 30 makes 300 rows over 30 programs, so each icon path is asked for 10 times.
        wsprintfW(program, L"C:\\Programs\\prog%d.exe", i % 30);
        items.push_back(MakeRunItem(900 + i, 1, 1, L"Row", program));
    }
    OpenWith(items);
    // Thirty icons and the two pictures of the enabled rows' buttons.
    EXPECT_EQ(page->Pictures().GetDecodeCount(), 32);
    ASSERT_EQ(h.Grid(kStartGrid)->GetRowCount(), 300);
    for (int i = 0; i < 20; ++i)
        h.Paint();
    auto* pFilter = dynamic_cast<CCheckStateButton*>(h.Control(L"checkbutton"));
    // Checking and unchecking the filter refills the grid twice. Each refill must take pictures
    // from the cache, and since every item is enabled the row count stays 300.
    for (BOOL bCheck : {TRUE, FALSE})
    {
        pFilter->SetCheck(bCheck);
        Route(L"checkbutton");
        h.Paint();
    }
    EXPECT_EQ(page->Pictures().GetDecodeCount(), 32);
    EXPECT_EQ(h.Grid(kStartGrid)->GetRowCount(), 300);
}

// The control's pixels on the screen, row by row.
std::vector<COLORREF> ShownPixels(HWND hWnd, const CRect& rcControl)
{
    // The grid rectangle is in client coordinates. It is moved to the screen because the
    // screenshot reads the screen.
    POINT pt = {rcControl.left, rcControl.top};
    ::ClientToScreen(hWnd, &pt);
    const RECT rc = {pt.x, pt.y, pt.x + rcControl.Width(), pt.y + rcControl.Height()};
    mt_windows::ScreenShot shot(rc);
    std::vector<COLORREF> pixels;
    // A failed screenshot yields an empty vector, which the test rejects before comparing.
    for (int y = rc.top; shot.Ok() && y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            pixels.push_back(shot.At(x, y));
    return pixels;
}

// Items arriving one at a time past the bottom of the list, each painted as it comes, as a scan
// delivers them: the rows stand in the order they came, the tab counts them, and the list on the
// screen, its bar included, equals the page drawn anew.
TEST_F(BootPage, ALongListPaintedAsItArrivesLooksAsDrawnAtOnce)
{
    h.Open(L"6");
    page = h.BootPage();
    ASSERT_NE(page, nullptr);
    const int kRows = 40;
    for (int i = 1; i <= kRows; ++i)
    {
        CString name;
        name.Format(L"Item%02d", i);
        // i % 3 ? 1 : 0 disables every third item (3, 6, ..., 39). All 40 are still listed because
        // the filter is off.
        h.SendRunItem(MakeRunItem(i, 1, i % 3 ? 1 : 0, name, L"C:\\a\\p.exe"));
        ::UpdateWindow(h.Window());
    }
    CDuiGridCtrlMorvel* pGrid = h.Grid(kStartGrid);
    ASSERT_EQ(pGrid->GetRowCount(), kRows);
    for (int i = 0; i < kRows; ++i)
    {
        CString name;
        name.Format(L"Item%02d", i + 1);
        EXPECT_EQ(Cell(pGrid, i, 0), name) << i;
    }
    EXPECT_EQ(h.Title(L"kaijijiashuTabText0"), CString(L"启动项(40)"));
    ASSERT_TRUE(pGrid->GetVScrollBar()->GetVisible());
    const std::vector<COLORREF> shown = ShownPixels(h.Window(), pGrid->GetRect());
    ASSERT_FALSE(shown.empty());
    // The page drawn whole again is the reference. Any row or bar part left stale from the
    // painting during arrival shows as a differing pixel.
    h.Dialog()->RefreshAll();
    ::UpdateWindow(h.Window());
    const std::vector<COLORREF> drawnAnew = ShownPixels(h.Window(), pGrid->GetRect());
    ASSERT_EQ(drawnAnew.size(), shown.size());
    size_t nDiffer = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        nDiffer += shown[i] != drawnAnew[i];
    EXPECT_EQ(nDiffer, 0u);
}

}  // namespace
