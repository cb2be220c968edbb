// The panel: loading from XML, content extent and bars, routing of ids 1 and 2, the wheel,
// scrolled drawing, file loading with its log lines and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GdiObjectCounter.h"
#include "RecordingActionServices.h"
#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/Area.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/DuiScrollVertical.h"
#include "platform/MemoryDC.h"

using ctl_test::LogCapture;
using ctl_test::SkinFolder;
using mt_test::TestDialogHost;

namespace {

// Drives CDuiPanel inside a TestDialogHost built from XML strings, checking what the panel reports
// and the pixels the host renders. AddPanel casts the control made from the XML and yields null
// when it is not a panel, so tests assert on that pointer before use. The tests cover content
// height and the vertical bar, click routing for ids 1 and 2, the wheel, drawing at the scroll
// offset up to very tall content, and repaint areas. They also cover XML file loading with its log
// lines, refused self-inclusion, cycles and deep nesting, and GDI object counts over repeated
// paints.
CDuiPanel* AddPanel(TestDialogHost& host, const wchar_t* pszXml)
{
    return dynamic_cast<CDuiPanel*>(host.AddFromXml(pszXml));
}

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
// A black background lets any pixel a child leaves undrawn be told apart from the red and green
// fills.
const COLORREF kBackground = RGB(0, 0, 0);

}  // namespace

TEST(PanelLoading, ContentExtentIsMeasuredFromThePanelTop)
{
    TestDialogHost host(false, CRect(0, 0, 400, 400));
    CDuiPanel* pPanel = AddPanel(host,
                                 L"<div pos=\"0,100,200,300\">"
                                 L"<rect pos=\"0,0,10,50\"/><rect pos=\"0,50,10,100\"/><rect pos=\"0,0,10,80\"/>"
                                 L"<nosuchtag pos=\"0,0,10,1000\"/><area pos=\"0,0,-0,-0\"/></div>");
    ASSERT_TRUE(pPanel);
    // The children exist as soon as the XML is read.
    EXPECT_TRUE(pPanel->IsChildrenLoaded());
    EXPECT_EQ(200, pPanel->GetVirtualHeight());   // the area reaches the panel's bottom
    EXPECT_EQ(5u, pPanel->GetControls().size());  // two bars, three rects; the unknown tag skipped
    EXPECT_EQ(1u, pPanel->GetAreas().size());
    // The two bars come first and hold ids 1 and 2, so content children start at index 2; later
    // tests index from there.
    EXPECT_EQ(1u, pPanel->GetControls()[0]->GetID());
    EXPECT_EQ(2u, pPanel->GetControls()[1]->GetID());

    CDuiPanel* pPlain = AddPanel(host,
                                 L"<div pos=\"0,100,200,300\"><rect pos=\"0,0,10,50\"/><rect pos=\"0,50,10,100\"/>"
                                 L"<rect pos=\"0,0,10,80\"/></div>");
    // Without the area, the lowest rect ends at 100 from the panel's top, although the panel sits
    // at y 100 in the host. The extent is relative to the panel, and it fits the 200-pixel height,
    // so no bar is shown.
    EXPECT_EQ(100, pPlain->GetVirtualHeight());
    EXPECT_FALSE(pPlain->GetVScrollBar()->GetVisible());
}

TEST(PanelLoading, OnePixelBeyondTheBottomShowsTheVerticalBar)
{
    TestDialogHost host(false, CRect(0, 0, 400, 400));
    // Both panels are 100 high: content ending at 100 fits, while content ending at 101 overflows
    // by one pixel.
    CDuiPanel* pFits = AddPanel(host, L"<div pos=\"0,0,100,100\"><rect pos=\"0,0,10,100\"/></div>");
    CDuiPanel* pOver = AddPanel(host, L"<div pos=\"0,0,100,100\"><rect pos=\"0,0,10,101\"/></div>");
    EXPECT_FALSE(pFits->GetVScrollBar()->GetVisible());
    EXPECT_TRUE(pOver->GetVScrollBar()->GetVisible());
    // The range is the content height, 101, not the one-pixel overflow.
    EXPECT_EQ(101, pOver->GetVScrollBar()->GetScrollMaxRange());
    // The bar is 8 pixels wide on the panel's right edge, x 92 to 100, at full panel height.
    EXPECT_EQ(CRect(92, 0, 100, 100), pOver->GetVScrollBar()->GetRect());

    // Moving a child does not shrink or grow anything until the next layout of the panel.
    CControlBase* pChild = pFits->GetControls()[2];
    pChild->SetRect(CRect(0, 0, 10, 101));
    EXPECT_FALSE(pFits->GetVScrollBar()->GetVisible());
    // Setting the panel's own rectangle again re-measures the content and shows the bar.
    pFits->SetRect(pFits->GetRect());
    EXPECT_TRUE(pFits->GetVScrollBar()->GetVisible());
    pChild->SetRect(CRect(0, 0, 10, 20));
    pFits->SetRect(pFits->GetRect());
    EXPECT_EQ(101, pFits->GetVirtualHeight());  // never shrinks there
}

TEST(PanelRouting, IdOneReachesTheVerticalBarNotTheXmlChildClaimingIt)
{
    mt_test::RecordingActionServices services;
    TestDialogHost host(false, CRect(0, 0, 400, 400));
    CDuiPanel* pPanel = AddPanel(host,
                                 L"<div pos=\"0,0,200,200\"><button id=\"1\" name=\"claims.one\" pos=\"10,10,60,40\"/>"
                                 L"<button id=\"7\" name=\"seven\" pos=\"10,50,60,80\"/></div>");
    ASSERT_TRUE(pPanel);
    // (20, 20) hits the id-1 button and (20, 60) the id-7 button; each click records a press and a
    // click.
    host.Click(20, 20);
    host.Click(20, 60);
    // The id-1 button's press and click went to the bar, which routes under its own (empty) name.
    ASSERT_EQ(L"all all all all", services.Kinds());
    // The id-1 click arrives with an empty name, so the XML button that declares id 1 never
    // receives it; calls[3] is the id-7 click, under its own name.
    EXPECT_EQ(L"", services.calls[1].strName);
    EXPECT_EQ(1u, services.calls[1].uID);
    EXPECT_EQ(L"seven", services.calls[3].strName);
}

TEST(PanelInput, WheelIsConsumedWhenContentReachesTheHeightAndScrollsOneRow)
{
    TestDialogHost host(false, CRect(0, 0, 400, 400));
    // One panel per corner: content equal to the height, beyond it, under it, and beyond it with
    // scroll="0".
    CDuiPanel* pEqual = AddPanel(host, L"<div pos=\"0,0,100,100\"><rect pos=\"0,0,10,100\"/></div>");
    CDuiPanel* pLong = AddPanel(host, L"<div pos=\"200,0,300,100\"><rect pos=\"0,0,10,300\"/></div>");
    CDuiPanel* pShort = AddPanel(host, L"<div pos=\"0,200,100,300\"><rect pos=\"0,0,10,50\"/></div>");
    CDuiPanel* pOff = AddPanel(host, L"<div pos=\"200,200,300,300\" scroll=\"0\"><rect pos=\"0,0,10,300\"/></div>");

    // Content exactly as high as the panel: consumed, but nothing moves on the screen.
    EXPECT_TRUE(host.Wheel(50, 50, true));
    EXPECT_EQ(0, pEqual->GetScrollOffset().cy);
    EXPECT_TRUE(host.Wheel(250, 50, true));
    // One wheel step down moves the bar position by 10.
    EXPECT_EQ(10, pLong->GetVScrollPos());
    EXPECT_TRUE(host.Wheel(250, 50, false));
    EXPECT_EQ(0, pLong->GetVScrollPos());
    EXPECT_TRUE(host.Wheel(250, 50, false));  // at the top: still consumed
    // Shorter content does not consume the wheel, and with scroll="0" even overflowing content
    // neither consumes it nor moves.
    EXPECT_FALSE(host.Wheel(50, 250, true));
    EXPECT_FALSE(host.Wheel(250, 250, true));
    EXPECT_EQ(0, pShort->GetVScrollPos());
    EXPECT_EQ(0, pOff->GetVScrollPos());
    EXPECT_TRUE(pOff->GetVScrollBar()->GetVisible());  // bars are still shown and sized
}

TEST(PanelDrawing, ScrolledContentIsDrawnAtItsOffset)
{
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    host.SetBackground(kBackground);
    CDuiPanel* pPanel = AddPanel(host,
                                 L"<div pos=\"0,0,100,100\"><rect pos=\"0,0,-0,50\" color=\"FF0000\"/>"
                                 L"<rect pos=\"0,150,-0,200\" color=\"00FF00\"/></div>");
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(10, 25));
    EXPECT_EQ(kBackground, host.Pixel(10, 75));

    pPanel->SetVScrollPos(200);
    // The offset is (200 - 100) * 200 / 200 = 100, so the green rect at content 150..200 is drawn
    // at 50..100 and the red one leaves view.
    EXPECT_EQ(100, pPanel->GetScrollOffset().cy);
    host.Paint();
    EXPECT_EQ(kBackground, host.Pixel(10, 25));
    // Pixel y 75 now shows content y 175, inside the green rect.
    EXPECT_EQ(kGreen, host.Pixel(10, 75));
}

// A child's repaint request: in a panel that scrolls, moved by the content offsets into window
// coordinates and united with the panel's rectangle (its content is copied in one piece); in any
// other panel only the child's own rectangle, where the child is drawn. The panel sits at (100,
// 250, 200, 350); its child "item" at (120, 270, 160, 290); a 300-pixel child makes the content
// overflow, and position 300 of 300 puts the offset at 200, which moves the request to (120, 70,
// 160, 90).
struct RepaintCase
{
    // Used as the generated test name.
    const char* label;
    const wchar_t* scroll;  // "scroll" attribute
    int contentBottom;      // of the tall child, from the panel's top
    int position;           // vertical bar
    bool drawnInPlace;      // the child is drawn at its own rectangle (not scrolled away)
    // Expected pending update rectangle in host coordinates after the child's request.
    CRect invalidated;
};

class PanelRepaint : public ::testing::TestWithParam<RepaintCase>
{
};

TEST_P(PanelRepaint, ChildRequestCoversWhereTheChildIsDrawn)
{
    const RepaintCase& c = GetParam();
    TestDialogHost host(true, CRect(0, 0, 400, 400));
    std::wstring xml = L"<div pos=\"100,250,200,350\" scroll=\"" + std::wstring(c.scroll) +
                       L"\"><rect pos=\"0,0,10," + std::to_wstring(c.contentBottom) +
                       L"\"/><rect name=\"item\" pos=\"20,20,60,40\"/></div>";
    CDuiPanel* pPanel = AddPanel(host, xml.c_str());
    ASSERT_TRUE(pPanel);
    CControlBase* pItem = pPanel->FindControl(L"item");
    ASSERT_TRUE(pItem);
    ASSERT_EQ(CRect(120, 270, 160, 290), pItem->GetRect());
    pPanel->SetVScrollPos(c.position);
    // Scrolling comes before validating, so the pending area afterwards holds only what the
    // child's request adds.
    host.ValidateAll();

    pItem->RepaintViaParent(TRUE);
    CRect rcPending = host.PendingUpdate();
    EXPECT_EQ(c.invalidated, rcPending);
    if (c.drawnInPlace)
    {
        // The child's whole rectangle lies inside the pending area, so the place where it is drawn
        // gets redrawn.
        EXPECT_EQ(pItem->GetRect(), rcPending & pItem->GetRect());
    }
}

// For "scrolled", offset 200 moves the item from 270..290 to 70..90, and uniting that with the
// panel (100,250,200,350) gives (100,70,200,350). With scroll="0" the same content stays at the
// child's own rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelRepaint,
    ::testing::Values(RepaintCase{"fits", L"1", 100, 0, true, CRect(120, 270, 160, 290)},
                      RepaintCase{"scrolled", L"1", 300, 300, false, CRect(100, 70, 200, 350)},
                      RepaintCase{"scroll_off", L"0", 300, 300, true, CRect(120, 270, 160, 290)}),
    [](const ::testing::TestParamInfo<RepaintCase>& info) { return std::string(info.param.label); });

TEST(PanelDrawing, SixtyThousandPixelsOfContentScrollToTheirEnd)
{
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    host.SetBackground(kBackground);
    CDuiPanel* pPanel = AddPanel(host,
                                 L"<div pos=\"0,0,50,100\"><rect pos=\"0,0,-0,10\" color=\"FF0000\"/>"
                                 L"<rect pos=\"0,59950,-0,60000\" color=\"00FF00\"/></div>");
    ASSERT_EQ(60000, pPanel->GetVirtualHeight());
    // Position 60000 of a 60000 range is the end.
    pPanel->SetVScrollPos(60000);
    // (60000 - 100) * 60000 does not fit 32 bits.
    EXPECT_EQ(59900, pPanel->GetScrollOffset().cy);
    CPoint pt(10, 75);
    pPanel->AdjustPointByScroll(pt);
    // Adding the offset maps panel y 75 to content y 59975, inside the green rect at 59950..60000.
    EXPECT_EQ(59975, pt.y);
    host.Paint();
    EXPECT_EQ(kGreen, host.Pixel(10, 75));
    // Pixel y 5 is content y 59905, between the two rects, so it shows the background.
    EXPECT_EQ(kBackground, host.Pixel(10, 5));
}

TEST(PanelInput, ThumbOfAScrolledPanelCanBeGrabbedAndDraggedToTheEnd)
{
    mt_test::RecordingActionServices services;
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    CDuiPanel* pPanel = AddPanel(host, L"<div pos=\"0,0,100,100\"><rect pos=\"0,0,10,1000\"/></div>");
    pPanel->SetVScrollPos(500);
    CDuiScrollVertical* pBar = pPanel->GetVScrollBar();
    // At position 500 of 1000, the thumb spans y 25 to 75, the middle half of the 100-pixel bar.
    ASSERT_EQ(CRect(92, 25, 100, 75), pBar->GetThumbRect());

    // The hover move comes before the press. After the press, the bar is the panel's current
    // child, in button state 2.
    host.Move(95, 50);
    host.Down(95, 50);
    EXPECT_TRUE(pPanel->IsPressedInside());
    EXPECT_EQ(pBar, pPanel->GetCurrentChild());
    EXPECT_EQ(2, pBar->GetButtonState());
    // Dragging far below the bar's bottom ends at the range end, 1000.
    host.Move(95, 500, MK_LBUTTON);
    host.Up(95, 500);
    EXPECT_EQ(1000, pBar->GetScrollCurrentPos());
    // Each step of the drag told the handlers the new position (message 5).
    ASSERT_FALSE(services.calls.empty());
    EXPECT_EQ(5u, services.calls.back().uMsg);
    EXPECT_EQ(1000u, services.calls.back().wParam);
}

TEST(PanelDrawing, AreasTakeTheNewBackgroundAfterASkinChange)
{
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    host.SetBackground(kRed);
    AddPanel(host,
             L"<div pos=\"0,0,100,100\"><area pos=\"0,0,-0,-0\" begin-transparent=\"100\" end-transparent=\"100\"/></div>");
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(50, 50));
    host.SetBackground(kGreen);
    // RefreshAll sits between the background change and the paint that must show the new color.
    host.RefreshAll();
    host.Paint();
    EXPECT_EQ(kGreen, host.Pixel(50, 50));
}

TEST(PanelVisibility, HidingOverwritesNestedPanelsButOnlyNotifiesOtherChildren)
{
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    CDuiPanel* pOuter = AddPanel(host,
                                 L"<div pos=\"0,0,100,100\"><div name=\"inner\" show=\"0\" pos=\"0,0,50,50\"/>"
                                 L"<rect name=\"r\" show=\"0\" pos=\"0,0,10,10\"/></div>");
    CControlBase* pInner = pOuter->FindControl(L"inner");
    CControlBase* pRect = pOuter->FindControl(L"r");
    // After hiding and showing the outer panel, the nested panel, hidden in its XML, comes back
    // visible, while the hidden rect stays hidden.
    pOuter->DoSetVisible(FALSE);
    pOuter->DoSetVisible(TRUE);
    EXPECT_TRUE(pInner->GetVisible());
    EXPECT_FALSE(pRect->GetVisible());
}

TEST(PanelFiles, LogLinesOfLoadXmlFileAndSilentXmlAttribute)
{
    SkinFolder folder;
    LogCapture log(folder);
    folder.WriteText(L"nodiv.xml", L"<dlg><rect/></dlg>");
    folder.WriteText(L"page.xml", L"<div><rect name=\"from.file\" pos=\"0,0,10,10\"/></div>");
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    CDuiPanel* pPanel = AddPanel(host, L"<div pos=\"0,0,100,100\"><rect name=\"own\" pos=\"0,0,5,5\"/></div>");

    // A missing file and a file with no div root both fail, and the failed name is still kept as
    // the panel's xml file.
    EXPECT_FALSE(pPanel->LoadXmlFile(L"missing.xml"));
    EXPECT_FALSE(pPanel->LoadXmlFile(L"nodiv.xml"));
    EXPECT_EQ(L"nodiv.xml", std::wstring(pPanel->GetXmlFile()));
    EXPECT_EQ(1, log.Count(L"CDuiPanel::LoadXmlFile missing.xml failed"));
    EXPECT_EQ(1, log.Count(L"CDuiPanel::LoadXmlFile nodiv.xml failed, not found div node"));

    // Set through the xml attribute, neither failure adds a log line: nodiv.xml keeps only the one
    // line from the direct call.
    pPanel->SetAttribute(L"xml", L"missing2.xml", TRUE);
    pPanel->SetAttribute(L"xml", L"nodiv.xml", TRUE);
    EXPECT_EQ(0, log.Count(L"CDuiPanel::LoadXmlFile missing2.xml"));
    EXPECT_EQ(1, log.Count(L"CDuiPanel::LoadXmlFile nodiv.xml"));

    EXPECT_TRUE(pPanel->LoadXmlFile(L"page.xml"));
    // Added after the panel's own children.
    ASSERT_EQ(4u, pPanel->GetControls().size());
    // Index 2 is the first child after the two bars.
    EXPECT_EQ(L"own", std::wstring(pPanel->GetControls()[2]->GetName()));
    EXPECT_EQ(L"from.file", std::wstring(pPanel->GetControls()[3]->GetName()));
}

TEST(PanelFiles, SelfInclusionCyclesAndDeepNestingAreRefused)
{
    SkinFolder folder;
    LogCapture log(folder);
    // A file that names itself, two files naming each other, and 400 nested divs.
    folder.WriteText(L"self.xml", L"<div xml=\"self.xml\"><rect name=\"s\"/></div>");
    folder.WriteText(L"a.xml", L"<div><div xml=\"b.xml\"/><rect name=\"a\"/></div>");
    folder.WriteText(L"b.xml", L"<div><div xml=\"a.xml\"/><rect name=\"b\"/></div>");
    std::wstring deep;
    for (int i = 0; i < 400; ++i)
        deep += L"<div>";
    deep += L"<rect name=\"bottom\"/>";
    for (int i = 0; i < 400; ++i)
        deep += L"</div>";
    folder.WriteText(L"deep.xml", deep);
    TestDialogHost host(false, CRect(0, 0, 200, 200));

    CDuiPanel* pSelf = AddPanel(host, L"<div/>");
    // The load succeeds with the file's own content; only the nested self reference is refused and
    // logged, once.
    EXPECT_TRUE(pSelf->LoadXmlFile(L"self.xml"));
    EXPECT_TRUE(pSelf->FindControl(L"s"));
    EXPECT_EQ(1, log.Count(L"CDuiPanel::LoadXmlFile self.xml failed"));

    CDuiPanel* pCycle = AddPanel(host, L"<div/>");
    // a.xml loads b.xml, whose reference back to a.xml is refused once, so both rects exist and
    // only that return is logged.
    EXPECT_TRUE(pCycle->LoadXmlFile(L"a.xml"));
    EXPECT_TRUE(pCycle->FindControl(L"a"));
    EXPECT_TRUE(pCycle->FindControl(L"b"));
    EXPECT_EQ(1, log.Count(L"CDuiPanel::LoadXmlFile a.xml failed"));

    CDuiPanel* pDeep = AddPanel(host, L"<div/>");
    EXPECT_TRUE(pDeep->LoadXmlFile(L"deep.xml"));
    // The rect at depth 400 is never created, because nesting stops near kMaxNesting.
    EXPECT_EQ(nullptr, pDeep->FindControl(L"bottom"));
    int nDepth = 0;
    // Walks down through index 2, the first child after the bars, counting nested panels; the
    // bounds allow two levels of leeway in how depth is counted.
    for (CControlBase* pLevel = pDeep; pLevel && pLevel->GetControls().size() > 2; pLevel = pLevel->GetControls()[2])
        ++nDepth;
    EXPECT_LE(nDepth, CDuiPanel::kMaxNesting);
    EXPECT_GE(nDepth, CDuiPanel::kMaxNesting - 2);
}

TEST(PanelResources, TwoThousandScrolledPaintsLeaveTheGdiObjectCountUnchanged)
{
    // The counter must see objects come and go.
    int nBase = mt_test::CountLiveGdiObjects();
    {
        // Twenty memory DCs must raise the count by at least 20 and restore it when destroyed;
        // without this, the later equality would prove nothing.
        std::vector<CMemoryDC> dcs(20);
        for (CMemoryDC& dc : dcs)
            dc.CreateCompatibleDC(nullptr);
        EXPECT_GE(mt_test::CountLiveGdiObjects() - nBase, 20);
    }
    EXPECT_EQ(nBase, mt_test::CountLiveGdiObjects());

    TestDialogHost host(false, CRect(0, 0, 200, 200));
    CDuiPanel* pPanel = AddPanel(host,
                                 L"<div pos=\"0,0,100,100\"><area pos=\"0,0,-0,-0\" color=\"0000FF\"/>"
                                 L"<rect pos=\"0,0,-0,40\" color=\"FF0000\"/><rect pos=\"0,200,-0,400\" color=\"00FF00\"/>"
                                 L"<frame pos=\"0,0,-0,-0\" crframe=\"FF00FF\"/></div>");
    // Both places once, so that every child has made its drawing cache.
    host.Paint();
    pPanel->SetVScrollPos(400);
    host.Paint();
    // Counted once the caches exist, so only growth during the loop shows.
    int nBefore = mt_test::CountLiveGdiObjects();
    for (int i = 0; i < 2000; ++i)
    {
        // Alternates between top and bottom, so every paint draws the content at a new offset.
        pPanel->SetVScrollPos(i % 2 ? 400 : 0);
        host.RefreshAll();  // the area and the frame render again too
        host.Paint();
    }
    EXPECT_EQ(nBefore, mt_test::CountLiveGdiObjects());
}

TEST(PanelResources, ContentTooLargeForABitmapSkipsTheChildrenAndLeaksNothing)
{
    TestDialogHost host(false, CRect(0, 0, 200, 200));
    host.SetBackground(kBackground);
    CDuiPanel* pPanel = AddPanel(host,
                                 L"<div pos=\"0,0,100,100\"><rect pos=\"0,0,-0,40\" color=\"FF0000\"/>"
                                 L"<rect pos=\"0,0,-0,2000000000\" color=\"00FF00\"/></div>");
    ASSERT_EQ(2000000000, pPanel->GetVirtualHeight());
    host.Paint();
    int nBefore = mt_test::CountLiveGdiObjects();
    // Repeated paints of the oversized content must not keep objects alive.
    for (int i = 0; i < 20; ++i)
        host.Paint();
    EXPECT_EQ(nBefore, mt_test::CountLiveGdiObjects());
    // The red rect at content y 0..40 is not drawn, which shows the children are skipped entirely.
    EXPECT_EQ(kBackground, host.Pixel(10, 20));
}
