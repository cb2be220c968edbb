// What the system repair page shows, from synthetic items: the display list of each scan step, the
// texts and controls of a row per advice kind and class, what each user state shows, and the
// status lines per page state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "face/source/SysRepairRowModel.h"
#include "face/source/SysRepairStatusText.h"

namespace {

// Builds an item carrying only the fields these tests read, copying at most kRepairTextChars - 1
// characters of name and category; type defaults to kRepairBrowser, so any case that omits it
// tests a browser-class row.
SysRepairItem Item(const wchar_t* name, const wchar_t* category, int advice, int type = kRepairBrowser)
{
    SysRepairItem item;
    wcsncpy(item.name, name, kRepairTextChars - 1);
    wcsncpy(item.category, category, kRepairTextChars - 1);
    item.advice = advice;
    item.type = type;
    return item;
}

// Reduces a list to its names in order, so one EXPECT_EQ checks both which items are shown and
// their sequence.
std::vector<std::wstring> Names(const SysRepairItemList& items)
{
    std::vector<std::wstring> names;
    for (const SysRepairItem& item : items)
        names.push_back(item.name);
    return names;
}

TEST(DisplayListTest, FindingsFirstKeptItemsOnlyAfterTheLastCategory)
{
    const SysRepairItemList found = {
        Item(L"主页设置", L"主页修复", kAdviceKeep, kRepairHomePage),
        Item(L"bho", L"浏览器组件", kAdviceDelete),
        Item(L"desk ok", L"桌面快捷方式", kAdviceKeep, kRepairShortcut),
        Item(L"menu ok", L"开始菜单", kAdviceKeep, kRepairShortcut),
        Item(L"signed", L"资源管理器组件", kAdviceKeepSigned, kRepairExplorer),
        Item(L"exe", L"文件关联", kAdviceRepair, kRepairAssociation),
    };
    // At step 3 only the findings appear, the delete advice "bho" and the repair advice "exe", in
    // their input order; every kept item is held back.
    EXPECT_EQ(Names(CSysRepairRowModel::BuildDisplayList(found, 3)), (std::vector<std::wstring>{L"bho", L"exe"}));
    // At step 4 the findings still come first, followed by "signed", the kept home page item and
    // "menu ok", while "desk ok", which has the same advice and class as "menu ok", is left out.
    EXPECT_EQ(Names(CSysRepairRowModel::BuildDisplayList(found, 4)),
              (std::vector<std::wstring>{L"bho", L"exe", L"signed", L"主页设置", L"menu ok"}));
    // A home page item with the protect advice is listed even at step 0, before any kept item
    // could be.
    SysRepairItemList protect = {Item(L"主页设置", L"主页修复", kAdviceProtectHomePage, kRepairHomePage)};
    EXPECT_EQ(Names(CSysRepairRowModel::BuildDisplayList(protect, 0)), (std::vector<std::wstring>{L"主页设置"}));
}

// One expected row: the advice's text and the row's cell controls in order, each as "name=title",
// where nothing after "=" means the control has no title.
struct RowCase
{
    const wchar_t* name;
    const wchar_t* category;
    int advice;
    const wchar_t* adviceText;
    std::vector<std::wstring> controls;  // "name=title"
};

TEST(RowModelTest, TextsAndControlsByAdviceAndClass)
{
    // The first control's title follows advice and category: keep shows 直接删除 in 浏览器组件 but 修复 in
    // 文件关联. The done title is 已直接删除 for delete, 已禁用 for disable and 已修复 otherwise. Protect advice
    // on an ordinary item gives no controls, and the 主页设置 item gets its own three controls under
    // both advices.
    const RowCase cases[] = {
        {L"a", L"浏览器组件", kAdviceKeep, L"建议保持", {L"zhijieshanchu=直接删除", L"xinren=信任", L"yishanchutubiao=", L"yishanchu=已修复", L"quxiaoxinren=取消信任", L"chulishibai="}},
        {L"b", L"文件关联", kAdviceKeep, L"建议保持", {L"zhijieshanchu=修复", L"xinren=信任", L"yishanchutubiao=", L"yishanchu=已修复", L"quxiaoxinren=取消信任", L"chulishibai="}},
        {L"c", L"文件关联", kAdviceDelete, L"建议删除", {L"zhijieshanchu=直接删除", L"xinren=信任", L"yishanchutubiao=", L"yishanchu=已直接删除", L"quxiaoxinren=取消信任", L"chulishibai="}},
        {L"d", L"浏览器组件", kAdviceDisable, L"建议禁用", {L"zhijieshanchu=禁用", L"xinren=信任", L"yishanchutubiao=", L"yishanchu=已禁用", L"quxiaoxinren=取消信任", L"chulishibai="}},
        {L"e", L"文件关联", kAdviceRepair, L"建议修复", {L"zhijieshanchu=修复", L"xinren=信任", L"yishanchutubiao=", L"yishanchu=已修复", L"quxiaoxinren=取消信任", L"chulishibai="}},
        {L"f", L"资源管理器组件", kAdviceKeepSigned, L"建议保持", {L"zhijieshanchu=直接删除", L"xinren=信任", L"yishanchutubiao=", L"yishanchu=已修复", L"quxiaoxinren=取消信任", L"chulishibai="}},
        {L"g", L"浏览器组件", kAdviceProtectHomePage, L"主页防护", {}},
        {L"主页设置", L"主页修复", kAdviceKeep, L"建议保持", {L"zhuyefanghu=主页防护", L"yixiufu=已修复", L"yishanchutubiao="}},
        {L"主页设置", L"主页修复", kAdviceProtectHomePage, L"主页防护", {L"zhuyefanghu=主页防护", L"yixiufu=已修复", L"yishanchutubiao="}},
    };
    for (const RowCase& c : cases)
    {
        // Every case uses the default browser type, so the home page layout here is chosen without
        // kRepairHomePage.
        SysRepairItem item = Item(c.name, c.category, c.advice);
        EXPECT_EQ(std::wstring(CSysRepairRowModel::AdviceText(c.advice).GetString()), c.adviceText);
        std::vector<std::wstring> controls;
        for (const SysRepairCellSpec& spec : CSysRepairRowModel::CellControls(item))
            controls.push_back(std::wstring(spec.pszName) + L"=" + spec.strTitle.GetString());
        EXPECT_EQ(controls, c.controls) << c.name << " " << c.advice;
        // Only the 主页设置 rows start in the home page state; every other row starts pending.
        EXPECT_EQ(CSysRepairRowModel::InitialUserState(item),
                  std::wstring(c.name) == L"主页设置" ? kRowHomePage : kRowPending);
    }
}

// ShownControls returns indexes into the item's CellControls list, and the test maps them back to
// names. An association row hides xinren while pending, and states 0 and 6 show nothing.
TEST(RowModelTest, EachUserStateShowsItsControls)
{
    SysRepairItem ordinary = Item(L"a", L"浏览器组件", kAdviceDelete);
    SysRepairItem home = Item(L"主页设置", L"主页修复", kAdviceProtectHomePage, kRepairHomePage);
    SysRepairItem association = Item(L"EXE文件", L"文件关联", kAdviceDelete, kRepairAssociation);
    struct
    {
        const SysRepairItem* item;
        int state;
        std::vector<std::wstring> shown;
    } cases[] = {
        {&ordinary, kRowPending, {L"zhijieshanchu", L"xinren"}},
        {&association, kRowPending, {L"zhijieshanchu"}},
        {&association, kRowDone, {L"yishanchutubiao", L"yishanchu"}},
        {&ordinary, kRowTrusted, {L"quxiaoxinren"}},
        {&ordinary, kRowDone, {L"yishanchutubiao", L"yishanchu"}},
        {&home, kRowHomePage, {L"zhuyefanghu"}},
        {&home, kRowHomePageProtected, {L"yixiufu", L"yishanchutubiao"}},
        {&ordinary, 0, {}},
        {&ordinary, 6, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<SysRepairCellSpec> specs = CSysRepairRowModel::CellControls(*c.item);
        std::vector<std::wstring> shown;
        for (int index : CSysRepairRowModel::ShownControls(*c.item, c.state))
            shown.push_back(specs.at(static_cast<size_t>(index)).pszName);
        EXPECT_EQ(shown, c.shown) << c.state;
    }
}

TEST(RowModelTest, ChecksAfterAScanAndAnUntrust)
{
    struct
    {
        int advice;
        int check;
        bool pending;
        bool repairable;
    } cases[] = {
        {kAdviceKeep, 0, false, false},
        {kAdviceDelete, 1, true, true},
        {kAdviceDisable, 1, true, true},
        {kAdviceRepair, 1, true, true},
        {kAdviceProtectHomePage, 1, false, false},
        {kAdviceKeepSigned, 0, false, true},
    };
    for (const auto& c : cases)
    {
        // ResetCheck and UntrustCheck give the same value for each advice. Keep-signed is
        // repairable but is neither checked nor made pending by a reset, while protect is checked
        // yet neither pending nor repairable.
        EXPECT_EQ(CSysRepairRowModel::ResetCheck(c.advice), c.check) << c.advice;
        EXPECT_EQ(CSysRepairRowModel::UntrustCheck(c.advice), c.check) << c.advice;
        EXPECT_EQ(CSysRepairRowModel::ResetMakesPending(c.advice), c.pending) << c.advice;
        EXPECT_EQ(CSysRepairRowModel::IsRepairable(c.advice), c.repairable) << c.advice;
    }
}

TEST(RowModelTest, EmptyNameShowsAsInvalid)
{
    // An empty name is displayed as 无效项, and any other name is displayed unchanged.
    EXPECT_EQ(std::wstring(CSysRepairRowModel::DisplayName(Item(L"", L"x", kAdviceDelete)).GetString()), L"无效项");
    EXPECT_EQ(std::wstring(CSysRepairRowModel::DisplayName(Item(L"n", L"x", kAdviceDelete)).GetString()), L"n");
}

// Each input is the page state followed by five values. In the scanning case the step is 2, and
// the result names 桌面快捷方式 and 开始菜单. In the repairing cases the result shows the current name, or
// is empty when that name is empty. In the repaired cases the fourth and fifth values 3 and 2 give
// 成功修复2项 plus 3 − 2 = 1 项未能修复. The tip gains a leading space from the repairing state on.
TEST(StatusTextTest, LinesAndButtonPerPageState)
{
    struct
    {
        SysRepairStatusInput in;
        const wchar_t* tip;
        const wchar_t* result;
        const wchar_t* button;
    } cases[] = {
        {{kPageScanning, 2, 9, 0, 0, L""}, L"系统修复", L"正在扫描：桌面快捷方式、开始菜单", L"XitongxiufuTingzhi"},
        {{kPageScanned, 4, 9, 0, 0, L""}, L"系统修复", L"扫描完成，共发现9个可选修复项目", L"XitongxiufuLijixiufu"},
        {{kPageScanStopped, 2, 4, 0, 0, L""}, L"扫描已终止", L"扫描已终止，共发现4个可选修复项目，建议重新扫描", L"XitongxiufuChongxinshaomiao"},
        {{kPageRepairing, 4, 9, 2, 1, L"无效项"}, L" 系统修复", L"正在检测并修复：无效项", L"XitongxiufuQuxiao"},
        {{kPageRepairing, 4, 9, 9, 3, L""}, L" 系统修复", L"", L"XitongxiufuQuxiao"},
        {{kPageRepaired, 4, 10, 3, 3, L""}, L" 系统修复", L"修复完成，成功修复3项", L"XitongxiufuJixuxiufu"},
        {{kPageRepaired, 4, 10, 3, 2, L""}, L" 系统修复", L"修复完成，成功修复2项，1项未能修复", L"XitongxiufuJixuxiufu"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(std::wstring(CSysRepairStatusText::CheckTip(c.in).GetString()), c.tip);
        EXPECT_EQ(std::wstring(CSysRepairStatusText::CheckResult(c.in).GetString()), c.result);
        EXPECT_STREQ(CSysRepairStatusText::StateButton(c.in.nPageState), c.button);
    }
    // Page state 5 has no button name at all, and callers must handle the null.
    EXPECT_EQ(CSysRepairStatusText::StateButton(5), nullptr);
}

}  // namespace
