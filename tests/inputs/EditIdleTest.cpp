// The edit box while idle: what it draws (masked passwords, the cue text), its attributes, how its
// images are cut into frames, the messages its presses send, and a failed edit window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiEdit.h"

using mt_test::TestDialogHost;

namespace {

// The pixels of two rectangles of the same size are equal.
bool SamePixels(const TestDialogHost& host, const CRect& a, const CRect& b)
{
    // Walks a's size over both rectangles, so b must be at least as large; the first differing
    // pixel ends the walk with false.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (host.Pixel(a.left + x, a.top + y) != host.Pixel(b.left + x, b.top + y))
                return false;
    return true;
}

// Counts the pixels inside rc whose colour differs from clrBack.
int CountNotBackground(const TestDialogHost& host, const CRect& rc, COLORREF clrBack)
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += host.Pixel(x, y) != clrBack ? 1 : 0;
    return n;
}

// Each case pairs an edit box with a plain one that must draw the very same pixels.
struct LookCase
{
    const char* name;
    const wchar_t* shown;     // an edit box
    const wchar_t* expected;  // a plain edit box that must look the same
};

// Lets gtest print a failing case by its name.
void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditLookTest : public ::testing::TestWithParam<LookCase>
{
};

}  // namespace

TEST_P(EditLookTest, LooksLikeThePlainText)
{
    TestDialogHost host(false, CRect(0, 0, 400, 200));
    // A white background makes every pixel the text draws count as drawn.
    host.SetBackground(RGB(255, 255, 255));
    // Both boxes are 180 by 30 with the same font width and lie 200 pixels apart, so only the
    // case's attributes differ.
    std::wstring shown = std::wstring(L"<edit fontwidth=\"16\" pos=\"10,10,190,40\" ") + GetParam().shown + L"/>";
    std::wstring expected = std::wstring(L"<edit fontwidth=\"16\" pos=\"210,10,390,40\" ") + GetParam().expected + L"/>";
    ASSERT_NE(host.AddFromXml(shown.c_str()), nullptr);
    ASSERT_NE(host.AddFromXml(expected.c_str()), nullptr);
    host.Paint();
    CRect rcShown(10, 10, 190, 40);
    // More than 20 drawn pixels are required so that two boxes drawing nothing cannot match.
    EXPECT_GT(CountNotBackground(host, rcShown, RGB(255, 255, 255)), 20);
    EXPECT_TRUE(SamePixels(host, rcShown, CRect(210, 10, 390, 40)));
}

// A password "abcd" must draw as four asterisks in either mode, a CR LF pair as the LF alone, and
// an empty password its cue text in the crtip colour.
INSTANTIATE_TEST_SUITE_P(
    Looks, EditLookTest,
    ::testing::Values(LookCase{"PasswordIsMasked", L"password=\"1\" title=\"abcd\"", L"title=\"****\""},
                      LookCase{"MultiLinePasswordIsMasked", L"password=\"true\" multiline=\"1\" title=\"abcd\"",
                               L"multiline=\"1\" title=\"****\""},
                      LookCase{"MultiLineBreaksShowNoReturnMark", L"multiline=\"1\" title=\"ab&#13;&#10;cd\"",
                               L"multiline=\"1\" title=\"ab&#10;cd\""},
                      LookCase{"EmptyPasswordShowsTheCue", L"password=\"1\" tip=\"name\" crtip=\"255,0,0\"",
                               L"title=\"name\" crtext=\"255,0,0\""}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(EditAttributes, FlagsLimitsAndTheNativeStyle)
{
    TestDialogHost host;
    struct Case
    {
        const wchar_t* attributes;
        int maxChar;
        DWORD style;
    };
    // The style a box with no attributes gets; each case adds bits to it or removes bits from it.
    const DWORD kBase = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_WANTRETURN;
    // An absent maxchar reads -1, a non-number reads 0, and zero or negative values are kept as
    // given.
    const Case cases[] = {
        {L"", -1, kBase},
        {L"maxchar=\"0\"", 0, kBase},
        {L"maxchar=\"-3\"", -3, kBase},
        {L"maxchar=\"abc\"", 0, kBase},
        {L"maxchar=\"5\" number=\"1\"", 5, kBase | ES_NUMBER},
        {L"multiline=\"1\" autovscroll=\"true\"", -1, kBase | ES_MULTILINE | ES_AUTOVSCROLL},
        {L"wantreturn=\"0\" autohscroll=\"1\"", -1, (kBase & ~ES_WANTRETURN) | ES_AUTOHSCROLL},
        // A multi-line window would show the password in clear: a password opens single-line.
        {L"multiline=\"1\" password=\"1\"", -1, kBase},
    };
    for (const Case& c : cases)
    {
        std::wstring xml = std::wstring(L"<edit pos=\"0,0,100,24\" ") + c.attributes + L"/>";
        auto* pEdit = dynamic_cast<CDuiEdit*>(host.AddFromXml(xml.c_str()));
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(pEdit->GetMaxChar(), c.maxChar) << xml;
        EXPECT_EQ(pEdit->GetNativeEditStyle(), c.style) << xml;
    }
}

TEST(EditAttributes, EditAreaFollowsTheImages)
{
    ctl_test::SkinFolder folder;
    // Frames are as wide as the image is high: 32 by 16 gives two 16-wide frames, 48 by 12 four
    // frames, 24 by 12 two.
    folder.WriteBmp(L"left.bmp", 32, 16, [](int, int) { return RGB(0, 0, 200); });   // two square frames
    folder.WriteBmp(L"arrow.bmp", 48, 12, [](int, int) { return RGB(0, 200, 0); });  // four frames: a button
    folder.WriteBmp(L"icon.bmp", 24, 12, [](int, int) { return RGB(0, 200, 0); });   // two squares: no button
    TestDialogHost host;
    auto* pEdit = dynamic_cast<CDuiEdit*>(
        host.AddFromXml(L"<edit left-image=\"left.bmp\" small-image=\"arrow.bmp\" pos=\"10,10,210,40\"/>"));
    ASSERT_NE(pEdit, nullptr);
    // Four frames make the small image a button; two do not.
    EXPECT_TRUE(pEdit->IsSmallImageButton());
    // The text area starts after the 16-wide left frame plus 6 and ends 12 plus 3 before the right
    // edge, 4 inside top and bottom; the 12-high small image sits 2 from the right, centred on 25
    // as 19 to 31.
    EXPECT_EQ(pEdit->GetEditArea(), CRect(10 + 16 + 6, 14, 210 - 12 - 3, 36));
    EXPECT_EQ(pEdit->GetSmallImageBox(), CRect(210 - 12 - 2, 19, 210 - 2, 31));

    auto* pPlain = dynamic_cast<CDuiEdit*>(host.AddFromXml(L"<edit small-image=\"icon.bmp\" pos=\"10,50,210,80\"/>"));
    ASSERT_NE(pPlain, nullptr);
    EXPECT_FALSE(pPlain->IsSmallImageButton());
}

TEST(EditAttributes, BadImageValuesFailAndLeaveTheSlotEmpty)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"arrow.bmp", 48, 12, [](int, int) { return RGB(0, 200, 0); });
    TestDialogHost host;
    auto* pEdit = host.Add(new CDuiEdit(nullptr, &host));
    // Each round first sets a good image, so every bad value must both fail and clear what was
    // there.
    for (const wchar_t* value : {L"", L"skin:nosuchskin", L"missing.png", L"4711"})
    {
        ASSERT_NE(pEdit->SetAttribute(L"small-image", L"arrow.bmp", TRUE), E_FAIL);
        EXPECT_EQ(pEdit->SetAttribute(L"small-image", value, TRUE), E_FAIL) << value;
        EXPECT_FALSE(pEdit->IsSmallImageButton()) << value;
        // SetRect lays the box out again, so a cleared slot shows as a zero-wide image box.
        pEdit->SetRect(CRect(0, 0, 100, 30));
        EXPECT_EQ(pEdit->GetSmallImageBox().Width(), 0) << value;
    }
    // Painting must go on with the image slot left empty.
    host.Paint();  // drawing goes on without the images
}

TEST(EditMessages, PressesReportTheirPartWithTheOwnIdAsCode)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"arrow.bmp", 48, 12, [](int, int) { return RGB(0, 200, 0); });
    TestDialogHost host;
    auto* pEdit = dynamic_cast<CDuiEdit*>(host.AddFromXml(
        L"<edit id=\"4321\" readonly=\"1\" small-image=\"arrow.bmp\" pos=\"10,10,210,40\"/>"));
    ASSERT_NE(pEdit, nullptr);
    // Each press gives two reports, lParam 1 then 2; wParam names the part, 2 for the text area
    // and 1 for the small image, and both ids are 4321.
    host.Click(50, 25);  // text area
    CRect rcSmall = pEdit->GetSmallImageBox();
    host.Click(rcSmall.left + 2, rcSmall.top + 2);  // small image, a button
    std::vector<std::vector<UINT_PTR>> got;
    for (const auto& m : host.messages)
        got.push_back({m.uID, m.uMsg, m.wParam, static_cast<UINT_PTR>(m.lParam)});
    std::vector<std::vector<UINT_PTR>> expected = {
        {4321, 4321, 2, 1}, {4321, 4321, 2, 2}, {4321, 4321, 1, 1}, {4321, 4321, 1, 2}};
    EXPECT_EQ(got, expected);
    // The text area was pressed, yet the read-only box opened no edit window.
    EXPECT_FALSE(pEdit->IsNativeEditOpen());  // read-only never opens one
}

TEST(EditNativeWindow, AWindowThatCannotBeMadeLeavesTheControlIdleWithItsText)
{
    ctl_test::SkinFolder folder;
    // LogCapture lets the test count the log lines written to the folder.
    ctl_test::LogCapture log(folder);
    // No host window: the child edit window cannot be created.
    TestDialogHost host;
    auto* pEdit = dynamic_cast<CDuiEdit*>(host.AddFromXml(L"<edit name=\"e\" title=\"kept\" pos=\"10,10,210,40\"/>"));
    ASSERT_NE(pEdit, nullptr);
    // The failed open leaves the box idle with its text and writes one log line.
    pEdit->OpenNativeEdit();
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
    EXPECT_EQ(pEdit->GetEditText(), CString(L"kept"));
    EXPECT_EQ(log.Count(L"CDuiEdit::OpenNativeEdit e: no edit window"), 1);
    // Nothing half-open blocks the next try.
    pEdit->OpenNativeEdit();
    // The count rising to 2 shows the open really ran a second time.
    EXPECT_EQ(log.Count(L"CDuiEdit::OpenNativeEdit e: no edit window"), 2);
    // Closing with no window open leaves the text as it was.
    pEdit->CloseNativeEdit();
    EXPECT_EQ(pEdit->GetEditText(), CString(L"kept"));
}
