// The select box: centred cell geometry, hover and selection drawn from the cached layers, the
// record of message 1, refused column and row counts, cells too small to hit, a click past the
// colours, capacity beyond the int range, and image items that fail to load.
#include <gtest/gtest.h>

#include <optional>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "framework/controls/SelectBox.h"

using mt_test::TestDialogHost;
using rich_test::SkinFolder;

namespace {

const COLORREF kBackground = RGB(0xBA, 0xE2, 0xEF);

// Keeps a copy of each choice while it is valid: the record lives on the sender's stack.
class ChoiceHost : public TestDialogHost
{
public:
    ChoiceHost() : TestDialogHost(false, CRect(0, 0, 300, 200)) {}
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == MSG_BUTTON_DOWN && lParam)
            choices.push_back(*reinterpret_cast<const SelectBoxChoice*>(lParam));
        return TestDialogHost::OnMessage(uID, uMsg, wParam, lParam);
    }
    std::vector<SelectBoxChoice> choices;
};

CSelectBox* AddBox(TestDialogHost& host, const wchar_t* pszXml)
{
    return dynamic_cast<CSelectBox*>(host.AddFromXml(pszXml));
}

TEST(SelectBoxGeometry, GridIsCentredInTheControl)
{
    struct
    {
        int w;
        int cw;
        int xo;
    } cases[] = {{103, 34, 0}, {104, 34, 1}, {105, 35, 0}, {90, 30, 0}};
    for (const auto& c : cases)
    {
        CSelectBox box(nullptr, nullptr);
        box.SetAttribute(L"col", L"3", TRUE);
        box.SetAttribute(L"row", L"2", TRUE);
        box.SetRectOnly(CRect(0, 0, c.w, 41));
        CSelectBox::Geometry geo = box.GetGeometry();
        EXPECT_EQ(c.cw, geo.cw) << c.w;
        EXPECT_EQ(c.xo, geo.xo) << c.w;
        EXPECT_EQ(20, geo.ch);
        EXPECT_EQ(0, geo.yo);
    }
}

TEST(SelectBoxInput, HoverSelectionAndTheirRecord)
{
    ChoiceHost host;
    CSelectBox* pBox = AddBox(host,
                              L"<selectbox col=\"3\" row=\"1\" pos=\"10,10,100,40\">"
                              L"<item color=\"FF0000\"/><item color=\"0,255,0\"/><item color=\"0000FF\"/></selectbox>");
    ASSERT_NE(pBox, nullptr);
    ASSERT_EQ(3u, pBox->GetColors().size());
    host.Paint();
    const COLORREF kGreen = RGB(0, 255, 0);
    EXPECT_EQ(kGreen, host.Pixel(55, 25));

    // Hover tints the cell, only recomposed from the cache.
    host.Move(55, 25);
    EXPECT_EQ(CPoint(1, 0), pBox->GetHoverCell());
    host.Paint();
    COLORREF tinted = host.Pixel(55, 25);
    EXPECT_NE(kGreen, tinted);
    EXPECT_LT(GetGValue(tinted), 200);
    EXPECT_EQ(RGB(255, 0, 0), host.Pixel(25, 25));

    host.Down(55, 25);
    EXPECT_EQ(CPoint(1, 0), pBox->GetSelectedCell());
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    ASSERT_EQ(1u, host.choices.size());
    EXPECT_EQ(1, host.choices[0].nKind);
    EXPECT_EQ(0xFF00FF00u, host.choices[0].crColor);
    host.Up(55, 25);
    host.Paint();
    // The selection outline (white, one pixel in colour mode) sits one pixel inside the cell.
    COLORREF outline = host.Pixel(41, 25);
    EXPECT_TRUE(GetRValue(outline) >= 250 && GetGValue(outline) >= 250 && GetBValue(outline) >= 250) << outline;
    EXPECT_EQ(kGreen, host.Pixel(55, 25));

    // Onto the selected cell: no hover; clicking it again sends nothing.
    host.Move(56, 26);
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    host.Down(56, 26);
    host.Up(56, 26);
    EXPECT_EQ(1u, host.choices.size());

    // Out of the grid clears the hover; a disabled box ignores the mouse and keeps its selection.
    host.Move(25, 25);
    EXPECT_EQ(CPoint(0, 0), pBox->GetHoverCell());
    host.Move(5, 5);
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    pBox->SetDisable(TRUE);
    host.Move(25, 25);
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    EXPECT_EQ(CPoint(1, 0), pBox->GetSelectedCell());
}

TEST(SelectBoxInput, ImageModeReportsTheCellIndex)
{
    SkinFolder folder;
    folder.WriteSolid(L"a.bmp", 4, 4, RGB(200, 0, 0));
    ChoiceHost host;
    CSelectBox* pBox = AddBox(host,
                              L"<selectbox col=\"2\" row=\"2\" pos=\"0,0,40,40\"><item image=\"a.bmp\"/><item color=\"00FF00\"/>"
                              L"<item image=\"missing.bmp\"/></selectbox>");
    ASSERT_NE(pBox, nullptr);
    // Mixed items: image mode; the missing image is not added, the colour is stored unshown.
    EXPECT_TRUE(pBox->IsImageMode());
    EXPECT_EQ(1u, pBox->GetImageCount());
    EXPECT_EQ(1u, pBox->GetColors().size());
    // A cell without a swatch still selects in image mode and reports its index.
    host.Move(30, 30);
    host.Down(30, 30);
    ASSERT_EQ(1u, host.choices.size());
    EXPECT_EQ(0, host.choices[0].nKind);
    EXPECT_EQ(0xFF000000u, host.choices[0].crColor);
    EXPECT_EQ(3, host.choices[0].nIndex);
}

TEST(SelectBoxBadInput, ColumnAndRowBelowOneAreRefused)
{
    const wchar_t* values[] = {L"0", L"-3", L"abc"};
    for (const wchar_t* value : values)
    {
        CSelectBox box(nullptr, nullptr);
        EXPECT_EQ(E_FAIL, box.SetAttribute(L"col", value, TRUE));
        EXPECT_EQ(E_FAIL, box.SetAttribute(L"row", value, TRUE));
        EXPECT_EQ(1, box.GetColumns());
        EXPECT_EQ(1, box.GetRows());
    }
}

TEST(SelectBoxBadInput, CellsSmallerThanAPixelHoverAndSelectNothing)
{
    ChoiceHost host;
    CSelectBox* pBox =
        AddBox(host, L"<selectbox col=\"200\" row=\"1\" pos=\"0,0,100,30\"><item color=\"FF0000\"/></selectbox>");
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(0, pBox->GetGeometry().cw);
    host.Move(0, 10);
    host.Down(0, 10);
    EXPECT_EQ(CPoint(-1, -1), pBox->GetHoverCell());
    EXPECT_EQ(CPoint(-1, -1), pBox->GetSelectedCell());
    EXPECT_TRUE(host.choices.empty());
    host.Paint();
}

TEST(SelectBoxBadInput, ClickPastTheLastColourIsIgnored)
{
    ChoiceHost host;
    CSelectBox* pBox = AddBox(host,
                              L"<selectbox col=\"3\" row=\"1\" pos=\"0,0,90,30\"><item color=\"FF0000\"/><item color=\"00FF00\"/>"
                              L"</selectbox>");
    ASSERT_NE(pBox, nullptr);
    host.Move(75, 15);
    EXPECT_EQ(CPoint(2, 0), pBox->GetHoverCell());
    host.Down(75, 15);
    EXPECT_TRUE(host.choices.empty());
    EXPECT_EQ(CPoint(-1, -1), pBox->GetSelectedCell());
}

TEST(SelectBoxBadInput, CapacityBeyondIntAndItemsBeyondTheGrid)
{
    CSelectBox big(nullptr, nullptr);
    big.SetAttribute(L"col", L"100000", TRUE);
    big.SetAttribute(L"row", L"100000", TRUE);
    EXPECT_EQ(10000000000LL, big.GetCapacity());
    EXPECT_TRUE(big.SetColor(0xFF112233));
    EXPECT_EQ(1u, big.GetColors().size());

    TestDialogHost host(false, CRect(0, 0, 100, 100));
    CSelectBox* pBox = AddBox(host,
                              L"<selectbox col=\"2\" row=\"1\" pos=\"0,0,40,20\"><item color=\"FF0000\"/><item color=\"00FF00\"/>"
                              L"<item color=\"0000FF\"/></selectbox>");
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(2u, pBox->GetColors().size());
    EXPECT_FALSE(pBox->SetColor(0xFF000000));
    // Replacing needs an existing index.
    EXPECT_TRUE(pBox->SetColor(0xFF0000FF, 1));
    EXPECT_FALSE(pBox->SetColor(0xFF0000FF, 2));
    EXPECT_FALSE(pBox->SetColor(0xFF0000FF, -2));
    EXPECT_FALSE(pBox->SetImage(L"missing.bmp", 5));
    const Gdiplus::ARGB colours[] = {1, 2, 3, 4};
    pBox->SetColors(colours, 4);
    EXPECT_EQ(2u, pBox->GetColors().size());
}

TEST(SelectBoxBadInput, ReplacedImageThatFailsLeavesAnEmptyPlace)
{
    SkinFolder folder;
    folder.WriteSolid(L"a.bmp", 4, 4, RGB(200, 0, 0));
    TestDialogHost host(false, CRect(0, 0, 100, 100));
    CSelectBox* pBox = AddBox(host, L"<selectbox col=\"2\" row=\"1\" pos=\"0,0,40,20\"/>");
    ASSERT_NE(pBox, nullptr);
    EXPECT_TRUE(pBox->SetImage(L"a.bmp"));
    EXPECT_FALSE(pBox->SetImage(L"missing.bmp", 0));
    EXPECT_EQ(1u, pBox->GetImageCount());
    EXPECT_FALSE(pBox->SetImage(L"missing.bmp"));
    EXPECT_EQ(1u, pBox->GetImageCount());
    EXPECT_TRUE(pBox->SetImage(L"a.bmp", 0));
    pBox->SetAttribute(L"image", L"1", TRUE);
    host.Paint();
    EXPECT_EQ(RGB(200, 0, 0), host.Pixel(10, 10));
    EXPECT_EQ(kBackground, host.Pixel(30, 10));
}

}  // namespace
