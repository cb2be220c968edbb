// The factory rows, the progress bars, and the product button, picture and rectangle.
#include <windows.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TabFixtures.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiProgress.h"
#include "pagecontrols/DuiButtonMorvel.h"
#include "pagecontrols/DuiPictureMorvel.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "pagecontrols/RectangleMorvel.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

using namespace tabs_test;

namespace {

// Colour the host canvas shows where no control paints; the pixel checks compare against it to
// show that a control left its place untouched, and the text test fills its reference bitmap with
// the same RGB so the two images can match.
const Rgb kBackground{0xBA, 0xE2, 0xEF};

// Each test gets a fresh folder and a 400 x 300 host. Controls are added to the host from XML, and
// the host records the messages and update requests they send, which the checks below read back.
class Controls : public ::testing::Test
{
protected:
    // Parses one element through the host and downcasts it. The result is null when parsing fails
    // or when the created control is not a T, so callers assert on null before using it.
    template <class T>
    T* Load(const std::wstring& xml)
    {
        return dynamic_cast<T*>(host.AddFromXml(xml.c_str()));
    }
    // Joins every recorded message for this control id, in the order sent, as
    // "uMsg(wParam,lParam)" with single spaces between them. The tellp() check leaves out the
    // space before the first entry, so two messages give "7(0,0) 8(0,0)", and none gives "".
    std::string Sent(UINT uID) const
    {
        std::ostringstream os;
        for (const auto& m : host.messages)
        {
            if (m.uID == uID)
                os << (os.tellp() > 0 ? " " : "") << m.uMsg << "(" << m.wParam << "," << m.lParam << ")";
        }
        return os.str();
    }

    // Declared before host, so it is constructed before the host and destroyed after it, since
    // members are built in declaration order.
    ProgramFolder folder;
    mt_test::TestDialogHost host{false, CRect(0, 0, 400, 300)};
};

// ---- factory ------------------------------------------------------------------------------------------

const wchar_t* const kOwnTags[] = {L"tabctrl", L"tabctrlmorvel", L"progress", L"progressMorvel",
                                   L"buttonmorvel", L"imgmorvel", L"rectmorvel"};

// Runs once for each tag in kOwnTags.
class FactoryRow : public Controls, public ::testing::WithParamInterface<const wchar_t*>
{
};

// A control created from a tag must report that tag as its class name. IsClass must be true only
// for that exact tag, including against the framework's own "button", "img" and "rect", so a
// product control never answers to a base tag.
TEST_P(FactoryRow, TheTagCreatesAControlThatAnswersOnlyItsOwnTag)
{
    const wchar_t* pszTag = GetParam();
    // The control is created with null parents and never attached to the host, so the unique_ptr
    // owns it and deletes it.
    std::unique_ptr<CControlBase> pControl(DuiSystem::Instance()->CreateControlFromTag(pszTag, nullptr, nullptr));
    ASSERT_NE(nullptr, pControl) << Narrow(pszTag);
    EXPECT_EQ(std::wstring(pszTag), pControl->GetClassName());
    // The expected value is true only when pszOther is the very tag the control was created from.
    for (const wchar_t* pszOther : {L"tabctrl", L"tabctrlmorvel", L"progress", L"progressMorvel", L"buttonmorvel",
                                    L"imgmorvel", L"rectmorvel", L"button", L"img", L"rect", L"div"})
        EXPECT_EQ(std::wstring(pszOther) == pszTag, pControl->IsClass(pszOther) != FALSE)
            << Narrow(pszTag) << " asked " << Narrow(pszOther);
}

INSTANTIATE_TEST_SUITE_P(Tags, FactoryRow, ::testing::ValuesIn(kOwnTags));

class NegativeSize : public Controls, public ::testing::WithParamInterface<const wchar_t*>
{
};

// The position "60,60,10,10" puts right before left and bottom above top. The element carries
// every attribute any of the seven tags reads, plus a <tab> child for the tab controls, so each
// tag gets a chance to draw something.
TEST_P(NegativeSize, ARectangleTurnedInsideOutDrawsNothing)
{
    std::wstring xml = L"<" + std::wstring(GetParam()) +
                       L" pos=\"60,60,10,10\" image=\"tab3.png\" value=\"50\" draw-by-color=\"1\" "
                       L"img-fore-clr=\"255,0,0\"><tab image=\"tab3.png\"/></" +
                       GetParam() + L">";
    ASSERT_NE(nullptr, host.AddFromXml(xml.c_str()));
    host.Paint();
    // Samples the diagonal (0,0), (5,5) up to (75,75), which crosses the 10..60 square whichever
    // way the corners are read.
    for (int i = 0; i < 80; i += 5)
        EXPECT_EQ(kBackground, PixelAt(host, i, i)) << Narrow(GetParam()) << " at " << i;
}

INSTANTIATE_TEST_SUITE_P(Tags, NegativeSize, ::testing::ValuesIn(kOwnTags));

// Every row of the program's factory in its order: the framework's own and the product's, three of
// which stand before the framework's "circle".
const wchar_t* const kProgramRows[] = {
    L"div", L"layout", L"nativewnd", L"button", L"imgbtn", L"chkbtn",
    L"radiobtn", L"hidebtn", L"linkbtn", L"textbtn", L"listctrl", L"gridctrl",
    L"treectrl", L"area", L"frame", L"imgstr", L"rect", L"animateimg",
    L"scrollv", L"scrollh", L"selectbox", L"img", L"progress", L"slider",
    L"tabctrl", L"text", L"menuitem", L"edit", L"richedit", L"combobox",
    L"activex", L"webbrowser", L"flash", L"mediaplayer", L"progressMorvel", L"gridctrlmorvel",
    L"treectrlmorvel", L"circle", L"tabctrlmorvel", L"rectmorvel", L"imgmorvel", L"buttonmorvel"};

// After registration the factory list must equal kProgramRows entry for entry. A product row
// registered twice would lengthen the list, and one at the wrong place would shift it, so either
// case fails the comparison.
TEST_F(Controls, ProductRowsStandAtTheirPlacesAmongTheFrameworkRowsOnce)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    std::vector<std::wstring> listed;
    for (size_t i = 0; i < pSystem->GetControlFactoryCount(); ++i)
        listed.push_back(pSystem->GetControlFactoryTag(i));
    EXPECT_EQ(std::vector<std::wstring>(std::begin(kProgramRows), std::end(kProgramRows)), listed);
}

// Both tags differ from the registered "progressMorvel" and "tabctrl" only in letter case, and
// both must create nothing.
TEST_F(Controls, TagsAreCaseSensitive)
{
    EXPECT_EQ(nullptr, DuiSystem::Instance()->CreateControlFromTag(L"progressmorvel", nullptr, nullptr));
    EXPECT_EQ(nullptr, DuiSystem::Instance()->CreateControlFromTag(L"TabCtrl", nullptr, nullptr));
}

// ---- progress bars --------------------------------------------------------------------------------------

struct SetProgressCase
{
    const char* label;
    const wchar_t* attributes;
    // Passed to SetProgress.
    int value;
    // Expected both as SetProgress's return and from GetProgress afterwards.
    int result;
};

// Example: a value of 40 with the default maximum of 100 and SetProgress(150) gives 100, while
// SetProgress(-5) leaves 40 in place. Combined with the two tags, the five rows make ten tests.
const SetProgressCase kSetProgressCases[] = {
    {"above the maximum gives the maximum", L"value=\"40\"", 150, 100},
    {"negative changes nothing", L"value=\"40\"", -5, 40},
    {"the default maximum is 100", L"", 101, 100},
    {"a value in range", L"value=\"40\"", 55, 55},
    {"a disabled bar ignores it", L"value=\"40\" disable=\"1\"", 55, 40},
};

class ProgressSetTable : public Controls,
                         public ::testing::WithParamInterface<std::tuple<SetProgressCase, const wchar_t*>>
{
};

TEST_P(ProgressSetTable, SetProgressClampsAboveAndIgnoresBelow)
{
    const SetProgressCase& c = std::get<0>(GetParam());
    const wchar_t* pszTag = std::get<1>(GetParam());
    // Builds, for example, <progress pos="0,0,100,10" value="40"/>. The row with no attributes
    // leaves two spaces before "/>", which the parser must accept.
    auto* pBar = Load<CDuiProgressBase>(L"<" + std::wstring(pszTag) + L" pos=\"0,0,100,10\" " + c.attributes +
                                        L"/>");
    ASSERT_NE(nullptr, pBar);
    EXPECT_EQ(c.result, pBar->SetProgress(c.value)) << c.label;
    EXPECT_EQ(c.result, pBar->GetProgress()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(BothTags, ProgressSetTable,
                         ::testing::Combine(::testing::ValuesIn(kSetProgressCases),
                                            ::testing::Values(L"progress", L"progressMorvel")));

// A disabled bar refuses to start running, and its progress stays at the default of 0.
TEST_F(Controls, ADisabledBarIgnoresSetRun)
{
    auto* pBar = Load<CDuiProgressBase>(L"<progress pos=\"0,0,100,10\" disable=\"1\"/>");
    ASSERT_NE(nullptr, pBar);
    EXPECT_FALSE(pBar->SetRun(TRUE, 30));
    EXPECT_EQ(0, pBar->GetProgress());
}

// Maximum 5, value 3, timer-count 3. Only every third tick steps the value and returns true, so 3
// becomes 4 on tick three. The step after 4 gives 0, not 5, so the value wraps before it reaches
// the maximum, then counts on from 0.
TEST_F(Controls, ARunningBarStepsEveryTimerCountTicksAndWraps)
{
    auto* pBar =
        Load<CDuiProgressBase>(L"<progress pos=\"0,0,100,10\" max-value=\"5\" value=\"3\" timer-count=\"3\" run=\"true\"/>");
    ASSERT_NE(nullptr, pBar);
    ASSERT_TRUE(pBar->IsRunning());
    std::ostringstream os;
    for (int i = 0; i < 9; ++i)
        os << (pBar->OnTimerTick() ? "T" : "F") << pBar->GetProgress() << " ";
    EXPECT_EQ("F3 F3 T4 F4 F4 T0 F0 F0 T1 ", os.str());
    // A hidden bar's tick does nothing and returns false.
    pBar->SetVisible(FALSE);
    EXPECT_FALSE(pBar->OnTimerTick());
}

struct BarCase
{
    const char* label;
    const wchar_t* element;  // a 100 x 10 bar at (0, 0)
    Rgb inside;              // pixel colours at x = 15 (inside the filled part of 30) and x = 45
    Rgb outside;
};

const Rgb kGrey220{220, 220, 220};
const Rgb kGreen160{0, 160, 0};

// The image rows expect the colours held by the test folder's images. In row five the images are
// drawn over the colour fill, so the red fore colour never shows. In the overflow row, 300000000 x
// 100 exceeds a 32-bit int, yet the fill must still end at 30 pixels, so x = 15 is green and x =
// 45 is grey.
const BarCase kBarCases[] = {
    {"fore and back images", L"<progress img-back=\"pback.png\" img-fore=\"pfore.png\" value=\"30\"/>", {0, 160, 0}, {200, 200, 200}},
    {"only a back image: no bar", L"<progress img-back=\"pback.png\" value=\"30\"/>", kBackground, kBackground},
    {"two frames of the own strip", L"<progress image=\"prog2.png\" value=\"30\"/>", {250, 0, 250}, {90, 90, 90}},
    {"colour mode", L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" img-fore-clr=\"0,160,0\" "
                    L"value=\"30\"/>",
     kGreen160, kGrey220},
    {"colour mode with images drawn over the colours",
     L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" img-fore-clr=\"255,0,0\" "
     L"img-back=\"pback.png\" img-fore=\"pfore.png\" value=\"30\"/>",
     {0, 160, 0},
     {200, 200, 200}},
    {"draw-by-color 2 is no colour mode",
     L"<progressMorvel draw-by-color=\"2\" img-back-clr=\"220,220,220\" img-fore-clr=\"0,160,0\" value=\"30\"/>",
     kBackground, kBackground},
    {"the standard bar has no colour mode",
     L"<progress draw-by-color=\"1\" img-back-clr=\"220,220,220\" img-fore-clr=\"0,160,0\" value=\"30\"/>",
     kBackground, kBackground},
    // The filled part is kept inside the bar and nothing divides by a maximum at or below 0.
    {"maximum 0", L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" img-fore-clr=\"0,160,0\" "
                  L"max-value=\"0\"/>",
     kGrey220, kGrey220},
    {"maximum -5", L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" img-fore-clr=\"0,160,0\" "
                   L"max-value=\"-5\" value=\"3\"/>",
     kGrey220, kGrey220},
    {"value -20 from XML", L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" "
                           L"img-fore-clr=\"0,160,0\" value=\"-20\"/>",
     kGrey220, kGrey220},
    {"value 150 from XML fills the bar", L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" "
                                         L"img-fore-clr=\"0,160,0\" value=\"150\"/>",
     kGreen160, kGreen160},
    {"maximum 10^9 does not overflow", L"<progressMorvel draw-by-color=\"1\" img-back-clr=\"220,220,220\" "
                                       L"img-fore-clr=\"0,160,0\" max-value=\"1000000000\" value=\"300000000\"/>",
     kGreen160, kGrey220},
};

class ProgressBarTable : public Controls, public ::testing::WithParamInterface<BarCase>
{
};

TEST_P(ProgressBarTable, FilledPartAndBack)
{
    const BarCase& c = GetParam();
    // The element gets its place inserted after the tag.
    std::wstring xml = c.element;
    // find(L' ') finds the first space, which follows the tag name in every row, so "<progress
    // img-back=..." becomes "<progress pos=\"0,0,100,10\" img-back=...".
    xml.insert(xml.find(L' '), L" pos=\"0,0,100,10\"");
    ASSERT_NE(nullptr, host.AddFromXml(xml.c_str())) << c.label;
    host.Paint();
    // At value 30 of 100 on a 100-pixel bar, the fill covers x = 0..29, so (15,5) is inside it and
    // (45,5) lies beyond it.
    EXPECT_EQ(c.inside, PixelAt(host, 15, 5)) << c.label;
    EXPECT_EQ(c.outside, PixelAt(host, 45, 5)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarTable, ::testing::ValuesIn(kBarCases));

// The 30 filled columns are 0..29. Column 30, the boundary, is not checked, so the test holds
// whichever way rounding goes.
TEST_F(Controls, ColourModeFillEndsExactlyAtTheValue)
{
    ASSERT_NE(nullptr, host.AddFromXml(L"<progressMorvel pos=\"0,0,100,10\" draw-by-color=\"1\" "
                                       L"img-back-clr=\"220,220,220\" img-fore-clr=\"0,160,0\" value=\"30\"/>"));
    host.Paint();
    EXPECT_EQ(kGreen160, PixelAt(host, 29, 5));
    EXPECT_EQ(kGrey220, PixelAt(host, 31, 5));
}

// From these calls, FillWidth(width, value, max) returns width x value / max kept within 0..width.
// It gives 0 when max is 0 or negative, or when width is negative, and 300000000 of 1000000000 on
// 100 gives 30. The value 150 read from XML is stored unclamped, unlike a value passed to
// SetProgress.
TEST_F(Controls, StoredValuesStayAsWrittenWhileTheFillStaysInTheBar)
{
    auto* pBar = Load<CDuiProgressBase>(L"<progress pos=\"0,0,100,10\" value=\"150\"/>");
    ASSERT_NE(nullptr, pBar);
    EXPECT_EQ(150, pBar->GetProgress());
    EXPECT_EQ(100, CDuiProgressBase::FillWidth(100, 150, 100));
    EXPECT_EQ(0, CDuiProgressBase::FillWidth(100, -20, 100));
    EXPECT_EQ(0, CDuiProgressBase::FillWidth(100, 0, 0));
    EXPECT_EQ(0, CDuiProgressBase::FillWidth(100, 3, -5));
    EXPECT_EQ(30, CDuiProgressBase::FillWidth(100, 300000000, 1000000000));
    EXPECT_EQ(0, CDuiProgressBase::FillWidth(-10, 5, 10));
}

// The text "%s%d%s": title, value, and "%" only against a maximum of 100. Compared with the same
// text drawn the same way over the same background.
struct TextCase
{
    const char* label;
    const wchar_t* attributes;
    const wchar_t* text;
};

// Title "Scan" and value 45 are set on the element below. The per-cent sign appears only with a
// maximum of 100.
const TextCase kTextCases[] = {
    {"maximum 100: a per-cent sign", L"max-value=\"100\"", L"Scan45%"},
    {"maximum 200: the value alone", L"max-value=\"200\"", L"Scan45"},
};

class ProgressTextTable : public Controls, public ::testing::WithParamInterface<TextCase>
{
};

// Draws the expected text separately with GDI+: the bar's font face, 16 pixels, centred both ways,
// ClearType grid fitting, black on the same background. Every pixel must then equal the host's,
// and more than 20 must be ink, so two blank images cannot pass.
TEST_P(ProgressTextTable, TitleValueAndPerCent)
{
    const TextCase& c = GetParam();
    auto* pBar = Load<CDuiProgressBase>(L"<progress pos=\"0,0,200,30\" title=\"Scan\" show-text=\"1\" value=\"45\" "
                                        L"crtext=\"0,0,0\" fontwidth=\"16\" " +
                                        std::wstring(c.attributes) + L"/>");
    ASSERT_NE(nullptr, pBar);
    host.Paint();

    CBitmap bitmap;
    CMemoryDC dc;
    // A 32-bit bitmap exactly the bar's size, selected into a memory DC, holds the reference
    // drawing.
    ASSERT_TRUE(bitmap.CreateDIBSection32(200, 30) && dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(bitmap);
    CRect rcAll(0, 0, 200, 30);
    ::SetDCBrushColor(dc, RGB(0xBA, 0xE2, 0xEF));
    ::FillRect(dc, &rcAll, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    {
        Gdiplus::Graphics graphics(dc);
        Gdiplus::FontFamily family(pBar->GetFontFace());
        // Falls back to the generic sans-serif family when the bar's face cannot be built.
        Gdiplus::Font font(family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif(),
                           16, 0, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(0x4800);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
        graphics.DrawString(c.text, -1, &font, Gdiplus::RectF(0, 0, 200, 30), &format, &brush);
    }
    ::GdiFlush();
    int nDiffer = 0;
    int nInk = 0;
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            // COLORREF comparison: one differing pixel anywhere fails the test.
            COLORREF expected = ::GetPixel(dc, x, y);
            if (expected != ::GetPixel(host.CanvasDC(), x, y))
                ++nDiffer;
            if (expected != RGB(0xBA, 0xE2, 0xEF))
                ++nInk;
        }
    }
    EXPECT_GT(nInk, 20) << c.label;
    EXPECT_EQ(0, nDiffer) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTextTable, ::testing::ValuesIn(kTextCases));

// The product bar handles a mouse move and a button release, returning true, while the standard
// bar returns false for both. From the pixel checks, colour 1 fills the 50-pixel filled part (blue
// at x = 10) and colour 2 the rest (yellow at x = 90). The third colour is set but not checked.
TEST_F(Controls, ProductBarTakesMovesAndReleasesAndSetsColours)
{
    auto* pBar = Load<CDuiProgressMorvel>(L"<progressMorvel pos=\"0,0,100,10\" draw-by-color=\"1\" value=\"50\"/>");
    auto* pStandard = Load<CDuiProgressBase>(L"<progress pos=\"0,20,100,30\"/>");
    ASSERT_TRUE(pBar && pStandard);
    EXPECT_TRUE(pBar->OnMouseMove(0, CPoint(5, 5)));
    EXPECT_TRUE(pBar->OnLButtonUp(0, CPoint(5, 5)));
    EXPECT_FALSE(pStandard->OnMouseMove(0, CPoint(5, 25)));
    EXPECT_FALSE(pStandard->OnLButtonUp(0, CPoint(5, 25)));
    pBar->SetColor(1, 0xFF0000FF);
    pBar->SetColor(2, 0xFFFFFF00);
    pBar->SetColor(3, 0xFF00FF00);
    host.Paint();
    EXPECT_EQ((Rgb{0, 0, 255}), PixelAt(host, 10, 5));
    EXPECT_EQ((Rgb{255, 255, 0}), PixelAt(host, 90, 5));
}

// ---- product button ---------------------------------------------------------------------------------------

class ProductButton : public Controls
{
protected:
    // A 40 x 20 button at the origin with extra attributes appended. From the pixel checks, the
    // strip's frames look red when normal, blue when hovered and grey when disabled at (20,10).
    CDuiButtonMorvel* LoadButton(const wchar_t* pszAttributes)
    {
        return Load<CDuiButtonMorvel>(L"<buttonmorvel pos=\"0,0,40,20\" image=\"btn4.png\" " +
                                      std::wstring(pszAttributes) + L"/>");
    }
};

struct HoverCase
{
    const char* label;
    const char* moves;  // x positions along y = 10
    const char* sent;
};

// The button spans x = 0..40, so moves to 5, 10 and 15 fall inside and 60 and 70 outside. Message
// 8 is sent once on each crossing out, and never if the pointer was never inside.
const HoverCase kHoverCases[] = {
    {"7 on every move inside", "5 10 15", "7(0,0) 7(0,0) 7(0,0)"},
    {"8 once after leaving", "5 10 60 70", "7(0,0) 7(0,0) 8(0,0)"},
    {"nothing before entering", "60 70", ""},
    {"in, out, in again", "5 60 6 61", "7(0,0) 8(0,0) 7(0,0) 8(0,0)"},
};

class ProductButtonHover : public ProductButton, public ::testing::WithParamInterface<HoverCase>
{
};

TEST_P(ProductButtonHover, MoveAndLeaveMessages)
{
    const HoverCase& c = GetParam();
    CDuiButtonMorvel* pButton = LoadButton(L"");
    ASSERT_NE(nullptr, pButton);
    // Each number in moves becomes one host move at y = 10.
    std::istringstream in(c.moves);
    int x = 0;
    while (in >> x)
        host.Move(x, 10);
    EXPECT_EQ(c.sent, Sent(pButton->GetID())) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductButtonHover, ::testing::ValuesIn(kHoverCases));

// Pressing inside, dragging out and releasing outside adds only message 1 after the hover message
// 7. No 2 and no 8 follow, and the button ends in its normal state.
TEST_F(ProductButton, APressDraggedOutAndReleasedOutsideIsNoClick)
{
    CDuiButtonMorvel* pButton = LoadButton(L"");
    ASSERT_NE(nullptr, pButton);
    host.Move(5, 10);
    host.Down(5, 10);
    host.Move(60, 10);
    host.Up(60, 10);
    EXPECT_EQ("7(0,0) 1(0,0)", Sent(pButton->GetID()));
    EXPECT_EQ(CDuiButton::enBSNormal, pButton->GetButtonState());
}

// Moves and clicks while disabled send nothing and show the grey frame. After re-enabling, the
// frame is the normal red even though the last move was inside, so those disabled moves left no
// hover state behind.
TEST_F(ProductButton, DisabledShowsFrameThreeAndSendsNothing)
{
    CDuiButtonMorvel* pButton = LoadButton(L"");
    ASSERT_NE(nullptr, pButton);
    pButton->SetDisable(TRUE);
    host.Move(5, 10);
    host.Click(5, 10);
    host.Paint();
    EXPECT_EQ("", Sent(pButton->GetID()));
    EXPECT_EQ((Rgb{128, 128, 128}), PixelAt(host, 20, 10));
    pButton->SetDisable(FALSE);
    host.Paint();
    EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(host, 20, 10));
}

// With maxindex 8 the fade index starts at 4 on entering and each tick adds 1. OnTimerTick returns
// false once 8 is reached, which ends the loop. After leaving, it counts down by 1 to 0, giving "4
// 5 6 7 8 | 7 6 5 4 3 2 1 0".
TEST_F(ProductButton, FadeStartsHalfWayAndStepsByTick)
{
    CDuiButtonMorvel* pButton = LoadButton(L"animate=\"1\" maxindex=\"8\"");
    ASSERT_NE(nullptr, pButton);
    host.Move(5, 10);
    std::ostringstream os;
    os << pButton->GetFadeIndex();
    while (pButton->OnTimerTick())
        os << " " << pButton->GetFadeIndex();
    host.Move(60, 10);
    os << " |";
    while (pButton->OnTimerTick())
        os << " " << pButton->GetFadeIndex();
    EXPECT_EQ("4 5 6 7 8 | 7 6 5 4 3 2 1 0", os.str());
}

// Red at half alpha over black gives about (128,0,0). Blue at half alpha over that gives about
// (64,0,128). The tolerance of 3 absorbs rounding in the blends.
TEST_F(ProductButton, TheMiddleFadeFrameBlendsBothLooksByHalf)
{
    // Over a black background: frame 0 (red) at alpha 1/2, then frame 1 (blue) at alpha 1/2 over it.
    host.SetBackground(RGB(0, 0, 0));
    CDuiButtonMorvel* pButton = LoadButton(L"animate=\"1\" maxindex=\"8\"");
    ASSERT_NE(nullptr, pButton);
    host.Move(5, 10);
    ASSERT_EQ(4, pButton->GetFadeIndex());
    host.Paint();
    Rgb p = PixelAt(host, 20, 10);
    EXPECT_NEAR(64, p.r, 3);
    EXPECT_NEAR(0, p.g, 3);
    EXPECT_NEAR(128, p.b, 3);
}

// After one tick, disabling stops the fade: the next tick returns false, the index drops to 0, and
// the grey disabled frame is drawn.
TEST_F(ProductButton, DisablingMidFadeStopsTheFade)
{
    CDuiButtonMorvel* pButton = LoadButton(L"animate=\"1\" maxindex=\"8\"");
    ASSERT_NE(nullptr, pButton);
    host.Move(5, 10);
    ASSERT_TRUE(pButton->OnTimerTick());
    pButton->SetDisable(TRUE);
    EXPECT_FALSE(pButton->OnTimerTick());
    EXPECT_FALSE(pButton->IsFadeRunning());
    EXPECT_EQ(0, pButton->GetFadeIndex());
    host.Paint();
    EXPECT_EQ((Rgb{128, 128, 128}), PixelAt(host, 20, 10));
}

struct BadSizeCase
{
    const char* label;
    const wchar_t* attributes;
    Rgb hovered;
};

// With maxindex -5 read as 0 there is no fade, so hovering shows the blue hover frame at once.
// With 100000000 frames nothing is drawn, and the background stays.
const BadSizeCase kBadSizeCases[] = {
    {"maxindex below 0 reads as 0: hover look at once", L"animate=\"1\" maxindex=\"-5\"", {0, 0, 255}},
    {"a strip past the bitmap limits draws nothing", L"animate=\"1\" maxindex=\"100000000\"", kBackground},
};

class ProductButtonBadSize : public ProductButton, public ::testing::WithParamInterface<BadSizeCase>
{
};

TEST_P(ProductButtonBadSize, DrawsOrFailsCleanly)
{
    const BadSizeCase& c = GetParam();
    CDuiButtonMorvel* pButton = LoadButton(c.attributes);
    ASSERT_NE(nullptr, pButton);
    host.Move(5, 10);
    host.Paint();
    EXPECT_EQ(c.hovered, PixelAt(host, 20, 10)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductButtonBadSize, ::testing::ValuesIn(kBadSizeCases));

// Both buttons hold focus, and messages are cleared so only the key presses count. A space with
// third argument 0 is handled and sends 1 then 2. With 0x11 it returns false and sends nothing
// more.
TEST_F(ProductButton, SpaceClicksOnlyWithoutModifierAndFocusRectangleFollowsShowFocus)
{
    CDuiButtonMorvel* pShown = LoadButton(L"");
    auto* pHidden = Load<CDuiButtonMorvel>(L"<buttonmorvel pos=\"0,40,40,60\" image=\"btn4.png\" showfocus=\"0\"/>");
    ASSERT_TRUE(pShown && pHidden);
    pShown->ChangeFocus(TRUE);
    pHidden->ChangeFocus(TRUE);
    host.messages.clear();
    EXPECT_TRUE(pShown->OnKeyDown(VK_SPACE, 1, 0));
    EXPECT_FALSE(pShown->OnKeyDown(VK_SPACE, 1, 0x11));
    EXPECT_EQ("1(0,0) 2(0,0)", Sent(pShown->GetID()));
    host.Paint();
    // True if any pixel in column 3 between yTop + 3 and yTop + 13 is grey, so the check does not
    // depend on exactly where a dotted focus line lands.
    auto greyOnLeftEdge = [&](int yTop) {
        for (int y = yTop + 3; y < yTop + 14; ++y)
        {
            if (PixelAt(host, 3, y) == (Rgb{128, 128, 128}))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(pShown->IsFocused() && pHidden->IsFocused());
    EXPECT_TRUE(greyOnLeftEdge(0));
    // The second button is focused, but showfocus="0" leaves its left edge without grey.
    EXPECT_FALSE(greyOnLeftEdge(40));
}

// ---- product picture -------------------------------------------------------------------------------------

TEST_F(Controls, PictureWithSubShowOffLeavesThePixelsAsTheyWere)
{
    // No sub-show attribute is given, so the product picture draws. The standard picture is given
    // sub-show="0" but draws all the same.
    auto* pPicture = Load<CDuiPictureMorvel>(L"<imgmorvel pos=\"10,10,30,30\" image=\"pic.png\" mode=\"extrude\"/>");
    auto* pStandard = Load<CDuiPicture>(L"<img pos=\"50,10,70,30\" image=\"pic.png\" mode=\"extrude\" sub-show=\"0\"/>");
    ASSERT_TRUE(pPicture && pStandard);
    host.Paint();
    EXPECT_EQ((Rgb{0, 128, 255}), PixelAt(host, 20, 20));
    // The standard picture draws whatever its sub-show flag.
    EXPECT_EQ((Rgb{0, 128, 255}), PixelAt(host, 60, 20));

    // Something else under the picture's place, then a paint with sub-show off: untouched.
    ::SetDCBrushColor(host.CanvasDC(), RGB(1, 2, 3));
    // Paints the 40 x 40 corner, which covers the picture's 10..30 square, straight onto the
    // canvas with RGB(1,2,3). The picture is then drawn directly, clipped to the whole canvas, so
    // any pixel it touched would differ.
    CRect rcArea(0, 0, 40, 40);
    ::FillRect(host.CanvasDC(), &rcArea, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    pPicture->SetSubShow(FALSE);
    pPicture->Draw(host.CanvasDC(), CRect(0, 0, 400, 300));
    ::GdiFlush();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(RGB(1, 2, 3), host.Pixel(x, y)) << x << "," << y;

    pPicture->SetSubShow(TRUE);
    host.Paint();
    EXPECT_EQ((Rgb{0, 128, 255}), PixelAt(host, 20, 20));
}

TEST_F(Controls, PictureReportsMovePressAndReleaseWithThePoint)
{
    auto* pPicture = Load<CDuiPictureMorvel>(L"<imgmorvel pos=\"10,10,30,30\" image=\"pic.png\"/>");
    ASSERT_NE(nullptr, pPicture);
    host.Move(12, 13);
    host.Down(14, 15);
    host.Up(40, 41);
    // Each message carries the point in wParam and lParam. The release at (40,41) lies outside the
    // 10..30 square and is still reported.
    EXPECT_EQ("7(12,13) 1(14,15) 2(40,41)", Sent(pPicture->GetID()));
}

// ---- product rectangle -----------------------------------------------------------------------------------

struct AlphaCase
{
    Gdiplus::ARGB colour;
    Rgb expected;
};

// Middle row worked for alpha 0x80 = 128 over the background: red (128 x 255 + 127 x 186) / 255 =
// 220, green 127 x 226 / 255 = 112, blue 127 x 239 / 255 = 119. Alpha 0 leaves the background
// itself.
const AlphaCase kAlphaCases[] = {
    {0xFFFF0000, {255, 0, 0}},
    {0x80FF0000, {(128 * 255 + 127 * 0xBA) / 255, (127 * 0xE2) / 255, (127 * 0xEF) / 255}},
    {0x00FF0000, {0xBA, 0xE2, 0xEF}},
};

class RectangleAlpha : public Controls, public ::testing::WithParamInterface<AlphaCase>
{
};

// The first paint draws blue. After SetColor, each colour must blend over the canvas background,
// not over that blue, which the alpha-0 row shows by expecting the plain background.
TEST_P(RectangleAlpha, SetColorBlendsOverTheBackgroundEveryTime)
{
    const AlphaCase& c = GetParam();
    auto* pRect = Load<CRectangleMorvel>(L"<rectmorvel pos=\"0,0,50,50\" color=\"0,0,255\"/>");
    ASSERT_NE(nullptr, pRect);
    host.Paint();
    pRect->SetColor(c.colour);
    host.Paint();
    Rgb p = PixelAt(host, 25, 25);
    EXPECT_NEAR(c.expected.r, p.r, 2);
    EXPECT_NEAR(c.expected.g, p.g, 2);
    EXPECT_NEAR(c.expected.b, p.b, 2);
}

INSTANTIATE_TEST_SUITE_P(Alphas, RectangleAlpha, ::testing::ValuesIn(kAlphaCases));

// While hidden, SetColor requests no update and the paint shows only background. Once shown again
// with DoSetVisible, the green set while hidden is what appears.
TEST_F(Controls, RectangleColourSetWhileHiddenShowsWhenShown)
{
    auto* pRect = Load<CRectangleMorvel>(L"<rectmorvel pos=\"0,0,50,50\" color=\"0,0,255\"/>");
    ASSERT_NE(nullptr, pRect);
    host.Paint();
    pRect->SetVisible(FALSE);
    host.updates.clear();
    pRect->SetColor(0xFF00FF00);
    EXPECT_TRUE(host.updates.empty());
    host.Paint();
    EXPECT_EQ(kBackground, PixelAt(host, 25, 25));
    pRect->DoSetVisible(TRUE);
    host.Paint();
    EXPECT_EQ((Rgb{0, 255, 0}), PixelAt(host, 25, 25));
}

}  // namespace
