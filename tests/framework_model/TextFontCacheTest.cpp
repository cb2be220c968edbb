/*
 * Tests TextFontCache inside a GDI+ suite. Fonts are shared per face, size and style. Measured
 * sizes are stored per font, format key, width and text. The store empties itself once it passes
 * kMaxSizes. Each measurement runs a functor the caller passes in, and the tests count its calls
 * to see whether a stored size was reused.
 */
#include <gtest/gtest.h>

#include <string>

#include "DrawSurface.h"
#include "framework/TextFontCache.h"

namespace {

// Adds nothing to fwmodel::GdiplusSuite; the tests that build GDI+ fonts run under it.
class TextFonts : public fwmodel::GdiplusSuite
{
};

TEST_F(TextFonts, OneFontPerDescriptionKeptAliveByItsUsers)
{
    TextFontCache cache;
    auto font = cache.Font(L"微软雅黑", 14, Gdiplus::FontStyleRegular);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(cache.Font(L"微软雅黑", 14, Gdiplus::FontStyleRegular), font);
    EXPECT_NE(cache.Font(L"微软雅黑", 15, Gdiplus::FontStyleRegular), font);
    EXPECT_NE(cache.Font(L"微软雅黑", 14, Gdiplus::FontStyleBold), font);
    EXPECT_EQ(font->GetSize(), 14.0f);
    EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPixel);

    // A user keeps its font, and the font can still measure, after the cache has let go.
    cache.Clear();
    EXPECT_EQ(cache.GetFontCount(), 0u);
    EXPECT_EQ(font->GetLastStatus(), Gdiplus::Ok);
    EXPECT_GT(font->GetHeight(0.0f), 0.0f);
}

struct MeasureCase
{
    const char* what;
    const wchar_t* face;
    int size, style, formatKey, width;
    const wchar_t* text;
    bool measuredAgain;
};

// Without this overload gtest prints each parameter as raw bytes; here a failing case is named by
// its what text.
void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.what; }

class MeasureTest : public TextFonts, public ::testing::WithParamInterface<MeasureCase>
{};

TEST_P(MeasureTest, MeasuresOncePerFontFormatWidthAndText)
{
    const MeasureCase& c = GetParam();
    TextFontCache cache;
    int calls = 0;
    // measure(w) returns a functor that counts its call and reports width w. The width handed back
    // then tells which measurement the cache used: 31 from the first call, 47 from a fresh one.
    auto measure = [&calls](int w) {
        return [&calls, w] {
            ++calls;
            return Gdiplus::Size(w, 20);
        };
    };
    EXPECT_EQ(cache.Measure(L"宋体", 12, 0, TextFontCache::kTextWrapped, 200, L"意见反馈", measure(31)).Width, 31);
    EXPECT_EQ(cache.Measure(c.face, c.size, c.style, c.formatKey, c.width, c.text, measure(47)).Width,
              c.measuredAgain ? 47 : 31);
    EXPECT_EQ(calls, c.measuredAgain ? 2 : 1);
}

// In the last case, face and size written together ("宋体1" then 2) read the same as the first
// call's ("宋体" then 12), and a fresh measurement is still expected.
INSTANTIATE_TEST_SUITE_P(
    Keys, MeasureTest,
    ::testing::Values(MeasureCase{"the same", L"宋体", 12, 0, TextFontCache::kTextWrapped, 200, L"意见反馈", false},
                      MeasureCase{"another face", L"微软雅黑", 12, 0, TextFontCache::kTextWrapped, 200, L"意见反馈", true},
                      MeasureCase{"another size", L"宋体", 13, 0, TextFontCache::kTextWrapped, 200, L"意见反馈", true},
                      MeasureCase{"another style", L"宋体", 12, 1, TextFontCache::kTextWrapped, 200, L"意见反馈", true},
                      MeasureCase{"another format", L"宋体", 12, 0, TextFontCache::kButtonTitle, 200, L"意见反馈", true},
                      MeasureCase{"another width", L"宋体", 12, 0, TextFontCache::kTextWrapped, 199, L"意见反馈", true},
                      MeasureCase{"another text", L"宋体", 12, 0, TextFontCache::kTextWrapped, 200, L"意见反", true},
                      MeasureCase{"a face ending in a digit", L"宋体1", 2, 0, TextFontCache::kTextWrapped, 200, L"意见反馈",
                                  true}));

TEST_F(TextFonts, RemembersNoMoreThanItsBound)
{
    TextFontCache cache;
    auto size = [] {
        return Gdiplus::Size(1, 1);
    };
    for (size_t i = 0; i < TextFontCache::kMaxSizes; ++i)
        cache.Measure(L"宋体", 12, 0, TextFontCache::kTextWrapped, 100, std::to_wstring(i).c_str(), size);
    EXPECT_EQ(cache.GetSizeCount(), TextFontCache::kMaxSizes);
    cache.Measure(L"宋体", 12, 0, TextFontCache::kTextWrapped, 100, L"one more", size);
    // One more distinct text leaves a count of 1. Passing the bound empties the whole store and
    // keeps only the new size; it does not evict a single entry.
    EXPECT_EQ(cache.GetSizeCount(), 1u);
}

}  // namespace
