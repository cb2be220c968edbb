/*
 * Implements a rich-edit field inside a panel. A CTxtWinHost wraps text services that hold and
 * draw the text, while the control draws its skin strip and two side images around them.
 * SetAttribute only stores settings, and it does not pass them to an existing host. CreateHost,
 * run from OnInit, turns those settings into the host's style, colour, font, length limit, initial
 * file and selection. Keys reach the text services through OnKeyDown, and notifications come back
 * as WM_NOTIFY. Mouse and focus handlers keep a control state, which picks the skin frame, and a
 * button state, which picks the side-image frames; m_bLatch holds the pressed look.
 */
#include "framework/controls/DuiRichEdit.h"

#include <imm.h>

#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlImageValue.h"
#include "framework/controls/TxtWinHost.h"
#include "platform/Font.h"

namespace {

bool FileExists(const CString& strPath)
{
    if (strPath.IsEmpty())
        return false;
    DWORD dwAttr = ::GetFileAttributesW(strPath);
    return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

bool KeyDown(int nVirtualKey)
{
    // The high bit of the key state is set while the key is held.
    return (::GetKeyState(nVirtualKey) & 0x8000) != 0;
}

// The input-method layouts of the Chinese keyboard keep their keys.
bool IsChineseInputMethod()
{
    // All three tests must pass: the layout's language word, an IME layout, and a non-empty IME
    // description.
    HKL hkl = ::GetKeyboardLayout(0);
    if (LOWORD(reinterpret_cast<ULONG_PTR>(hkl)) != 0x0804 || !::ImmIsIME(hkl))
        return false;
    return ::ImmGetDescriptionW(hkl, nullptr, 0) > 0;
}

}  // namespace

CDuiRichEdit::CDuiRichEdit(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent)
{
    // Tab stop on, four frames in the skin strip (one per control state, chosen in DrawControl),
    // and no title text until one is set.
    m_bTabStop = TRUE;
    m_nImagePicCount = 4;
    m_strTitle.Empty();
}

CDuiRichEdit::~CDuiRichEdit()
{
    if (m_pHost)
    {
        // m_pHost is cleared before the host is torn down, so any call back into this control
        // meanwhile finds no host and TxSendMessage returns S_FALSE.
        CTxtWinHost* pHost = m_pHost;
        m_pHost = nullptr;
        pHost->DoDeactivate();
        pHost->DetachOwner();
        pHost->Release();
    }
}

BOOL CDuiRichEdit::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, L"div") == 0)) ? TRUE : FALSE;
}

// ---- attributes ----------------------------------------------------------------------------------

HRESULT CDuiRichEdit::LoadSideImage(const CString& strValue, BOOL bSmall)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    std::unique_ptr<Gdiplus::Image> pImage = LoadControlImage(strValue, m_nImageUseECM);
    // A value that does not load leaves the current image, size and count as they were.
    if (!pImage)
        return E_FAIL;
    int nWidth = static_cast<int>(pImage->GetWidth());
    int nHeight = static_cast<int>(pImage->GetHeight());
    // A strip at least three times as wide as high holds four states; anything else is a row of
    // square frames.
    BOOL bFourStates = nHeight > 0 && nWidth >= 3 * static_cast<long long>(nHeight);
    // Example: 120 by 30 is at least 90 wide, so it holds four 30-by-30 states. 60 by 30 holds two
    // square 30-by-30 frames. A height of 0 gives no frames and a 0-by-0 size, which DrawControl
    // skips.
    int nCount = bFourStates ? 4 : (nHeight > 0 ? nWidth / nHeight : 0);
    CSize size = bFourStates ? CSize(nWidth / 4, nHeight) : CSize(nHeight, nHeight);
    if (bSmall)
    {
        m_pSmallImage = std::move(pImage);
        m_sizeSmallImage = size;
        m_nSmallImageCount = nCount;
        // Only a four-state small image makes its area a button that latches on click.
        m_bSmallButton = bFourStates;
    }
    else
    {
        m_pLeftImage = std::move(pImage);
        m_sizeLeftImage = size;
        m_nLeftImageCount = nCount;
    }
    return 1;
}

HRESULT CDuiRichEdit::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The panel parses first; only names it rejects with E_FAIL reach the tables below.
    HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    struct BoolField
    {
        const wchar_t* pszName;
        BOOL CDuiRichEdit::*pField;
    };
    static const BoolField kBoolFields[] = {
        {L"password", &CDuiRichEdit::m_bPassword},
        {L"multiline", &CDuiRichEdit::m_bMultiline},
        {L"wantreturn", &CDuiRichEdit::m_bWantReturn},
        {L"wantctrlreturn", &CDuiRichEdit::m_bWantCtrlReturn},
        {L"hscrollbar", &CDuiRichEdit::m_bHScrollBar},
        {L"vscrollbar", &CDuiRichEdit::m_bVScrollBar},
        {L"autohscroll", &CDuiRichEdit::m_bAutoHScroll},
        {L"autovscroll", &CDuiRichEdit::m_bAutoVScroll},
        {L"readonly", &CDuiRichEdit::m_bReadOnly},
        {L"number", &CDuiRichEdit::m_bNumber},
        {L"rich", &CDuiRichEdit::m_bRich},
        {L"wordwrap", &CDuiRichEdit::m_bWordWrap},
    };
    for (const BoolField& field : kBoolFields)
    {
        if (strName == field.pszName)
        {
            this->*field.pField = ParseBoolValue(strValue);
            return 1;
        }
    }
    struct IntField
    {
        const wchar_t* pszName;
        int CDuiRichEdit::*pField;
    };
    // "startchar" and "endchar" become the initial selection, and "maxchar" the length limit, each
    // only when the host is created.
    static const IntField kIntFields[] = {
        {L"maxchar", &CDuiRichEdit::m_nMaxChar},
        {L"startchar", &CDuiRichEdit::m_nStartChar},
        {L"endchar", &CDuiRichEdit::m_nEndChar},
    };
    for (const IntField& field : kIntFields)
    {
        if (strName == field.pszName)
        {
            this->*field.pField = ParseDecimalInt(strValue);
            return 1;
        }
    }
    if (strName == L"file")
    {
        m_strFile = strValue;
        return 1;
    }
    if (strName == L"crtext")
    {
        // The comma form passes the current colour to ParseColor as its fallback.
        m_clrText = strValue.Find(L',') >= 0 ? ParseColor(strValue, m_clrText) : ParseHexColor(strValue);
        return 1;
    }
    if (strName == L"left-image" || strName == L"small-image")
    {
        HRESULT hrImage = LoadSideImage(strValue, strName == L"small-image");
        // Success is 1 while loading and 0 afterwards; a failed load stays E_FAIL.
        return hrImage == E_FAIL ? E_FAIL : (bLoading ? 1 : 0);
    }
    return E_FAIL;
}

// ---- host ------------------------------------------------------------------------------------------

DWORD CDuiRichEdit::GetCreationStyle() const
{
    // Starts from m_dwStyle, and the flags below only add to it. The exception is a single-line
    // field, which strips ES_MULTILINE even when the base style has it.
    DWORD dwStyle = m_dwStyle;
    if (m_bVScrollBar)
        dwStyle |= WS_VSCROLL | ES_DISABLENOSCROLL;
    if (m_bHScrollBar)
        dwStyle |= WS_HSCROLL | ES_DISABLENOSCROLL;
    if (m_bAutoVScroll)
        dwStyle |= ES_AUTOVSCROLL;
    if (m_bAutoHScroll)
        dwStyle |= ES_AUTOHSCROLL;
    if (!m_bMultiline)
        dwStyle &= ~static_cast<DWORD>(ES_MULTILINE);
    if (m_bReadOnly)
        dwStyle |= ES_READONLY;
    if (m_bPassword)
        dwStyle |= ES_PASSWORD;
    if (m_uAlignment == DUI_ALIGN_CENTER)
        dwStyle |= ES_CENTER;
    else if (m_uAlignment == DUI_ALIGN_RIGHT)
        dwStyle |= ES_RIGHT;
    return dwStyle;
}

BOOL CDuiRichEdit::CreateHost()
{
    // Runs once: after success, a call only reports whether the host exists. A failed creation
    // leaves m_bCreated unset, so the next call tries again.
    if (m_bCreated)
        return m_pHost != nullptr;
    CREATESTRUCTW cs = {};
    cs.x = m_rc.left;
    cs.y = m_rc.top;
    cs.cx = m_rc.Width();
    cs.cy = m_rc.Height();
    cs.style = static_cast<LONG>(GetCreationStyle());
    cs.lpszName = m_strTitle.GetString();
    m_pHost = CreateTxtWinHost(this, &cs);
    if (!m_pHost)
        return FALSE;

    m_pHost->SetTransparent(TRUE);
    LRESULT lOptions = Send(EM_GETLANGOPTIONS);
    // Keeps the other language options, clears IMF_AUTOFONT and sets IMF_AUTOKEYBOARD and
    // IMF_DUALFONT. Send works here because m_pHost is already set.
    lOptions = (lOptions & ~static_cast<LRESULT>(IMF_AUTOFONT)) | IMF_AUTOKEYBOARD | IMF_DUALFONT;
    Send(EM_SETLANGOPTIONS, 0, lOptions);
    m_pHost->DoActivate(nullptr);

    m_pHost->SetRichTextFlag(m_bRich);
    m_pHost->SetWordWrap(m_bWordWrap);
    m_pHost->SetColor(CTxtWinHost::ArgbToColorRef(m_clrText));
    // A "maxchar" below 1 means the 32767-character limit.
    m_pHost->SetMaxLength(m_nMaxChar < 1 ? 32767 : m_nMaxChar);
    // The GDI+ style bits are passed as bold (1), underline (4) and italic (2), in that order.
    SetTextFont(m_strFont, m_nFontWidth, (m_fontStyle & 1) != 0, (m_fontStyle & 4) != 0, (m_fontStyle & 2) != 0);

    if (!m_strFile.IsEmpty())
    {
        CString strPath = DuiSystem::GetResourceRoot() + m_strFile;
        // A path missing under the resource root is tried as written; if it is missing in both
        // places, nothing loads and no error is reported.
        if (!FileExists(strPath))
            strPath = m_strFile;
        if (FileExists(strPath))
            LoadFile(strPath);
    }
    // Set after the file loads so the selection indexes its text; 0 and -1 select everything.
    CHARRANGE cr = {m_nStartChar, m_nEndChar};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    m_bCreated = 1;
    return TRUE;
}

BOOL CDuiRichEdit::OnInit()
{
    // OnInit reports success even when the host could not be created; the control then draws its
    // images only.
    CreateHost();
    if (m_pHost)
        m_pHost->SetClientRect(m_rcText);
    return TRUE;
}

void CDuiRichEdit::SetRectOnly(const CRect& rc)
{
    CDuiPanel::SetRectOnly(rc);
    // Example: rc (0, 0, 200, 30), a 16-wide left image and a 20-wide small image give (22, 4,
    // 177, 26). Images loaded later move the text only at the next call.
    m_rcText = CRect(rc.left + m_sizeLeftImage.cx + 6, rc.top + 4, rc.right - m_sizeSmallImage.cx - 3, rc.bottom - 4);
    if (m_pHost)
        m_pHost->SetClientRect(m_rcText);
}

void CDuiRichEdit::SetWindowVisible(BOOL) {}

void CDuiRichEdit::DoSetTitle(const CString& strTitle)
{
    m_strTitle = strTitle;
    SetText(strTitle);
}

// ---- messages to and from the text services ------------------------------------------------------------

LRESULT CDuiRichEdit::Send(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    LRESULT lResult = 0;
    const_cast<CDuiRichEdit*>(this)->TxSendMessage(uMsg, wParam, lParam, &lResult);
    return lResult;
}

HRESULT CDuiRichEdit::TxSendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    ITextServices* pServices = m_pHost ? m_pHost->GetTextServices() : nullptr;
    if (!pServices)
        return S_FALSE;
    LRESULT lIgnored = 0;
    if (!plResult)
        plResult = &lIgnored;
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN)
    {
        // Enter is swallowed with S_OK when returns are not wanted, and Ctrl+Enter is swallowed
        // when only plain returns are wanted.
        if (!m_bWantReturn || (KeyDown(VK_CONTROL) && !m_bWantCtrlReturn))
            return S_OK;
        // Some text services add the paragraph on the character, others on the key-down, none on
        // both: the paragraph mark is added once either way.
        HRESULT hr = pServices->TxSendMessage(WM_CHAR, 13, lParam, plResult);
        HRESULT hrKey = pServices->TxSendMessage(WM_KEYDOWN, VK_RETURN, lParam, &lIgnored);
        // The character's result is preferred; the key-down's result counts only when the
        // character did not return S_OK.
        return hr == S_OK ? hr : hrKey;
    }
    return pServices->TxSendMessage(uMsg, wParam, lParam, plResult);
}

BOOL CDuiRichEdit::OnTxViewChange()
{
    return TRUE;
}

void CDuiRichEdit::OnTxNotify(DWORD dwCode, void* pData)
{
    // Only that code range, minus the three excluded codes, is forwarded, and never without data,
    // since pData is written as an NMHDR below.
    if (!pData || dwCode < 0x700 || dwCode > 0x70C || dwCode == EN_REQUESTRESIZE || dwCode == EN_CORRECTTEXT ||
        dwCode == EN_IMECHANGE)
        return;
    HWND hWnd = GetHostHwnd();
    if (!hWnd)
        return;
    // The header names the host window and its control ID, and the WM_NOTIFY goes to that same
    // window; without a host window the notice is dropped.
    auto* pHeader = static_cast<NMHDR*>(pData);
    pHeader->hwndFrom = hWnd;
    pHeader->idFrom = static_cast<UINT_PTR>(::GetWindowLongW(hWnd, GWL_ID));
    pHeader->code = dwCode;
    ::SendMessageW(hWnd, WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pData));
}

// ---- drawing ------------------------------------------------------------------------------------------------

void CDuiRichEdit::DrawControl(HDC hDC, const CRect& rcUpdate)
{
    {
        // The block ends the GDI+ Graphics before the text services draw on the same DC, so the
        // text lands on top of the images.
        Gdiplus::Graphics graphics(hDC);
        if (m_pImage)
            DrawNineGridImage(&graphics, m_pImage.get(), m_rc, m_sizeImage.cx * m_nControlState, 0, m_sizeImage.cx,
                              m_sizeImage.cy, 4);
        auto drawSide = [&](Gdiplus::Image* pImage, const CSize& size, int nCount, int x) {
            if (!pImage || size.cx <= 0 || size.cy <= 0)
                return;
            // Side images are centred vertically; a button state at or past the frame count shows
            // the first frame.
            int y = m_rc.top + (m_rc.Height() - size.cy) / 2;
            int nSrcX = m_nButtonState < nCount ? m_nButtonState * size.cx : 0;
            graphics.DrawImage(pImage, Gdiplus::Rect(x, y, size.cx, size.cy), nSrcX, 0, size.cx, size.cy,
                               Gdiplus::UnitPixel);
        };
        drawSide(m_pLeftImage.get(), m_sizeLeftImage, m_nLeftImageCount, m_rc.left + 2);
        drawSide(m_pSmallImage.get(), m_sizeSmallImage, m_nSmallImageCount, m_rc.right - m_sizeSmallImage.cx - 2);
    }
    CRect rcMeet;
    ITextServices* pServices = m_pHost ? m_pHost->GetTextServices() : nullptr;
    // Nothing more is drawn when the update misses the control; the text is clipped to the
    // overlap.
    if (!pServices || !rcMeet.IntersectRect(rcUpdate, m_rc))
        return;
    RECTL rcBounds;
    const RECT& rcClient = m_pHost->GetClientRectangle();
    rcBounds.left = rcClient.left;
    rcBounds.top = rcClient.top;
    rcBounds.right = rcClient.right;
    rcBounds.bottom = rcClient.bottom;
    pServices->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr, &rcBounds, nullptr, &rcMeet, nullptr, 0,
                      TXTVIEW_ACTIVE);
}

// ---- states, focus and the mouse ---------------------------------------------------------------------------

CRect CDuiRichEdit::SmallButtonRect() const
{
    int nTop = m_rc.top + (m_rc.Height() - m_sizeSmallImage.cy) / 2;
    return CRect(m_rc.right - m_sizeSmallImage.cx - 2, nTop, m_rc.right - 2, nTop + m_sizeSmallImage.cy);
}

BOOL CDuiRichEdit::SetStates(int nControlState, int nButtonState)
{
    // Both states are stored even when unchanged; the result says whether a repaint is needed.
    BOOL bChanged = nControlState != m_nControlState || nButtonState != m_nButtonState;
    m_nControlState = nControlState;
    m_nButtonState = nButtonState;
    return bChanged;
}

void CDuiRichEdit::RepaintStates()
{
    RepaintViaParent(FALSE);
}

BOOL CDuiRichEdit::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    BOOL bChanged = FALSE;
    if (m_rc.PtInRect(point))
    {
        // A pressed button keeps its state while the mouse moves, inside or outside; otherwise it
        // shows hover only over the small button.
        int nButton = m_nButtonState == kStatePressed ? m_nButtonState
                                                      : (SmallButtonRect().PtInRect(point) ? kStateHover : kStateNormal);
        bChanged = SetStates(kStateHover, nButton);
    }
    else if (m_nButtonState != kStatePressed)
    {
        bChanged = SetStates(kStateNormal, kStateNormal);
    }
    if (bChanged)
        RepaintStates();
    return bChanged;
}

BOOL CDuiRichEdit::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    BOOL bChanged = FALSE;
    if (m_rc.PtInRect(point))
    {
        // A press in the text area releases the latch and sends the parent 2, 1. On the small
        // button only a four-state image reacts, and it sends 1, 1.
        if (!SmallButtonRect().PtInRect(point))
        {
            if (m_bLatch)
            {
                m_bLatch = 0;
                bChanged = SetStates(m_nControlState, kStateHover);
            }
            SendToParent(GetID(), 2, 1);
        }
        else if (m_bSmallButton)
        {
            // Each click on the small button toggles the latch: latched shows pressed, released
            // shows hover.
            m_bLatch = m_bLatch ? 0 : 1;
            m_bButtonDown = 1;
            bChanged = SetStates(m_nControlState, m_bLatch ? kStatePressed : kStateHover);
            SendToParent(GetID(), 1, 1);
        }
    }
    else
    {
        bChanged = SetStates(kStateNormal, kStateNormal);
    }
    if (bChanged)
        RepaintStates();
    return bChanged;
}

BOOL CDuiRichEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    BOOL bChanged = FALSE;
    if (m_rc.PtInRect(point))
    {
        bChanged = SetStates(kStateHover, m_nButtonState);
        if (!SmallButtonRect().PtInRect(point))
        {
            // The "|| bChanged" keeps a change from the first SetStates when the second one
            // changes nothing; releases report 2, 2 and 1, 2.
            bChanged = SetStates(kStateHover, m_bLatch ? kStatePressed : kStateNormal) || bChanged;
            SendToParent(GetID(), 2, 2);
        }
        else if (m_bSmallButton)
        {
            bChanged = SetStates(kStateHover, m_bLatch ? kStatePressed : kStateHover) || bChanged;
            SendToParent(GetID(), 1, 2);
        }
    }
    else if (!m_bLatch)
    {
        // Released outside, a latched control keeps its states and an unlatched one returns to
        // normal.
        bChanged = SetStates(kStateNormal, kStateNormal);
    }
    m_bButtonDown = 0;
    if (bChanged)
        RepaintStates();
    return bChanged;
}

BOOL CDuiRichEdit::ChangeFocus(BOOL bFocus)
{
    CDuiPanel::ChangeFocus(bFocus);
    // Gaining focus latches the pressed look and losing it releases the latch; the host is told
    // about focus even when the states did not change.
    m_bLatch = bFocus ? 1 : 0;
    BOOL bChanged = bFocus ? SetStates(kStatePressed, kStatePressed) : SetStates(kStateNormal, kStateNormal);
    if (m_pHost)
    {
        m_pHost->DoActivate(nullptr);
        m_pHost->SendServices(bFocus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    }
    if (!bChanged)
        return FALSE;
    Invalidate(&m_rc, TRUE);
    return TRUE;
}

void CDuiRichEdit::DoSetDisable(BOOL bIsDisable)
{
    // Repeating the current state does nothing; enabling restores the pressed look when the latch
    // is set.
    if ((m_bIsDisable != FALSE) == (bIsDisable != FALSE))
        return;
    CDuiPanel::DoSetDisable(bIsDisable);
    int nState = bIsDisable ? kStateDisabled : (m_bLatch ? kStatePressed : kStateNormal);
    SetStates(nState, nState);
    Invalidate(&m_rc, TRUE);
    if (m_pHost)
        m_pHost->SetDisabled(bIsDisable);
}

// ---- keyboard -------------------------------------------------------------------------------------------------

int CDuiRichEdit::TranslateKey(UINT nChar, BOOL& bHandled) const
{
    bHandled = TRUE;
    BOOL bShift = KeyDown(VK_SHIFT) || nChar == VK_SHIFT;
    int nCharacter = static_cast<int>(nChar);
    if (!bShift)
    {
        // Letters are lowered only when the Caps Lock state is exactly 0, so with Caps Lock on,
        // 'A' stays 'A'.
        if (::GetKeyState(VK_CAPITAL) == 0 && nChar >= 'A' && nChar <= 'Z')
            nCharacter = static_cast<int>(nChar - 'A' + 'a');
        if (nChar > 0x80)
        {
            bHandled = FALSE;
            return -1;
        }
    }
    else
    {
        struct Shifted
        {
            UINT nKey;
            wchar_t ch;
        };
        // With Shift, a digit key types its shifted sign, so Shift+'1' gives '!'.
        static const Shifted kShifted[] = {
            {'1', L'!'},
            {'2', L'@'},
            {'3', L'#'},
            {'4', L'$'},
            {'5', L'%'},
            {'6', L'^'},
            {'7', L'&'},
            {'8', L'*'},
            {'9', L'('},
            {'0', L')'},
            {0x3D, L'+'},
            {0x5B, L'{'},
            {0x5D, L'}'},
            {0x3B, L':'},
            {0x5C, L'|'},
            {0x60, L'~'},
        };
        bool bMapped = false;
        for (const Shifted& entry : kShifted)
        {
            if (entry.nKey == nChar)
            {
                nCharacter = entry.ch;
                bMapped = true;
                break;
            }
        }
        if (!bMapped)
        {
            if (nChar == 0x27 || nChar == 0x2C || nChar == 0x2D || nChar == 0x2E || nChar == 0x2F)
                return -1;
            if (nChar > 0x80)
            {
                bHandled = FALSE;
                return -1;
            }
        }
    }
    // Control keys below '0' act on their key-down alone; the space bar types.
    if (nChar < 0x30 && nChar != VK_SPACE)
        return -1;
    return nCharacter;
}

BOOL CDuiRichEdit::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    if (!IsFocusControl())
        return FALSE;
    BOOL bFunctionKey = nChar >= VK_F1 && nChar <= VK_F16;
    // With a Chinese IME, function keys and codes with the 0x80 bit are left unhandled.
    if (((nChar & 0x80) || bFunctionKey) && IsChineseInputMethod())
        return FALSE;
    if (bFunctionKey)
    {
        // Function keys send only the key-down and report FALSE; F5 is also dispatched as a
        // WM_CHAR to the host window.
        TxSendMessage(WM_KEYDOWN, nChar, nFlags, nullptr);
        if (nChar == VK_F5)
        {
            MSG msg = {};
            msg.hwnd = GetHostHwnd();
            msg.message = WM_CHAR;
            msg.wParam = 0x74;
            msg.lParam = nFlags;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        return FALSE;
    }
    TxSendMessage(WM_KEYDOWN, nChar, nFlags, nullptr);
    // With Ctrl or Alt the key-down is the whole key: Ctrl+C copies, it does not type a "c".
    if (KeyDown(VK_CONTROL) || KeyDown(VK_MENU))
        return TRUE;
    BOOL bHandled = TRUE;
    int nCharacter = TranslateKey(nChar, bHandled);
    // With no character to send, the key-down alone stands, and bHandled tells the caller whether
    // the key was taken.
    if (nCharacter < 0)
        return bHandled;
    TxSendMessage(WM_CHAR, static_cast<WPARAM>(nCharacter), nFlags, nullptr);
    return TRUE;
}
