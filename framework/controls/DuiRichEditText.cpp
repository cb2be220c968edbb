// Text operations of the rich edit for page code: one message (or a pair) to the text services
// each, the zero value of the result without a host.
#include "framework/controls/DuiRichEdit.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "framework/DuiSystem.h"
#include "framework/controls/TxtWinHost.h"
#include "platform/Font.h"

namespace {

// Code page 1200 is UTF-16LE, so the lengths and copies below count UTF-16 units, not bytes.
const UINT kUnicodeCodePage = 1200;

}  // namespace

void CDuiRichEdit::SetText(const CString& strText)
{
    // The title is stored before the host check, so it is kept even when no text services exist.
    m_strTitle = strText;
    if (!m_pHost)
        return;
    // Selecting everything and replacing it swaps out the whole text in one step; FALSE keeps the
    // replacement out of the undo history.
    SetSel(0, -1);
    ReplaceSel(strText, FALSE);
}

long CDuiRichEdit::GetTextLength() const
{
    // GTL_DEFAULT with the UTF-16 code page gives the length in characters, which matches the
    // WCHAR buffer sizing in GetText.
    GETTEXTLENGTHEX gtl = {GTL_DEFAULT, kUnicodeCodePage};
    return static_cast<long>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gtl), 0));
}

CString CDuiRichEdit::GetText() const
{
    // Without a host the length is 0, so this returns an empty string before any allocation.
    long nLength = GetTextLength();
    if (nLength <= 0)
        return CString();
    // nothrow allocation: a huge text gives an empty string instead of an exception.
    std::unique_ptr<WCHAR[]> pBuffer(new (std::nothrow) WCHAR[static_cast<size_t>(nLength) + 1]);
    if (!pBuffer)
        return CString();
    // The byte count the text services expect, the terminator included.
    GETTEXTEX gt = {};
    // Example: 5 characters give a 6-WCHAR buffer and cb = 12 bytes.
    gt.cb = static_cast<DWORD>((static_cast<size_t>(nLength) + 1) * sizeof(WCHAR));
    gt.flags = GT_DEFAULT;
    gt.codepage = kUnicodeCodePage;
    long nCopied = static_cast<long>(
        Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&gt), reinterpret_cast<LPARAM>(pBuffer.get())));
    // The count is clamped to the allocated length, so an odd answer never reads past the buffer.
    nCopied = std::max(0L, std::min(nCopied, nLength));
    return CString(pBuffer.get(), static_cast<int>(nCopied));
}

BOOL CDuiRichEdit::LoadFile(const CString& strPath)
{
    // The path is recorded before any check, so GetFile reports it even when loading fails.
    m_strFile = strPath;
    if (!m_pHost)
        return FALSE;
    std::unique_ptr<BYTE[]> pData;
    // An empty file and a failed read both return FALSE with the current text untouched.
    DWORD dwSize = DuiSystem::Instance()->LoadFileData(strPath, pData);
    if (dwSize == 0 || !pData)
        return FALSE;
    // UTF-16LE without a terminator of its own, perhaps of an odd size: whole units only.
    int nUnits = static_cast<int>(std::min<DWORD>(dwSize / sizeof(WCHAR), INT_MAX - 1));
    CString strText(reinterpret_cast<const WCHAR*>(pData.get()), nUnits);
    // Replaced like SetText, but m_strTitle is not updated here.
    SetSel(0, -1);
    ReplaceSel(strText, FALSE);
    return TRUE;
}

BOOL CDuiRichEdit::GetModify() const
{
    // Only an answer of exactly 1 counts as modified.
    return Send(EM_GETMODIFY) == 1 ? TRUE : FALSE;
}

void CDuiRichEdit::SetModify(BOOL bModified)
{
    Send(EM_SETMODIFY, static_cast<WPARAM>(bModified));
}

void CDuiRichEdit::GetSel(CHARRANGE& cr) const
{
    // Zeroed first, so without a host the caller gets an empty range at 0.
    cr.cpMin = cr.cpMax = 0;
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CDuiRichEdit::GetSel(long& nStartChar, long& nEndChar) const
{
    CHARRANGE cr;
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

int CDuiRichEdit::SetSel(CHARRANGE& cr)
{
    return static_cast<int>(Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)));
}

int CDuiRichEdit::SetSel(long nStartChar, long nEndChar)
{
    CHARRANGE cr = {nStartChar, nEndChar};
    return SetSel(cr);
}

int CDuiRichEdit::SetSelAll()
{
    // The range 0 to -1 is the text services' form for the whole text.
    return SetSel(0, -1);
}

int CDuiRichEdit::SetSelNone()
{
    // A start of -1 is the text services' form for removing the selection.
    return SetSel(-1, 0);
}

void CDuiRichEdit::ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo)
{
    Send(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
}

int CDuiRichEdit::InsertText(long nInsertAfterChar, LPCWSTR lpstrText, BOOL bCanUndo)
{
    // An empty selection at the position puts the caret there, and the replace then inserts rather
    // than overwrites. The result is that of the selection message, not of the insertion.
    int nRet = SetSel(nInsertAfterChar, nInsertAfterChar);
    ReplaceSel(lpstrText, bCanUndo);
    return nRet;
}

int CDuiRichEdit::AppendText(LPCWSTR lpstrText, BOOL bCanUndo)
{
    // -1 for both ends of the empty selection is the text services' form for the end of the text.
    return InsertText(-1, lpstrText, bCanUndo);
}

CString CDuiRichEdit::GetSelText() const
{
    CHARRANGE cr;
    GetSel(cr);
    // EM_GETSELTEXT takes no buffer size, so the buffer is sized from the selection itself, plus
    // one for the terminator.
    long nLength = cr.cpMax - cr.cpMin;
    if (nLength <= 0)
        return CString();
    std::unique_ptr<WCHAR[]> pBuffer(new (std::nothrow) WCHAR[static_cast<size_t>(nLength) + 1]);
    if (!pBuffer)
        return CString();
    // Pre-terminated so that an answer of 0 still leaves a valid empty string.
    pBuffer[0] = 0;
    long nCopied = static_cast<long>(Send(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(pBuffer.get())));
    nCopied = std::max(0L, std::min(nCopied, nLength));
    return CString(pBuffer.get(), static_cast<int>(nCopied));
}

int CDuiRichEdit::GetTextRange(long nStartChar, long nEndChar, LPWSTR pBuffer, int nBufferChars) const
{
    // The terminator is written below; a missing or zero-length buffer gets nothing written at
    // all.
    if (!pBuffer || nBufferChars <= 0)
        return 0;
    pBuffer[0] = 0;
    if (!m_pHost)
        return 0;
    // The text services copy the whole text for an end of -1, whatever the buffer holds: the range
    // is resolved against the text and cut to the buffer first.
    long nLength = GetTextLength();
    // Example: text of 10, start 3, end -1 and a 5-character buffer: end becomes 10, nCount =
    // min(7, 4) = 4, range 3 to 7, terminator at index 4, and 4 is returned.
    nStartChar = std::max(0L, nStartChar);
    if (nEndChar < 0 || nEndChar > nLength)
        nEndChar = nLength;
    if (nEndChar <= nStartChar)
        return 0;
    long nCount = std::min<long>(nEndChar - nStartChar, nBufferChars - 1);
    TEXTRANGEW tr = {{nStartChar, nStartChar + nCount}, pBuffer};
    long nCopied = static_cast<long>(Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)));
    nCopied = std::max(0L, std::min(nCopied, nCount));
    // nCopied is at most nCount, which is at most nBufferChars - 1, so the terminator always lands
    // inside the buffer.
    pBuffer[nCopied] = 0;
    return static_cast<int>(nCopied);
}

CString CDuiRichEdit::GetTextRange(long nStartChar, long nEndChar) const
{
    if (!m_pHost)
        return CString();
    long nLength = GetTextLength();
    long nStart = std::max(0L, nStartChar);
    long nEnd = (nEndChar < 0 || nEndChar > nLength) ? nLength : nEndChar;
    if (nEnd <= nStart)
        return CString();
    // One more than the range, so the buffered overload never cuts it short.
    int nChars = static_cast<int>(nEnd - nStart) + 1;
    std::unique_ptr<WCHAR[]> pBuffer(new (std::nothrow) WCHAR[static_cast<size_t>(nChars)]);
    if (!pBuffer)
        return CString();
    int nCopied = GetTextRange(nStart, nEnd, pBuffer.get(), nChars);
    return CString(pBuffer.get(), nCopied);
}

CString CDuiRichEdit::GetLine(int nIndex, int nMaxLength) const
{
    if (!m_pHost || nMaxLength < 1)
        return CString();
    std::unique_ptr<WCHAR[]> pBuffer(new (std::nothrow) WCHAR[static_cast<size_t>(nMaxLength) + 1]);
    if (!pBuffer)
        return CString();
    *reinterpret_cast<WORD*>(pBuffer.get()) = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
    // The line comes without a terminator: its length is the count returned.
    int nCopied = static_cast<int>(Send(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(pBuffer.get())));
    nCopied = std::max(0, std::min(nCopied, nMaxLength));
    return CString(pBuffer.get(), nCopied);
}

BOOL CDuiRichEdit::GetZoom(int& nNum, int& nDen) const
{
    // Zeroed so that without a host the caller sees 0/0, the text services' answer for no zoom.
    nNum = nDen = 0;
    return static_cast<BOOL>(Send(EM_GETZOOM, reinterpret_cast<WPARAM>(&nNum), reinterpret_cast<LPARAM>(&nDen)));
}

BOOL CDuiRichEdit::SetZoom(int nNum, int nDen)
{
    // EM_SETZOOM takes numerator and denominator up to 64; larger values are refused here without
    // a message.
    if (nNum > 64 || nDen > 64)
        return FALSE;
    return static_cast<BOOL>(Send(EM_SETZOOM, static_cast<WPARAM>(nNum), static_cast<LPARAM>(nDen)));
}

BOOL CDuiRichEdit::SetZoomOff()
{
    // A ratio of 0/0 switches zoom off.
    return static_cast<BOOL>(Send(EM_SETZOOM, 0, 0));
}

WORD CDuiRichEdit::GetSelectionType() const
{
    return static_cast<WORD>(Send(EM_SELECTIONTYPE) & 0xFFFF);
}

BOOL CDuiRichEdit::GetAutoURLDetect() const
{
    return Send(EM_GETAUTOURLDETECT) != 0 ? TRUE : FALSE;
}

BOOL CDuiRichEdit::SetAutoURLDetect(BOOL bAutoDetect)
{
    if (!m_pHost)
        return FALSE;
    // EM_AUTOURLDETECT answers 0 on success, hence the inverted test.
    return Send(EM_AUTOURLDETECT, static_cast<WPARAM>(bAutoDetect)) == 0 ? TRUE : FALSE;
}

DWORD CDuiRichEdit::GetEventMask() const
{
    return static_cast<DWORD>(Send(EM_GETEVENTMASK));
}

DWORD CDuiRichEdit::SetEventMask(DWORD dwEventMask)
{
    return static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
}

BOOL CDuiRichEdit::SetLinkAndDropNotify()
{
    if (!m_pHost)
        return FALSE;
    // Replaces the whole event mask with just link and drop-file events.
    return SetEventMask(ENM_LINK | ENM_DROPFILES) == 0 ? TRUE : FALSE;
}

void CDuiRichEdit::HideSelection(BOOL bHide, BOOL bChangeStyle)
{
    Send(EM_HIDESELECTION, static_cast<WPARAM>(bHide), static_cast<LPARAM>(bChangeStyle));
}

void CDuiRichEdit::ScrollCaret()
{
    Send(EM_SCROLLCARET);
}

DWORD CDuiRichEdit::GetDefaultCharFormat(CHARFORMAT2W& cf) const
{
    cf.cbSize = sizeof(CHARFORMAT2W);
    // SCF_DEFAULT reads the format for new text, not for the selection.
    return static_cast<DWORD>(Send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CDuiRichEdit::SetDefaultCharFormat(CHARFORMAT2W& cf)
{
    if (!m_pHost)
        return FALSE;
    cf.cbSize = sizeof(CHARFORMAT2W);
    // Without a successful set, the host is left as it was.
    if (!Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)))
        return FALSE;
    CHARFORMAT2W cfSelection = {};
    // Reads the selection format back after the change and hands it to the host, so the host's
    // copy follows what the text services now use.
    GetSelectionCharFormat(cfSelection);
    m_pHost->SetCharFormat(cfSelection);
    return TRUE;
}

DWORD CDuiRichEdit::GetSelectionCharFormat(CHARFORMAT2W& cf) const
{
    cf.cbSize = sizeof(CHARFORMAT2W);
    return static_cast<DWORD>(Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CDuiRichEdit::SetSelectionCharFormat(CHARFORMAT2W& cf)
{
    cf.cbSize = sizeof(CHARFORMAT2W);
    return static_cast<BOOL>(Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

BOOL CDuiRichEdit::SetWordCharFormat(CHARFORMAT2W& cf)
{
    cf.cbSize = sizeof(CHARFORMAT2W);
    // SCF_WORD widens the change from the selection to the word around it.
    return static_cast<BOOL>(Send(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&cf)));
}

DWORD CDuiRichEdit::GetParaFormat(PARAFORMAT2& pf) const
{
    pf.cbSize = sizeof(PARAFORMAT2);
    return static_cast<DWORD>(Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

BOOL CDuiRichEdit::SetParaFormat(PARAFORMAT2& pf)
{
    if (!m_pHost)
        return FALSE;
    pf.cbSize = sizeof(PARAFORMAT2);
    if (!Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)))
        return FALSE;
    // The host gets the same paragraph format only after the text services accepted it.
    m_pHost->SetParaFormat(pf);
    return TRUE;
}

BOOL CDuiRichEdit::Undo()
{
    // Only an answer of exactly 1 counts as success; Redo is the same.
    return Send(EM_UNDO) == 1 ? TRUE : FALSE;
}

BOOL CDuiRichEdit::Redo()
{
    return Send(EM_REDO) == 1 ? TRUE : FALSE;
}

void CDuiRichEdit::EmptyUndoBuffer()
{
    Send(EM_EMPTYUNDOBUFFER);
}

UINT CDuiRichEdit::SetUndoLimit(UINT nLimit)
{
    return static_cast<UINT>(Send(EM_SETUNDOLIMIT, nLimit));
}

void CDuiRichEdit::Clear()
{
    Send(WM_CLEAR);
}

void CDuiRichEdit::Copy()
{
    Send(WM_COPY);
}

void CDuiRichEdit::Cut()
{
    Send(WM_CUT);
}

void CDuiRichEdit::Paste()
{
    Send(WM_PASTE);
}

int CDuiRichEdit::GetLineCount() const
{
    return static_cast<int>(Send(EM_GETLINECOUNT));
}

int CDuiRichEdit::LineIndex(int nLine) const
{
    // -1 asks for the line holding the caret; LineLength's -1 is handled by the text services in
    // the same message family.
    return static_cast<int>(Send(EM_LINEINDEX, static_cast<WPARAM>(nLine)));
}

int CDuiRichEdit::LineLength(int nLine) const
{
    return static_cast<int>(Send(EM_LINELENGTH, static_cast<WPARAM>(nLine)));
}

int CDuiRichEdit::LineFromChar(long nIndex) const
{
    return static_cast<int>(Send(EM_EXLINEFROMCHAR, 0, nIndex));
}

BOOL CDuiRichEdit::LineScroll(int nLines, int nChars)
{
    // EM_LINESCROLL takes characters in wParam and lines in lParam, the reverse of this method's
    // parameter order.
    return Send(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines) == 1 ? TRUE : FALSE;
}

int CDuiRichEdit::CharFromPos(CPoint pt) const
{
    POINTL ptl = {pt.x, pt.y};
    return static_cast<int>(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&ptl)));
}

CPoint CDuiRichEdit::PosFromChar(UINT nChar) const
{
    POINTL ptl = {0, 0};
    // The rich edit form of EM_POSFROMCHAR takes the output point in wParam and the character
    // index in lParam.
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&ptl), nChar);
    return CPoint(ptl.x, ptl.y);
}

long CDuiRichEdit::StreamIn(int nFormat, EDITSTREAM& es)
{
    return static_cast<long>(Send(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

long CDuiRichEdit::StreamOut(int nFormat, EDITSTREAM& es)
{
    return static_cast<long>(Send(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

void CDuiRichEdit::ScrollLine(BOOL bVertical, BOOL bDown)
{
    Send(bVertical ? WM_VSCROLL : WM_HSCROLL, bDown ? SB_LINEDOWN : SB_LINEUP);
}

void CDuiRichEdit::ScrollPage(BOOL bVertical, BOOL bDown)
{
    Send(bVertical ? WM_VSCROLL : WM_HSCROLL, bDown ? SB_PAGEDOWN : SB_PAGEUP);
}

void CDuiRichEdit::ScrollEnd(BOOL bVertical, BOOL bHome)
{
    // bHome chooses the top (or left) end; FALSE goes to the bottom (or right).
    Send(bVertical ? WM_VSCROLL : WM_HSCROLL, bHome ? SB_TOP : SB_BOTTOM);
}

HRESULT CDuiRichEdit::GetDropTarget(IDropTarget** ppDropTarget) const
{
    if (!ppDropTarget)
        return E_POINTER;
    *ppDropTarget = nullptr;
    // *ppDropTarget is cleared first, so an S_FALSE answer without text services leaves no stale
    // pointer.
    ITextServices* pServices = m_pHost ? m_pHost->GetTextServices() : nullptr;
    return pServices ? pServices->TxGetDropTarget(ppDropTarget) : S_FALSE;
}

// ---- property setters ----------------------------------------------------------------------------------------

void CDuiRichEdit::SetReadOnly(BOOL bReadOnly)
{
    // Each setter stores its field even without a host, so the getters still report it.
    m_bReadOnly = bReadOnly;
    if (m_pHost)
        m_pHost->SetReadOnly(bReadOnly);
}

void CDuiRichEdit::SetRich(BOOL bRich)
{
    m_bRich = bRich;
    if (m_pHost)
        m_pHost->SetRichTextFlag(bRich);
}

void CDuiRichEdit::SetWordWrap(BOOL bWordWrap)
{
    m_bWordWrap = bWordWrap;
    if (m_pHost)
        m_pHost->SetWordWrap(bWordWrap);
}

void CDuiRichEdit::SetLimitText(int nLength)
{
    m_nMaxChar = nLength;
    if (m_pHost)
        m_pHost->SetMaxLength(nLength);
}

void CDuiRichEdit::SetTextColor(Gdiplus::ARGB clrText)
{
    m_clrText = clrText;
    if (m_pHost)
        m_pHost->SetColor(CTxtWinHost::ArgbToColorRef(clrText));
}

void CDuiRichEdit::SetTextFont(const CString& strFace, int nSize, BOOL bBold, BOOL bUnderline, BOOL bItalic)
{
    // Unlike the setters above, nothing is stored without a host.
    if (!m_pHost)
        return;
    LOGFONTW lf = {};
    // A negative height asks for the character height rather than the cell height.
    lf.lfHeight = -nSize;
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = bUnderline ? TRUE : FALSE;
    lf.lfItalic = bItalic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf is zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name stays
    // terminated even when too long.
    wcsncpy(lf.lfFaceName, strFace.GetString(), LF_FACESIZE - 1);
    CFont font;
    if (font.CreateFontIndirect(lf))
        m_pHost->SetFont(font);
}
