// Menu layout from menu files and change records: the window's size, each row's rectangle and id,
// the width taken from the widest "item" title, includes (and include cycles), hidden rows and the
// change records that apply only when given before the menu loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "Waits.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiMenu.h"
#include "framework/MenuItem.h"

using namespace mt_menus;

namespace {

const wchar_t kHead[] = LR"(<?xml version="1.0" encoding="utf-8"?>)";

std::wstring MenuFile(const std::wstring& body)
{
    return std::wstring(kHead) + body;
}

// Width of an "item" title as the menu measures it: the default face, 12 pixels, one line.
int TitleWidth(const CString& strTitle)
{
    Gdiplus::FontFamily family(DuiSystem::Instance()->ChooseDefaultFont(CString()));
    Gdiplus::Font font(&family, 12, 0, Gdiplus::UnitPixel);
    Gdiplus::Size size;
    GetTextBoundsNoWrap(size, font, strTitle);
    return size.Width;
}

struct Row
{
    std::wstring name;  // control name, or "#id" for the n-th body control with that id
    CRect rc;
};

struct LayoutCase
{
    const char* label;
    std::wstring menu;                      // file name to load
    std::function<void(CDuiMenu&)> before;  // change records before LoadMenu
    std::function<void(CDuiMenu&)> after;   // change records after it (no effect)
    // Expected window size; a width of -1 is computed from the titles by expectWidth.
    int width;
    int height;
    std::function<int()> expectWidth;
    std::vector<Row> rows;
    std::vector<std::wstring> order;  // names of the body controls in order (optional)
    const wchar_t* logLine;           // expected in the framework log, or null
};

OwnerOptions Files()
{
    OwnerOptions options;
    options.files[L"m_three"] = MenuFile(LR"(<menu width="150">
<menuitem name="a" title="A"/>
<menuitem name="b" title="B"/>
<menuitem name="c" title="C"/>
</menu>)");
    options.files[L"m_sep"] = MenuFile(LR"(<menu width="150">
<menuitem name="a" title="A"/>
<menuitem name="s" separator="1"/>
<menuitem name="b" title="B"/>
<menuitem name="c" title="C"/>
</menu>)");
    options.files[L"m_items"] = MenuFile(LR"(<menu>
<item title="短" id="5" name="first"/>
<item type="separator"/>
<item title="一个相当长的菜单标题"/>
<menuitem name="plain" title="不加宽的菜单项标题非常非常非常长"/>
</menu>)");
    options.files[L"m_heights"] = MenuFile(LR"(<menu width="120" item-height="20" top-height="5" bottom-height="7" left="40">
<menuitem name="a" title="A"/>
<menuitem name="b" title="B"/>
</menu>)");
    options.files[L"m_only_menuitems"] = MenuFile(LR"(<menu><menuitem name="a" title="A"/></menu>)");
    options.files[L"m_inc"] = MenuFile(LR"(<menu width="77"><menuitem name="i1" title="I1"/><menuitem name="i2" title="I2"/></menu>)");
    options.files[L"m_with_inc"] = MenuFile(LR"(<menu width="100">
<menuitem name="a" title="A"/>
<menuitem name="b" title="B" menu="m_inc"/>
</menu>)");
    options.files[L"m_self"] = MenuFile(LR"(<menu width="100">
<menuitem name="a" title="A"/>
<menuitem name="x" title="X" menu="m_self"/>
</menu>)");
    options.files[L"m_cycle_a"] = MenuFile(LR"(<menu width="100">
<menuitem name="a1" title="A1"/>
<menuitem name="tob" title="B" menu="m_cycle_b"/>
</menu>)");
    options.files[L"m_cycle_b"] = MenuFile(LR"(<menu>
<menuitem name="b1" title="B1"/>
<menuitem name="toa" title="A" menu="m_cycle_a"/>
</menu>)");
    options.createOwner = true;
    return options;
}

const LayoutCase kCases[] = {
    {"three rows of 30 make 2 + 90 + 2", L"m_three", nullptr, nullptr, 150, 94, nullptr, {{L"a", CRect(4, 2, 146, 32)}, {L"b", CRect(4, 32, 146, 62)}, {L"c", CRect(4, 62, 146, 92)}}, {}, nullptr},
    {"a separator row adds 4", L"m_sep", nullptr, nullptr, 150, 98, nullptr, {{L"a", CRect(4, 2, 146, 32)}, {L"s", CRect(31, 33, 149, 34)}, {L"b", CRect(4, 36, 146, 66)}}, {}, nullptr},
    {"a hidden row takes no place", L"m_three", [](CDuiMenu& m) { m.SetItemVisible(L"b", FALSE); }, nullptr, 150, 64, nullptr, {{L"a", CRect(4, 2, 146, 32)}, {L"b", CRect(0, 0, 0, 0)}, {L"c", CRect(4, 32, 146, 62)}}, {}, nullptr},
    {"item rows are numbered from 100 and set the width", L"m_items", nullptr, nullptr, -1, 2 + 30 + 4 + 30 + 30 + 2, [] { return 30 + TitleWidth(L"一个相当长的菜单标题") + 4; }, {{L"#100", CRect()}, {L"#101", CRect()}}, {}, nullptr},
    {"item height, top, bottom and left", L"m_heights", nullptr, nullptr, 120, 5 + 40 + 7, nullptr, {{L"a", CRect(4, 5, 116, 25)}, {L"b", CRect(4, 25, 116, 45)}}, {}, nullptr},
    {"menuitem rows alone give no width", L"m_only_menuitems", nullptr, nullptr, 0, 34, nullptr, {}, {}, nullptr},
    {"an included file's rows come before the including row", L"m_with_inc", nullptr, nullptr, 100, 2 + 120 + 2, nullptr, {{L"i1", CRect(4, 32, 96, 62)}}, {L"a", L"i1", L"i2", L"b"}, nullptr},
    {"a file including itself is refused, its rows kept", L"m_self", nullptr, nullptr, 100, 64, nullptr, {}, {L"a", L"x"}, L"CDuiMenu include m_self refused, it includes itself"},
    {"A including B including A stops at A", L"m_cycle_a", nullptr, nullptr, 100, 2 + 120 + 2, nullptr, {}, {L"a1", L"b1", L"toa", L"tob"}, L"CDuiMenu include m_cycle_a refused, it includes itself"},
    {"change records apply before loading only", L"m_three", [](CDuiMenu& m) {
         m.SetItemTitle(L"a", L"新标题");
         m.SetItemDisable(L"c", TRUE); }, [](CDuiMenu& m) {
         m.SetItemTitle(L"b", L"太晚了");
         m.SetItemVisible(L"b", FALSE); }, 150, 94, nullptr, {{L"b", CRect(4, 32, 146, 62)}}, {}, nullptr},
};

class MenuLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(MenuLayoutTest, WindowAndRows)
{
    const LayoutCase& c = GetParam();
    OwnerDialogTest env(Files());
    ASSERT_NE(env.Owner(), nullptr);
    int liveBefore = LivePopups();
    auto* menu = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    menu->SetOwnerControl(env.Owner());
    if (c.before)
        c.before(*menu);
    ASSERT_TRUE(menu->LoadMenu(c.menu.c_str(), env.OwnerWnd(), 100, 100, CDuiMenu::kMenuMessage));
    if (c.after)
        c.after(*menu);
    HWND hMenu = menu->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hMenu));

    RECT rc;
    GetWindowRect(hMenu, &rc);
    int width = c.width >= 0 ? c.width : c.expectWidth();
    EXPECT_EQ(menu->GetMenuWidth(), width);
    // The system keeps a window some pixels wide.
    if (width > 0)
        EXPECT_EQ(rc.right - rc.left, width);
    EXPECT_EQ(rc.bottom - rc.top, c.height);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 100);

    for (const Row& row : c.rows)
    {
        CControlBase* control = row.name[0] == L'#' ? menu->FindControlById(std::stoul(row.name.substr(1)))
                                                    : menu->FindControlByName(row.name.c_str());
        ASSERT_NE(control, nullptr) << std::string(row.name.begin(), row.name.end());
        if (!row.rc.IsRectEmpty() || row.name[0] != L'#')
            EXPECT_EQ(control->GetRect(), row.rc) << std::string(row.name.begin(), row.name.end());
    }
    if (!c.order.empty())
    {
        std::vector<std::wstring> names;
        for (CControlBase* control : menu->GetControls())
            names.push_back(control->GetName().GetString());
        EXPECT_EQ(names, c.order);
    }
    if (c.logLine)
        EXPECT_NE(env.Log().find(c.logLine), std::wstring::npos) << "log line missing";
    // It paints, whatever its size (a menu 0 wide has rows of negative width).
    menu->ShowWindow(SW_SHOWNOACTIVATE);
    UpdateWindow(hMenu);

    SendMessageW(hMenu, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hMenu));
    EXPECT_EQ(LivePopups(), liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The details the table does not show: numbering skips separators and ignores "id" and "name",
// included rows remember their file, records change titles, disable and check.
TEST(MenuLayoutDetailTest, ItemIdsIncludesAndRecords)
{
    OwnerDialogTest env(Files());
    ASSERT_NE(env.Owner(), nullptr);

    auto* items = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    ASSERT_TRUE(items->LoadMenu(L"m_items", env.OwnerWnd(), 10, 10, CDuiMenu::kMenuMessage));
    std::vector<UINT> ids;
    for (CControlBase* control : items->GetControls())
        ids.push_back(control->GetID());
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[1], 100u);                   // the first "item", whatever its "id" says
    EXPECT_EQ(ids[2], static_cast<UINT>(-1));  // the separator takes no number
    EXPECT_EQ(ids[3], 101u);
    EXPECT_EQ(items->FindControlById(100)->GetName(), CString());
    SendMessageW(items->GetSafeHwnd(), WM_CLOSE, 0, 0);

    auto* inc = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    ASSERT_TRUE(inc->LoadMenu(L"m_with_inc", env.OwnerWnd(), 10, 10, CDuiMenu::kMenuMessage));
    auto* i1 = dynamic_cast<CMenuItem*>(inc->FindControlByName(L"i1"));
    auto* a = dynamic_cast<CMenuItem*>(inc->FindControlByName(L"a"));
    ASSERT_TRUE(i1 && a);
    EXPECT_EQ(i1->GetMenuXml(), CString(L"m_inc"));
    EXPECT_EQ(a->GetMenuXml(), CString());
    // The included file's own "width" is not applied.
    RECT rc;
    GetWindowRect(inc->GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, 100);
    SendMessageW(inc->GetSafeHwnd(), WM_CLOSE, 0, 0);

    auto* recorded = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    recorded->SetItemTitle(L"a", L"新标题");
    recorded->SetItemDisable(L"b", TRUE);
    recorded->SetItemCheck(L"c", 1);          // "c" is no check item: unchanged
    recorded->SetItemTitle(L"nobody", L"x");  // no such item: skipped
    ASSERT_TRUE(recorded->LoadMenu(L"m_three", env.OwnerWnd(), 10, 10, CDuiMenu::kMenuMessage));
    auto* ra = dynamic_cast<CMenuItem*>(recorded->FindControlByName(L"a"));
    auto* rb = dynamic_cast<CMenuItem*>(recorded->FindControlByName(L"b"));
    auto* rcItem = dynamic_cast<CMenuItem*>(recorded->FindControlByName(L"c"));
    ASSERT_TRUE(ra && rb && rcItem);
    EXPECT_EQ(ra->GetTitle(), CString(L"新标题"));
    EXPECT_TRUE(rb->GetDisable());
    EXPECT_EQ(rb->GetState(), CMenuItem::kDisabled);
    EXPECT_FALSE(rcItem->GetCheck());
    recorded->SetItemTitle(L"a", L"太晚了");
    EXPECT_EQ(ra->GetTitle(), CString(L"新标题"));
    SendMessageW(recorded->GetSafeHwnd(), WM_CLOSE, 0, 0);
    PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs);
    EXPECT_EQ(LivePopups(), 0);
}

// A menu that cannot be read, has no "menu" root or no element of the item name does not load.
TEST(MenuLayoutDetailTest, MissingFileRootOrItemDoesNotLoad)
{
    OwnerOptions options = Files();
    options.files[L"m_noroot"] = MenuFile(LR"(<popup width="100"/>)");
    OwnerDialogTest env(options);
    ASSERT_NE(env.Owner(), nullptr);
    struct Load
    {
        const wchar_t* file;
        const wchar_t* item;
    };
    for (const Load& load : {Load{L"m_missing", L""}, Load{L"m_noroot", L""}, Load{L"m_three", L"nobody"}})
    {
        CDuiMenu menu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
        EXPECT_FALSE(menu.LoadMenu(load.file, env.OwnerWnd(), 10, 10, CDuiMenu::kMenuMessage, load.item));
        EXPECT_EQ(menu.GetSafeHwnd(), nullptr);
    }
}

}  // namespace
