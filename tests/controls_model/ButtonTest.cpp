// Push and image buttons: the states shown as frames of one cached strip, the fade, press and
// click, the space key, disabling, and the icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ProbeControl.h"
#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiButton.h"
#include "framework/controls/ImageButton.h"

using mt_test::ProbeControl;
using mt_test::TestDialogHost;

namespace {

// Frame colours of the generated four-state strip: normal, hover, pressed, disabled.
const COLORREF kFrames[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(100, 100, 100)};

class ButtonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.WriteBmp(L"strip.bmp", 80, 20, [](int x, int) { return kFrames[x / 20]; });
        folder.WriteBmp(L"icon.bmp", 10, 10, [](int, int) { return RGB(255, 255, 0); });
        pParent = host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 300, 300)));
    }

    template <class T>
    T* AddButton(const wchar_t* pszAttributes)
    {
        auto* pButton = pParent->Adopt(new T(nullptr, pParent));
        pugi::xml_document doc;
        std::wstring xml = std::wstring(L"<b ") + pszAttributes + L"/>";
        doc.load_string(xml.c_str());
        pButton->LoadXmlNode(doc.first_child());
        return pButton;
    }

    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const auto& message : pParent->messages)
            codes.push_back(message.uMsg);
        return codes;
    }

    ctl_test::SkinFolder folder;
    TestDialogHost host;
    ProbeControl* pParent = nullptr;
};

}  // namespace

TEST_F(ButtonFixture, StatesAreFramesOfOneCachedStrip)
{
    auto* pButton = AddButton<CDuiButton>(L"image=\"strip.bmp\" showfocus=\"0\" pos=\"10,10,110,50\"");
    host.Paint();
    EXPECT_EQ(kFrames[0], host.Pixel(60, 30));
    ASSERT_TRUE(pButton->IsCacheValid());

    host.Move(60, 30);
    EXPECT_EQ(1, pButton->GetButtonState());
    EXPECT_TRUE(pButton->IsCacheValid());  // a state change only picks another frame
    host.Paint();
    EXPECT_EQ(kFrames[1], host.Pixel(60, 30));

    host.Down(60, 30);
    EXPECT_EQ(2, pButton->GetButtonState());
    host.Paint();
    EXPECT_EQ(kFrames[2], host.Pixel(60, 30));
    host.Up(60, 30);
    host.Paint();
    EXPECT_EQ(kFrames[1], host.Pixel(60, 30));
    EXPECT_EQ((std::vector<UINT>{1, 2}), Codes());

    host.Move(250, 250);
    host.Paint();
    EXPECT_EQ(kFrames[0], host.Pixel(60, 30));
    EXPECT_TRUE(pButton->IsCacheValid());
}

TEST_F(ButtonFixture, AReleaseOutsideAndAPressStartedOutsideSendNoClick)
{
    auto* pButton = AddButton<CDuiButton>(L"image=\"strip.bmp\" pos=\"10,10,110,50\"");
    host.Move(60, 30);
    host.Down(60, 30);
    host.Move(200, 200, MK_LBUTTON);
    EXPECT_EQ(2, pButton->GetButtonState());  // pressed stays pressed while the mouse is held
    host.Up(200, 200);
    EXPECT_EQ(0, pButton->GetButtonState());
    EXPECT_EQ((std::vector<UINT>{1}), Codes());

    // A press that starts elsewhere and ends over the button.
    pButton->OnLButtonUp(0, CPoint(60, 30));
    EXPECT_EQ((std::vector<UINT>{1}), Codes());
}

TEST_F(ButtonFixture, DisabledShowsFrameThreeIgnoresTheMouseAndComesBackNormal)
{
    auto* pButton = AddButton<CDuiButton>(L"image=\"strip.bmp\" pos=\"10,10,110,50\"");
    host.Move(60, 30);
    pButton->SetDisable(TRUE);
    host.Paint();
    EXPECT_EQ(kFrames[3], host.Pixel(60, 30));
    host.Down(60, 30);
    host.Up(60, 30);
    EXPECT_TRUE(Codes().empty());
    pButton->SetDisable(FALSE);
    host.Paint();
    EXPECT_EQ(kFrames[0], host.Pixel(60, 30));  // until the mouse moves
    host.Move(61, 30);
    host.Paint();
    EXPECT_EQ(kFrames[1], host.Pixel(60, 30));
}

TEST_F(ButtonFixture, SpaceClicksOnlyAFocusedButton)
{
    auto* pButton = AddButton<CDuiButton>(L"pos=\"10,10,110,50\"");
    EXPECT_FALSE(pButton->DispatchKeyDown(VK_SPACE, 1, 0));
    EXPECT_TRUE(Codes().empty());
    host.Paint();
    ASSERT_TRUE(pButton->IsCacheValid());
    host.SetFocusControl(pButton);
    EXPECT_TRUE(pButton->IsFocused());
    EXPECT_FALSE(pButton->IsCacheValid());  // the focus rectangle is part of the frames
    EXPECT_TRUE(pButton->DispatchKeyDown(VK_SPACE, 1, 0));
    EXPECT_FALSE(pButton->DispatchKeyDown(VK_SPACE, 1, 0x11));
    EXPECT_EQ((std::vector<UINT>{1, 2}), Codes());
}

TEST_F(ButtonFixture, ImageButtonFadesInFromHalfWayAndOutStepByStep)
{
    auto* pButton = AddButton<CImageButton>(L"image=\"strip.bmp\" pos=\"10,10,110,50\"");
    EXPECT_EQ(10, pButton->GetMaxIndex());
    host.Move(60, 30);
    EXPECT_EQ(5, pButton->GetFadeIndex());
    EXPECT_TRUE(pButton->IsFadeRunning());
    EXPECT_EQ(3 + 5, pButton->GetShownFrame());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(host.Controls()[0]->TickAll());
    EXPECT_EQ(10, pButton->GetFadeIndex());
    EXPECT_FALSE(pButton->IsFadeRunning());
    host.Paint();
    EXPECT_EQ(kFrames[1], host.Pixel(60, 30));  // the end of the fade is the hover look

    host.Move(250, 250);
    EXPECT_TRUE(pButton->IsFadeRunning());
    host.Paint();
    COLORREF clrMid = host.Pixel(60, 30);
    int nTicks = 0;
    while (pButton->IsFadeRunning() && nTicks < 20)
    {
        pButton->TickAll();
        ++nTicks;
        if (nTicks == 5)
        {
            host.Paint();
            clrMid = host.Pixel(60, 30);
        }
    }
    EXPECT_EQ(10, nTicks);
    EXPECT_EQ(0, pButton->GetFadeIndex());
    // Half-way the two looks are mixed.
    EXPECT_GT(GetRValue(clrMid), 40);
    EXPECT_GT(GetGValue(clrMid), 40);
    host.Paint();
    EXPECT_EQ(kFrames[0], host.Pixel(60, 30));
}

TEST_F(ButtonFixture, PressStopsTheFadeAndAMaxIndexOfZeroShowsHoverAtOnce)
{
    auto* pFading = AddButton<CImageButton>(L"image=\"strip.bmp\" pos=\"10,10,110,50\"");
    host.Move(60, 30);
    host.Down(60, 30);
    EXPECT_FALSE(pFading->IsFadeRunning());
    EXPECT_EQ(2, pFading->GetShownFrame());

    auto* pInstant = AddButton<CImageButton>(L"maxindex=\"0\" image=\"strip.bmp\" pos=\"10,100,110,140\"");
    host.Up(60, 30);
    host.Move(60, 120);
    EXPECT_EQ(0, pInstant->GetFadeIndex());
    EXPECT_EQ(1, pInstant->GetShownFrame());
}

TEST_F(ButtonFixture, IconIsCentredAboveTheTitleAndShiftsWhenPressed)
{
    auto* pPlain = AddButton<CDuiButton>(L"img-btn=\"icon.bmp\" pos=\"0,0,60,60\"");
    auto* pTitled = AddButton<CDuiButton>(L"img-btn=\"icon.bmp\" title=\" \" pos=\"100,0,160,60\"");
    ASSERT_TRUE(pPlain && pTitled);
    host.Paint();
    EXPECT_EQ(RGB(255, 255, 0), host.Pixel(25, 25));
    EXPECT_EQ(RGB(255, 255, 0), host.Pixel(34, 34));
    EXPECT_NE(RGB(255, 255, 0), host.Pixel(35, 35));
    // (60 - 20 - 10) / 2 = 15 from the top when there is a title.
    EXPECT_EQ(RGB(255, 255, 0), host.Pixel(125, 15));
    EXPECT_NE(RGB(255, 255, 0), host.Pixel(125, 14));
    host.Move(30, 30);
    host.Down(30, 30);
    host.Paint();
    EXPECT_NE(RGB(255, 255, 0), host.Pixel(25, 25));
    EXPECT_EQ(RGB(255, 255, 0), host.Pixel(35, 35));
}

namespace {

// A button given a picture made here as its skin, with its cached strip open to the test.
class PictureButton : public CDuiButton
{
public:
    using CDuiButton::CDuiButton;
    void TakePicture(Gdiplus::Image* pPicture) { AdoptImage(pPicture); }
    HDC Strip() const { return GetCacheDC(); }
    void SetState(int nState) { m_enButtonState = nState; }
};

// Frames of 30 x 16 pixels, each half-transparent with a pattern of its own, so that a frame taken
// from the wrong place or blended differently shows.
const int kFrameWidth = 30;
const int kFrameHeight = 16;

Gdiplus::Bitmap* MakeStrip(int nFrames)
{
    auto* pStrip = new Gdiplus::Bitmap(kFrameWidth * nFrames, kFrameHeight, PixelFormat32bppARGB);
    for (int x = 0; x < kFrameWidth * nFrames; ++x)
    {
        for (int y = 0; y < kFrameHeight; ++y)
        {
            const int nFrame = x / kFrameWidth;
            const BYTE alpha = static_cast<BYTE>(y < 2 ? 255 : 60 + 40 * ((x + y) % 4));
            pStrip->SetPixel(x, y, Gdiplus::Color(alpha, static_cast<BYTE>(60 * nFrame + 3 * y), static_cast<BYTE>(7 * (x % kFrameWidth)), static_cast<BYTE>(200 - 40 * nFrame)));
        }
    }
    return pStrip;
}

class PlainSkinStrip : public ButtonFixture, public ::testing::WithParamInterface<int>
{
};

// The colour a pixel of the picture gives over the background.
COLORREF Blended(const Gdiplus::Color& clr, COLORREF clrBack)
{
    const int a = clr.GetA();
    auto mix = [a](int nSource, int nBack) {
        return (nSource * a + nBack * (255 - a) + 127) / 255;
    };
    return RGB(mix(clr.GetR(), GetRValue(clrBack)), mix(clr.GetG(), GetGValue(clrBack)),
               mix(clr.GetB(), GetBValue(clrBack)));
}

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 1;
}

}  // namespace

// A skin frame of the button's own size, nothing drawn over it: each state's cached frame is that
// frame of the picture, pixel for pixel, over the background (within rounding); a state that a
// strip of three frames has no frame for shows the background.
TEST_P(PlainSkinStrip, EachFrameIsThePictureOverTheBackground)
{
    const int nFrames = GetParam();
    auto* pButton = pParent->Adopt(new PictureButton(nullptr, pParent));
    pButton->SetShowFocus(FALSE);
    pButton->SetImageCount(nFrames);
    std::unique_ptr<Gdiplus::Bitmap> pReference(MakeStrip(nFrames));
    pButton->TakePicture(MakeStrip(nFrames));
    pButton->SetRect(CRect(10, 10, 10 + kFrameWidth, 10 + kFrameHeight));
    host.Paint();
    ASSERT_TRUE(pButton->IsCacheValid());
    ASSERT_NE(nullptr, pButton->Strip());

    const COLORREF clrBack = host.Pixel(0, 0);
    int nDiffering = 0;
    for (int x = 0; x < kFrameWidth * 4; ++x)
    {
        for (int y = 0; y < kFrameHeight; ++y)
        {
            Gdiplus::Color clr(0, 0, 0, 0);
            if (x < kFrameWidth * nFrames)
                pReference->GetPixel(x, y, &clr);
            const COLORREF clrExpected = Blended(clr, clrBack);
            const COLORREF clrShown = ::GetPixel(pButton->Strip(), x, y);
            if (!Near(clrShown, clrExpected) && nDiffering++ < 5)
                ADD_FAILURE() << "frame " << x / kFrameWidth << " at (" << x % kFrameWidth << ", " << y << "): "
                              << std::hex << clrShown << " instead of " << clrExpected;
        }
    }
    EXPECT_EQ(0, nDiffering);
}

INSTANTIATE_TEST_SUITE_P(FrameCounts, PlainSkinStrip, ::testing::Values(4, 3));

// A titled button whose skin frame is its own size takes the same blend, with the title drawn over
// each frame: every state looks as the nine-grid path draws it (a fade step sends a button there),
// which draws each state when it first shows.
TEST_F(ButtonFixture, ATitledPlainStripLooksAsTheNineGridDrawsIt)
{
    PictureButton* pButtons[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        pButtons[i] = pParent->Adopt(new PictureButton(nullptr, pParent));
        pButtons[i]->SetShowFocus(FALSE);
        pButtons[i]->SetImageCount(4);
        pButtons[i]->TakePicture(MakeStrip(4));
        pButtons[i]->SetTitle(L"ab");
        pButtons[i]->SetAttribute(L"crtext", L"255,255,255", TRUE);
        pButtons[i]->SetRect(CRect(10, 10 + 30 * i, 10 + kFrameWidth, 10 + 30 * i + kFrameHeight));
    }
    pButtons[1]->SetAttribute(L"maxindex", L"1", TRUE);
    for (int nState : {CDuiButton::enBSNormal, CDuiButton::enBSHover, CDuiButton::enBSDown, CDuiButton::enBSDisable})
    {
        pButtons[1]->SetState(nState);
        host.Paint();
    }
    ASSERT_TRUE(pButtons[0]->Strip() && pButtons[1]->Strip());

    std::unique_ptr<Gdiplus::Bitmap> pReference(MakeStrip(4));
    const COLORREF clrBack = host.Pixel(0, 0);
    int nDiffering = 0, nTitlePixels = 0;
    for (int x = 0; x < kFrameWidth * 4; ++x)
    {
        for (int y = 0; y < kFrameHeight; ++y)
        {
            const COLORREF clrPlain = ::GetPixel(pButtons[0]->Strip(), x, y);
            const COLORREF clrNineGrid = ::GetPixel(pButtons[1]->Strip(), x, y);
            Gdiplus::Color clr;
            pReference->GetPixel(x, y, &clr);
            nTitlePixels += !Near(clrPlain, Blended(clr, clrBack));
            if (!Near(clrPlain, clrNineGrid) && nDiffering++ < 5)
                ADD_FAILURE() << "frame " << x / kFrameWidth << " at (" << x % kFrameWidth << ", " << y << "): "
                              << std::hex << clrPlain << " instead of " << clrNineGrid;
        }
    }
    EXPECT_EQ(0, nDiffering);
    EXPECT_GT(nTitlePixels, 4 * 4);  // each frame shows its title
}
