// Hide, link and text buttons: the link target reaches the shell-open routine unchanged, once for
// the href and once more for a "link:" action; the hide button's title shows only with the mouse
// over it; a disabled one of the three draws in "crdisable"; press and click messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestDialogHost.h"
#include "framework/controls/HideButton.h"
#include "framework/controls/LinkButton.h"
#include "framework/controls/ShellOpen.h"
#include "framework/controls/TextButton.h"

using mt_test::TestDialogHost;

namespace {

std::vector<std::wstring> g_opened;

HINSTANCE RecordOpen(const CString& strTarget)
{
    g_opened.emplace_back(strTarget.GetString(), strTarget.GetLength());
    return reinterpret_cast<HINSTANCE>(33);
}

// The shell-open routine replaced for the test's lifetime.
class ShellOpenRecorder
{
public:
    ShellOpenRecorder() : m_pfnOld(SetDuiShellOpenRoutine(&RecordOpen)) { g_opened.clear(); }
    ~ShellOpenRecorder() { SetDuiShellOpenRoutine(m_pfnOld); }

private:
    DuiShellOpenRoutine m_pfnOld;
};

std::vector<UINT> Codes(const TestDialogHost& host)
{
    std::vector<UINT> codes;
    for (const auto& message : host.messages)
        codes.push_back(message.uMsg);
    return codes;
}

// Clicks the middle of the drawn text of a link button.
void ClickText(TestDialogHost& host, CLinkButton* pLink)
{
    CRect rc = pLink->GetTextBox();
    host.Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

struct LinkCase
{
    const char* name;
    const wchar_t* attributes;
    std::vector<std::wstring> opened;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkTest : public ::testing::TestWithParam<LinkCase>
{
};

}  // namespace

TEST_P(LinkTest, TargetsReachTheShellUnchangedAndTheClickIsSent)
{
    ShellOpenRecorder recorder;
    TestDialogHost host;
    std::wstring xml = std::wstring(L"<linkbtn title=\"link\" fontwidth=\"16\" pos=\"10,10,210,40\" ") +
                       GetParam().attributes + L"/>";
    auto* pLink = dynamic_cast<CLinkButton*>(host.AddFromXml(xml.c_str()));
    ASSERT_NE(pLink, nullptr);
    host.Paint();
    ASSERT_FALSE(pLink->GetTextBox().IsRectEmpty());
    ClickText(host, pLink);
    EXPECT_EQ(g_opened, GetParam().opened);
    EXPECT_EQ(Codes(host), (std::vector<UINT>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkTest,
    ::testing::Values(
        LinkCase{"Metacharacters", LR"(href="C:\a b\x&amp;y|z&quot;%PATH%^.exe")", {LR"(C:\a b\x&y|z"%PATH%^.exe)"}},
        LinkCase{"Empty", L"href=\"\"", {}},
        LinkCase{"HrefAndAction", L"href=\"http://one.example/\" action=\"link:http://two.example/\"", {L"http://one.example/", L"http://two.example/"}}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(LinkButton, NotDrawnYetMeansNoHotBoxAndAReleaseElsewhereOpensNothing)
{
    ShellOpenRecorder recorder;
    TestDialogHost host;
    auto* pLink = dynamic_cast<CLinkButton*>(
        host.AddFromXml(L"<linkbtn title=\"link\" href=\"x.htm\" align=\"center\" pos=\"10,10,210,40\"/>"));
    ASSERT_NE(pLink, nullptr);
    host.Click(20, 25);
    EXPECT_TRUE(host.messages.empty());
    host.Paint();
    // Centred alignment still draws and hit-tests from the left edge.
    EXPECT_EQ(pLink->GetTextBox().left, 10);
    host.Move(20, 25);
    host.Down(20, 25);
    host.Up(200, 39);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(Codes(host), (std::vector<UINT>{1}));
}

TEST(HideButton, TitleShowsOnlyWithTheMouseOverTheControl)
{
    TestDialogHost host;
    auto* pHide = dynamic_cast<CHideButton*>(
        host.AddFromXml(L"<hidebtn text=\"lead\" title=\"more\" pos=\"10,10,300,40\"/>"));
    ASSERT_NE(pHide, nullptr);
    host.Paint();
    CRect rcTitle = pHide->GetTitleBox();
    ASSERT_FALSE(rcTitle.IsRectEmpty());
    EXPECT_GT(rcTitle.left, 10 + 10);  // after the lead text and the 10 pixel gap
    EXPECT_EQ(pHide->GetShownFrame(), 0);

    host.Move(rcTitle.right + 5, rcTitle.top + 1);  // inside the control, beside the title
    EXPECT_EQ(pHide->GetShownFrame(), 1);
    host.Move(rcTitle.left + 1, rcTitle.top + 1);
    EXPECT_EQ(pHide->GetShownFrame(), 2);
    host.Down(rcTitle.left + 1, rcTitle.top + 1);
    EXPECT_EQ(pHide->GetShownFrame(), 3);
    host.Up(rcTitle.left + 1, rcTitle.top + 1);
    EXPECT_EQ(Codes(host), (std::vector<UINT>{1, 2}));
    host.Move(350, 100);
    EXPECT_EQ(pHide->GetShownFrame(), 0);
}

TEST(HideButton, EmptyLeadTextPutsTheTitleTenPixelsIn)
{
    TestDialogHost host;
    auto* pHide = dynamic_cast<CHideButton*>(host.AddFromXml(L"<hidebtn title=\"more\" pos=\"10,10,300,40\"/>"));
    ASSERT_NE(pHide, nullptr);
    host.Paint();
    EXPECT_EQ(pHide->GetTitleBox().left, 20);
}

TEST(TextButton, WithoutSubShowNothingIsDrawnButTheMouseWorks)
{
    TestDialogHost host;
    host.SetBackground(RGB(255, 255, 255));
    auto* pText = dynamic_cast<CTextButton*>(host.AddFromXml(
        L"<textbtn title=\"MMMM\" fontwidth=\"30\" crtext=\"0,0,0\" sub-show=\"0\" pos=\"0,0,200,50\"/>"));
    ASSERT_NE(pText, nullptr);
    host.Paint();
    for (int x = 0; x < 200; x += 2)
        ASSERT_EQ(host.Pixel(x, 25), RGB(255, 255, 255)) << x;
    host.Click(100, 25);
    EXPECT_EQ(Codes(host), (std::vector<UINT>{1, 2}));
    EXPECT_EQ(pText->GetButtonState(), 1);
}

namespace {

// Pixels of the exact colour inside the rectangle.
int CountColor(const TestDialogHost& host, const CRect& rc, COLORREF clr)
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += host.Pixel(x, y) == clr ? 1 : 0;
    return n;
}

struct DisabledCase
{
    const char* name;
    const wchar_t* xml;
};

void PrintTo(const DisabledCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisabledLookTest : public ::testing::TestWithParam<DisabledCase>
{
};

}  // namespace

TEST_P(DisabledLookTest, DisabledDrawsInTheDisabledColourAndIgnoresTheMouse)
{
    TestDialogHost host;
    host.SetBackground(RGB(255, 255, 255));
    CControlBase* pControl = host.AddFromXml(GetParam().xml);
    ASSERT_NE(pControl, nullptr);
    CRect rc = pControl->GetRect();
    host.Paint();
    EXPECT_EQ(CountColor(host, rc, RGB(255, 0, 0)), 0);
    pControl->SetDisable(TRUE);
    host.Paint();
    EXPECT_GT(CountColor(host, rc, RGB(255, 0, 0)), 20);
    host.Click(rc.left + 20, rc.top + 20);
    EXPECT_TRUE(host.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DisabledLookTest,
    ::testing::Values(
        DisabledCase{"Link", L"<linkbtn title=\"MMMM\" fontwidth=\"40\" crdisable=\"255,0,0\" pos=\"0,0,300,60\"/>"},
        DisabledCase{"Text", L"<textbtn title=\"MMMM\" fontwidth=\"40\" crdisable=\"255,0,0\" pos=\"0,0,300,60\"/>"},
        DisabledCase{"Hide", L"<hidebtn text=\"I\" title=\"MMMM\" fontwidth=\"40\" crdisable=\"255,0,0\" "
                             L"pos=\"0,0,300,60\"/>"}),
    [](const ::testing::TestParamInfo<DisabledCase>& info) { return std::string(info.param.name); });

namespace {

// A text button's frames are drawn when first shown: each state looks after the first paint as it
// does in a button that showed that state from its first paint.
struct TextStateCase
{
    const char* name;
    void (*bringAbout)(TestDialogHost& host, CTextButton* pButton);
    bool bKeepsStrip;  // the strip stays valid: only the new frame is drawn
};

void PrintTo(const TextStateCase& c, std::ostream* os)
{
    *os << c.name;
}

const wchar_t kStateButton[] = L"<textbtn title=\"MMMM\" fontwidth=\"30\" crtext=\"0,0,0\" crhover=\"255,0,0\" "
                               L"crpush=\"0,0,255\" crdisable=\"0,160,0\" pos=\"10,10,210,60\"/>";

std::vector<COLORREF> ButtonPixels(const TestDialogHost& host, const CRect& rc)
{
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            pixels.push_back(host.Pixel(x, y));
    return pixels;
}

class TextStateTest : public ::testing::TestWithParam<TextStateCase>
{
};

}  // namespace

TEST_P(TextStateTest, AStateShownLaterLooksAsItDoesAtTheFirstPaint)
{
    TestDialogHost later;
    later.SetBackground(RGB(250, 240, 200));
    auto* pLater = dynamic_cast<CTextButton*>(later.AddFromXml(kStateButton));
    TestDialogHost first;
    first.SetBackground(RGB(250, 240, 200));
    auto* pFirst = dynamic_cast<CTextButton*>(first.AddFromXml(kStateButton));
    ASSERT_TRUE(pLater && pFirst);
    const CRect rc = pLater->GetRect();
    later.Paint();
    const std::vector<COLORREF> normal = ButtonPixels(later, rc);

    // A new frame of a valid strip is first drawn by a paint of part of the button: it is drawn
    // whole, over what lay under the button, not over the part of the old frame still on the canvas.
    GetParam().bringAbout(later, pLater);
    if (GetParam().bKeepsStrip)
        later.Paint(CRect(rc.left, rc.top, rc.CenterPoint().x, rc.bottom));
    later.Paint();
    GetParam().bringAbout(first, pFirst);
    first.Paint();
    EXPECT_NE(normal, ButtonPixels(later, rc));
    EXPECT_EQ(ButtonPixels(first, rc), ButtonPixels(later, rc));
    // And back to the normal frame, in both.
    for (auto side : {std::make_pair(&later, pLater), std::make_pair(&first, pFirst)})
    {
        side.second->SetDisable(FALSE);
        side.first->Move(300, 100);
        side.first->Up(300, 100);
        side.first->Paint();
    }
    EXPECT_EQ(ButtonPixels(first, rc), ButtonPixels(later, rc));
}

INSTANTIATE_TEST_SUITE_P(
    States, TextStateTest,
    ::testing::Values(TextStateCase{"Hover", [](TestDialogHost& host, CTextButton*) { host.Move(100, 30); }, true},
                      TextStateCase{"Pressed",
                                    [](TestDialogHost& host, CTextButton*) {
                                        host.Move(100, 30);
                                        host.Down(100, 30);
                                    },
                                    true},
                      TextStateCase{"Disabled", [](TestDialogHost&, CTextButton* pButton) { pButton->SetDisable(TRUE); }, false},
                      TextStateCase{"FontChanged",
                                    [](TestDialogHost&, CTextButton* pButton) {
                                        pButton->SetFont(pButton->GetFontFace(), 40, 0);
                                    },
                                    false}),
    [](const ::testing::TestParamInfo<TextStateCase>& info) { return std::string(info.param.name); });
