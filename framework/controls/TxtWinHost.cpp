/*
 * Hosts one windowless rich edit: it loads the system text services library once per process,
 * creates one text services object per host and answers that object's ITextHost callbacks from
 * cached state. Init fills the character and paragraph formats, style, flags, client rectangle and
 * extent before calling CreateTextServices, because the services query them while being created.
 * The setters update this cached state and then tell the services through OnTxPropertyBitsChange,
 * and several also send an EM_ message. Painting, focus, caret and notification callbacks go to
 * the owning CDuiRichEdit or its host window, and the host deletes itself when Release brings its
 * count to zero.
 */
#include "framework/controls/TxtWinHost.h"

#include <imm.h>

#include <cwchar>
#include <new>

#include "framework/controls/DuiRichEdit.h"
#include "platform/Font.h"
#include "platform/HandleOwners.h"

// Defined here with external linkage to match the extern declarations; Init and QueryInterface
// compare against them.
const IID kIID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID kIID_ITextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace {

// The loaded rich-edit library. Process-wide, window thread only.
class TextServicesLibrary
{
public:
    ~TextServicesLibrary() { Free(); }
    // Stops at the first library that loads. A module that loads but lacks the CreateTextServices
    // export stays loaded with m_pfnCreate null, so the next call skips LoadLibrary and only
    // retries GetProcAddress.
    BOOL Load()
    {
        if (m_pfnCreate)
            return TRUE;
        if (!m_module.IsLoaded())
            m_module.Reset(::LoadLibraryW(L"msftedit.dll"));
        if (!m_module.IsLoaded())
            m_module.Reset(::LoadLibraryW(L"riched20.dll"));
        if (!m_module.IsLoaded())
            return FALSE;
        m_pfnCreate = reinterpret_cast<PCreateTextServices>(
            reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), "CreateTextServices")));
        return m_pfnCreate ? TRUE : FALSE;
    }
    void Free()
    {
        // The entry point is cleared together with the module, so Load never hands out an address
        // into a library that is no longer held.
        m_module.Reset();
        m_pfnCreate = nullptr;
    }
    HMODULE Module() const { return m_module.Get(); }
    PCreateTextServices Entry() const { return m_pfnCreate; }

private:
    CLibraryHandle m_module;
    PCreateTextServices m_pfnCreate = nullptr;
};

// A namespace-scope object: its destructor frees the library at static teardown if
// FreeTextServicesLibrary was never called.
TextServicesLibrary g_textServices;

// The screen's pixels per logical inch along one axis (LOGPIXELSX or LOGPIXELSY); 96 when the screen
// cannot be asked.
int ScreenLogPixels(int nIndex)
{
    // Each call gets and releases its own screen DC, so a caller converting both axes asks the
    // screen twice.
    CWindowDCHandle screen(nullptr);
    return screen.Get() ? ::GetDeviceCaps(screen, nIndex) : 96;
}

// Extents are kept in HIMETRIC units (2540 per inch) and font heights in twips (1440 per inch),
// both converted from pixels through the screen's pixels per inch.
const LONG kHimetricPerInch = 2540;
const LONG kTwipsPerInch = 1440;

}  // namespace

BOOL LoadTextServicesLibrary()
{
    return g_textServices.Load();
}

void FreeTextServicesLibrary()
{
    g_textServices.Free();
}

HMODULE GetTextServicesModule()
{
    return g_textServices.Module();
}

CTxtWinHost* CreateTxtWinHost(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs)
{
    // The nothrow form yields null instead of throwing when memory runs out.
    auto* pHost = new (std::nothrow) CTxtWinHost();
    if (!pHost)
        return nullptr;
    if (!pHost->Init(pOwner, pcs))
    {
        // Init took the one reference; letting it go frees the host and what it made.
        pHost->DetachOwner();
        pHost->Release();
        return nullptr;
    }
    return pHost;
}

// ---- construction -----------------------------------------------------------------------------------

CTxtWinHost::CTxtWinHost()
{
    ::ZeroMemory(&m_cf, sizeof(m_cf));
    ::ZeroMemory(&m_pf, sizeof(m_pf));
}

CTxtWinHost::~CTxtWinHost()
{
    // Deactivation runs first. m_pServices is then cleared before the release, so any callback
    // during the release sees no services, and NotifyBits and SendServices do nothing.
    if (m_pServices)
    {
        m_pServices->OnTxInPlaceDeactivate();
        ITextServices* pServices = m_pServices;
        m_pServices = nullptr;
        pServices->Release();
    }
}

COLORREF CTxtWinHost::ArgbToColorRef(DWORD argb)
{
    // Example: 0xFF102030 gives RGB(0x10, 0x20, 0x30), which is the COLORREF 0x00302010.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

BOOL CTxtWinHost::BuildCharFormat(const CDuiRichEdit* pOwner, HFONT hFont, CHARFORMAT2W& cf)
{
    LOGFONTW lf = {};
    // With a font, its LOGFONT is used as it is. Without one, the fields start from
    // DEFAULT_GUI_FONT and are overridden by the owner's face, size and style. The font is then
    // created and read back, so the values the font mapper resolved are the ones used.
    if (hFont)
    {
        if (!::GetObjectW(hFont, sizeof(lf), &lf))
            return FALSE;
    }
    else
    {
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        CString strFace = pOwner->GetFontFace();
        wcsncpy(lf.lfFaceName, strFace.GetString(), LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        // A negative height asks for a character height of GetFontSize pixels, leaving internal
        // leading out.
        lf.lfHeight = -pOwner->GetFontSize();
        // Owner style bits: 1 is bold, 2 is italic, 4 is underline.
        int nStyle = pOwner->GetFontStyle();
        if (nStyle & 1)
            lf.lfWeight += FW_BOLD;
        if (nStyle & 2)
            lf.lfItalic = TRUE;
        if (nStyle & 4)
            lf.lfUnderline = TRUE;
        CFont font;
        if (!font.CreateFontIndirect(lf))
            return FALSE;
        ::GetObjectW(font, sizeof(lf), &lf);
    }
    ::ZeroMemory(&cf, sizeof(cf));
    cf.cbSize = sizeof(cf);
    cf.dwMask = 0xF8000007;  // bold, italic, underline, size, colour, face, offset, charset
    // Pixels to twips. Example: lfHeight -16 at 96 pixels per inch gives MulDiv(-16, -1440, 96) =
    // 240 twips, which is 12 points.
    cf.yHeight = ::MulDiv(lf.lfHeight, -kTwipsPerInch, ScreenLogPixels(LOGPIXELSY));
    cf.yOffset = 0;
    // Weight 700 (FW_BOLD) and above counts as bold; 600 does not.
    if (lf.lfWeight > 699)
        cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        cf.dwEffects |= CFE_UNDERLINE;
    cf.crTextColor = ArgbToColorRef(pOwner->GetTextColorArgb());
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
    wcsncpy(cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    cf.szFaceName[LF_FACESIZE - 1] = 0;
    return TRUE;
}

void CTxtWinHost::BuildParaFormat(PARAFORMAT2& pf)
{
    ::ZeroMemory(&pf, sizeof(pf));
    pf.cbSize = sizeof(pf);
    pf.dwMask = 0x8001003F;
    pf.wAlignment = PFA_LEFT;
    pf.cTabCount = 1;
    pf.rgxTabs[0] = 720;  // half an inch
}

BOOL CTxtWinHost::Init(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs)
{
    m_pOwner = pOwner;
    // The count is set to 1 before any early return, so the failure path in CreateTxtWinHost,
    // which always calls Release, deletes the host.
    m_cRef = 1;
    if (!pOwner || !BuildCharFormat(pOwner, nullptr, m_cf))
        return FALSE;
    BuildParaFormat(m_pf);
    m_dwStyle = ES_MULTILINE;
    if (pOwner->IsRichText())
        m_dwFlags |= kTxtRichText;
    // A zero or negative owner limit falls back to 32767, the same rule SetMaxLength uses.
    m_nMaxLength = pOwner->GetMaxChar() > 0 ? pOwner->GetMaxChar() : 32767;
    if (pcs)
    {
        // A create struct's style replaces ES_MULTILINE entirely. Word wrap is turned on only when
        // the style has neither WS_HSCROLL nor ES_AUTOHSCROLL, and never without a create struct.
        m_dwStyle = pcs->style;
        if (!(m_dwStyle & (WS_HSCROLL | ES_AUTOHSCROLL)))
            m_dwFlags |= kTxtWordWrap;
    }
    // ES_CENTER wins when both alignment styles are set.
    if (m_dwStyle & ES_CENTER)
        m_pf.wAlignment = PFA_CENTER;
    else if (m_dwStyle & ES_RIGHT)
        m_pf.wAlignment = PFA_RIGHT;
    // The text services ask for the client rectangle and the extent while they are created.
    m_rcClient = pOwner->GetTextArea();
    {
        // Example: a 300-pixel-wide area at 96 pixels per inch gives MulDiv(300, 2540, 96) = 7938,
        // since MulDiv rounds 7937.5 up.
        m_sizelExtent.cx =
            ::MulDiv(m_rcClient.right - m_rcClient.left, kHimetricPerInch, ScreenLogPixels(LOGPIXELSX));
        m_sizelExtent.cy =
            ::MulDiv(m_rcClient.bottom - m_rcClient.top, kHimetricPerInch, ScreenLogPixels(LOGPIXELSY));
    }
    // The flag is set before the services exist, so it is already on when they start calling back.
    m_dwFlags |= kTxtInPlaceActive;
    if (!LoadTextServicesLibrary())
        return FALSE;

    IUnknown* pUnknown = nullptr;
    // No outer unknown is passed, and this object serves as the ITextHost. m_cRef stays at 1 here.
    if (g_textServices.Entry()(nullptr, this, &pUnknown) != S_OK || !pUnknown)
        return FALSE;
    void* pServices = nullptr;
    HRESULT hr = pUnknown->QueryInterface(kIID_ITextServices, &pServices);
    // The IUnknown is released once the ITextServices pointer holds its own reference.
    pUnknown->Release();
    if (FAILED(hr) || !pServices)
        return FALSE;
    m_pServices = static_cast<ITextServices*>(pServices);
    // The initial text comes from the window name. If it fails, m_pServices stays set and the
    // destructor releases it.
    if (pcs && pcs->lpszName && FAILED(m_pServices->TxSetText(pcs->lpszName)))
        return FALSE;
    return TRUE;
}

// ---- helpers -----------------------------------------------------------------------------------------

HWND CTxtWinHost::HostWindow() const
{
    // Without an owner this is null, and the caret, IMM and coordinate callbacks pass that null
    // window on to Win32.
    return m_pOwner ? m_pOwner->GetHostHwnd() : nullptr;
}

void CTxtWinHost::NotifyBits(DWORD dwMask, DWORD dwBits)
{
    if (m_pServices)
        m_pServices->OnTxPropertyBitsChange(dwMask, dwBits);
}

LRESULT CTxtWinHost::SendServices(UINT uMsg, WPARAM wParam, LPARAM lParam, HRESULT* phr)
{
    LRESULT lResult = 0;
    // Without services nothing is sent: the result is 0 and *phr gets S_FALSE, so callers can tell
    // "not sent" from a handled message.
    HRESULT hr = m_pServices ? m_pServices->TxSendMessage(uMsg, wParam, lParam, &lResult) : S_FALSE;
    if (phr)
        *phr = hr;
    return lResult;
}

void CTxtWinHost::SendDefaultCharFormat()
{
    SendServices(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&m_cf));
}

void CTxtWinHost::SendDefaultParaFormat()
{
    SendServices(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&m_pf));
}

// ---- setters --------------------------------------------------------------------------------------------

void CTxtWinHost::SetClientRect(const RECT& rc)
{
    m_rcClient = rc;
    // This is the same pixel-to-HIMETRIC conversion as in Init, so the extent always follows the
    // rectangle.
    m_sizelExtent.cx = ::MulDiv(rc.right - rc.left, kHimetricPerInch, ScreenLogPixels(LOGPIXELSX));
    m_sizelExtent.cy = ::MulDiv(rc.bottom - rc.top, kHimetricPerInch, ScreenLogPixels(LOGPIXELSY));
    NotifyBits(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
    // The inset change alone does not make the text services read the new rectangle.
    NotifyBits(TXTBIT_CLIENTRECTCHANGE, TXTBIT_CLIENTRECTCHANGE);
}

void CTxtWinHost::SetFont(HFONT hFont)
{
    // A null or unreadable font leaves the format untouched. Only the fields a LOGFONT carries are
    // replaced; colour and mask are kept.
    if (!hFont)
        return;
    LOGFONTW lf = {};
    if (!::GetObjectW(hFont, sizeof(lf), &lf))
        return;
    m_cf.yHeight = ::MulDiv(lf.lfHeight, -kTwipsPerInch, ScreenLogPixels(LOGPIXELSY));
    if (lf.lfWeight > 699)
        m_cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        m_cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        m_cf.dwEffects |= CFE_UNDERLINE;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    wcsncpy(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    m_cf.szFaceName[LF_FACESIZE - 1] = 0;
    NotifyBits(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    SendDefaultCharFormat();
}

void CTxtWinHost::SetColor(COLORREF clr)
{
    m_cf.crTextColor = clr;
    NotifyBits(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    SendDefaultCharFormat();
}

void CTxtWinHost::SetMaxLength(int nLength)
{
    // Zero or a negative value restores 32767.
    m_nMaxLength = nLength > 0 ? nLength : 32767;
    NotifyBits(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
    // The text services never ask for the length again: without the limit message typing stops at
    // their own default.
    SendServices(EM_EXLIMITTEXT, 0, m_nMaxLength);
}

void CTxtWinHost::SetReadOnly(BOOL bReadOnly)
{
    // m_dwStyle is kept in step, so a later TxGetPropertyBits reports the same READONLY bit that
    // is notified here.
    if (bReadOnly)
        m_dwStyle |= ES_READONLY;
    else
        m_dwStyle &= ~static_cast<DWORD>(ES_READONLY);
    NotifyBits(TXTBIT_READONLY, bReadOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetRichTextFlag(BOOL bRich)
{
    // The flag feeds TXTBIT_RICHTEXT in TxGetPropertyBits.
    if (bRich)
        m_dwFlags |= kTxtRichText;
    else
        m_dwFlags &= ~static_cast<DWORD>(kTxtRichText);
    NotifyBits(TXTBIT_RICHTEXT, bRich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetWordWrap(BOOL bWordWrap)
{
    NotifyBits(TXTBIT_WORDWRAP, bWordWrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetAllowBeep(BOOL bAllowBeep)
{
    NotifyBits(TXTBIT_ALLOWBEEP, bAllowBeep ? TXTBIT_ALLOWBEEP : 0);
}

void CTxtWinHost::SetSaveSelection(BOOL bSaveSelection)
{
    // The flag feeds TXTBIT_SAVESELECTION in TxGetPropertyBits.
    if (bSaveSelection)
        m_dwFlags |= kTxtSaveSelection;
    else
        m_dwFlags &= ~static_cast<DWORD>(kTxtSaveSelection);
    NotifyBits(TXTBIT_SAVESELECTION, bSaveSelection ? TXTBIT_SAVESELECTION : 0);
}

void CTxtWinHost::SetTransparent(BOOL bTransparent)
{
    // TxGetBackStyle reads this flag. The notification carries no bits; it only signals that the
    // background style changed.
    if (bTransparent)
        m_dwFlags |= kTxtTransparent;
    else
        m_dwFlags &= ~static_cast<DWORD>(kTxtTransparent);
    NotifyBits(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetExtent(const SIZEL& size)
{
    // This overrides the extent that SetClientRect derives; the next SetClientRect or
    // EN_REQUESTRESIZE computes it from the rectangle again.
    m_sizelExtent = size;
    NotifyBits(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
}

void CTxtWinHost::SetDefaultAlign(WORD wAlign)
{
    // wAlign is a PFA_ value. The whole m_pf, not only the alignment, goes out in the
    // EM_SETPARAFORMAT.
    m_pf.wAlignment = wAlign;
    NotifyBits(TXTBIT_PARAFORMATCHANGE, 0);
    SendDefaultParaFormat();
}

void CTxtWinHost::SetDefaultLeftIndent(LONG lIndent)
{
    m_pf.dxOffset = lIndent;
    NotifyBits(TXTBIT_PARAFORMATCHANGE, 0);
    SendDefaultParaFormat();
}

void CTxtWinHost::SetAccelPos(LONG lPos)
{
    // TxGetAcceleratorPos serves this value; it starts at -1.
    m_lAccelPos = lPos;
    NotifyBits(TXTBIT_SHOWACCELERATOR, 0);
}

WCHAR CTxtWinHost::SetPasswordChar(WCHAR ch)
{
    // A character of 0 clears TXTBIT_USEPASSWORD. The previous character is returned so the caller
    // can restore it.
    WCHAR chOld = m_chPassword;
    m_chPassword = ch;
    NotifyBits(TXTBIT_USEPASSWORD, ch ? TXTBIT_USEPASSWORD : 0);
    return chOld;
}

LONG CTxtWinHost::SetSelBarWidth(LONG lWidth)
{
    LONG lOld = m_lSelBarWidth;
    m_lSelBarWidth = lWidth;
    // A nonzero width also sets ES_SELECTIONBAR in the style; the old width is returned.
    if (lWidth)
        m_dwStyle |= ES_SELECTIONBAR;
    else
        m_dwStyle &= ~static_cast<DWORD>(ES_SELECTIONBAR);
    NotifyBits(TXTBIT_SELBARCHANGE, TXTBIT_SELBARCHANGE);
    return lOld;
}

void CTxtWinHost::SetDisabled(BOOL bDisabled)
{
    // The mask bits and CFE_AUTOCOLOR are set on every call, so afterwards the text takes the
    // automatic colour instead of crTextColor. Only CFE_DISABLED depends on the argument.
    m_cf.dwMask |= CFM_COLOR | CFM_DISABLED;
    m_cf.dwEffects |= CFE_AUTOCOLOR | CFE_DISABLED;
    if (!bDisabled)
        m_cf.dwEffects &= ~static_cast<DWORD>(CFE_DISABLED);
    NotifyBits(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    SendDefaultCharFormat();
}

void CTxtWinHost::SetCharFormat(const CHARFORMAT2W& cf)
{
    // The format is replaced without notifying or sending. The services see it through
    // TxGetCharFormat, or when a later setter sends the default format.
    m_cf = cf;
}

void CTxtWinHost::SetParaFormat(const PARAFORMAT2& pf)
{
    m_pf = pf;
}

BOOL CTxtWinHost::DoActivate(const RECT* prc)
{
    // The flag is set before the call and cleared again when the services are missing or refuse
    // activation.
    m_dwFlags |= kTxtInPlaceActive;
    if (!m_pServices || FAILED(m_pServices->OnTxInPlaceActivate(prc)))
    {
        m_dwFlags &= ~static_cast<DWORD>(kTxtInPlaceActive);
        return FALSE;
    }
    return TRUE;
}

BOOL CTxtWinHost::DoDeactivate()
{
    // On failure the flag stays set.
    if (!m_pServices || FAILED(m_pServices->OnTxInPlaceDeactivate()))
        return FALSE;
    m_dwFlags &= ~static_cast<DWORD>(kTxtInPlaceActive);
    return TRUE;
}

// ---- IUnknown ----------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Only IUnknown and ITextHost are answered. Both return the same ITextHost pointer, with a
    // reference added.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIID_ITextHost))
    {
        *ppv = static_cast<ITextHost*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    // The decremented count is read into a local before delete, so the return value does not come
    // from freed memory.
    LONG cRef = --m_cRef;
    if (cRef == 0)
        delete this;
    return static_cast<ULONG>(cRef);
}

// ---- ITextHost -------------------------------------------------------------------------------------------

HDC CTxtWinHost::TxGetDC()
{
    // This is the screen's DC, not the host window's; TxReleaseDC releases it the same way.
    return ::GetDC(nullptr);
}

INT CTxtWinHost::TxReleaseDC(HDC hdc)
{
    return ::ReleaseDC(nullptr, hdc);
}

// No scroll bar is shown: the requests are answered without drawing anything.
WINBOOL CTxtWinHost::TxShowScrollBar(INT, WINBOOL)
{
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT, INT)
{
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT, LONG, INT, WINBOOL)
{
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT, INT, WINBOOL)
{
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT prc, WINBOOL)
{
    // A null rectangle means the whole cached client rectangle.
    if (m_pOwner)
        m_pOwner->Invalidate(prc ? prc : &m_rcClient, TRUE);
}

void CTxtWinHost::TxViewChange(WINBOOL)
{
    // Only a repaint request: the paint follows with the window's next WM_PAINT.
    if (m_pOwner && m_pOwner->OnTxViewChange())
        m_pOwner->RepaintViaParent(TRUE);
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight)
{
    return ::CreateCaret(HostWindow(), hbmp, xWidth, yHeight);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL fShow)
{
    return fShow ? ::ShowCaret(HostWindow()) : ::HideCaret(HostWindow());
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT, UINT)
{
    // No timer is made: the text services run without one.
    m_dwFlags |= kTxtTimer;
    // FALSE tells the services that no timer was made; kTxtTimer only records that one was asked
    // for.
    return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT)
{
    m_dwFlags &= ~static_cast<DWORD>(kTxtTimer);
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL fCapture)
{
    // Capture is mapped onto the owner's focus: gaining capture gives focus and losing it takes
    // focus away. No mouse capture is taken.
    if (fCapture)
        m_dwFlags |= kTxtCapture;
    else
        m_dwFlags &= ~static_cast<DWORD>(kTxtCapture);
    if (m_pOwner)
        m_pOwner->SetFocus(fCapture);
}

void CTxtWinHost::TxSetFocus()
{
    if (m_pOwner)
        m_pOwner->SetFocus(TRUE);
}

void CTxtWinHost::TxSetCursor(HCURSOR hcur, WINBOOL)
{
    ::SetCursor(hcur);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT lppt)
{
    return ::ScreenToClient(HostWindow(), lppt);
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT lppt)
{
    return ::ClientToScreen(HostWindow(), lppt);
}

HRESULT CTxtWinHost::TxActivate(LONG*)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetClientRect(LPRECT prc)
{
    if (!prc)
        return E_INVALIDARG;
    *prc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT prc)
{
    if (!prc)
        return E_INVALIDARG;
    ::SetRectEmpty(prc);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    if (!ppCF)
        return E_INVALIDARG;
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    if (!ppPF)
        return E_INVALIDARG;
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    if (!pstyle)
        return E_INVALIDARG;
    *pstyle = (m_dwFlags & kTxtTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* plength)
{
    if (!plength)
        return E_INVALIDARG;
    *plength = static_cast<DWORD>(m_nMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    if (!pdwScrollBar)
        return E_INVALIDARG;
    *pdwScrollBar = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* pch)
{
    if (!pch)
        return E_INVALIDARG;
    *pch = m_chPassword;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pcp)
{
    if (!pcp)
        return E_INVALIDARG;
    *pcp = m_lAccelPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL lpExtent)
{
    if (!lpExtent)
        return E_INVALIDARG;
    *lpExtent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*)
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    if (!pdwBits)
        return E_INVALIDARG;
    // The bits are rebuilt from m_dwStyle and m_dwFlags on every call and then cut to dwMask.
    // Example: a rich multiline control asked only for TXTBIT_RICHTEXT gets that bit alone.
    DWORD dwBits = 0;
    if (m_dwFlags & kTxtRichText)
        dwBits |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_MULTILINE)
        dwBits |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY)
        dwBits |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD)
        dwBits |= TXTBIT_USEPASSWORD;
    // The selection is hidden when the control has no focus, unless the style has ES_NOHIDESEL.
    if (!(m_dwStyle & ES_NOHIDESEL))
        dwBits |= TXTBIT_HIDESELECTION;
    if (m_dwFlags & kTxtSaveSelection)
        dwBits |= TXTBIT_SAVESELECTION;
    if (m_dwFlags & kTxtAutoWordSel)
        dwBits |= TXTBIT_AUTOWORDSEL;
    if (m_dwFlags & kTxtWordWrap)
        dwBits |= TXTBIT_WORDWRAP;
    if (m_dwFlags & kTxtAllowBeep)
        dwBits |= TXTBIT_ALLOWBEEP;
    *pdwBits = dwBits & dwMask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD iNotify, void* pv)
{
    // The request's right and bottom are used as width and height from the current top-left
    // corner. Example: a client rectangle {10,10,110,40} with a request of right 200 and bottom 50
    // becomes {10,10,210,60}.
    if (iNotify == EN_REQUESTRESIZE && pv)
    {
        const RECT& rcRequest = static_cast<const REQRESIZE*>(pv)->rc;
        RECT rc = m_rcClient;
        rc.right = rc.left + rcRequest.right;
        rc.bottom = rc.top + rcRequest.bottom;
        SetClientRect(rc);
    }
    // Every notification, resize included, then goes to the owner.
    if (m_pOwner)
        m_pOwner->OnTxNotify(iNotify, pv);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext()
{
    // The context is taken from the host window, and TxImmReleaseContext returns it to that same
    // window.
    return ::ImmGetContext(HostWindow());
}

void CTxtWinHost::TxImmReleaseContext(HIMC himc)
{
    ::ImmReleaseContext(HostWindow(), himc);
}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* lSelBarWidth)
{
    if (!lSelBarWidth)
        return E_INVALIDARG;
    *lSelBarWidth = m_lSelBarWidth;
    return S_OK;
}
