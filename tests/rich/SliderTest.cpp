// The slider: value rules of the page call and of the mouse, message 5 for mouse changes only, the
// fill edge drawn at width x value / maximum, maxima of 0 and below, the thumb grabbed where it is
// drawn after a page call, and the value text.
#include <gtest/gtest.h>

#include <climits>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiSlider.h"

using mt_test::TestDialogHost;
using rich_test::SkinFolder;

namespace {

const COLORREF kBack = RGB(0, 0, 255);
const COLORREF kFore = RGB(255, 0, 0);
// The bar spans x 10..110 and y 10..30.
const int kLeft = 10;

struct SliderCase
{
    const char* name;
    int nMax;
    int nXmlValue;
    bool bDisabled;
    bool bClick;  // false: SetSliderValue(nArg); true: a click at x = kLeft + nArg
    int nArg;
    int nValue;    // the stored value afterwards
    int nMessage;  // the wParam of message 5, -1 for none
    int nFill;     // pixels of the bar drawn filled
};

const SliderCase kCases[] = {
    {"set within range", 100, 0, false, false, 50, 50, -1, 50},
    {"set above maximum", 100, 0, false, false, 150, 100, -1, 100},
    {"set negative ignored", 100, 30, false, false, -5, 30, -1, 30},
    {"set while disabled", 100, 0, true, false, 50, 0, -1, 0},
    {"set with maximum 200", 200, 0, false, false, 50, 50, -1, 25},
    {"click jumps there", 100, 0, false, true, 25, 25, 25, 25},
    {"click on the value sends nothing", 100, 40, false, true, 40, 40, -1, 40},
    {"click while disabled", 100, 0, true, true, 25, 0, -1, 0},
    {"click with maximum 200", 200, 0, false, true, 30, 60, 60, 30},
    {"maximum 0 keeps fill at 0", 0, 5, false, true, 60, 0, 0, 0},
    {"maximum -1 gives 0", -1, 0, false, true, 60, 0, -1, 0},
    {"xml value far above maximum", 100, INT_MAX - 1, false, false, -1, INT_MAX - 1, -1, 100},
    {"xml value negative", 100, -7, false, false, -1, -7, -1, 0},
};

class SliderTable : public ::testing::TestWithParam<SliderCase>
{
};

TEST_P(SliderTable, ValueMessageAndFillEdge)
{
    const SliderCase& c = GetParam();
    SkinFolder folder;
    // As wide as the bar: the fore image is only ever shrunk, which keeps its fading edge narrow.
    ASSERT_TRUE(folder.WriteSolid(L"back.bmp", 100, 20, kBack));
    ASSERT_TRUE(folder.WriteSolid(L"fore.bmp", 100, 20, kFore));
    TestDialogHost host(false, CRect(0, 0, 200, 60));
    wchar_t xml[512];
    swprintf(xml, 512,
             L"<slider img-back=\"back.bmp\" img-fore=\"fore.bmp\" max-value=\"%d\" value=\"%d\" disable=\"%d\" "
             L"pos=\"10,10,110,30\"/>",
             c.nMax, c.nXmlValue, c.bDisabled ? 1 : 0);
    auto* pSlider = dynamic_cast<CDuiSlider*>(host.AddFromXml(xml));
    ASSERT_NE(pSlider, nullptr);
    host.messages.clear();

    if (c.bClick)
        host.Click(kLeft + c.nArg, 20);
    else if (c.nArg != -1)
        pSlider->SetSliderValue(c.nArg);

    EXPECT_EQ(c.nValue, pSlider->GetSliderValue());
    int nMessages = 0;
    for (const auto& m : host.messages)
    {
        if (m.uMsg == MSG_SCROLL_CHANGE)
        {
            ++nMessages;
            EXPECT_EQ(static_cast<WPARAM>(c.nMessage), m.wParam);
        }
    }
    EXPECT_EQ(c.nMessage == -1 ? 0 : 1, nMessages);

    host.Paint();
    // The shrunk fore image may fade in its last pixel: its colour is checked one pixel further in.
    if (c.nFill > 2)
    {
        EXPECT_EQ(kFore, host.Pixel(kLeft + c.nFill - 2, 20));
    }
    if (c.nFill < 100)
    {
        EXPECT_EQ(kBack, host.Pixel(kLeft + c.nFill, 20));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             std::string s = info.param.name;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

// A thumb strip of four 10 x 20 frames.
void WriteThumb(const SkinFolder& folder)
{
    folder.WriteBmp(L"thumb.bmp", 40, 20, [](int x, int) { return RGB(0, 60 * (x / 10), 0); });
}

TEST(SliderThumb, DrawnThumbCanBeGrabbedAfterThePageMovedIt)
{
    SkinFolder folder;
    folder.WriteSolid(L"back.bmp", 10, 20, kBack);
    folder.WriteSolid(L"fore.bmp", 10, 20, kFore);
    WriteThumb(folder);
    TestDialogHost host(false, CRect(0, 0, 200, 60));
    auto* pSlider = dynamic_cast<CDuiSlider*>(host.AddFromXml(
        L"<slider img-back=\"back.bmp\" img-fore=\"fore.bmp\" img-thumb=\"thumb.bmp\" pos=\"10,10,110,30\"/>"));
    ASSERT_NE(pSlider, nullptr);
    EXPECT_EQ(CRect(10, 10, 20, 30), pSlider->GetThumbRect());

    pSlider->SetSliderValue(80);
    // Drawn at 80 - 5 inside the bar: the hit rectangle is there as well.
    EXPECT_EQ(CRect(85, 10, 95, 30), pSlider->GetThumbRect());
    host.Move(90, 20);
    EXPECT_EQ(CDuiSlider::kThumbHover, pSlider->GetThumbState());
    host.Down(90, 20);
    EXPECT_EQ(CDuiSlider::kThumbDragging, pSlider->GetThumbState());

    // A drag beyond either end gives exactly the ends.
    host.messages.clear();
    host.Move(500, 20, MK_LBUTTON);
    EXPECT_EQ(100, pSlider->GetSliderValue());
    host.Move(-300, 20, MK_LBUTTON);
    EXPECT_EQ(0, pSlider->GetSliderValue());
    ASSERT_EQ(2u, host.messages.size());
    EXPECT_EQ(100u, host.messages[0].wParam);
    EXPECT_EQ(0u, host.messages[1].wParam);
    host.Up(-300, 20);
    EXPECT_EQ(CDuiSlider::kThumbNormal, pSlider->GetThumbState());
}

TEST(SliderThumb, ClickOnTheBarJumpsWithoutDragging)
{
    SkinFolder folder;
    WriteThumb(folder);
    TestDialogHost host(false, CRect(0, 0, 200, 60));
    auto* pSlider = dynamic_cast<CDuiSlider*>(host.AddFromXml(L"<slider img-thumb=\"thumb.bmp\" pos=\"10,10,110,30\"/>"));
    ASSERT_NE(pSlider, nullptr);
    host.Move(70, 20);
    host.Down(70, 20);
    EXPECT_EQ(60, pSlider->GetSliderValue());
    EXPECT_NE(CDuiSlider::kThumbDragging, pSlider->GetThumbState());
    host.Move(90, 20, MK_LBUTTON);
    EXPECT_EQ(60, pSlider->GetSliderValue());
}

TEST(SliderText, PercentSignOnlyForAMaximumOfExactly100)
{
    struct
    {
        int nMax;
        const wchar_t* pszText;
    } cases[] = {{100, L"音量50%"}, {200, L"音量50"}, {99, L"音量50"}};
    for (const auto& c : cases)
    {
        CDuiSlider slider(nullptr, nullptr);
        slider.SetAttribute(L"title", L"音量", TRUE);
        slider.SetAttribute(L"max-value", std::to_wstring(c.nMax).c_str(), TRUE);
        slider.SetAttribute(L"value", L"50", TRUE);
        EXPECT_EQ(std::wstring(c.pszText), std::wstring(slider.GetDisplayText().GetString()));
    }
}

TEST(SliderText, ShowTextAcceptsTrueAndPositiveNumbersOnly)
{
    struct
    {
        const wchar_t* pszValue;
        bool bShown;
    } cases[] = {{L"true", true}, {L"1", true}, {L"7", true}, {L"0", false}, {L"-1", false}, {L"yes", false}};
    for (const auto& c : cases)
    {
        SkinFolder folder;
        TestDialogHost host(false, CRect(0, 0, 200, 60));
        host.SetBackground(RGB(255, 255, 255));
        std::wstring xml = std::wstring(L"<slider crtext=\"FF0000\" fontwidth=\"30\" title=\"WWWW\" show-text=\"") +
                           c.pszValue + L"\" pos=\"0,0,200,60\"/>";
        ASSERT_NE(host.AddFromXml(xml.c_str()), nullptr);
        host.Paint();
        bool bRed = false;
        for (int x = 0; x < 200 && !bRed; ++x)
            for (int y = 0; y < 60 && !bRed; ++y)
                bRed = rich_test::IsRed(host.Pixel(x, y));
        EXPECT_EQ(c.bShown, bRed) << std::wstring(c.pszValue).size();
    }
}

}  // namespace
