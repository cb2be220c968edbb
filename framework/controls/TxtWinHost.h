#pragma once
// The windowless text host of one rich edit (CDuiRichEdit, its owner). The text itself, its layout,
// caret and drawing belong to the system's text services object, which the host creates from the
// rich-edit library and which calls back here for device contexts, formats, sizes and property bits.
// Also the process-wide loading of that library; DuiSystem's teardown unloads it after the dialogs
// (and with them every host) are gone. Window thread only.
//
// The text services we run on take no reference to the host: the owner's reference is the only
// one. They read the default character format only when they are created and ignore several
// change notifications, so the setters that only notify also send the format message itself.
#include <windows.h>
#include <richedit.h>
#include <textserv.h>

#include "platform/String.h"

class CDuiRichEdit;

// The interface ids, which the toolchain's libraries do not carry.
extern const IID kIID_ITextServices;  // {8D33F740-CF58-11CE-A89D-00AA006CADC5}
extern const IID kIID_ITextHost;      // {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}

// Loads "msftedit.dll", else "riched20.dll", and finds CreateTextServices; TRUE at once when the
// entry point is known. A failure is tried again at the next call.
BOOL LoadTextServicesLibrary();
// Frees the library when it is loaded and forgets module and entry point, so that a later rich
// edit loads it again. No host may be alive when this runs.
void FreeTextServicesLibrary();
// The loaded library, null when none.
HMODULE GetTextServicesModule();

// Host flags.
enum TxtHostFlag : DWORD
{
    kTxtAutoWordSel = 0x01,
    kTxtWordWrap = 0x02,
    kTxtAllowBeep = 0x04,
    kTxtRichText = 0x08,
    kTxtSaveSelection = 0x10,
    kTxtInPlaceActive = 0x20,
    kTxtTransparent = 0x40,
    kTxtTimer = 0x80,
    kTxtCapture = 0x100,
};

class CTxtWinHost : public ITextHost
{
public:
    CTxtWinHost();
    virtual ~CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Owner, formats, style, library, text services and the initial text, in that order: the text
    // services call back at once, so everything they ask is set before they are created.
    BOOL Init(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs);
    // The owner is going away: no callback reaches it any more.
    void DetachOwner() { m_pOwner = nullptr; }

    ITextServices* GetTextServices() const { return m_pServices; }
    LRESULT SendServices(UINT uMsg, WPARAM wParam, LPARAM lParam, HRESULT* phr = nullptr);

    // ---- setters; each notifies the text services ----------------------------------------------
    void SetClientRect(const RECT& rc);
    void SetFont(HFONT hFont);
    void SetColor(COLORREF clr);
    void SetMaxLength(int nLength);
    void SetReadOnly(BOOL bReadOnly);
    void SetRichTextFlag(BOOL bRich);
    void SetWordWrap(BOOL bWordWrap);
    void SetAllowBeep(BOOL bAllowBeep);
    void SetSaveSelection(BOOL bSaveSelection);
    void SetTransparent(BOOL bTransparent);
    void SetExtent(const SIZEL& size);
    void SetDefaultAlign(WORD wAlign);
    void SetDefaultLeftIndent(LONG lIndent);
    void SetAccelPos(LONG lPos);
    WCHAR SetPasswordChar(WCHAR ch);
    LONG SetSelBarWidth(LONG lWidth);
    void SetDisabled(BOOL bDisabled);
    void SetCharFormat(const CHARFORMAT2W& cf);
    void SetParaFormat(const PARAFORMAT2& pf);
    BOOL DoActivate(const RECT* prc);
    BOOL DoDeactivate();

    // ---- state ---------------------------------------------------------------------------------
    const RECT& GetClientRectangle() const { return m_rcClient; }
    const CHARFORMAT2W& GetCharFormat() const { return m_cf; }
    const PARAFORMAT2& GetParaFormat() const { return m_pf; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetFlags() const { return m_dwFlags; }
    int GetMaxLength() const { return m_nMaxLength; }
    SIZEL GetExtentSize() const { return m_sizelExtent; }
    LONG GetRefCount() const { return m_cRef; }

    // The default character format of an owner with a font (or, without one, the owner's face, size
    // and style); FALSE when no font can be made.
    static BOOL BuildCharFormat(const CDuiRichEdit* pOwner, HFONT hFont, CHARFORMAT2W& cf);
    static void BuildParaFormat(PARAFORMAT2& pf);
    // ARGB to COLORREF: red and blue exchanged, alpha dropped.
    static COLORREF ArgbToColorRef(DWORD argb);

    // ---- IUnknown --------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ---- ITextHost (the compiler's member convention, which is what the text services call) -----
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    WINBOOL TxShowScrollBar(INT fnBar, WINBOOL fShow) override;
    WINBOOL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override;
    WINBOOL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL fRedraw) override;
    WINBOOL TxSetScrollPos(INT fnBar, INT nPos, WINBOOL fRedraw) override;
    void TxInvalidateRect(LPCRECT prc, WINBOOL fMode) override;
    void TxViewChange(WINBOOL fUpdate) override;
    WINBOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
    WINBOOL TxShowCaret(WINBOOL fShow) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT idTimer, UINT uTimeout) override;
    void TxKillTimer(UINT idTimer) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate, LPRECT lprcUpdate,
                          UINT fuScroll) override;
    void TxSetCapture(WINBOOL fCapture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR hcur, WINBOOL fText) override;
    WINBOOL TxScreenToClient(LPPOINT lppt) override;
    WINBOOL TxClientToScreen(LPPOINT lppt) override;
    HRESULT TxActivate(LONG* plOldState) override;
    HRESULT TxDeactivate(LONG lNewState) override;
    HRESULT TxGetClientRect(LPRECT prc) override;
    HRESULT TxGetViewInset(LPRECT prc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override;
    COLORREF TxGetSysColor(int nIndex) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    HRESULT TxGetMaxLength(DWORD* plength) override;
    HRESULT TxGetScrollBars(DWORD* pdwScrollBar) override;
    HRESULT TxGetPasswordChar(TCHAR* pch) override;
    HRESULT TxGetAcceleratorPos(LONG* pcp) override;
    HRESULT TxGetExtent(LPSIZEL lpExtent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* pcf) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* ppf) override;
    HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    HRESULT TxNotify(DWORD iNotify, void* pv) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC himc) override;
    HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

private:
    HWND HostWindow() const;
    void NotifyBits(DWORD dwMask, DWORD dwBits);
    // The host's default character (paragraph) format also goes to the text services as a message.
    void SendDefaultCharFormat();
    void SendDefaultParaFormat();

    CDuiRichEdit* m_pOwner = nullptr;  // not owned
    LONG m_cRef = 0;
    ITextServices* m_pServices = nullptr;  // owned
    DWORD m_dwStyle = 0;
    DWORD m_dwFlags = 0;
    LONG m_lSelBarWidth = 0;
    int m_nMaxLength = 32767;
    RECT m_rcClient = {0, 0, 0, 0};
    SIZEL m_sizelExtent = {0, 0};
    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
    LONG m_lAccelPos = -1;
    WCHAR m_chPassword = 0;
};

// A new host with one reference for the owner, or null when its initialisation fails.
CTxtWinHost* CreateTxtWinHost(CDuiRichEdit* pOwner, const CREATESTRUCTW* pcs);

// The formats the host hands out have the same size on every target.
static_assert(sizeof(CHARFORMAT2W) == 116, "CHARFORMAT2W is 116 bytes");
static_assert(sizeof(PARAFORMAT2) == 188, "PARAFORMAT2 is 188 bytes");
