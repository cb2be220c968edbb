// The control base: ids, attributes and their results, layout from "pos", repaint requests, the
// drawing cache, and the parentless calls that must stay harmless.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProbeControl.h"
#include "TestDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/Area.h"
#include "framework/controls/DuiPicture.h"
#include "framework/controls/Rectangle.h"

using mt_test::ProbeControl;
using mt_test::TestDialogHost;

namespace {

std::unique_ptr<CControlBase> Make(const wchar_t* pszTag, CDuiObject* pParent = nullptr)
{
    TestDialogHost::EnsureFramework();
    return std::unique_ptr<CControlBase>(DuiSystem::Instance()->CreateControlFromTag(pszTag, nullptr, pParent));
}

}  // namespace

// Walks the control id counter to its top by creating throwaway rectangles, each destroyed at
// once, then checks the wrap. The control at 20000 still gets 20000, the next one gets 10000, and
// the counter then shows 10001.
TEST(ControlIds, CounterRunsTo20000ThenRestartsAt10000AndLeavesTheObjectCounterAlone)
{
    TestDialogHost::EnsureFramework();
    UINT nFirst = CControlBase::PeekNextControlId();
    // If the counter were already past 20000 the loop below would not run and the wrap could not
    // be reached, so the test stops here instead.
    ASSERT_LE(nFirst, 20000u);
    for (UINT i = nFirst; i < 20000; ++i)
        Make(L"rect");
    // Object ids are sampled just before the two controls that cross the wrap, so exactly two
    // steps are expected whatever the control counter did.
    UINT nObjectsBefore = CDuiObject::PeekNextObjectId();
    EXPECT_EQ(20000u, Make(L"rect")->GetID());
    EXPECT_EQ(10000u, Make(L"rect")->GetID());
    EXPECT_EQ(10001u, CControlBase::PeekNextControlId());
    // Each control is also an object: the object counter moved on its own.
    EXPECT_EQ(nObjectsBefore + 2, CDuiObject::PeekNextObjectId());
}

TEST(ControlIds, FullFormKeepsTheGivenIdSubShowFollowsVisibleAndKeyDownIsReported)
{
    TestDialogHost::EnsureFramework();
    ProbeControl parent(nullptr, nullptr, 50, CRect(0, 0, 100, 100));
    UINT nNext = CControlBase::PeekNextControlId();
    // The full constructor takes the id (77) and the visible flag (FALSE) directly, so no id is
    // drawn from the counter. The peek after it confirms this, and sub-show takes the same value
    // as visible.
    CRectangle hidden(nullptr, &parent, 77, 0, 0, 10, 10, 0xFF000000, FALSE);
    EXPECT_EQ(77u, hidden.GetID());
    EXPECT_FALSE(hidden.GetSubShow());
    EXPECT_EQ(nNext, CControlBase::PeekNextControlId());

    // A code-built picture reports key-down (13) without "duimsg"; a factory one does not.
    CDuiPicture built(nullptr, &parent, 78, CRect(0, 0, 10, 10), TRUE);
    // Key 'A' with repeat count 1 and flags 0. The single recorded message carries the control's
    // id, code 13 and the key as wParam.
    built.DispatchKeyDown('A', 1, 0);
    ASSERT_EQ(1u, parent.messages.size());
    EXPECT_EQ(78u, parent.messages[0].uID);
    EXPECT_EQ(13u, parent.messages[0].uMsg);
    EXPECT_EQ(static_cast<WPARAM>('A'), parent.messages[0].wParam);
    // The same kind of control made through the factory sends no key-down report, so the parent's
    // message count stays at one.
    auto factory = Make(L"img", &parent);
    factory->DispatchKeyDown('A', 1, 0);
    EXPECT_EQ(1u, parent.messages.size());
}

// One row of the attribute table: the tag to build, the attribute name and value, whether it is
// set while loading, and the HRESULT SetAttribute must return.
struct AttributeCase
{
    const wchar_t* pszTag;
    const wchar_t* pszName;
    const wchar_t* pszValue;
    BOOL bLoading;
    // The table uses 1, 0 and E_FAIL. For example "disable" gives 1 while loading, 0 outside
    // loading, and E_FAIL for an empty value.
    HRESULT hrExpected;
};

class AttributeResults : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(AttributeResults, AnswerAsTheSetterTablesSay)
{
    const AttributeCase& c = GetParam();
    ProbeControl parent(nullptr, nullptr, 50, CRect(0, 0, 200, 100));
    auto control = Make(c.pszTag, &parent);
    ASSERT_TRUE(control);
    // The streamed text names the failing row, narrowing the wide strings through CStringA so
    // gtest can print them.
    EXPECT_EQ(c.hrExpected, control->SetAttribute(c.pszName, c.pszValue, c.bLoading))
        << c.pszTag << " " << std::string(CStringA(c.pszName)) << "=" << std::string(CStringA(c.pszValue));
}

// Named so the rows that expect rejection stand apart from the plain 0 and 1 results.
const HRESULT kFail = E_FAIL;

// Rows are grouped by the class level whose setter answers. Names and keyword values are
// case-sensitive ("Show", "Left", "Tile", "Dot" fail), and every empty value in the table fails,
// as do unknown names. Missing files differ by attribute: "xml" accepts one while "image" and
// "upimg" reject it. An unknown cursor name is accepted with 0 outside loading.
INSTANTIATE_TEST_SUITE_P(
    Table, AttributeResults,
    ::testing::Values(
        // object root
        AttributeCase{L"rect", L"id", L"5", TRUE, 1}, AttributeCase{L"rect", L"name", L"x", FALSE, 1},
        // control base
        AttributeCase{L"rect", L"show", L"1", TRUE, 0}, AttributeCase{L"rect", L"sub-show", L"0", TRUE, 0},
        AttributeCase{L"rect", L"disable", L"1", TRUE, 1}, AttributeCase{L"rect", L"disable", L"1", FALSE, 0},
        AttributeCase{L"rect", L"disable", L"", TRUE, kFail}, AttributeCase{L"rect", L"response", L"0", TRUE, 0},
        AttributeCase{L"rect", L"tabstop", L"true", TRUE, 0}, AttributeCase{L"rect", L"pos", L"0,0,10,10", TRUE, 1},
        AttributeCase{L"rect", L"pos", L"0,0,10,10", FALSE, 0}, AttributeCase{L"rect", L"pos", L"", TRUE, kFail},
        AttributeCase{L"rect", L"width", L"10", TRUE, 1}, AttributeCase{L"rect", L"height", L"", TRUE, kFail},
        AttributeCase{L"rect", L"menupos", L"0,0", TRUE, 1}, AttributeCase{L"rect", L"menupos", L"", TRUE, kFail},
        AttributeCase{L"rect", L"action", L"link:", FALSE, 1}, AttributeCase{L"rect", L"taskmsg", L"1", TRUE, 0},
        AttributeCase{L"rect", L"img-ecm", L"1", TRUE, 0}, AttributeCase{L"rect", L"tip", L"t", FALSE, 1},
        AttributeCase{L"rect", L"tip-width", L"80", TRUE, 0}, AttributeCase{L"rect", L"process-msg", L"0", FALSE, 1},
        AttributeCase{L"rect", L"shortcut", L"ctrl+a", TRUE, 1}, AttributeCase{L"rect", L"shortcut", L"", TRUE, kFail},
        AttributeCase{L"rect", L"cursor", L"hand", TRUE, 1}, AttributeCase{L"rect", L"cursor", L"nosuch", FALSE, 0},
        AttributeCase{L"rect", L"cursor", L"", TRUE, kFail}, AttributeCase{L"rect", L"duimsg", L"mousemove", FALSE, 0},
        AttributeCase{L"rect", L"duimsg", L"", TRUE, kFail}, AttributeCase{L"rect", L"Show", L"1", TRUE, kFail},
        // font base
        AttributeCase{L"img", L"title", L"t", FALSE, 1}, AttributeCase{L"img", L"font", L"", TRUE, kFail},
        AttributeCase{L"img", L"font", L"nosuchfont", TRUE, kFail}, AttributeCase{L"img", L"fontname", L"Segoe UI", TRUE, 1},
        AttributeCase{L"img", L"fontwidth", L"14", TRUE, 1}, AttributeCase{L"img", L"valign", L"middle", TRUE, 0},
        AttributeCase{L"img", L"valign", L"center", TRUE, kFail}, AttributeCase{L"img", L"align", L"right", TRUE, 0},
        AttributeCase{L"img", L"align", L"Left", TRUE, kFail}, AttributeCase{L"img", L"image", L"", TRUE, kFail},
        AttributeCase{L"img", L"image", L"missing.png", TRUE, kFail},
        AttributeCase{L"img", L"image", L"skin:nosuch", TRUE, kFail}, AttributeCase{L"img", L"skin", L"nosuch", TRUE, kFail},
        AttributeCase{L"img", L"img-count", L"2", TRUE, 1},
        // classes
        AttributeCase{L"img", L"mode", L"tile", TRUE, 0}, AttributeCase{L"img", L"mode", L"Tile", TRUE, kFail},
        AttributeCase{L"img", L"framesize", L"5", TRUE, 1}, AttributeCase{L"rect", L"color", L"FF0000", TRUE, 1},
        AttributeCase{L"area", L"color", L"1,2,3", TRUE, 1}, AttributeCase{L"area", L"end-transparent", L"0", TRUE, 1},
        AttributeCase{L"frame", L"dashstyle", L"dot", TRUE, 1}, AttributeCase{L"frame", L"dashstyle", L"Dot", TRUE, kFail},
        AttributeCase{L"div", L"scroll-width", L"10", TRUE, 1}, AttributeCase{L"div", L"xml", L"", TRUE, kFail},
        AttributeCase{L"div", L"xml", L"missing.xml", TRUE, 1}, AttributeCase{L"div", L"img-scroll", L"", TRUE, kFail},
        AttributeCase{L"div", L"scroll", L"0", TRUE, 1}, AttributeCase{L"scrollv", L"maxrange", L"100", TRUE, 1},
        AttributeCase{L"scrollv", L"maxrange", L"100", FALSE, 0}, AttributeCase{L"scrollv", L"curpos", L"", TRUE, kFail},
        AttributeCase{L"scrollv", L"upimg", L"missing.png", TRUE, kFail},
        AttributeCase{L"button", L"crtext", L"255,0,0", TRUE, 1}, AttributeCase{L"button", L"img-btn", L"", TRUE, kFail},
        AttributeCase{L"button", L"nosuch", L"1", TRUE, kFail}));

TEST(ControlAttributes, DisableIsIntegerOnlyAndShowDoesNotRepaint)
{
    TestDialogHost host;
    auto* pRect = host.Add(new CRectangle(nullptr, &host));
    // "true" is not an integer, so the disabled state stays off.
    pRect->SetAttribute(L"disable", L"true", TRUE);
    EXPECT_FALSE(pRect->GetDisable());
    // Any nonzero integer, here 2, turns the disabled state on.
    pRect->SetAttribute(L"disable", L"2", TRUE);
    EXPECT_TRUE(pRect->GetDisable());
    // The update list is emptied so only requests caused by the "show" change are counted. That
    // change hides the control but asks the host for no repaint.
    host.updates.clear();
    pRect->SetAttribute(L"show", L"0", TRUE);
    EXPECT_FALSE(pRect->GetVisible());
    EXPECT_TRUE(host.updates.empty());
}

TEST(ControlAttributes, DuiMsgPiecesAreTakenAsWritten)
{
    ProbeControl parent(nullptr, nullptr, 50, CRect(0, 0, 100, 100));
    auto enabled = Make(L"rect", &parent);
    enabled->SetAttribute(L"pos", L"0,0,10,10", TRUE);
    enabled->SetAttribute(L"duimsg", L"mousemove|keydown", TRUE);
    auto padded = Make(L"rect", &parent);
    padded->SetAttribute(L"pos", L"0,0,10,10", TRUE);
    // The pieces between the bars keep their spaces, so " mousemove " and " keydown" match no
    // message name and this control reports nothing.
    padded->SetAttribute(L"duimsg", L" mousemove | keydown", TRUE);

    enabled->DispatchMouseMove(0, CPoint(5, 5));
    enabled->DispatchKeyDown('K', 1, 0);
    padded->DispatchMouseMove(0, CPoint(5, 5));
    padded->DispatchKeyDown('K', 1, 0);
    // Only the unpadded control reports: 7 for its move and 13 for its key, both carrying its id.
    ASSERT_EQ(2u, parent.messages.size());
    EXPECT_EQ(7u, parent.messages[0].uMsg);
    EXPECT_EQ(13u, parent.messages[1].uMsg);
    EXPECT_EQ(enabled->GetID(), parent.messages[1].uID);
}

// One layout row: the parent rectangle, optional width and height set before "pos", the "pos"
// text, and the rectangle expected afterwards.
struct PosCase
{
    CRect rcParent;
    const wchar_t* pszWidth;  // "width" before "pos", or null
    const wchar_t* pszHeight;
    const wchar_t* pszPos;
    CRect rcExpected;
};

class PosLayout : public ::testing::TestWithParam<PosCase>
{
};

TEST_P(PosLayout, ResolvesAgainstTheParentRectangle)
{
    const PosCase& c = GetParam();
    ProbeControl parent(nullptr, nullptr, 50, c.rcParent);
    auto control = Make(L"rect", &parent);
    // A known starting rectangle shows which edges a short or malformed "pos" leaves alone, as in
    // the three-item row that keeps (1,2,3,4).
    control->SetRect(CRect(1, 2, 3, 4));
    if (c.pszWidth)
        control->SetAttribute(L"width", c.pszWidth, TRUE);
    if (c.pszHeight)
        control->SetAttribute(L"height", c.pszHeight, TRUE);
    control->SetAttribute(L"pos", c.pszPos, TRUE);
    EXPECT_EQ(c.rcExpected.left, control->GetRect().left);
    EXPECT_EQ(c.rcExpected.top, control->GetRect().top);
    EXPECT_EQ(c.rcExpected.right, control->GetRect().right);
    EXPECT_EQ(c.rcExpected.bottom, control->GetRect().bottom);
}

// Rows traced: "%150,0" clamps to the parent's right edge (10 + 100 = 110), and with no width or
// height the result has no size. "|-10,0" with width 20 centres at 50, moves by -10 to 40 and ends
// at 60. "  %25,-5" skips the spaces, counts -5 from the bottom (95) and adds width and height 10.
// A three-item "pos" changes nothing, "%-50" lands at 50, and "%1e40" clamps to 100.
INSTANTIATE_TEST_SUITE_P(
    Table, PosLayout,
    ::testing::Values(
        PosCase{CRect(10, 20, 110, 220), nullptr, nullptr, L"0,0,-0,-0", CRect(10, 20, 110, 220)},
        PosCase{CRect(10, 20, 110, 220), nullptr, nullptr, L"%150,0", CRect(110, 20, 110, 20)},
        PosCase{CRect(0, 0, 100, 100), L"20", nullptr, L"|-10,0", CRect(40, 0, 60, 0)},
        PosCase{CRect(0, 0, 100, 100), nullptr, nullptr, L"%50,0,-0,-0", CRect(50, 0, 100, 100)},
        PosCase{CRect(0, 0, 100, 100), L"10", L"10", L"  %25,-5", CRect(25, 95, 35, 105)},
        PosCase{CRect(0, 0, 100, 100), nullptr, nullptr, L"1,2,3", CRect(1, 2, 3, 4)},
        PosCase{CRect(0, 0, 100, 100), nullptr, nullptr, L"%-50,0,-0,-0", CRect(50, 0, 100, 100)},
        PosCase{CRect(0, 0, 100, 100), nullptr, nullptr, L"%1e40,0,%1e40,-0", CRect(100, 0, 100, 100)}));

TEST(ControlLayout, HugeNumbersSaturate)
{
    ProbeControl parent(nullptr, nullptr, 50, CRect(0, 0, 100, 100));
    auto control = Make(L"rect", &parent);
    // Offsets beyond the int range saturate instead of wrapping. Left ends near INT_MAX, a
    // far-edge offset of -99999999999 puts top near INT_MIN, and "-0" keeps right at the parent's
    // 100.
    control->SetAttribute(L"pos", L"99999999999,-99999999999,-0,-0", TRUE);
    EXPECT_GT(control->GetRect().left, INT_MAX - 1024);
    EXPECT_LT(control->GetRect().top, INT_MIN + 1024);  // far edge: 100 minus the saturated value
    EXPECT_EQ(100, control->GetRect().right);
    // A saturated width pushes the right edge to exactly INT_MAX rather than letting left plus
    // width overflow.
    control->SetAttribute(L"width", L"99999999999", TRUE);
    EXPECT_EQ(INT_MAX, control->GetRect().right);
}

TEST(ControlLayout, WidthMovesTheRightEdgeAtOnceAndATwoItemPosUsesIt)
{
    ProbeControl parent(nullptr, nullptr, 50, CRect(30, 40, 300, 300));
    auto control = Make(L"rect", &parent);
    control->SetRect(CRect(10, 10, 20, 20));
    // "width" takes effect at once: right becomes left + 100 = 110 while the other three edges
    // stay as they were.
    control->SetAttribute(L"width", L"100", TRUE);
    EXPECT_EQ(CRect(10, 10, 110, 20), control->GetRect());
    // A two-item "pos" is offset from the parent's top-left corner (30 + 5, 40 + 5) and keeps the
    // stored width of 100. No height was set, so top and bottom coincide at 45.
    control->SetAttribute(L"pos", L"5,5", TRUE);
    EXPECT_EQ(CRect(35, 45, 135, 45), control->GetRect());
}

TEST(ControlLayout, LoaderAppliesPosLastAndReapplyPosFollowsTheParent)
{
    TestDialogHost host(false, CRect(0, 0, 300, 200));
    // "pos" is written first, yet the result (100,10,200,30) shows width 100 and height 20 were
    // applied before it. The centre 150 minus 50 gives 100.
    CControlBase* pRect = host.AddFromXml(L"<rect pos=\"|-50,10\" show=\"0\" width=\"100\" height=\"20\"/>");
    ASSERT_TRUE(pRect);
    EXPECT_EQ(CRect(100, 10, 200, 30), pRect->GetRect());
    EXPECT_FALSE(pRect->GetVisible());
    // After the host widens to 500, ReapplyPos recomputes from the same "pos" text. The centre 250
    // minus 50 gives 200.
    host.SetRect(CRect(0, 0, 500, 200));
    pRect->ReapplyPos();
    EXPECT_EQ(CRect(200, 10, 300, 30), pRect->GetRect());
}

TEST(ControlRepaint, VisibilityAndDisableRequests)
{
    TestDialogHost host;
    auto* pProbe = host.Add(new ProbeControl(nullptr, &host, 7, CRect(10, 10, 50, 50)));
    // Hiding asks the host to repaint the control's own rectangle with the update flag set.
    pProbe->SetVisible(FALSE);
    ASSERT_EQ(1u, host.updates.size());
    EXPECT_EQ(CRect(10, 10, 50, 50), host.updates[0].rc);
    EXPECT_TRUE(host.updates[0].bUpdate);
    pProbe->SetVisible(TRUE);
    EXPECT_EQ(2u, host.updates.size());
    pProbe->SetDisable(FALSE);  // unchanged: nothing at all
    EXPECT_EQ(2u, host.updates.size());
    // A real change of the disabled state issues exactly one more request.
    pProbe->SetDisable(TRUE);
    EXPECT_EQ(3u, host.updates.size());
    EXPECT_TRUE(pProbe->GetDisable());
}

TEST(ControlTree, SearchesRemovalAndEffectiveVisibility)
{
    TestDialogHost host;
    auto* pOuter = host.Add(new ProbeControl(nullptr, &host, 1, CRect(0, 0, 100, 100)));
    auto* pInner = pOuter->Adopt(new ProbeControl(nullptr, pOuter, 2, CRect(0, 0, 50, 50)));
    pInner->SetName(L"inner");
    // The second list is searched after the whole first list.
    auto* pArea = pOuter->AdoptArea(new CArea(nullptr, pOuter));
    pArea->SetName(L"shade");

    EXPECT_EQ(pInner, pOuter->FindControl(L"inner"));
    EXPECT_EQ(pArea, pOuter->FindControl(L"shade"));
    EXPECT_EQ(pInner, pOuter->FindControlById(2));
    EXPECT_FALSE(pOuter->RemoveControl(pArea));  // only the first list is searched
    EXPECT_EQ(pArea, pOuter->FindControl(L"shade"));

    EXPECT_TRUE(pInner->IsVisibleEffective());
    // Only the parent is hidden, yet the child then reports itself not effectively visible, so the
    // check looks up the parent chain.
    pOuter->DoSetVisible(FALSE);
    EXPECT_FALSE(pInner->IsVisibleEffective());
    pOuter->DoSetVisible(TRUE);
    EXPECT_FALSE(pOuter->RemoveControlByName(0, L"inner"));  // id 0 matches nothing
    // The id alone decides: 2 removes the child even though "nosuch" matches no name, after which
    // a search by name finds nothing.
    EXPECT_TRUE(pOuter->RemoveControlByName(2, L"nosuch"));
    EXPECT_EQ(nullptr, pOuter->FindControl(L"inner"));
}

// Pages title and show cell controls before those have a parent.
TEST(ControlWithoutParent, StateChangesAndMessagesAreHarmless)
{
    // Without a parent, changes to title, alignment, font, visibility and disabled state go
    // through, and the title reads back unchanged.
    auto picture = Make(L"img");
    // The factory builds "img" as a font-capable control, which is what makes the static cast to
    // CControlBaseFont valid here.
    auto* pFont = static_cast<CControlBaseFont*>(picture.get());
    pFont->SetTitle(L"title");
    pFont->SetAlign(0x4000, 0x1000);
    pFont->SetFont(L"", 14, 1);
    picture->SetVisible(FALSE);
    picture->SetVisible(TRUE);
    picture->SetDisable(TRUE);
    EXPECT_EQ(L"title", std::wstring(pFont->GetTitle()));
    // With no parent to receive them, SendToParent and RunAction both return 0.
    EXPECT_EQ(0, picture->SendToParent(2, 0, 0));
    EXPECT_EQ(0, picture->RunAction(picture->GetID(), 2, 0, 0));
}

TEST(ControlWithoutParent, InvalidateWithoutAnyWindowTouchesNoWindow)
{
    TestDialogHost windowed(true);
    // The windowed host starts with an empty update area, so any area seen later comes from the
    // invalidations under test.
    windowed.ValidateAll();
    // This control has neither a parent nor a window handle.
    auto orphan = Make(L"rect");
    RECT rc = {0, 0, 10, 10};
    orphan->Invalidate(&rc, TRUE);
    orphan->Invalidate(nullptr, TRUE);
    // An invalidation of the null window would have reached every top-level window.
    EXPECT_TRUE(windowed.PendingUpdate().IsRectEmpty());

    // Ownership moves from the unique_ptr to the host through release.
    auto* pInHost = windowed.Add(Make(L"rect", &windowed).release());
    pInHost->Invalidate(&rc, TRUE);
    // Inside the host, the control invalidates exactly the rectangle it was given, in the host's
    // window.
    EXPECT_EQ(CRect(0, 0, 10, 10), windowed.PendingUpdate());
}

// ---- drawing cache ---------------------------------------------------------------------------------

TEST(ControlCache, UnchangedRepaintRendersNothingAndStaleRendersIntoTheSameBitmap)
{
    TestDialogHost host;
    auto* pProbe = host.Add(new ProbeControl(nullptr, &host, 7, CRect(10, 10, 50, 40), RGB(0, 0, 255)));
    host.Paint();
    // The first paint renders the control once into its cache and copies the result onto the
    // canvas.
    EXPECT_EQ(1, pProbe->renders);
    EXPECT_EQ(RGB(0, 0, 255), host.Pixel(20, 20));
    HBITMAP hFirst = pProbe->lastCacheBitmap;

    host.Paint();
    EXPECT_EQ(1, pProbe->renders);
    EXPECT_EQ(RGB(0, 0, 255), host.Pixel(20, 20));  // copied from the cache

    // SetUpdate(FALSE) marks the cache stale. The next paint renders again into the same bitmap
    // because the size has not changed.
    pProbe->SetUpdate(FALSE);
    host.Paint();
    EXPECT_EQ(2, pProbe->renders);
    EXPECT_EQ(hFirst, pProbe->lastCacheBitmap);

    // A wider rectangle forces a fresh render, and the pixel at x = 65, outside the old width,
    // shows the cache now covers the new size.
    pProbe->SetRect(CRect(10, 10, 70, 40));
    host.Paint();
    EXPECT_EQ(3, pProbe->renders);
    EXPECT_EQ(RGB(0, 0, 255), host.Pixel(65, 20));
}

TEST(ControlCache, ResizeWithoutParentStillRendersAtTheNewSize)
{
    TestDialogHost host;
    ProbeControl probe(nullptr, nullptr, 7, CRect(0, 0, 20, 20), RGB(255, 0, 0));
    // The probe has no parent to paint it, so it is drawn straight onto the host's canvas with a
    // clip rectangle covering the whole canvas.
    probe.Draw(host.CanvasDC(), CRect(0, 0, 400, 300));
    probe.SetRect(CRect(0, 0, 40, 20));
    probe.Draw(host.CanvasDC(), CRect(0, 0, 400, 300));
    EXPECT_EQ(2, probe.renders);
    // x = 35 lies beyond the old width of 20, so the colour there comes from the render at the new
    // size.
    EXPECT_EQ(RGB(255, 0, 0), host.Pixel(35, 10));
}

TEST(ControlCache, EmptyAndInvertedSizesDrawNothingAndStayStale)
{
    TestDialogHost host;
    host.SetBackground(RGB(1, 2, 3));
    // One rectangle has zero width and height, and the other has right and bottom less than left
    // and top.
    auto* pEmpty = host.Add(new ProbeControl(nullptr, &host, 1, CRect(10, 10, 10, 10)));
    auto* pInverted = host.Add(new ProbeControl(nullptr, &host, 2, CRect(60, 60, 20, 20)));
    host.Paint();
    EXPECT_EQ(0, pEmpty->renders);
    EXPECT_EQ(0, pInverted->renders);
    EXPECT_FALSE(pEmpty->IsCacheValid());
    // PrepareMemoryDC refuses both a zero size and a negative width, and leaves the cache invalid
    // either way.
    EXPECT_FALSE(pEmpty->PrepareMemoryDC(host.CanvasDC(), 0, 0));
    EXPECT_FALSE(pEmpty->PrepareMemoryDC(host.CanvasDC(), -5, 10));
    EXPECT_FALSE(pEmpty->IsCacheValid());
    // (30,30) lies between the inverted rectangle's edges, yet only the background shows there.
    EXPECT_EQ(RGB(1, 2, 3), host.Pixel(30, 30));
    // Once it has a size it renders.
    pEmpty->SetRect(CRect(10, 10, 30, 30));
    host.Paint();
    EXPECT_EQ(1, pEmpty->renders);
}

TEST(ControlCache, SetUpdateReachesBothChildLists)
{
    ProbeControl outer(nullptr, nullptr, 1, CRect(0, 0, 100, 100));
    auto* pChild = outer.Adopt(new ProbeControl(nullptr, &outer, 2, CRect(0, 0, 10, 10)));
    auto* pArea = outer.AdoptArea(new CArea(nullptr, &outer));
    pArea->SetRect(CRect(0, 0, 50, 50));
    TestDialogHost host;
    // One draw of the parentless outer control fills the caches of its child and of its area as
    // well.
    outer.Draw(host.CanvasDC(), CRect(0, 0, 400, 300));
    ASSERT_TRUE(pArea->IsCacheValid());
    ASSERT_TRUE(pChild->IsCacheValid());
    // Marking the outer control stale reaches the ordinary child list and the area list alike.
    outer.SetUpdate(FALSE, RGB(0, 0, 0));
    EXPECT_FALSE(pChild->IsCacheValid());
    EXPECT_FALSE(pArea->IsCacheValid());
}
