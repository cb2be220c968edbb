// The animated image (ticks, run, frames, F7) and the circle.
#include <gtest/gtest.h>

#include <string>

#include "TreeFixtures.h"
#include "framework/DuiSystem.h"
#include "framework/controls/Circle.h"
#include "framework/controls/DuiAnimateImage.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// Ten different colours, one for each frame of the strip, so reading a single pixel tells which
// frame was painted.
const COLORREF kFrames[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255),
                            RGB(255, 0, 255), RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128), RGB(128, 128, 0)};

// Each test gets a fresh strip image, a fresh host and a temporary folder that holds the image
// file.
class Animation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ten frames of 10 x 10 pixels laid side by side give a strip 100 pixels wide and 10 tall.
        m_strStrip = m_folder.Strip(L"anim.bmp", {kFrames[0], kFrames[1], kFrames[2], kFrames[3], kFrames[4], kFrames[5], kFrames[6], kFrames[7], kFrames[8], kFrames[9]},
                                    10, 10);
    }
    CDuiAnimateImage* AddFromXml(const std::wstring& strAttributes)
    {
        // The given attributes come before pos and keep their order. MaxIndexMustFollowTheImage
        // depends on that order. The 10 x 10 rectangle at (20, 20) puts pixel (25, 25) inside
        // whichever frame is drawn.
        std::wstring xml = L"<animateimg " + strAttributes + L" pos=\"20,20,30,30\"/>";
        return static_cast<CDuiAnimateImage*>(m_host.AddFromXml(xml.c_str()));
    }
    std::wstring Image() const { return L"image=\"" + m_strStrip + L"\" "; }
    // Counts the recorded host updates whose flag equals bUpdate. Updates for any control are
    // counted.
    int Updates(BOOL bUpdate) const
    {
        int n = 0;
        for (const auto& update : m_host.updates)
            n += update.bUpdate == bUpdate ? 1 : 0;
        return n;
    }

    ImageFolder m_folder;
    std::wstring m_strStrip;
    TestDialogHost m_host;
};

}  // namespace

// Once the first paint is done, the updates are cleared so that only the ticks' own updates are
// counted. Ticks one to four return FALSE, leave frame 0 in place and record nothing. The fifth
// tick moves to frame 1 and records exactly one update, with the FALSE flag. The next paint then
// shows frame 1's colour.
TEST_F(Animation, FiveTicksMakeOneFrameStepWithoutTheUpdateFlag)
{
    CDuiAnimateImage* pAnim = AddFromXml(Image() + L"run=\"true\"");
    ASSERT_TRUE(pAnim->IsRunning());
    m_host.Paint();
    m_host.updates.clear();
    for (int nTick = 1; nTick <= 4; ++nTick)
        EXPECT_FALSE(pAnim->TickAll()) << "tick " << nTick;
    EXPECT_EQ(0, pAnim->GetIndex());
    EXPECT_TRUE(m_host.updates.empty());
    EXPECT_TRUE(pAnim->TickAll());
    EXPECT_EQ(1, pAnim->GetIndex());
    EXPECT_EQ(1, Updates(FALSE));
    EXPECT_EQ(0, Updates(TRUE));
    m_host.Paint();
    EXPECT_EQ(ToRgb(kFrames[1]), PixelAt(m_host, 25, 25));
}

TEST_F(Animation, RunOnlyWithTheExactTextTrue)
{
    // Each of these spellings leaves the animation stopped, because only the exact text "true"
    // starts it.
    for (const wchar_t* pszRun : {L"TRUE", L"1", L"yes"})
    {
        CDuiAnimateImage* pAnim = AddFromXml(Image() + L"run=\"" + pszRun + L"\"");
        EXPECT_FALSE(pAnim->IsRunning()) << mt_test::Narrow(pszRun);
    }
    // An empty run value is refused with E_FAIL, not treated as false.
    EXPECT_EQ(E_FAIL, AddFromXml(Image())->SetAttribute(L"run", L"", TRUE));
}

TEST_F(Animation, SetRunKeepsAnOutOfRangeFrameAndDisabledIgnoresIt)
{
    CDuiAnimateImage* pAnim = AddFromXml(Image());
    // A frame index beyond the ten frames still returns TRUE and starts the animation, but the
    // index stays at 0.
    EXPECT_TRUE(pAnim->SetRun(TRUE, 99));
    EXPECT_EQ(0, pAnim->GetIndex());
    EXPECT_TRUE(pAnim->SetRun(TRUE, 3));
    EXPECT_EQ(3, pAnim->GetIndex());
    // Once the control is disabled, SetRun returns FALSE and changes neither the running state nor
    // the index. Setting run to "false" does not stop it either.
    pAnim->SetAttribute(L"disable", L"1", FALSE);
    EXPECT_FALSE(pAnim->SetRun(FALSE, 5));
    EXPECT_TRUE(pAnim->IsRunning());
    EXPECT_EQ(3, pAnim->GetIndex());
    pAnim->SetAttribute(L"run", L"false", FALSE);
    EXPECT_TRUE(pAnim->IsRunning());
}

TEST_F(Animation, MaxIndexMustFollowTheImage)
{
    // Here maxindex comes first and the image replaces it: the image falls back to ten frames, so
    // 100 / 10 gives frames 10 pixels wide.
    CDuiAnimateImage* pBefore = AddFromXml(L"maxindex=\"5\" " + Image());
    EXPECT_EQ(10, pBefore->GetMaxIndex());
    EXPECT_EQ(10, pBefore->GetImageFrameSize().cx) << "the image is cut into the ten default frames";
    // With maxindex after the image, the strip is cut into five frames: 100 / 5 gives frames 20
    // pixels wide.
    CDuiAnimateImage* pAfter = AddFromXml(Image() + L"maxindex=\"5\"");
    EXPECT_EQ(5, pAfter->GetMaxIndex());
    EXPECT_EQ(20, pAfter->GetImageFrameSize().cx);
}

TEST_F(Animation, F7FrameCountsBelowOneAreRefused)
{
    CDuiAnimateImage* pAnim = AddFromXml(Image() + L"maxindex=\"5\"");
    // Zero, a negative number and text are each refused. The five frames and their 20-pixel width
    // stay as they were.
    for (const wchar_t* pszBad : {L"0", L"-3", L"x"})
    {
        EXPECT_EQ(E_FAIL, pAnim->SetAttribute(L"maxindex", pszBad, TRUE)) << mt_test::Narrow(pszBad);
        EXPECT_EQ(5, pAnim->GetMaxIndex());
        EXPECT_EQ(20, pAnim->GetImageFrameSize().cx);
    }
    // A paint after the refused values exercises drawing with the kept frame count.
    m_host.Paint();
}

TEST_F(Animation, F7OutOfRangeIndexPaintsFrameZeroUntilTheTickWraps)
{
    // An index of 15 is beyond the ten frames, yet it is kept as given.
    CDuiAnimateImage* pAnim = AddFromXml(Image() + L"index=\"15\" run=\"true\"");
    EXPECT_EQ(15, pAnim->GetIndex()) << "stored as given";
    m_host.Paint();
    // The stored 15 is out of range, so frame 0 is what gets drawn.
    EXPECT_EQ(ToRgb(kFrames[0]), PixelAt(m_host, 25, 25));
    // Five ticks make one step, and the step from 15 wraps to 0. Five more ticks reach frame 1.
    for (int i = 0; i < 5; ++i)
        pAnim->TickAll();
    EXPECT_EQ(0, pAnim->GetIndex());
    for (int i = 0; i < 5; ++i)
        pAnim->TickAll();
    m_host.Paint();
    EXPECT_EQ(ToRgb(kFrames[1]), PixelAt(m_host, 25, 25));
}

TEST_F(Animation, HugeFrameCountDrawsNothingAndDoesNotOverflow)
{
    // The frame width works out to 100 / 2000000000, which is 0. Nothing is drawn, and the pixel
    // keeps the host's background colour.
    CDuiAnimateImage* pAnim = AddFromXml(Image() + L"maxindex=\"2000000000\"");
    EXPECT_EQ(2000000000, pAnim->GetMaxIndex());
    m_host.Paint();
    EXPECT_EQ(Rgb({0xBA, 0xE2, 0xEF}), PixelAt(m_host, 25, 25));
}

namespace {

// An animation that counts its ticks across all instances.
class CountingAnimation : public CDuiAnimateImage
{
public:
    using CDuiAnimateImage::CDuiAnimateImage;
    // Counts every tick, whichever instance receives it, then runs the normal tick.
    BOOL OnTimerTick() override
    {
        ++s_nTicks;
        return CDuiAnimateImage::OnTimerTick();
    }
    static int s_nTicks;
};
// Only AnimationInACellIsNotTickedAfterClearNodes creates a CountingAnimation, so the count is
// still 0 when that test begins.
int CountingAnimation::s_nTicks = 0;

}  // namespace

TEST_F(Animation, AnimationInACellIsNotTickedAfterClearNodes)
{
    // A tree 300 x 200 with rows of 30 and one column. The animation is placed in the first cell
    // of its only node.
    CDuiTreeCtrl* pTree = AddTree(m_host, CRect(0, 0, 300, 200), 30);
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    auto* pAnim = new CountingAnimation(nullptr, nullptr);
    pAnim->SetAttribute(L"image", m_strStrip.c_str(), TRUE);
    pAnim->SetPosText(L"5,5,15,15");
    pAnim->SetRun(TRUE);
    pTree->AddNodeItemControl(nId, 0, pAnim);
    m_host.Paint();
    ASSERT_TRUE(pAnim->GetVisible());
    // One tick from the tree reaches the visible cell animation once.
    pTree->TickAll();
    ASSERT_EQ(1, CountingAnimation::s_nTicks);

    // ClearNodes removes the node that holds the animation. Ten more ticks must not reach it, so
    // the count stays at 1.
    pTree->ClearNodes();
    for (int i = 0; i < 10; ++i)
        pTree->TickAll();
    EXPECT_EQ(1, CountingAnimation::s_nTicks);
}

TEST(Circle, TwentyByTwentyCoversItsEdges)
{
    TestDialogHost host;
    // The circle's rectangle runs from (30, 40) to (50, 60). Its centre is (40, 50).
    auto* pCircle = static_cast<CCircle*>(host.AddFromXml(L"<circle pos=\"30,40,50,60\" color=\"255,0,0\"/>"));
    ASSERT_NE(nullptr, pCircle);
    host.Paint();
    // The cache is 21 x 21, one pixel larger than the 20 x 20 rectangle, so the right and bottom
    // edges are drawn too.
    EXPECT_EQ(CSize(21, 21), pCircle->GetCacheSize());
    const Rgb kBackground{0xBA, 0xE2, 0xEF};
    // The midpoints of the four edges, including the right and bottom ones at x 50 and y 60, each
    // have their green value at least 20 below the background's, so the circle reaches them.
    for (CPoint pt : {CPoint(40, 40), CPoint(30, 50), CPoint(50, 50), CPoint(40, 60)})
    {
        Rgb p = PixelAt(host, pt.x, pt.y);
        EXPECT_GT(kBackground.g - p.g, 20) << "(" << pt.x << "," << pt.y << ") " << p;
    }
    EXPECT_EQ(Rgb({255, 0, 0}), PixelAt(host, 40, 50));
    EXPECT_EQ(kBackground, PixelAt(host, 30, 40)) << "corners stay the background";
    EXPECT_EQ(kBackground, PixelAt(host, 50, 60));

    // Read as a GDI+ ARGB value, 0xFF0000FF is opaque blue. After a repaint, the centre shows
    // blue.
    pCircle->SetColor(0xFF0000FF);
    host.Paint();
    EXPECT_EQ(Rgb({0, 0, 255}), PixelAt(host, 40, 50));
}
