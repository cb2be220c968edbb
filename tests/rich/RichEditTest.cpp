// The rich edit on a shown test window, over the system's text services: Enter and its drop rules,
// typed characters, Ctrl shortcuts, the length limit, the text colour drawn and set at run time, the
// disabled look, text ranges, Chinese text, files, the own-id messages, states and the host's one
// reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiRichEdit.h"
#include "framework/controls/TxtWinHost.h"

using mt_test::TestDialogHost;
using rich_test::KeyboardState;
using rich_test::SkinFolder;

namespace {

// Each test gets its own skin folder and a test host built with true and a 400 x 300 rect; edits
// are added from XML and checked through their own getters and the host's recorded messages and
// pixels.
class RichEdit : public ::testing::Test
{
protected:
    // Builds "<richedit ATTRS pos=.../>", adds it to the host and gives it the focus so the host's
    // key calls reach it; the default pos is a 300 x 100 box at 10,10. Returns null when the XML
    // does not yield a CDuiRichEdit, and then leaves the focus alone.
    CDuiRichEdit* Add(const std::wstring& strAttributes, const wchar_t* pszPos = L"10,10,310,110")
    {
        std::wstring xml = L"<richedit " + strAttributes + L" pos=\"" + pszPos + L"\"/>";
        auto* pEdit = dynamic_cast<CDuiRichEdit*>(host.AddFromXml(xml.c_str()));
        if (pEdit)
            host.SetFocusControl(pEdit);
        return pEdit;
    }
    std::wstring Text(const CDuiRichEdit* pEdit) { return std::wstring(pEdit->GetText().GetString()); }
    // Keeps, in recorded order, the wParam and lParam of every host message whose uMsg equals the
    // control's ID.
    std::vector<std::pair<WPARAM, LPARAM>> OwnIdMessages(const CDuiRichEdit* pEdit)
    {
        std::vector<std::pair<WPARAM, LPARAM>> found;
        for (const auto& m : host.messages)
            if (m.uMsg == pEdit->GetID())
                found.emplace_back(m.wParam, m.lParam);
        return found;
    }

    // Declared before host, so it is constructed first (bringing the framework up) and destroyed
    // after the host.
    SkinFolder folder;
    TestDialogHost host{true, CRect(0, 0, 400, 300)};
};

// ---- Enter -----------------------------------------------------------------------------------------

struct EnterCase
{
    const wchar_t* pszAttributes;
    bool bCtrl;
    int nAdded;
};

class RichEditEnter : public RichEdit, public ::testing::WithParamInterface<EnterCase>
{
};

// A Return at the end of "ab" in a multiline edit must add one character or none, depending on
// wantreturn, wantctrlreturn and Ctrl, and must keep "ab" in front either way.
TEST_P(RichEditEnter, OneParagraphOrNone)
{
    const EnterCase& c = GetParam();
    CDuiRichEdit* pEdit = Add(std::wstring(L"multiline=\"1\" title=\"ab\" ") + c.pszAttributes);
    ASSERT_NE(pEdit, nullptr);
    // Without a text-services host every length reads zero, so the cases that expect nothing added
    // would pass without testing anything.
    ASSERT_NE(pEdit->GetHost(), nullptr);
    pEdit->SetSel(2, 2);
    long nBefore = pEdit->GetTextLength();
    {
        // Ctrl is set in the thread's keyboard state as well as flagged to Key; the inner scope
        // puts the saved state back before the checks run.
        KeyboardState keys(c.bCtrl ? std::initializer_list<int>{VK_CONTROL} : std::initializer_list<int>{});
        host.Key(VK_RETURN, c.bCtrl);
    }
    // On failure the size of the whole text is printed as well.
    EXPECT_EQ(nBefore + c.nAdded, pEdit->GetTextLength()) << Text(pEdit).size();
    EXPECT_EQ(L"ab", Text(pEdit).substr(0, 2));
}

// wantreturn="0" drops Enter with or without Ctrl; wantctrlreturn="0" drops only Ctrl+Enter; with
// neither attribute both keys add one paragraph.
INSTANTIATE_TEST_SUITE_P(Cases, RichEditEnter,
                         ::testing::Values(EnterCase{L"", false, 1}, EnterCase{L"", true, 1},
                                           EnterCase{L"wantreturn=\"0\"", false, 0},
                                           EnterCase{L"wantreturn=\"0\"", true, 0},
                                           EnterCase{L"wantctrlreturn=\"0\"", false, 1},
                                           EnterCase{L"wantctrlreturn=\"0\"", true, 0}));

// ---- typed keys ---------------------------------------------------------------------------------------

struct KeyCase
{
    // Becomes the test-name suffix through the lambda at the end of the instantiation, so it may
    // hold only letters, digits and underscores.
    const char* name;
    const wchar_t* pszBefore;
    UINT nKey;
    bool bShift;
    bool bCapsLock;
    const wchar_t* pszAfter;
};

class RichEditKeys : public RichEdit, public ::testing::WithParamInterface<KeyCase>
{
};

// The key is pressed with the caret after pszBefore, and the whole text must then equal pszAfter;
// for example "abc" plus VK_BACK gives "ab".
TEST_P(RichEditKeys, KeyDownTypesItsCharacter)
{
    const KeyCase& c = GetParam();
    CDuiRichEdit* pEdit = Add(std::wstring(L"title=\"") + c.pszBefore + L"\"");
    ASSERT_NE(pEdit, nullptr);
    long nEnd = pEdit->GetTextLength();
    pEdit->SetSel(nEnd, nEnd);
    {
        // Caps Lock is set as toggled (low bit) rather than held; the table expects Shift with
        // Caps Lock still to give "A".
        KeyboardState keys(c.bShift ? std::initializer_list<int>{VK_SHIFT} : std::initializer_list<int>{}, c.bCapsLock);
        host.Key(c.nKey, false, c.bShift);
    }
    EXPECT_EQ(std::wstring(c.pszAfter), Text(pEdit));
}

// Plain 'A' gives "a", Caps Lock or Shift gives "A", and shifted 2 and 9 are expected as "@" and
// "(".
INSTANTIATE_TEST_SUITE_P(
    Cases, RichEditKeys,
    ::testing::Values(KeyCase{"letter", L"", 'A', false, false, L"a"},
                      KeyCase{"caps_lock", L"", 'A', false, true, L"A"},
                      KeyCase{"shift", L"", 'A', true, false, L"A"},
                      KeyCase{"shift_with_caps_lock", L"", 'A', true, true, L"A"},
                      KeyCase{"shift_2_is_at", L"x", '2', true, false, L"x@"},
                      KeyCase{"shift_9_is_parenthesis", L"x", '9', true, false, L"x("},
                      KeyCase{"digit", L"x", '7', false, false, L"x7"},
                      KeyCase{"space", L"x", VK_SPACE, false, false, L"x "},
                      KeyCase{"backspace_once", L"abc", VK_BACK, false, false, L"ab"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Clearing the host's focus after Add leaves the edit unfocused, so the 'Q' key must leave "x" as
// it was.
TEST_F(RichEdit, KeysReachOnlyTheFocusControl)
{
    CDuiRichEdit* pEdit = Add(L"title=\"x\"");
    ASSERT_NE(pEdit, nullptr);
    host.SetFocusControl(nullptr);
    pEdit->SetSel(1, 1);
    host.Key('Q');
    EXPECT_EQ(L"x", Text(pEdit));
}

TEST_F(RichEdit, CtrlShortcutsActWithoutTyping)
{
    CDuiRichEdit* pEdit = Add(L"title=\"hello\"");
    ASSERT_NE(pEdit, nullptr);
    // Emptied first so the check after Ctrl+C cannot pass on text already on the clipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();

    // Characters 1..3 of "hello" are "el"; Ctrl+C must copy exactly that and leave both the text
    // and the selection as they were.
    pEdit->SetSel(1, 3);
    {
        KeyboardState keys({VK_CONTROL});
        host.Key('C', true);
    }
    EXPECT_EQ(L"hello", Text(pEdit));
    long nStart = 0, nEnd = 0;
    pEdit->GetSel(nStart, nEnd);
    EXPECT_EQ(1, nStart);
    EXPECT_EQ(3, nEnd);
    std::wstring clip;
    ASSERT_TRUE(OpenClipboard(nullptr));
    // When no Unicode text is on the clipboard the handle is null, clip stays empty and the "el"
    // check fails.
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT))
    {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(hData)))
        {
            clip = p;
            GlobalUnlock(hData);
        }
    }
    CloseClipboard();
    EXPECT_EQ(L"el", clip);

    {
        KeyboardState keys({VK_CONTROL});
        host.Key('A', true);
    }
    EXPECT_EQ(L"hello", Text(pEdit));
    // Everything selected (the text services count their final paragraph mark as well).
    pEdit->GetSel(nStart, nEnd);
    EXPECT_EQ(0, nStart);
    EXPECT_GE(nEnd, 5);
}

// ---- length limit --------------------------------------------------------------------------------------

TEST_F(RichEdit, TypingStopsAtMaxcharButProgramTextIsWhole)
{
    CDuiRichEdit* pEdit = Add(L"maxchar=\"5\"");
    ASSERT_NE(pEdit, nullptr);
    // Seven presses against maxchar 5 keep only five characters; SetText then stores all ten, so
    // the limit holds for typing alone.
    for (int i = 0; i < 7; ++i)
        host.Key('K');
    EXPECT_EQ(L"kkkkk", Text(pEdit));
    pEdit->SetText(L"0123456789");
    EXPECT_EQ(L"0123456789", Text(pEdit));
}

TEST_F(RichEdit, MaxcharAtOrBelowZeroAllows32767)
{
    // Both zero and a negative value must give 32767, read from the host and again through
    // EM_GETLIMITTEXT.
    const wchar_t* values[] = {L"0", L"-4"};
    for (const wchar_t* value : values)
    {
        CDuiRichEdit* pEdit = Add(std::wstring(L"maxchar=\"") + value + L"\"");
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(32767, pEdit->GetHost()->GetMaxLength());
        LRESULT lLimit = 0;
        pEdit->TxSendMessage(EM_GETLIMITTEXT, 0, 0, &lLimit);
        EXPECT_EQ(32767, lLimit);
        // Removed so the next edit, added at the same default pos, has the place to itself.
        host.RemoveControl(pEdit);
    }
}

// ---- colour and disabled look ----------------------------------------------------------------------------

bool AnyPixel(const TestDialogHost& host, const CRect& rc, bool (*test)(COLORREF))
{
    // Scans the rect row by row and stops at the first matching pixel; an empty rect gives false.
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if (test(host.Pixel(x, y)))
                return true;
    return false;
}

TEST_F(RichEdit, CrtextColoursTheDrawnText)
{
    host.SetBackground(RGB(255, 255, 255));
    // Wide "WWWW" glyphs on a white background leave enough text pixels to find red; the second
    // edit, without crtext, must show none.
    CDuiRichEdit* pEdit = Add(L"crtext=\"FF0000\" fontwidth=\"40\" title=\"WWWW\"");
    ASSERT_NE(pEdit, nullptr);
    host.Paint();
    EXPECT_TRUE(AnyPixel(host, pEdit->GetTextArea(), rich_test::IsRed));

    CDuiRichEdit* pPlain = Add(L"fontwidth=\"40\" title=\"WWWW\"", L"10,150,310,250");
    ASSERT_NE(pPlain, nullptr);
    host.Paint();
    EXPECT_FALSE(AnyPixel(host, pPlain->GetTextArea(), rich_test::IsRed));
}

TEST_F(RichEdit, RunTimeColourAndDisabledLookReadBack)
{
    CDuiRichEdit* pEdit = Add(L"title=\"abc\"");
    ASSERT_NE(pEdit, nullptr);
    // Read as ARGB (alpha FF, red 00, green 00, blue FF), it comes back as RGB(0, 0, 255) with the
    // automatic colour off.
    pEdit->SetTextColor(0xFF0000FF);
    CHARFORMAT2W cf = {};
    pEdit->GetDefaultCharFormat(cf);
    EXPECT_EQ(RGB(0, 0, 255), cf.crTextColor);
    EXPECT_EQ(0u, cf.dwEffects & CFE_AUTOCOLOR);

    // Disabling switches the default format to the automatic colour and sets CFE_DISABLED on the
    // host's format; enabling clears CFE_DISABLED, but the colour set above does not come back.
    pEdit->SetDisable(TRUE);
    EXPECT_EQ(CDuiRichEdit::kStateDisabled, pEdit->GetControlState());
    cf = {};
    pEdit->GetDefaultCharFormat(cf);
    EXPECT_NE(0u, cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_NE(0u, pEdit->GetHost()->GetCharFormat().dwEffects & CFE_DISABLED);

    pEdit->SetDisable(FALSE);
    EXPECT_EQ(0u, pEdit->GetHost()->GetCharFormat().dwEffects & CFE_DISABLED);
    cf = {};
    pEdit->GetDefaultCharFormat(cf);
    EXPECT_NE(0u, cf.dwEffects & CFE_AUTOCOLOR);  // enabling keeps the automatic colour
}

// ---- text -----------------------------------------------------------------------------------------------

TEST_F(RichEdit, TextRangeStaysInsideTheBuffer)
{
    CDuiRichEdit* pEdit = Add(L"title=\"hello world\"");
    ASSERT_NE(pEdit, nullptr);
    struct
    {
        long nStart;
        long nEnd;
        int nBuffer;
        const wchar_t* pszText;
    } cases[] = {{0, -1, 12, L"hello world"}, {0, -1, 5, L"hell"}, {0, 1000, 32, L"hello world"}, {6, -1, 32, L"world"}, {3, 3, 32, L""}, {5, 2, 32, L""}, {-4, 2, 32, L"he"}, {20, 30, 32, L""}};
    // nBuffer counts wide characters with the terminator, so 5 holds "hell"; an end of -1 or past
    // the text means to the end, empty or reversed ranges give "", a negative start counts from 0
    // ("he"), and the return equals the copied length.
    for (const auto& c : cases)
    {
        // Filled with 0xCCCC so any write at or past nBuffer shows as a changed guard.
        wchar_t buffer[40];
        for (wchar_t& ch : buffer)
            ch = 0xCCCC;
        int n = pEdit->GetTextRange(c.nStart, c.nEnd, buffer, c.nBuffer);
        EXPECT_EQ(std::wstring(c.pszText), std::wstring(buffer)) << c.nStart << "," << c.nEnd;
        EXPECT_EQ(static_cast<int>(wcslen(c.pszText)), n);
        for (int i = c.nBuffer; i < 40; ++i)
            ASSERT_EQ(0xCCCC, buffer[i]) << "guard " << i << " for " << c.nStart << "," << c.nEnd;
    }
    EXPECT_EQ(L"hello world", std::wstring(pEdit->GetTextRange(0, -1).GetString()));
    EXPECT_EQ(L"lo w", std::wstring(pEdit->GetTextRange(3, 7).GetString()));
}

TEST_F(RichEdit, ChineseTextRoundTrip)
{
    // Each of these characters is one UTF-16 unit, so the length must equal text.size().
    const std::wstring text = L"中文测试，电脑清理ABC";
    CDuiRichEdit* pEdit = Add(L"multiline=\"1\"");
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetText(text.c_str());
    EXPECT_EQ(text, Text(pEdit));
    EXPECT_EQ(static_cast<long>(text.size()), pEdit->GetTextLength());
    EXPECT_EQ(L"中文", std::wstring(pEdit->GetTextRange(0, 2).GetString()));
    // A line comes with its paragraph mark.
    EXPECT_EQ(text + L"\r", std::wstring(pEdit->GetLine(0, 100).GetString()));
    // The same line capped at three units loses its paragraph mark and the rest.
    EXPECT_EQ(L"中文测", std::wstring(pEdit->GetLine(0, 3).GetString()));
    pEdit->SetSel(1, 3);
    EXPECT_EQ(L"文测", std::wstring(pEdit->GetSelText().GetString()));
    EXPECT_EQ(text, std::wstring(pEdit->GetTitle().GetString()));
}

TEST_F(RichEdit, StartAndEndCharSelectTheInitialText)
{
    // An endchar of -1 selects to the end, so nEnd may count the final paragraph mark too.
    CDuiRichEdit* pAll = Add(L"title=\"abc\" startchar=\"0\" endchar=\"-1\"");
    ASSERT_NE(pAll, nullptr);
    long nStart = -9, nEnd = -9;
    pAll->GetSel(nStart, nEnd);
    EXPECT_EQ(0, nStart);
    EXPECT_GE(nEnd, 3);
    CDuiRichEdit* pPast = Add(L"title=\"abc\" startchar=\"100\" endchar=\"200\"", L"10,150,310,250");
    ASSERT_NE(pPast, nullptr);
    // Past the text: kept within it (its final paragraph mark included), nothing else changes.
    pPast->GetSel(nStart, nEnd);
    EXPECT_LE(nStart, 4);
    EXPECT_LE(nEnd, 4);
    EXPECT_EQ(L"abc", Text(pPast));
}

// ---- files ------------------------------------------------------------------------------------------------

std::string Utf16Bytes(const std::wstring& text)
{
    // The string's bytes as they lie in memory, two per wchar_t on Windows, with no byte-order
    // mark.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

TEST_F(RichEdit, FilesAreReadAsWholeUtf16Units)
{
    // Three bytes: one whole UTF-16 unit for 'a' and a lone byte, which the expected length of 1
    // shows is dropped.
    folder.Write(L"odd.txt", std::string("a\0b", 3));
    folder.Write(L"chinese.txt", Utf16Bytes(L"中文"));
    folder.Write(L"empty.txt", std::string());
    // 524288 units, 1 MiB of file data.
    std::wstring big(524288, L'x');
    folder.Write(L"big.txt", Utf16Bytes(big));
    struct
    {
        std::wstring file;
        long nLength;
        const wchar_t* pszStart;
    } cases[] = {{L"odd.txt", 1, L"a"},
                 {L"chinese.txt", 2, L"中文"},
                 {L"empty.txt", 0, L""},
                 {L"missing.txt", 0, L""},
                 {folder.File(L"chinese.txt"), 2, L"中文"},
                 {L"big.txt", 524288, L"xxxx"}};
    // Each edit gets its own 20-pixel band, 25 pixels below the one before, so none overlap.
    int nTop = 10;
    for (const auto& c : cases)
    {
        std::wstring pos = L"10," + std::to_wstring(nTop) + L",310," + std::to_wstring(nTop + 20);
        CDuiRichEdit* pEdit = Add(L"multiline=\"1\" file=\"" + c.file + L"\"", pos.c_str());
        ASSERT_NE(pEdit, nullptr);
        EXPECT_EQ(c.nLength, pEdit->GetTextLength()) << std::string(c.file.begin(), c.file.end());
        EXPECT_EQ(std::wstring(c.pszStart), Text(pEdit).substr(0, wcslen(c.pszStart)));
        nTop += 25;
    }
    // The last edit added (the big.txt one); loading the empty file reports failure, while odd.txt
    // succeeds and replaces the text with "a".
    CDuiRichEdit* pEdit = dynamic_cast<CDuiRichEdit*>(host.Controls().back());
    EXPECT_FALSE(pEdit->LoadFile(folder.File(L"empty.txt").c_str()));
    EXPECT_TRUE(pEdit->LoadFile(folder.File(L"odd.txt").c_str()));
    EXPECT_EQ(L"a", Text(pEdit));
}

// ---- mouse, messages and states ------------------------------------------------------------------------------

TEST_F(RichEdit, OwnIdMessagesForTextAreaAndButton)
{
    // Four 20-pixel frames of rising red for the small button.
    folder.WriteBmp(L"button.bmp", 80, 20, [](int x, int) { return RGB(60 * (x / 20), 0, 0); });
    folder.WriteSolid(L"square.bmp", 20, 20, RGB(0, 0, 200));
    CDuiRichEdit* pEdit = Add(L"small-image=\"button.bmp\"");
    ASSERT_NE(pEdit, nullptr);
    host.Click(50, 50);
    host.Click(300, 60);  // the small button: x 288..308, y 50..70
    using Pairs = std::vector<std::pair<WPARAM, LPARAM>>;
    // Expected: two messages with wParam 2 from the text-area click, then two with wParam 1 from
    // the button click, lParam 1 then 2 in each pair.
    EXPECT_EQ((Pairs{{2, 1}, {2, 2}, {1, 1}, {1, 2}}), OwnIdMessages(pEdit));

    // A single 20 x 20 frame: a click where the button would sit sends nothing, while the
    // text-area click still gives the wParam-2 pair.
    CDuiRichEdit* pSquare = Add(L"small-image=\"square.bmp\"", L"10,150,310,250");
    ASSERT_NE(pSquare, nullptr);
    host.Click(300, 200);
    EXPECT_TRUE(OwnIdMessages(pSquare).empty());
    host.Click(50, 200);
    EXPECT_EQ((Pairs{{2, 1}, {2, 2}}), OwnIdMessages(pSquare));
}

TEST_F(RichEdit, FocusHoverAndDisableMoveTheStates)
{
    CDuiRichEdit* pEdit = Add(L"");
    ASSERT_NE(pEdit, nullptr);
    // A freshly added and focused edit reports kStatePressed for both control and button; hover,
    // losing focus and disabling then move it to hover, normal and disabled.
    EXPECT_EQ(CDuiRichEdit::kStatePressed, pEdit->GetControlState());
    EXPECT_EQ(CDuiRichEdit::kStatePressed, pEdit->GetButtonState());
    host.Move(50, 50);
    EXPECT_EQ(CDuiRichEdit::kStateHover, pEdit->GetControlState());
    host.SetFocusControl(nullptr);
    EXPECT_EQ(CDuiRichEdit::kStateNormal, pEdit->GetControlState());
    pEdit->SetDisable(TRUE);
    EXPECT_EQ(CDuiRichEdit::kStateDisabled, pEdit->GetControlState());
    EXPECT_EQ(CDuiRichEdit::kStateDisabled, pEdit->GetButtonState());
}

TEST_F(RichEdit, ScrollBarAttributesOnlyChangeTheStyle)
{
    struct
    {
        const wchar_t* pszAttributes;
        DWORD dwSet;
        bool bWordWrap;
    } cases[] = {{L"multiline=\"1\" vscrollbar=\"true\"", WS_VSCROLL | ES_DISABLENOSCROLL, true},
                 {L"multiline=\"1\" hscrollbar=\"true\"", WS_HSCROLL | ES_DISABLENOSCROLL, false},
                 {L"autohscroll=\"1\"", ES_AUTOHSCROLL, false},
                 {L"readonly=\"1\" password=\"1\" align=\"center\"", ES_READONLY | ES_PASSWORD | ES_CENTER, true}};
    for (const auto& c : cases)
    {
        CDuiRichEdit* pEdit = Add(c.pszAttributes);
        ASSERT_NE(pEdit, nullptr);
        // Only the expected bits are masked in, so other style bits the host sets do not matter;
        // word wrap is on for the vertical-scroll and read-only cases and off with hscrollbar or
        // autohscroll.
        EXPECT_EQ(c.dwSet, pEdit->GetHost()->GetStyle() & c.dwSet);
        EXPECT_EQ(c.bWordWrap, (pEdit->GetHost()->GetFlags() & kTxtWordWrap) != 0);
        host.RemoveControl(pEdit);
    }
}

// The control holds the host's one reference; the test adds its own (count 2), removing the
// control drops it back to 1, and the final Release reaching 0 shows nothing else held it.
TEST_F(RichEdit, HostIsReleasedOnceWithItsControl)
{
    CDuiRichEdit* pEdit = Add(L"title=\"abc\"");
    ASSERT_NE(pEdit, nullptr);
    CTxtWinHost* pHost = pEdit->GetHost();
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(1, pHost->GetRefCount());
    EXPECT_EQ(2u, pHost->AddRef());
    host.RemoveControl(pEdit);
    EXPECT_EQ(1, pHost->GetRefCount());
    EXPECT_EQ(0u, pHost->Release());
}

}  // namespace
