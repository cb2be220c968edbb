/*
 * Implements the edit box: idle drawing of the skin, two image slots and the text, image loading,
 * attributes, and the system edit window that is opened over the text area for typing.
 * m_buttonState, m_EditState and m_bDown are shared by the mouse, focus and disable handlers; each
 * handler compares the old states with the new ones and repaints only on a change. Each close of
 * the edit window goes through DestroyNativeEdit, which copies the typed text into m_strTitle
 * first. Paints and timer ticks both re-place an open edit window, so it follows the control when
 * the panels around it scroll.
 */
#include "framework/controls/DuiEdit.h"

#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/DuiDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/FrameworkLog.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"
#include "platform/Edit.h"

namespace {

// Border width handed to the nine-grid drawing of the background skin.
const int kSkinBorder = 4;
// Height the single-line edit window is centred for.
const int kSingleLineHeight = 24;

// Image attributes that load return 1 while the layout is being loaded and 0 afterwards; a failed
// load returns E_FAIL instead.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

// Cell height of 18 logical units; the face name comes from the framework's default font, and
// lstrcpynW cuts it to fit LF_FACESIZE, terminator included.
LOGFONTW EditLogFont()
{
    LOGFONTW lf = {};
    lf.lfHeight = 18;
    lf.lfWeight = FW_DONTCARE;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfPitchAndFamily = FF_SWISS;
    CString strFace = DuiSystem::Instance()->ChooseDefaultFont(CString());
    lstrcpynW(lf.lfFaceName, strFace, LF_FACESIZE);
    return lf;
}

}  // namespace

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_nImagePicCount = 4;
    m_font.CreateFontIndirect(EditLogFont());
}

CDuiEdit::CDuiEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle, BOOL bPassWord,
                   BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE),
      m_bPassWord(bPassWord)
{
    m_bTabStop = TRUE;
    m_nImagePicCount = 4;
    m_font.CreateFontIndirect(EditLogFont());
    // No image is loaded yet, so the areas are laid out with zero-sized image frames.
    SetRectOnly(rc);
}

CDuiEdit::~CDuiEdit()
{
    // Nothing to repaint: the control goes, and its parent may be going too.
    DestroyNativeEdit();
}

BOOL CDuiEdit::IsClass(LPCWSTR lpszName) const
{
    // Only the exact tag "edit" matches, and a null name gives FALSE.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HWND CDuiEdit::HostWindow() const
{
    // A control without its own window borrows the window of the dialog that hosts it; with
    // neither, the result is null.
    if (m_hWnd)
        return m_hWnd;
    CDuiDialogHost* pHost = FindHostWindow();
    return pHost ? pHost->GetDialogHwnd() : nullptr;
}

void CDuiEdit::Repaint()
{
    RepaintViaParent(FALSE);
}

void CDuiEdit::SendPartMessage(WPARAM wPart, LPARAM lAction)
{
    SendToParent(GetID(), wPart, lAction);
}

// ---- images --------------------------------------------------------------------------------------------

BOOL CDuiEdit::AdoptSlotImage(ImageSlot& slot, Gdiplus::Image* pImage, BOOL bSmall)
{
    // The slot takes ownership of the image. Frames come from the width-to-height ratio: 80x20
    // gives ratio 4, a strip of four 20x20 frames; 120x20 gives ratio 6, still four frames, each
    // 30x20; 40x20 gives ratio 2, two square 20x20 frames. A zero height gives no frames and a
    // zero frame size.
    slot.pImage.reset(pImage);
    int nWidth = static_cast<int>(pImage->GetWidth());
    int nHeight = static_cast<int>(pImage->GetHeight());
    BOOL bStrip = nHeight > 0 && nWidth / nHeight >= 3;
    if (bStrip)
    {
        // A wide strip holds the four looks of a button.
        slot.nFrames = 4;
        slot.sizeFrame = CSize(nWidth / 4, nHeight);
    }
    else
    {
        slot.nFrames = nHeight > 0 ? nWidth / nHeight : 0;
        slot.sizeFrame = CSize(nHeight, nHeight);
    }
    // The small image acts as a button only when it is a strip.
    if (bSmall)
        m_bIsSmallButton = bStrip;
    Repaint();
    return TRUE;
}

void CDuiEdit::ClearSlot(ImageSlot& slot, BOOL bSmall)
{
    // Frees the image and zeroes the frame size, so nothing is drawn and the areas laid out later
    // shrink to zero.
    slot = ImageSlot();
    // An empty small image is no button.
    if (bSmall)
        m_bIsSmallButton = FALSE;
}

BOOL CDuiEdit::LoadSlotFile(ImageSlot& slot, const CString& strFile, BOOL bSmall)
{
    // The slot is cleared before loading, so a failed load leaves it empty rather than holding the
    // old image.
    ClearSlot(slot, bSmall);
    Gdiplus::Image* pImage = nullptr;
    if (!DuiSystem::Instance()->LoadImageFile(strFile, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    return AdoptSlotImage(slot, pImage, bSmall);
}

BOOL CDuiEdit::LoadSlotResource(ImageSlot& slot, UINT nResourceID, const CString& strType, BOOL bSmall)
{
    ClearSlot(slot, bSmall);
    Gdiplus::Image* pImage = nullptr;
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    return AdoptSlotImage(slot, pImage, bSmall);
}

BOOL CDuiEdit::LoadSlotValue(ImageSlot& slot, const CString& strValue, BOOL bSmall)
{
    CString strImage;
    if (!ResolveImageValue(strValue, strImage))
    {
        ClearSlot(slot, bSmall);
        return FALSE;
    }
    // A dot marks a file name. Anything else is read as a decimal resource id: "12" tries resource
    // 12 as PNG, then as BMP, and each attempt clears the slot first.
    if (strImage.Find(L'.') >= 0)
        return LoadSlotFile(slot, strImage, bSmall);
    UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
    return LoadSlotResource(slot, nID, L"PNG", bSmall) || LoadSlotResource(slot, nID, L"BMP", bSmall);
}

BOOL CDuiEdit::SetLeftImageResource(UINT nResourceID, const CString& strType)
{
    return LoadSlotResource(m_left, nResourceID, strType, FALSE);
}

BOOL CDuiEdit::SetLeftImageFile(const CString& strFile)
{
    return LoadSlotFile(m_left, strFile, FALSE);
}

BOOL CDuiEdit::SetSmallImageResource(UINT nResourceID, const CString& strType)
{
    return LoadSlotResource(m_small, nResourceID, strType, TRUE);
}

BOOL CDuiEdit::SetSmallImageFile(const CString& strFile)
{
    return LoadSlotFile(m_small, strFile, TRUE);
}

BOOL CDuiEdit::SetLeftImage(const CString& strImage)
{
    return LoadSlotValue(m_left, strImage, FALSE);
}

BOOL CDuiEdit::SetSmallImage(const CString& strImage)
{
    return LoadSlotValue(m_small, strImage, TRUE);
}

// ---- attributes ----------------------------------------------------------------------------------------

HRESULT CDuiEdit::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class gets the name first; only its E_FAIL lets the edit's own names be tried, and
    // an unknown name returns E_FAIL so that a derived class can try it next.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    struct FlagName
    {
        const wchar_t* pszName;
        BOOL CDuiEdit::*pFlag;
    };
    static const FlagName kFlags[] = {
        {L"password", &CDuiEdit::m_bPassWord},
        {L"multiline", &CDuiEdit::m_bMultiLine},
        {L"wantreturn", &CDuiEdit::m_bWantReturn},
        {L"autohscroll", &CDuiEdit::m_bAutoHScroll},
        {L"autovscroll", &CDuiEdit::m_bAutoVScroll},
        {L"number", &CDuiEdit::m_bNumber},
        {L"readonly", &CDuiEdit::m_bReadOnly},
    };
    for (const FlagName& flag : kFlags)
    {
        if (strName == flag.pszName)
        {
            // Writes the parsed flag through the member pointer of the matching table row.
            this->*flag.pFlag = ParseBoolValue(strValue);
            return 1;
        }
    }
    if (strName == L"maxchar")
    {
        // Only a value above zero limits the edit window; the default of -1, or zero, sets no
        // limit.
        m_nMaxChar = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"left-image")
        return SetLeftImage(strValue) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"small-image")
        return SetSmallImage(strValue) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"crtext")
    {
        // An unparsable colour keeps the current one.
        m_clrText = ParseColor(strValue, m_clrText);
        return 1;
    }
    if (strName == L"crtip")
    {
        m_clrTooltip = ParseColor(strValue, m_clrTooltip);
        return 1;
    }
    return E_FAIL;
}

// ---- geometry and drawing ----------------------------------------------------------------------------

void CDuiEdit::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // An open edit window stays where it opened.
    m_rcText = CRect(rc.left + m_left.sizeFrame.cx + 6, rc.top + 4, rc.right - m_small.sizeFrame.cx - 3,
                     rc.bottom - 4);
    // Example: rc (0,0,200,30) with a 20x20 small frame and no left image gives the text area
    // (6,4,177,26) and the small image box (178,5,198,25), centred vertically.
    int xSmall = rc.right - m_small.sizeFrame.cx - 2;
    int ySmall = rc.top + (rc.Height() - m_small.sizeFrame.cy) / 2;
    m_rcSmallImage = CRect(xSmall, ySmall, xSmall + m_small.sizeFrame.cx, ySmall + m_small.sizeFrame.cy);
    int yLeft = rc.top + (rc.Height() - m_left.sizeFrame.cy) / 2;
    m_rcLeftImage = CRect(rc.left + 2, yLeft, rc.left + 2 + m_left.sizeFrame.cx, yLeft + m_left.sizeFrame.cy);
}

BOOL CDuiEdit::PtInInnerArea(CPoint point)
{
    // While the small image is down, no point counts. Otherwise a point on the small image counts
    // only in the normal state, and a point off it counts only outside the normal state.
    if (m_buttonState == enSmallDown)
        return FALSE;
    BOOL bOnSmall = m_rcSmallImage.PtInRect(point);
    return bOnSmall ? m_buttonState == enSmallNormal : m_buttonState != enSmallNormal;
}

void CDuiEdit::DrawSlot(Gdiplus::Graphics& graphics, const ImageSlot& slot, const CRect& rcBox) const
{
    if (!slot.pImage || slot.sizeFrame.cx <= 0 || slot.sizeFrame.cy <= 0)
        return;
    // Both slots pick their frame from the small image's state. A state past the image's frame
    // count falls back to frame 0: a two-frame image in the down state (2) draws frame 0.
    int nFrame = m_buttonState < slot.nFrames ? m_buttonState : 0;
    graphics.DrawImage(slot.pImage.get(), Gdiplus::Rect(rcBox.left, rcBox.top, slot.sizeFrame.cx, slot.sizeFrame.cy),
                       nFrame * slot.sizeFrame.cx, 0, slot.sizeFrame.cx, slot.sizeFrame.cy, Gdiplus::UnitPixel);
}

void CDuiEdit::DrawEditText(Gdiplus::Graphics& graphics) const
{
    CString strText = m_strTitle;
    Gdiplus::ARGB clrText = m_clrText;
    // An empty text shows the tip in the tip colour, unmasked; a password shows one star per
    // character.
    if (strText.IsEmpty())
    {
        strText = m_strTooltip;
        clrText = m_clrTooltip;
    }
    else if (m_bPassWord)
    {
        strText = CString(L'*', m_strTitle.GetLength());
    }
    // The box ends its lines with CR LF; the drawing breaks lines on the LF alone and would show
    // the CR as a character of its own.
    strText.Remove(L'\r');
    if (strText.IsEmpty())
        return;
    std::unique_ptr<Gdiplus::Font> pFont = MakeControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!pFont)
        return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    // Multi-line text starts at the top and wraps. A single line is centred vertically, does not
    // wrap, and counts trailing spaces.
    if (m_bMultiLine)
    {
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    }
    else
    {
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    // The text starts 2 pixels below the top of the text area; the multi-line edit window opens
    // with the same offset.
    Gdiplus::RectF rcBox(static_cast<Gdiplus::REAL>(m_rcText.left), static_cast<Gdiplus::REAL>(m_rcText.top + 2),
                         static_cast<Gdiplus::REAL>(m_rcText.Width()), static_cast<Gdiplus::REAL>(m_rcText.Height() - 2));
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    DrawControlText(graphics, strText, *pFont, rcBox, format, clrText);
}

void CDuiEdit::DrawControl(HDC hDC, const CRect&)
{
    // An empty rectangle draws nothing and leaves the edit window where it is. The background
    // state follows m_EditState.
    if (m_rc.IsRectEmpty())
        return;
    DrawImageFrameNineGrid(hDC, m_rc, m_EditState, kSkinBorder);
    {
        Gdiplus::Graphics graphics(hDC);
        DrawSlot(graphics, m_left, m_rcLeftImage);
        DrawSlot(graphics, m_small, m_rcSmallImage);
        DrawEditText(graphics);
    }
    // A paint follows every layout change: the edit window keeps to the scrolled place.
    PlaceNativeEdit();
}

// ---- the edit window -----------------------------------------------------------------------------------

BOOL CDuiEdit::IsNativeEditOpen() const
{
    return (m_pEdit && m_pEdit->GetSafeHwnd()) ? TRUE : FALSE;
}

HWND CDuiEdit::GetNativeEditWindow() const
{
    return m_pEdit ? m_pEdit->GetSafeHwnd() : nullptr;
}

DWORD CDuiEdit::GetNativeEditStyle() const
{
    // Every other flag adds its style directly, so changing a flag affects only the next edit
    // window that opens.
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // A multi-line edit window ignores the password character: a password always opens single-line.
    if (m_bMultiLine && !m_bPassWord)
        dwStyle |= ES_MULTILINE;
    if (m_bWantReturn)
        dwStyle |= ES_WANTRETURN;
    if (m_bAutoHScroll)
        dwStyle |= ES_AUTOHSCROLL;
    if (m_bAutoVScroll)
        dwStyle |= ES_AUTOVSCROLL;
    if (m_bNumber)
        dwStyle |= ES_NUMBER;
    return dwStyle;
}

void CDuiEdit::TakeBackText(const CString& strText)
{
    m_strTitle = strText;
}

void CDuiEdit::PlaceNativeEdit()
{
    if (HWND hEdit = GetNativeEditWindow())
        m_placer.Apply(hEdit, this, m_rcEditContent, TRUE);
}

void CDuiEdit::OpenNativeEdit()
{
    // A read-only or disabled control never opens one, and a second open is ignored.
    if (m_bReadOnly || m_bIsDisable || IsNativeEditOpen())
        return;
    TestMainThread();
    // An edit window someone else destroyed has already handed its text back.
    m_pEdit.reset();
    m_placer.Reset();

    DWORD dwStyle = GetNativeEditStyle();
    CRect rcEdit = m_rcText;
    // A single line is centred on a 24-pixel height: a 30-pixel control moves the top down by
    // (30-24)/2 = 3.
    rcEdit.top = (dwStyle & ES_MULTILINE) ? m_rcText.top + 2 : m_rcText.top + (m_rc.Height() - kSingleLineHeight) / 2;
    m_rcEditContent = rcEdit;
    // The placer turns the rectangle in control coordinates into the window rectangle.
    CRect rcWindow = CChildWindowPlacer::Compute(this, rcEdit).rcWindow;

    auto pEdit = std::make_unique<CEdit>();
    if (!pEdit->Create(dwStyle, rcWindow, HostWindow(), GetID()))
    {
        // Open means a live window: without one the control stays idle and keeps its text.
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiEdit::OpenNativeEdit %s: no edit window (error %u)",
                            GetName().GetString(), ::GetLastError());
        return;
    }
    // The callback lets a window destroyed by its host, before this control closes it, still hand
    // its text to m_strTitle.
    pEdit->SetDestroyCallback([this](const CString& strText) { TakeBackText(strText); });
    m_pEdit = std::move(pEdit);
    m_pEdit->SetFont(m_font, TRUE);
    m_pEdit->SetWindowText(m_strTitle);
    if (m_bPassWord)
        m_pEdit->SetPasswordChar(L'*');
    // After the text: a preset text longer than the limit stays whole.
    if (m_nMaxChar > 0)
        m_pEdit->LimitText(m_nMaxChar);
    // The selection starts at the end of the text, so the caret sits after the last character.
    m_pEdit->SetSel(m_strTitle.GetLength(), -1);
    PlaceNativeEdit();
    ::SetFocus(m_pEdit->GetSafeHwnd());
}

BOOL CDuiEdit::DestroyNativeEdit()
{
    if (!m_pEdit)
        return FALSE;
    TestMainThread();
    BOOL bLive = FALSE;
    // The object is dropped even when its window is already gone; only a live window has its text
    // taken back and counts as TRUE.
    if (HWND hEdit = m_pEdit->GetSafeHwnd())
    {
        TakeBackText(m_pEdit->GetWindowText());
        ::DestroyWindow(hEdit);
        bLive = TRUE;
    }
    m_pEdit.reset();
    m_placer.Reset();
    return bLive;
}

void CDuiEdit::CloseNativeEdit()
{
    // The window's own paints never reached the dialog's kept picture: without this, the text area
    // shows what it showed when the window opened until something else repaints it.
    if (DestroyNativeEdit())
        Repaint();
}

CString CDuiEdit::GetEditText()
{
    // While the window is open, its text is newer than m_strTitle.
    if (IsNativeEditOpen())
        TakeBackText(m_pEdit->GetWindowText());
    return m_strTitle;
}

void CDuiEdit::DoSetTitle(const CString& strTitle)
{
    m_strTitle = strTitle;
    if (!IsNativeEditOpen())
        return;
    m_pEdit->SetWindowText(strTitle);
    m_pEdit->SetSel(strTitle.GetLength(), -1);
}

// ---- visibility, disabling, focus ----------------------------------------------------------------------

void CDuiEdit::SetWindowVisible(BOOL bIsVisible)
{
    // TRUE does not reopen the edit window; that waits for the next focus or press.
    if (!bIsVisible)
        CloseNativeEdit();
}

void CDuiEdit::DoSetVisible(BOOL bIsVisible)
{
    m_bIsVisible = bIsVisible;
    if (!bIsVisible)
        SetWindowVisible(FALSE);
}

void CDuiEdit::DoSetDisable(BOOL bIsDisable)
{
    // The flags are compared as booleans, so any nonzero value equals TRUE and an unchanged state
    // returns without a repaint.
    if ((m_bIsDisable != FALSE) == (bIsDisable != FALSE))
        return;
    m_bIsDisable = bIsDisable;
    if (bIsDisable)
    {
        m_buttonState = enSmallDisable;
        m_EditState = enBoxDisable;
        CloseNativeEdit();
    }
    else
    {
        // On re-enabling, an active control returns to the down and focus looks; otherwise it
        // returns to normal.
        m_buttonState = m_bDown ? enSmallDown : enSmallNormal;
        m_EditState = m_bDown ? enBoxFocus : enBoxNormal;
    }
    Repaint();
}

BOOL CDuiEdit::ChangeFocus(BOOL bFocus)
{
    // Returns TRUE only when a drawn state changed. Opening or closing the edit window alone does
    // not count, and a read-only control changes its looks without opening one.
    if (m_bIsDisable)
        return FALSE;
    int nOldSmall = m_buttonState;
    int nOldBox = m_EditState;
    if (bFocus)
    {
        m_bDown = 1;
        m_buttonState = enSmallDown;
        m_EditState = enBoxFocus;
        OpenNativeEdit();
    }
    else
    {
        m_bDown = 0;
        m_buttonState = enSmallNormal;
        m_EditState = enBoxNormal;
        CloseNativeEdit();
    }
    if (nOldSmall == m_buttonState && nOldBox == m_EditState)
        return FALSE;
    Repaint();
    return TRUE;
}

// ---- mouse and keys ------------------------------------------------------------------------------------

BOOL CDuiEdit::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOldSmall = m_buttonState;
    int nOldBox = m_EditState;
    // Inside the control the box shows hover; a down small image keeps its look both inside and
    // outside.
    if (m_rc.PtInRect(point))
    {
        m_EditState = enBoxHover;
        if (m_buttonState != enSmallDown)
            m_buttonState = m_rcSmallImage.PtInRect(point) ? enSmallHover : enSmallNormal;
    }
    else if (m_buttonState != enSmallDown)
    {
        m_buttonState = enSmallNormal;
        m_EditState = enBoxNormal;
    }
    if (nOldSmall == m_buttonState && nOldBox == m_EditState)
        return FALSE;
    Repaint();
    return TRUE;
}

BOOL CDuiEdit::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOldSmall = m_buttonState;
    int nOldBox = m_EditState;
    WPARAM wPart = 0;
    // A press on a small image that is no button changes nothing and sends nothing. A press
    // outside resets the looks but leaves m_bDown as it is.
    if (m_rc.PtInRect(point))
    {
        if (m_rcSmallImage.PtInRect(point))
        {
            if (m_bIsSmallButton)
            {
                // Each press on the button toggles the active state, and the edit window closes.
                m_bDown = m_bDown ? 0 : 1;
                m_buttonState = m_bDown ? enSmallDown : enSmallHover;
                CloseNativeEdit();
                wPart = kSmallImagePart;
            }
        }
        else
        {
            // A press on the text area ends the active state before opening the edit window.
            if (m_bDown)
            {
                m_bDown = 0;
                m_buttonState = enSmallHover;
            }
            OpenNativeEdit();
            wPart = kTextPart;
        }
    }
    else
    {
        m_buttonState = enSmallNormal;
        m_EditState = enBoxNormal;
    }
    BOOL bChanged = nOldSmall != m_buttonState || nOldBox != m_EditState;
    if (bChanged)
        Repaint();
    // Last: the combo box opens its list on it.
    if (wPart != 0)
        SendPartMessage(wPart, 1);
    // The result tells whether the looks changed, not whether a message was sent.
    return bChanged;
}

BOOL CDuiEdit::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOldSmall = m_buttonState;
    int nOldBox = m_EditState;
    WPARAM wPart = 0;
    // A release sets no active state; it keeps the look m_bDown calls for.
    if (m_rc.PtInRect(point))
    {
        m_EditState = enBoxHover;
        if (m_rcSmallImage.PtInRect(point))
        {
            if (m_bIsSmallButton)
            {
                m_buttonState = m_bDown ? enSmallDown : enSmallHover;
                wPart = kSmallImagePart;
            }
        }
        else
        {
            m_buttonState = m_bDown ? enSmallDown : enSmallNormal;
            wPart = kTextPart;
        }
    }
    else if (!m_bDown)
    {
        m_buttonState = enSmallNormal;
        m_EditState = enBoxNormal;
    }
    BOOL bChanged = nOldSmall != m_buttonState || nOldBox != m_EditState;
    if (bChanged)
        Repaint();
    if (wPart != 0)
        SendPartMessage(wPart, 2);
    return bChanged;
}

BOOL CDuiEdit::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    // The dialog takes Enter before the edit window sees it; it arrives here and is handed on.
    if (nChar != VK_RETURN || !IsNativeEditOpen())
        return FALSE;
    ::SendMessageW(m_pEdit->GetSafeHwnd(), WM_CHAR, VK_RETURN, nFlags);
    return TRUE;
}

BOOL CDuiEdit::OnTimerTick()
{
    // Does nothing while no edit window is open.
    PlaceNativeEdit();
    return FALSE;
}
