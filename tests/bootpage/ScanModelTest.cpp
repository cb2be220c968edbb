// The optimise scan page's model: parent links, progress, gains, texts and what a scan start resets.
#include <gtest/gtest.h>

#include "face/source/OptimiseScanModel.h"

namespace {

// Each case starts from a fresh model and registers its links in order, and RegisterParent returns
// the top reached from the links registered so far. In "deep chain", 13 leads through 12, 11 and
// 10 to 1, whose parent 0 ends the walk, so every row gives 1. A parent never registered counts as
// the top itself (77 under 66 gives 66). A self-parent, a link that closes a loop, and anything
// hung below that loop (22 under 21) all give kNoTop.
TEST(ScanModel, RegisterParentFindsTheTopAncestor)
{
    struct Link
    {
        int id, parent, top;
    };
    struct Case
    {
        const char* what;
        std::vector<Link> links;  // registered in order; each gives the top shown
    };
    // The value expected wherever the walk from an id never ends at a root.
    const int kNoTop = COptimiseScanModel::kNoTop;
    const Case cases[] = {
        {"header", {{1, 0, 1}}},
        {"item under header", {{1, 0, 1}, {101, 1, 1}}},
        {"deep chain", {{1, 0, 1}, {10, 1, 1}, {11, 10, 1}, {12, 11, 1}, {13, 12, 1}}},
        {"orphan: unknown parent becomes its own top", {{77, 66, 66}}},
        {"self-parent", {{5, 5, kNoTop}}},
        {"cycle", {{20, 21, 21}, {21, 20, kNoTop}, {22, 21, kNoTop}}},
        {"boot header", {{0xFFFF, 0, 0xFFFF}, {70001, 0xFFFF, 0xFFFF}}},
    };
    for (const Case& c : cases)
    {
        COptimiseScanModel model;
        for (const Link& l : c.links)
            EXPECT_EQ(model.RegisterParent(l.id, l.parent), l.top) << c.what << " id " << l.id;
    }
}

// Progress from the number of items received so far. The table fits three halves of the count
// rounded down and capped at 99: 20 gives 30, 21 gives 31, 66 gives 99, and 67 and 100000 stay at
// 99.
TEST(ScanModel, ScanProgressOfReceivedItems)
{
    const std::pair<size_t, int> cases[] = {{0, 0}, {1, 1}, {20, 30}, {21, 31}, {66, 99}, {67, 99}, {100000, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(COptimiseScanModel::ScanProgressFor(c.first), c.second) << c.first;
}

TEST(ScanModel, GainTextOnlyForASelectedCategory)
{
    // One flag per category slot, in the same order as the slots of CategorySlot; noDisk clears
    // only the fourth.
    const INT32 all[4] = {1, 1, 1, 1};
    const INT32 noDisk[4] = {1, 1, 1, 0};
    const INT32 none[4] = {0, 0, 0, 0};
    struct Case
    {
        const wchar_t* header;
        const INT32* selected;
        int r;
        const wchar_t* text;
    };
    // GainFor rises by 0.05 per step from 0.10, so 0 gives 0.10, 5 gives 0.35 and 19 gives 1.05.
    // Text appears only for a known header whose category flag is set. The boot header's text uses
    // a different unit from the percent shown for the other three.
    const Case cases[] = {
        {L"硬盘加速", all, 5, L"可提速0.35 %"},
        {L"硬盘加速", noDisk, 5, L""},
        {L"系统加速", all, 0, L"可提速0.10 %"},
        {L"网络加速", all, 19, L"可提速1.05 %"},
        {L"开机加速", all, 5, L"可提速0.35 秒"},
        {L"开机加速", none, 5, L""},
        {L"其他", all, 5, L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(COptimiseScanModel::GainText(c.header, c.selected, COptimiseScanModel::GainFor(c.r)), CString(c.text))
            << CStringA(c.header).GetString() << " r=" << c.r;
    }
    // Fifty draws must all stay in [0, 20), the same range over which GainFor was checked above,
    // so a drawn gain never passes 1.05.
    for (int i = 0; i < 50; ++i)
    {
        int r = COptimiseScanModel::DrawGainStep();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 20);
    }
}

TEST(ScanModel, BootItemFromARunItem)
{
    RunItemRecord run;
    run.n[RunItemRecord::kId] = 70007;
    run.n[RunItemRecord::kState] = 0;
    run.s[RunItemRecord::kName] = L"Tool";
    run.s[RunItemRecord::kDescription] = L"C:\\t\\tool.exe";
    COptimiseScanModel model;
    model.AddItem(OptimiseItemRecord());  // an optimiser item names the current item
    model.m_strCurrentName = L"系统加速";
    const OptimiseItemRecord& boot = model.AddBootItem(run);
    EXPECT_EQ(boot.n[0], 1);
    // A run item with state 0 becomes a row that cannot be optimised; its parent is the boot
    // header, and it sits at the same level 3 as optimiser items.
    EXPECT_EQ(boot.n[OptimiseItemRecord::kOptimisable], 0);
    EXPECT_EQ(boot.n[OptimiseItemRecord::kId], 70007);
    EXPECT_EQ(boot.n[OptimiseItemRecord::kParent], kBootHeaderId);
    EXPECT_EQ(boot.n[OptimiseItemRecord::kLevel], 3);
    EXPECT_EQ(boot.name, CString(L"Tool"));
    EXPECT_TRUE(boot.description.IsEmpty());
    // Boot rows leave the scanning text at the last optimiser item.
    EXPECT_EQ(model.m_strCurrentName, CString(L"系统加速"));
    ASSERT_NE(model.FindBootItem(70007), nullptr);
    EXPECT_EQ(model.FindBootItem(70008), nullptr);
}

TEST(ScanModel, EveryScanStartsFromNothing)
{
    COptimiseScanModel model;
    OptimiseItemRecord item;
    item.n[OptimiseItemRecord::kLevel] = 3;
    item.n[OptimiseItemRecord::kOptimisable] = 1;
    item.n[OptimiseItemRecord::kId] = 101;
    model.AddItem(item);
    RunItemRecord run;
    run.n[RunItemRecord::kId] = 70001;
    run.n[RunItemRecord::kState] = 1;
    model.AddBootItem(run);
    model.RegisterParent(101, 1);
    model.AddHeader(1);
    model.m_nAcceleratedCount = 4;
    model.m_nOptimisableCount = 9;
    model.m_nState = COptimiseScanModel::kAccelerated;
    // Before the reset, the optimisable item and the boot item with state 1 both count, giving 2.
    const int generation = model.Generation();
    EXPECT_EQ(model.CountOptimisable(), 2);

    // BeginScan raises the generation by one. It clears the items, boot items, headers and parent
    // links, zeroes both counters and puts the state back to kScanning.
    model.BeginScan();
    EXPECT_EQ(model.Generation(), generation + 1);
    EXPECT_EQ(model.ItemCount(), 0u);
    EXPECT_EQ(model.CountOptimisable(), 0);
    EXPECT_EQ(model.FindBootItem(70001), nullptr);
    EXPECT_EQ(model.HeaderIndex(1), -1);
    EXPECT_EQ(model.m_nAcceleratedCount, 0);
    EXPECT_EQ(model.m_nOptimisableCount, 0);
    EXPECT_EQ(model.m_nState, COptimiseScanModel::kScanning);
    // The old link is gone: 101 now starts a chain of its own.
    EXPECT_EQ(model.RegisterParent(101, 0), 101);
}

TEST(ScanModel, TextsOfEachState)
{
    COptimiseScanModel model;
    OptimiseItemRecord item;
    item.n[OptimiseItemRecord::kLevel] = 3;
    item.n[OptimiseItemRecord::kOptimisable] = 1;
    // The literal %s in the name must come through unchanged in the result texts. This shows that
    // the name is placed into the text as it stands.
    item.name = L"100%s加快菜单";
    model.AddItem(item);
    struct Case
    {
        int state;
        const wchar_t* tip;
        const wchar_t* result;
    };
    // The scanned and accelerated tips show these counters. The scanning tip instead counts the
    // one item received, and the scanned result uses the number passed to ResultText.
    model.m_nOptimisableCount = 7;
    model.m_nAcceleratedCount = 2;
    const Case cases[] = {
        {COptimiseScanModel::kScanning, L"扫描中，发现1个优化项", L"正在扫描：100%s加快菜单"},
        {COptimiseScanModel::kScanned, L"扫描完成，共发现7个可加速项", L"已选3项进行加速"},
        {COptimiseScanModel::kAccelerating, L"正在一键加速中...", L"正在加速：100%s加快菜单"},
        {COptimiseScanModel::kAccelerated, L"优化完成，已加速2项", L"已优化项目可以在优化历史中恢复，建议您定期进行优化加速"},
    };
    for (const Case& c : cases)
    {
        model.m_nState = c.state;
        EXPECT_EQ(model.TipText(), CString(c.tip)) << c.state;
        EXPECT_EQ(model.ResultText(3), CString(c.result)) << c.state;
    }
}

TEST(ScanModel, HeadersPastTheFourthHaveNoCategoryState)
{
    COptimiseScanModel model;
    // Headers are indexed in the order they are added, so 0xFFFF takes index 0 and 4 takes index
    // 4. Only indices 0 to 3 map to a category slot.
    for (int id : {0xFFFF, 1, 2, 3, 4})
        model.AddHeader(id);
    EXPECT_EQ(model.HeaderIndex(0xFFFF), 0);
    EXPECT_EQ(model.HeaderIndex(4), 4);
    EXPECT_EQ(COptimiseScanModel::CategorySlot(3), 3);
    EXPECT_EQ(COptimiseScanModel::CategorySlot(4), -1);
    EXPECT_EQ(COptimiseScanModel::CategorySlot(-1), -1);
}

}  // namespace
