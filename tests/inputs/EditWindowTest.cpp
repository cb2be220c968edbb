// The edit box's real EDIT window under Wine: a Unicode child with the focus, the caret at the end,
// its style and font; Chinese text with a character outside GBK typed through the real message
// loop (WM_CHAR, WM_IME_CHAR, the IME's result string) and copied back; VK_PROCESSKEY left alone;
// Enter through the dialog; passwords masked in every mode; "maxchar"; and the text kept when the
// window goes with its dialog, when the control is hidden, when no window can be made.
#include <gtest/gtest.h>

#include <windows.h>
#include <imm.h>

#include <string>
#include <vector>

#include "InputsWindowFixture.h"
#include "framework/controls/DuiEdit.h"
#include "Waits.h"

using namespace mt_windows;
using namespace inputs_test;

namespace {

const wchar_t kText[] = L"\u4e2d\u6587\u0e01";  // 中文ก: ก is outside the ANSI code page

const wchar_t kEdits[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="320" appwin="0"><base/><body>
<edit name="e" title="中文ก" pos="20,20,220,44"/>
<edit name="next" pos="20,56,220,80"/>
<edit name="ml" multiline="1" pos="20,92,220,150"/>
<edit name="pw" password="1" title="abcd" pos="20,160,220,184"/>
<edit name="pwml" password="1" multiline="1" title="abcd" pos="20,196,220,250"/>
<edit name="max0" maxchar="0" pos="240,20,390,44"/>
<edit name="maxneg" maxchar="-3" pos="240,56,390,80"/>
<edit name="max5" maxchar="5" pos="240,92,390,116"/>
</body></dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_edits"] = kEdits;
    return options;
}

std::wstring WindowText(HWND hWnd)
{
    wchar_t buffer[256] = {};
    GetWindowTextW(hWnd, buffer, 256);
    return buffer;
}

std::wstring Text(const CString& str)
{
    return std::wstring(str.GetString(), str.GetLength());
}

// Posts the characters to the window, as typing would deliver them.
void PostChars(HWND hWnd, const std::wstring& chars)
{
    for (wchar_t ch : chars)
        PostMessageW(hWnd, WM_CHAR, ch, 1);
}

// Keys the EDIT window's own procedure saw (the dialog's pre-translation did not take them).
WNDPROC g_pfnEditProc = nullptr;
std::vector<WPARAM> g_editKeys;

LRESULT CALLBACK KeySpyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_KEYDOWN)
        g_editKeys.push_back(wParam);
    return CallWindowProcW(g_pfnEditProc, hWnd, uMsg, wParam, lParam);
}

class EditWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dlg = OpenModeless(fw, L"dlg_edits");
        ASSERT_NE(dlg, nullptr);
        hDlg = dlg->GetSafeHwnd();
    }
    void TearDown() override
    {
        if (dlg)
            fw.Sys()->DestroyDialog(dlg);
    }
    // Gives the named edit box the focus, as Tab or a press inside a panel does.
    CDuiEdit* Focus(const wchar_t* name)
    {
        CDuiEdit* pEdit = Find<CDuiEdit>(dlg, name);
        if (pEdit)
            dlg->SetFocusControl(pEdit);
        return pEdit;
    }

    Framework fw{Dialogs()};
    CDlgBase* dlg = nullptr;
    HWND hDlg = nullptr;
};

}  // namespace

TEST_F(EditWindowTest, OpenEditIsAFocusedUnicodeChildWithTheCaretAtTheEnd)
{
    CDuiEdit* pEdit = Focus(L"e");
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(pEdit->IsNativeEditOpen());
    HWND hEdit = pEdit->GetNativeEditWindow();
    ASSERT_TRUE(PumpPosted());

    EXPECT_TRUE(IsWindowUnicode(hEdit));
    EXPECT_EQ(GetParent(hEdit), hDlg);
    EXPECT_EQ(GetDlgCtrlID(hEdit), static_cast<int>(pEdit->GetID()));
    EXPECT_EQ(GetFocus(), hEdit);
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, hEdit);
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    EXPECT_EQ(dwStart, 3u);
    EXPECT_EQ(dwEnd, 3u);
    EXPECT_EQ(WindowText(hEdit), kText);

    DWORD dwStyle = static_cast<DWORD>(GetWindowLongW(hEdit, GWL_STYLE));
    DWORD dwBits = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL |
                   ES_AUTOVSCROLL | ES_NUMBER;
    EXPECT_EQ(dwStyle & dwBits, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_WANTRETURN));

    // Single line, 24 high: the window opens at the text area's top.
    RECT rc;
    GetWindowRect(hEdit, &rc);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.top, pEdit->GetEditArea().top);

    auto hFont = reinterpret_cast<HFONT>(SendMessageW(hEdit, WM_GETFONT, 0, 0));
    ASSERT_NE(hFont, nullptr);
    LOGFONTW lf = {};
    ASSERT_EQ(GetObjectW(hFont, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, 18);
    EXPECT_EQ(lf.lfCharSet, 134);
    EXPECT_EQ(std::wstring(lf.lfFaceName), L"\u5fae\u8f6f\u96c5\u9ed1");  // 微软雅黑
    HDC hdc = GetDC(hEdit);
    HGDIOBJ old = SelectObject(hdc, hFont);
    WORD glyph = 0;
    EXPECT_EQ(GetGlyphIndicesW(hdc, L"\u4e2d", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS), 1u);
    EXPECT_NE(glyph, 0xFFFF);
    SelectObject(hdc, old);
    ReleaseDC(hEdit, hdc);
}

TEST_F(EditWindowTest, TypedAndImeCharactersRoundTripThroughTheRealLoop)
{
    CDuiEdit* pEdit = Focus(L"e");
    ASSERT_NE(pEdit, nullptr);
    HWND hEdit = pEdit->GetNativeEditWindow();
    ASSERT_NE(hEdit, nullptr);
    PostChars(hEdit, L"\u5b57");                  // 字
    PostMessageW(hEdit, WM_IME_CHAR, 0x6c49, 1);  // 汉
    // The IME character comes back as a character posted while it is handled.
    PumpUntil([&] { return Text(pEdit->GetEditText()) == std::wstring(kText) + L"\u5b57\u6c49"; }, mt_test::kHangMs);
    EXPECT_EQ(Text(pEdit->GetEditText()), std::wstring(kText) + L"\u5b57\u6c49");  // read through

    PostMessageW(hEdit, WM_KEYDOWN, VK_TAB, 0x000F0001);
    ASSERT_TRUE(PumpUntil([&] { return !pEdit->IsNativeEditOpen(); }, mt_test::kHangMs));
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_EQ(Text(pEdit->GetEditText()), std::wstring(kText) + L"\u5b57\u6c49");
    EXPECT_TRUE(Find<CDuiEdit>(dlg, L"next")->IsNativeEditOpen());
}

namespace {

// Dark pixels the window shows in the rectangle of its client area: read from the window itself,
// so that once its paints are done they are what it shows, whenever the display takes them.
int DarkPixels(HWND hWnd, const RECT& rc)
{
    HDC hdc = GetDC(hWnd);
    int dark = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
        {
            COLORREF c = GetPixel(hdc, x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200 ? 1 : 0;
        }
    ReleaseDC(hWnd, hdc);
    return dark;
}

}  // namespace

// What was typed shows in the box once Tab has moved on, also when the pointer left the box first:
// the box then keeps its look, and only the text taken back from the edit window calls for a paint.
TEST_F(EditWindowTest, TypedTextShowsInTheBoxAfterTab)
{
    CDuiEdit* pEdit = Find<CDuiEdit>(dlg, L"next");
    ASSERT_NE(pEdit, nullptr);
    const CRect rcText = pEdit->GetEditArea();
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsPaintPending(); }, mt_test::kHangMs));
    ASSERT_EQ(DarkPixels(hDlg, rcText), 0);

    ClickAt(hDlg, rcText.CenterPoint().x, rcText.CenterPoint().y);
    ASSERT_TRUE(pEdit->IsNativeEditOpen());
    HWND hEdit = pEdit->GetNativeEditWindow();
    PostChars(hEdit, L"WWWWWW");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(hEdit) == L"WWWWWW"; }, mt_test::kHangMs));
    // The box takes its normal look back, and that paint is done before the edit window goes.
    SendMouse(hDlg, WM_MOUSEMOVE, 0, 300, 300);
    ASSERT_TRUE(PumpUntil([&] { return !dlg->IsPaintPending(); }, mt_test::kHangMs));
    PostMessageW(hEdit, WM_KEYDOWN, VK_TAB, 0x000F0001);
    ASSERT_TRUE(PumpUntil([&] { return !pEdit->IsNativeEditOpen() && !dlg->IsPaintPending(); }, mt_test::kHangMs));
    EXPECT_GT(DarkPixels(hDlg, rcText), 0);
}

TEST_F(EditWindowTest, ProcessKeyReachesTheEditWindow)
{
    CDuiEdit* pEdit = Focus(L"e");
    ASSERT_NE(pEdit, nullptr);
    HWND hEdit = pEdit->GetNativeEditWindow();
    g_editKeys.clear();
    g_pfnEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeySpyProc)));
    PostMessageW(hEdit, WM_KEYDOWN, VK_PROCESSKEY, 1);
    PostMessageW(hEdit, WM_KEYDOWN, VK_RETURN, 0x001C0001);  // the dialog takes this one
    ASSERT_TRUE(PumpPosted());
    SetWindowLongPtrW(hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pfnEditProc));
    EXPECT_EQ(g_editKeys, std::vector<WPARAM>{VK_PROCESSKEY});
    EXPECT_TRUE(pEdit->IsNativeEditOpen());
}

TEST_F(EditWindowTest, ImeResultStringLandsInTheEdit)
{
    CDuiEdit* pEdit = Focus(L"next");
    ASSERT_NE(pEdit, nullptr);
    HWND hEdit = pEdit->GetNativeEditWindow();
    HIMC hImc = ImmGetContext(hEdit);
    ASSERT_NE(hImc, nullptr) << "the edit window has no input context";
    BOOL bSet = ImmSetCompositionStringW(hImc, SCS_SETSTR, const_cast<wchar_t*>(L"\u4e2d\u6587"), 2 * sizeof(wchar_t),
                                         nullptr, 0);
    BOOL bDone = bSet && ImmNotifyIME(hImc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(hEdit, hImc);
    if (!bDone)
        GTEST_SKIP() << "Wine's IMM refused the composition (set " << bSet << ")";
    PumpUntil([&] { return Text(pEdit->GetEditText()) == L"\u4e2d\u6587"; }, mt_test::kHangMs);
    EXPECT_EQ(Text(pEdit->GetEditText()), L"\u4e2d\u6587");
}

TEST_F(EditWindowTest, EnterTakenByTheDialogArrivesAsACharacter)
{
    CDuiEdit* pEdit = Focus(L"ml");
    ASSERT_NE(pEdit, nullptr);
    HWND hEdit = pEdit->GetNativeEditWindow();
    PostChars(hEdit, L"ab");
    PostMessageW(hEdit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostChars(hEdit, L"c");
    PumpUntil([&] { return Text(pEdit->GetEditText()) == L"ab\r\nc"; }, mt_test::kHangMs);
    EXPECT_EQ(Text(pEdit->GetEditText()), L"ab\r\nc");
    EXPECT_TRUE(IsWindowVisible(hDlg));  // Enter never ends the dialog
}

TEST_F(EditWindowTest, PasswordsAreMaskedSingleAndMultiLine)
{
    for (const wchar_t* name : {L"pw", L"pwml"})
    {
        CDuiEdit* pEdit = Focus(name);
        ASSERT_NE(pEdit, nullptr) << name;
        HWND hEdit = pEdit->GetNativeEditWindow();
        ASSERT_NE(hEdit, nullptr) << name;
        EXPECT_EQ(SendMessageW(hEdit, EM_GETPASSWORDCHAR, 0, 0), L'*') << name;
        EXPECT_EQ(GetWindowLongW(hEdit, GWL_STYLE) & ES_MULTILINE, 0) << name;
        EXPECT_EQ(WindowText(hEdit), L"abcd") << name;
    }
}

namespace {

struct LimitCase
{
    const wchar_t* name;
    const wchar_t* preset;
    const wchar_t* typed;
    const wchar_t* result;
};

class EditLimitTest : public EditWindowTest, public ::testing::WithParamInterface<LimitCase>
{
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << Utf8(c.name) << " '" << Utf8(c.preset) << "' + '" << Utf8(c.typed) << "'";
}

}  // namespace

TEST_P(EditLimitTest, LongerPresetsStayWholeAndTypingStopsAtTheLimit)
{
    const LimitCase& c = GetParam();
    CDuiEdit* pEdit = Find<CDuiEdit>(dlg, c.name);
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetTitle(c.preset);
    dlg->SetFocusControl(pEdit);
    HWND hEdit = pEdit->GetNativeEditWindow();
    ASSERT_NE(hEdit, nullptr);
    EXPECT_EQ(WindowText(hEdit), c.preset);
    PostChars(hEdit, c.typed);
    ASSERT_TRUE(PumpPosted());
    dlg->SetFocusControl(nullptr);
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
    EXPECT_EQ(Text(pEdit->GetEditText()), c.result);
}

INSTANTIATE_TEST_SUITE_P(Limits, EditLimitTest,
                         ::testing::Values(LimitCase{L"max0", L"abcdefg", L"hi", L"abcdefghi"},
                                           LimitCase{L"maxneg", L"abcdefg", L"hi", L"abcdefghi"},
                                           LimitCase{L"max5", L"abcdefg", L"hi", L"abcdefg"},
                                           LimitCase{L"max5", L"ab", L"cdefgh", L"abcde"},
                                           LimitCase{L"max5", L"", L"1234567", L"12345"}));

TEST_F(EditWindowTest, HidingTheControlClosesTheEditAndKeepsTheText)
{
    CDuiEdit* pEdit = Focus(L"next");
    ASSERT_NE(pEdit, nullptr);
    HWND hEdit = pEdit->GetNativeEditWindow();
    PostChars(hEdit, L"\u5b57x");
    ASSERT_TRUE(PumpPosted());
    pEdit->SetVisible(FALSE);
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
    EXPECT_EQ(Text(pEdit->GetEditText()), L"\u5b57x");
}

TEST_F(EditWindowTest, APressElsewhereClosesTheEditAndCopiesTheText)
{
    CDuiEdit* pEdit = Find<CDuiEdit>(dlg, L"next");
    ASSERT_NE(pEdit, nullptr);
    ClickAt(hDlg, 100, 68);
    ASSERT_TRUE(pEdit->IsNativeEditOpen());
    PostChars(pEdit->GetNativeEditWindow(), L"typed");
    ASSERT_TRUE(PumpPosted());
    ClickAt(hDlg, 300, 300);  // empty space
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
    EXPECT_EQ(Text(pEdit->GetEditText()), L"typed");
}

TEST_F(EditWindowTest, ReactivatingTheDialogGivesTheFocusBackToTheOpenEdit)
{
    CDuiEdit* pEdit = Focus(L"e");
    ASSERT_NE(pEdit, nullptr);
    HWND hEdit = pEdit->GetNativeEditWindow();
    ASSERT_EQ(GetFocus(), hEdit);
    HWND hOther = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 500, 500, 100, 50, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(hOther);
    SetActiveWindow(hOther);
    PumpUntil([&] { return GetFocus() != hEdit; }, mt_test::kHangMs);
    EXPECT_NE(GetFocus(), hEdit);
    SetForegroundWindow(hDlg);
    SetActiveWindow(hDlg);
    PumpUntil([&] { return GetFocus() == hEdit; }, mt_test::kHangMs);
    EXPECT_EQ(GetFocus(), hEdit);
    EXPECT_TRUE(pEdit->IsNativeEditOpen());
    DestroyWindow(hOther);
}

TEST_F(EditWindowTest, OpeningOnADestroyedHostKeepsTheTextAndStaysIdle)
{
    CDuiEdit* pEdit = Find<CDuiEdit>(dlg, L"e");
    ASSERT_NE(pEdit, nullptr);
    DestroyWindow(hDlg);
    pEdit->OpenNativeEdit();
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
    EXPECT_EQ(Text(pEdit->GetEditText()), kText);
    pEdit->OpenNativeEdit();  // tries again, no half-open state in the way
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
}

namespace {

const wchar_t kModal[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="120" appwin="0"><base/><body>
<edit name="e" title="old" pos="20,20,220,44"/>
</body></dlg>)";

Framework::Options ModalDialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_modal_edit"] = kModal;
    return options;
}

}  // namespace

TEST(EditModal, TypedTextSurvivesTheDialogEndingUnderTheOpenEdit)
{
    Framework fw{ModalDialogs()};
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_modal_edit");
    ASSERT_NE(dlg, nullptr);
    HWND hEdit = nullptr;
    RunWhen([dlg] { return Shown(dlg); }, [&] {
        auto* pEdit = dynamic_cast<CDuiEdit*>(dlg->FindControl(L"e"));
        dlg->SetFocusControl(pEdit);
        hEdit = pEdit->GetNativeEditWindow();
        PostChars(hEdit, L"\u65b0");  // 新
        // Ends the dialog while the edit window is still open (an OK shortcut does the same).
        PostMessageW(dlg->GetSafeHwnd(), WM_USER + 5, 1, 0); });
    EXPECT_EQ(dlg->DoModal(), IDOK);
    auto* pEdit = dynamic_cast<CDuiEdit*>(dlg->FindControl(L"e"));
    ASSERT_NE(pEdit, nullptr);
    ASSERT_NE(hEdit, nullptr);
    EXPECT_FALSE(IsWindow(hEdit));
    EXPECT_FALSE(pEdit->IsNativeEditOpen());
    EXPECT_EQ(pEdit->GetNativeEditWindow(), nullptr);  // the stale handle is gone
    EXPECT_EQ(Text(pEdit->GetEditText()), L"old\u65b0");
    fw.Sys()->DestroyDialog(dlg);
}
