// The one-click clean page's texts, as tables of figures and the exact text a user reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "face/source/CleanTexts.h"

namespace {

std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

constexpr INT64 kMb = 1048576;
constexpr double kGbKb = 1048576.0;

struct ItemCase
{
    const wchar_t* pszTitle;
    INT64 nFiles;
    INT64 nBytes;
    const wchar_t* pszText;
    const wchar_t* pszMark;
    int nFilesInUse = 0;
};

class ItemSummaryTest : public ::testing::TestWithParam<ItemCase>
{
};

TEST_P(ItemSummaryTest, Text)
{
    const ItemCase& c = GetParam();
    CleanMarkedText text = CCleanTexts::ItemSummary(c.pszTitle, c.nFiles, c.nBytes, c.nFilesInUse);
    EXPECT_EQ(W(text.strText), c.pszText);
    EXPECT_EQ(W(text.strMark), c.pszMark);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ItemSummaryTest,
    ::testing::Values(ItemCase{L"用户临时文件", 3, kMb - 1, L"用户临时文件：共3项 1024.00KB", L"1024.00KB"},
                      ItemCase{L"用户临时文件", 3, kMb, L"用户临时文件：共3项 1.00MB", L"1.00MB"},
                      ItemCase{L"回收站", 1, 512, L"回收站：共1项 0.50KB", L"0.50KB"},
                      // Five GB in one sparse file: divided as 64 bits, nothing wraps.
                      ItemCase{L"大文件", 1, 5368709120LL, L"大文件：共1项 5120.00MB", L"5120.00MB"},
                      // More files than 32 bits hold are counted as they are.
                      ItemCase{L"许多", 4294967297LL, 2 * kMb, L"许多：共4294967297项 2.00MB", L"2.00MB"},
                      // A name outside GBK stays as it is.
                      ItemCase{L"캐시ก", 2, 2048, L"캐시ก：共2项 2.00KB", L"2.00KB"},
                      // Files its own clean left in use follow the size, red with it.
                      ItemCase{L"回收站", 1, 512, L"回收站：共1项 0.50KB  1个文件被占用", L"0.50KB  1个文件被占用", 1}));

struct HeaderCase
{
    INT64 nFiles;
    double dSizeKb;
    double dSelectedKb;
    const wchar_t* pszText;
    const wchar_t* pszMark;
};

class CategorySummaryTest : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(CategorySummaryTest, Text)
{
    const HeaderCase& c = GetParam();
    CleanMarkedText text = CCleanTexts::CategorySummary(c.nFiles, c.dSizeKb, c.dSelectedKb);
    EXPECT_EQ(W(text.strText), c.pszText);
    EXPECT_EQ(W(text.strMark), c.pszMark);
    // The red part is the selected figure, found from the start of the text: an equal total (followed
    // by a comma) is never the one marked.
    EXPECT_EQ(text.strText.Find(text.strMark), text.strText.GetLength() - text.strMark.GetLength());
}

INSTANTIATE_TEST_SUITE_P(
    Units, CategorySummaryTest,
    ::testing::Values(HeaderCase{0, 0, 0, L"共0项，0.00MB,已选中0.00MB ", L"0.00MB "},
                      HeaderCase{5, 2048, 2048, L"共5项，2.00MB,已选中2.00MB ", L"2.00MB "},
                      HeaderCase{7, kGbKb, kGbKb - 1024, L"共7项，1.00GB,已选中1023.00MB ", L"1023.00MB "},
                      // A selection of exactly 1,048,576 KB is shown in GB.
                      HeaderCase{7, 2 * kGbKb, kGbKb, L"共7项，2.00GB,已选中1.00GB ", L"1.00GB "},
                      HeaderCase{9, 20 * kGbKb, 0, L"共9项，20.00GB,已选中0.00MB ", L"0.00MB "},
                      // A residue below zero never prints as "-0.00".
                      HeaderCase{1, 10, -1e-9, L"共1项，0.01MB,已选中0.00MB ", L"0.00MB "}));

struct StatusCase
{
    const char* pszName;
    CleanStatusFigures figures;
    const wchar_t* pszTip;
    const wchar_t* pszResult;
};

CleanStatusFigures Figures(int nState, double dTotalKb, double dSelectedKb, INT64 nFiles = 0)
{
    CleanStatusFigures f;
    f.nState = nState;
    f.dTotalKb = dTotalKb;
    f.dSelectedKb = dSelectedKb;
    f.nSelectedFiles = nFiles;
    return f;
}

CleanStatusFigures Scanning(const wchar_t* pszItem)
{
    CleanStatusFigures f = Figures(0, 0, 0);
    f.strScanningItem = pszItem;
    return f;
}

CleanStatusFigures Cleaning(const wchar_t* pszPath, double dTotalKb, double dSelectedKb)
{
    CleanStatusFigures f = Figures(2, dTotalKb, dSelectedKb);
    f.strCurrentPath = pszPath;
    return f;
}

CleanStatusFigures Reported(double dSelectedKb, INT64 nSelectedFiles, INT64 nFreedBytes, INT64 nDeleted,
                            int nSkipped = 0)
{
    CleanStatusFigures f = Figures(3, dSelectedKb, dSelectedKb, nSelectedFiles);
    f.bCleanReported = true;
    f.nFreedBytes = nFreedBytes;
    f.nDeletedFiles = nDeleted;
    f.nSkippedFiles = nSkipped;
    return f;
}

class StatusTextsTest : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusTextsTest, TipAndResult)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(W(CCleanTexts::StatusTip(c.figures)), c.pszTip);
    EXPECT_EQ(W(CCleanTexts::StatusResult(c.figures)), c.pszResult);
}

INSTANTIATE_TEST_SUITE_P(
    States, StatusTextsTest,
    ::testing::Values(
        StatusCase{"ScanningAnItem", Scanning(L"用户临时文件"), L"正在扫描", L"正在扫描：用户临时文件"},
        StatusCase{"ScanningNothingYet", Scanning(L""), L"正在扫描", L"正在扫描：系统垃圾"},
        StatusCase{"ScannedInMb", Figures(1, 3072, 1024), L"共3.00MB垃圾，已选中1.00MB", L"已选1.00MB，注册表0条"},
        StatusCase{"ScannedGbOfGb", Figures(1, 2 * kGbKb, kGbKb), L"共2.00GB垃圾，已选中1.00GB",
                   L"已选1.00GB，注册表0条"},
        StatusCase{"ScannedMbOfGb", Figures(1, 2 * kGbKb, 512), L"共2.00GB垃圾，已选中0.50MB",
                   L"已选0.50MB，注册表0条"},
        StatusCase{"ScannedNothingSelected", Figures(1, 20 * kGbKb, 0), L"共20.00GB垃圾，已选中0.00MB",
                   L"已选0.00MB，注册表0条"},
        StatusCase{"CleaningGb", Cleaning(L"C:\\t\\a.tmp", 2 * kGbKb, kGbKb), L"共2.00GB垃圾，已选中1.00GB",
                   L"正在清理:C:\\t\\a.tmp"},
        StatusCase{"CleaningMixedInMb", Cleaning(L"C:\\b", 2 * kGbKb, 1024), L"共2048.00MB垃圾，已选中1.00MB",
                   L"正在清理:C:\\b"},
        StatusCase{"CleanedAsSelected", Figures(3, 4096, 2048, 12), L"清理完成，共节省2.00MB空间",
                   L"本次清理掉12个文件，请保持清理习惯哦"},
        // The engine freed what was selected: the selection is shown.
        StatusCase{"CleanedAllReported", Reported(2048, 12, 2 * kMb, 12), L"清理完成，共节省2.00MB空间",
                   L"本次清理掉12个文件，请保持清理习惯哦"},
        // Files in use stayed: what really left the disk is shown.
        StatusCase{"CleanedLessReported", Reported(2048, 12, kMb, 10), L"清理完成，共节省1.00MB空间",
                   L"本次清理掉10个文件，请保持清理习惯哦"},
        // Files in use the engine could not remove are named, and the clean does not read as complete.
        StatusCase{"SomeInUse", Reported(2048, 12, kMb, 10, 2), L"清理结束，共节省1.00MB空间",
                   L"本次清理掉10个文件，2个文件被占用，无法删除"},
        StatusCase{"OnlyAFileInUse", Reported(10, 1, 0, 0, 1), L"清理结束，共节省0.00MB空间",
                   L"本次清理掉0个文件，1个文件被占用，无法删除"}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.pszName); });

TEST(CleanTextsTest, KnownCategoriesAreExactlyTheFourTitles)
{
    for (const wchar_t* psz : {L"系统垃圾", L"上网垃圾", L"系统不常用的文件", L"游戏垃圾"})
        EXPECT_TRUE(CCleanTexts::IsKnownCategory(psz)) << W(psz).size();
    for (const wchar_t* psz : {L"其他可清理文件", L"系统垃圾 ", L"", L"游戏"})
        EXPECT_FALSE(CCleanTexts::IsKnownCategory(psz));
}

}  // namespace
