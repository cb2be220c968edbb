// The image string on a generated strip of ten 8 x 10 frames, frame k filled with colour k: titles
// drawn frame by frame, gaps for characters the mask lacks, alignment, the first of a doubled mask
// character, and the mask arriving before (or without) its strip.
#include <gtest/gtest.h>

#include <string>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "framework/controls/ImageString.h"

using mt_test::TestDialogHost;
using rich_test::SkinFolder;

namespace {

const COLORREF kBackground = RGB(0xBA, 0xE2, 0xEF);  // the test host's fill

COLORREF FrameColour(int k)
{
    return RGB(20 * k + 10, 255 - 20 * k, (k * 53) % 256);
}

void WriteStrip(const SkinFolder& folder)
{
    folder.WriteBmp(L"digits.bmp", 80, 10, [](int x, int) { return FrameColour(x / 8); });
}

// The colour at the middle of each 8-pixel slot of the control's first row of frames, as frame
// numbers (-1 for the background, -2 for anything else).
std::vector<int> Slots(const TestDialogHost& host, int nLeft, int nCount, int y)
{
    std::vector<int> slots;
    for (int i = 0; i < nCount; ++i)
    {
        COLORREF c = host.Pixel(nLeft + 8 * i + 4, y);
        int nFound = c == kBackground ? -1 : -2;
        for (int k = 0; k < 10; ++k)
            if (c == FrameColour(k))
                nFound = k;
        slots.push_back(nFound);
    }
    return slots;
}

struct TitleCase
{
    const wchar_t* pszAttributes;
    std::vector<int> slots;
};

class ImageStringTitles : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(ImageStringTitles, DrawsOneFramePerCharacter)
{
    SkinFolder folder;
    WriteStrip(folder);
    TestDialogHost host(false, CRect(0, 0, 100, 40));
    std::wstring xml = std::wstring(L"<imgstr ") + GetParam().pszAttributes + L" pos=\"0,0,40,10\"/>";
    ASSERT_NE(host.AddFromXml(xml.c_str()), nullptr);
    host.Paint();
    EXPECT_EQ(GetParam().slots, Slots(host, 0, 5, 5));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageStringTitles,
    ::testing::Values(
        TitleCase{L"image=\"digits.bmp\" mask=\"0123456789\" title=\"42\"", {4, 2, -1, -1, -1}},
        TitleCase{L"image=\"digits.bmp\" mask=\"0123456789\" title=\"4x2\"", {4, -1, 2, -1, -1}},
        TitleCase{L"image=\"digits.bmp\" mask=\"0123456789\" title=\"\"", {-1, -1, -1, -1, -1}},
        // No title: the fresh control's "0".
        TitleCase{L"image=\"digits.bmp\" mask=\"0123456789\"", {0, -1, -1, -1, -1}},
        // "1" sits at positions 1 and 3: the first one's frame.
        TitleCase{L"image=\"digits.bmp\" mask=\"0121456789\" title=\"31\"", {-1, 1, -1, -1, -1}},
        // The mask first: the strip that follows is cut by it.
        TitleCase{L"mask=\"0123456789\" image=\"digits.bmp\" title=\"907\"", {9, 0, 7, -1, -1}},
        TitleCase{L"image=\"digits.bmp\" mask=\"0123456789\" align=\"right\" title=\"12\"", {-1, -1, -1, 1, 2}}));

TEST(ImageString, CentredRowWiderThanTheControlIsCutOnBothSides)
{
    SkinFolder folder;
    WriteStrip(folder);
    TestDialogHost host(false, CRect(0, 0, 100, 40));
    host.SetBackground(RGB(1, 2, 3));
    // 4 frames, 32 pixels, in a control 20 wide: the row starts at x = -6.
    ASSERT_NE(host.AddFromXml(L"<imgstr image=\"digits.bmp\" mask=\"0123456789\" align=\"center\" valign=\"middle\" "
                              L"title=\"0123\" pos=\"10,0,30,20\"/>"),
              nullptr);
    host.Paint();
    EXPECT_EQ(FrameColour(0), host.Pixel(10, 10));  // -6..2
    EXPECT_EQ(FrameColour(1), host.Pixel(12, 10));  // 2..10
    EXPECT_EQ(FrameColour(3), host.Pixel(29, 10));  // 18..26, cut at 20
    EXPECT_EQ(RGB(1, 2, 3), host.Pixel(30, 10));    // nothing beyond the control
    EXPECT_EQ(RGB(1, 2, 3), host.Pixel(12, 2));     // middle: frames at y 5..15
    EXPECT_EQ(FrameColour(1), host.Pixel(12, 5));
}

TEST(ImageString, EmptyMaskIsRefusedAndTheOldOneStays)
{
    SkinFolder folder;
    WriteStrip(folder);
    TestDialogHost host(false, CRect(0, 0, 100, 40));
    auto* p = dynamic_cast<CImageString*>(
        host.AddFromXml(L"<imgstr image=\"digits.bmp\" mask=\"0123456789\" title=\"5\" pos=\"0,0,40,10\"/>"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(E_FAIL, p->SetAttribute(L"mask", L"", TRUE));
    EXPECT_EQ(L"0123456789", std::wstring(p->GetMask().GetString()));
    EXPECT_EQ(CSize(8, 10), p->GetImageFrameSize());
    host.Paint();
    EXPECT_EQ(FrameColour(5), host.Pixel(4, 5));
}

TEST(ImageString, MaskWithoutStripOrWiderThanItDrawsNothing)
{
    SkinFolder folder;
    WriteStrip(folder);
    std::wstring strLong(100, L'7');
    const std::wstring cases[] = {
        L"<imgstr mask=\"0123456789\" title=\"12\" pos=\"0,0,40,10\"/>",
        L"<imgstr image=\"digits.bmp\" mask=\"" + strLong + L"\" title=\"777\" pos=\"0,0,40,10\"/>",
    };
    for (const std::wstring& xml : cases)
    {
        TestDialogHost host(false, CRect(0, 0, 100, 40));
        auto* p = dynamic_cast<CImageString*>(host.AddFromXml(xml.c_str()));
        ASSERT_NE(p, nullptr);
        host.Paint();
        EXPECT_EQ(std::vector<int>({-1, -1, -1, -1, -1}), Slots(host, 0, 5, 5));
    }
    // The strip arriving later is cut by the mask kept so far.
    TestDialogHost host(false, CRect(0, 0, 100, 40));
    auto* p = dynamic_cast<CImageString*>(host.AddFromXml(cases[0].c_str()));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(1, p->SetAttribute(L"image", L"digits.bmp", TRUE));
    EXPECT_EQ(CSize(8, 10), p->GetImageFrameSize());
    p->SetUpdate(FALSE);
    host.Paint();
    EXPECT_EQ(std::vector<int>({1, 2, -1, -1, -1}), Slots(host, 0, 5, 5));
}

}  // namespace
