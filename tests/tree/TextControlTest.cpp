// The text control: mouse states, repaints, the marked substring, measuring and scrolling (F5, F6)
// and bad titles.
#include <gtest/gtest.h>

#include <string>

#include "TreeFixtures.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiText.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// A 200 x 50 text rectangle used by most of the tests.
const CRect kTextRect(10, 10, 210, 60);
// The host's background colour, which every pixel the control does not paint reads as.
const Rgb kBackground{0xBA, 0xE2, 0xEF};

CDuiText* AddText(TestDialogHost& host, const CRect& rc = kTextRect)
{
    // The control is made with the host as its owner and added to the host, so host paints and
    // updates reach it.
    auto* pText = static_cast<CDuiText*>(DuiSystem::Instance()->CreateControlFromTag(L"text", nullptr, &host));
    pText->SetRect(rc);
    host.AddControl(pText);
    return pText;
}

// Loose thresholds, so that antialiased glyph pixels still count as red or dark.
bool IsRed(const Rgb& p)
{
    return p.r > 150 && p.g < 110 && p.b < 110;
}

bool IsDark(const Rgb& p)
{
    return p.r < 110 && p.g < 110 && p.b < 110;
}

// Counts the pixels of rc that match pred. The right and bottom edges of rc are excluded.
int Count(const TestDialogHost& host, const CRect& rc, bool (*pred)(const Rgb&))
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += pred(PixelAt(host, x, y)) ? 1 : 0;
    return n;
}

// Counts the host updates that belong to one control and carry the given flag.
int UpdatesOf(const TestDialogHost& host, const CControlBase* pControl, BOOL bUpdate)
{
    int n = 0;
    for (const auto& update : host.updates)
        n += (update.pControl == pControl && update.bUpdate == bUpdate) ? 1 : 0;
    return n;
}

// Each word adds five characters, trailing space included. Twelve words give 60 characters.
CString LongText(int nWords)
{
    CString str;
    for (int i = 0; i < nWords; ++i)
        str += L"word ";
    return str;
}

}  // namespace

// ---- mouse states ------------------------------------------------------------------------------------

struct MouseStep
{
    char cEvent;  // 'm' move, 'd' down, 'u' up
    int x, y;
    // The value the handler is expected to return. Each TRUE must come with exactly one repaint.
    BOOL bResult;
    // The expected mouse state. In the steps below, 1 follows a move inside, 2 follows a press
    // inside, and 0 follows a release.
    int nState;
};

TEST(TextControl, MouseStatesRepaintOnlyWhenTheyChange)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    // Traced: a move inside gives state 1, and a second move inside changes nothing. A press gives
    // 2, and moving outside while pressed keeps 2. Releasing outside gives 0, and moving outside
    // changes nothing. A press outside is ignored, and a move inside gives 1 again. That makes
    // four changes.
    const MouseStep steps[] = {
        {'m', 50, 30, TRUE, 1},
        {'m', 60, 30, FALSE, 1},
        {'d', 60, 30, TRUE, 2},
        {'m', 300, 30, FALSE, 2},
        {'u', 300, 30, TRUE, 0},
        {'m', 300, 40, FALSE, 0},
        {'d', 300, 30, FALSE, 0},
        {'m', 20, 20, TRUE, 1},
    };
    int nRepaints = 0;
    for (const MouseStep& step : steps)
    {
        host.updates.clear();
        CPoint pt(step.x, step.y);
        BOOL bResult = step.cEvent == 'm' ? pText->OnMouseMove(0, pt)
                                          : (step.cEvent == 'd' ? pText->OnLButtonDown(0, pt) : pText->OnLButtonUp(0, pt));
        EXPECT_EQ(step.bResult, bResult) << step.cEvent << " at " << step.x;
        EXPECT_EQ(step.nState, pText->GetMouseState()) << step.cEvent << " at " << step.x;
        EXPECT_EQ(step.bResult ? 1u : 0u, host.updates.size()) << step.cEvent << " at " << step.x;
        nRepaints += static_cast<int>(host.updates.size());
    }
    // One repaint for each of the four changes, none for the other four steps.
    EXPECT_EQ(4, nRepaints);

    // While disabled, a move outside returns FALSE and leaves the state at 1, as the last step set
    // it.
    pText->SetAttribute(L"disable", L"1", FALSE);
    EXPECT_FALSE(pText->OnMouseMove(0, CPoint(300, 30)));
    EXPECT_EQ(1, pText->GetMouseState());
}

TEST(TextControl, SetMarkCallsRepaintOnlyOnChange)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    host.updates.clear();
    // The first call changes the title, the mark, the colour and the start, so exactly one repaint
    // is recorded.
    pText->SetMarkText(L"共3项", L"3", 0xFFFF0000, 0);
    EXPECT_EQ(1, UpdatesOf(host, pText, TRUE));
    // Each of these four calls sets values equal to the current ones, so none of them adds a
    // repaint.
    pText->SetMarkText(L"共3项", L"3", 0xFFFF0000, 0);
    pText->SetMark(L"3");
    pText->SetMarkAndColor(L"3", 0xFFFF0000, 0);
    pText->SetTitleAndMark(L"共3项", L"3");
    EXPECT_EQ(1, UpdatesOf(host, pText, TRUE));
    // Only the start changes, from 0 to 1. That adds one repaint, and the mark start reads 1,
    // where "3" sits in the title.
    pText->SetMarkAndColor(L"3", 0xFFFF0000, 1);
    EXPECT_EQ(2, UpdatesOf(host, pText, TRUE));
    EXPECT_EQ(1, pText->GetMarkStart());
    // A font name that does not exist adds no repaint.
    pText->SetFontByName(L"no such font");
    EXPECT_EQ(2, UpdatesOf(host, pText, TRUE));
}

// ---- drawing ----------------------------------------------------------------------------------------------

TEST(TextControl, MarkIsDrawnInItsColourOnOneLine)
{
    TestDialogHost host;
    // A 100 x 100 control with a 16-pixel font. The first line band covers y 10 to 33, and
    // everything from y 40 down counts as below it.
    CDuiText* pText = AddText(host, CRect(10, 10, 110, 110));
    pText->SetAttribute(L"fontwidth", L"16", FALSE);
    // Sixty characters come before the mark, which pushes it past the right edge. The title must
    // still stay on one line.
    pText->SetMarkText(LongText(12) + L"MARK" + LongText(12), L"MARK", 0xFFFF0000, 0);
    host.Paint();
    CRect rcFirstLine(10, 10, 110, 34);
    CRect rcBelow(10, 40, 110, 110);
    EXPECT_GT(Count(host, rcFirstLine, IsDark), 0);
    EXPECT_EQ(0, Count(host, rcBelow, IsDark)) << "one line, even though wider than the control";
    EXPECT_EQ(0, Count(host, CRect(10, 10, 110, 110), IsRed)) << "the mark lies beyond the right edge";

    // With the mark as the second word, it falls inside the first line and shows in red there.
    // None of the red reaches below that line.
    pText->SetMarkText(L"ab MARK " + LongText(20), L"MARK", 0xFFFF0000, 0);
    host.Paint();
    EXPECT_GT(Count(host, rcFirstLine, IsRed), 0);
    EXPECT_EQ(0, Count(host, rcBelow, IsRed));
}

// A title, a mark and a start index for which no part of the title may be drawn in the mark
// colour.
struct NoMarkCase
{
    const char* pszName;
    const wchar_t* pszTitle;
    const wchar_t* pszMark;
    int nStart;
};

void PrintTo(const NoMarkCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class TextNoMark : public ::testing::TestWithParam<NoMarkCase>
{
};

// The title must still be drawn, in dark pixels, but none of it in red.
TEST_P(TextNoMark, TitleIsDrawnWithoutTheMarkColour)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    pText->SetAttribute(L"fontwidth", L"16", FALSE);
    pText->SetMarkText(GetParam().pszTitle, GetParam().pszMark, 0xFFFF0000, GetParam().nStart);
    host.Paint();
    EXPECT_EQ(0, Count(host, kTextRect, IsRed));
    EXPECT_GT(Count(host, kTextRect, IsDark), 0);
}

// Traced cases: a mark of six characters in a title of two; a start of 9 in a title of length 5; a
// start of -1; and "ab", found only at index 0, searched for from index 1.
INSTANTIATE_TEST_SUITE_P(Cases, TextNoMark,
                         ::testing::Values(NoMarkCase{"MarkLongerThanTitle", L"ab", L"abcdef", 0},
                                           NoMarkCase{"StartBeyondTheTitle", L"ab ab", L"ab", 9},
                                           NoMarkCase{"NegativeStart", L"ab ab", L"ab", -1},
                                           NoMarkCase{"NotFoundAfterStart", L"ab cd", L"ab", 1}),
                         [](const ::testing::TestParamInfo<NoMarkCase>& info) { return std::string(info.param.pszName); });

TEST(TextControl, PagesSetTheTextColourDirectly)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    pText->SetAttribute(L"fontwidth", L"16", FALSE);
    pText->SetTitle(L"RED RED RED");
    host.Paint();
    EXPECT_EQ(0, Count(host, kTextRect, IsRed));
    // The colour field is written directly, with no setter involved. Repainting through the parent
    // must then draw the text in red.
    pText->m_clrText = 0xFFFF0000;
    pText->RepaintViaParent(TRUE);
    host.Paint();
    EXPECT_GT(Count(host, kTextRect, IsRed), 0);
}

TEST(TextControl, F5EmptyTitleFillsTheWholeControl)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    // A background attribute that is accepted returns 1.
    ASSERT_EQ(1, pText->SetAttribute(L"crback", L"0,128,0", TRUE));
    host.Paint();
    EXPECT_EQ(Rgb({0, 128, 0}), PixelAt(host, 12, 12));
    // The rectangle's bottom edge is at 60 and is excluded, so 58 is on the control's last lines.
    // With no title, the background must cover the whole control, not just a text band.
    EXPECT_EQ(Rgb({0, 128, 0}), PixelAt(host, 12, 58)) << "the bottom line of the control, below any text";
    EXPECT_EQ(Rgb({0, 128, 0}), PixelAt(host, 208, 58));
}

TEST(TextControl, F5StalePositionIsHeldInRange)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    // Three hundred words are far taller than 50 pixels, so the vertical bar must be showing.
    pText->SetTitle(LongText(300));
    host.Paint();
    int nTextHeight = pText->GetTextHeight();
    ASSERT_GT(nTextHeight, kTextRect.Height());
    EXPECT_TRUE(pText->GetVScrollBar()->GetVisible());
    // Far beyond the range: a 32-bit (text height - height) x position would overflow.
    pText->GetVScrollBar()->SetScrollCurrentPos(INT_MAX / 2);
    pText->RepaintViaParent(TRUE);
    host.Paint();
    EXPECT_EQ(nTextHeight - kTextRect.Height(), pText->GetScrollOffset());
    pText->GetVScrollBar()->SetScrollCurrentPos(-50);
    host.Paint();
    EXPECT_EQ(0, pText->GetScrollOffset());
}

TEST(TextControl, F6TextIsMeasuredInTheWidthItIsDrawnIn)
{
    ImageFolder folder;
    // The icon is a single 60 x 20 frame, and the bar image has four frames of 20 x 30.
    std::wstring strIcon = folder.Strip(L"icon.bmp", {RGB(0, 0, 255)}, 60, 20);
    std::wstring strBar = folder.Strip(L"bar.bmp", {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4)}, 20, 30);
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    ASSERT_NE(E_FAIL, pText->SetAttribute(L"image", strIcon.c_str(), TRUE));
    // A scroll width that is accepted returns 1.
    ASSERT_EQ(1, pText->SetAttribute(L"scroll-width", L"20", TRUE));
    ASSERT_NE(E_FAIL, pText->SetAttribute(L"img-scroll", strBar.c_str(), TRUE));
    pText->SetRect(kTextRect);
    CString strTitle = LongText(60);
    pText->SetTitle(strTitle);
    host.Paint();

    // The font is rebuilt the way the control draws it, falling back to generic sans serif when
    // the face cannot be loaded.
    Gdiplus::FontFamily family(pText->GetFontFace());
    const Gdiplus::FontFamily* pFamily =
        family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif();
    Gdiplus::Font font(pFamily, static_cast<Gdiplus::REAL>(pText->GetFontSize()), pText->GetFontStyle(), Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // 200 minus the icon's 60, a gap of 5 and the 20-pixel bar leaves 115 pixels for the text.
    int nDrawnWidth = kTextRect.Width() - (60 + 5) - 20;
    Gdiplus::Size drawn, lessEight;
    GetTextBoundsInWidth(drawn, font, &format, nDrawnWidth, strTitle);
    // Measured in 192 pixels, the same text wraps into fewer lines. That keeps the check at the
    // end from passing with the wrong width.
    GetTextBoundsInWidth(lessEight, font, &format, kTextRect.Width() - 8, strTitle);
    ASSERT_GT(drawn.Height, lessEight.Height) << "the fixture must tell the two widths apart";
    EXPECT_EQ(drawn.Height, pText->GetTextHeight());
}

TEST(TextControl, TwoHundredThousandCharactersDrawAndScroll)
{
    TestDialogHost host;
    CDuiText* pText = AddText(host);
    CString strTitle;
    // 20000 repeats of ten characters make 200000 characters.
    for (int i = 0; i < 20000; ++i)
        strTitle += L"abcd efgh ";
    ASSERT_EQ(200000, strTitle.GetLength());
    pText->SetTitle(strTitle);
    host.Paint();
    EXPECT_GT(pText->GetTextHeight(), 10000);
    // One wheel notch down inside the control must be handled and must move the offset. Text must
    // still be drawn after the scroll.
    EXPECT_TRUE(host.Wheel(50, 30, true));
    host.Paint();
    EXPECT_GT(pText->GetScrollOffset(), 0);
    EXPECT_GT(Count(host, kTextRect, IsDark), 0);
}
