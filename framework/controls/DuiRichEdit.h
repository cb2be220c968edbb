#pragma once
// Rich edit ("richedit"): a windowless text field or text area. Its text is stored, laid out and
// drawn by the system's text services through its host (CTxtWinHost); the control adds a
// four-state background image, an optional image at its left edge, an optional small image at its
// right edge that can act as a button, the mapping of its attributes onto the text services, the
// keyboard input, and the own-id messages of the framework's edit control: the message code is the
// control's id, wParam 1 for the small button and 2 for the text area, lParam 1 press, 2 release.
//
// Without a host (library missing, text services refused) it draws its images, sends its messages
// and ignores text: every text operation answers its zero value. Window thread only.
#include <windows.h>
#include <gdiplus.h>
#include <richedit.h>

#include <memory>

#include "framework/controls/DuiPanel.h"

class CTxtWinHost;
struct ITextServices;
struct IDropTarget;

class CDuiRichEdit : public CDuiPanel
{
public:
    static constexpr const wchar_t* kClassTag = L"richedit";

    // States of the background (control) and of the two images (button).
    enum State
    {
        kStateNormal = 0,
        kStateHover = 1,
        kStatePressed = 2,  // the control: focused
        kStateDisabled = 3,
    };

    CDuiRichEdit(HWND hWnd, CDuiObject* pParent);
    ~CDuiRichEdit() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return L"div"; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL OnInit() override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetRectOnly(const CRect& rc) override;
    void SetWindowVisible(BOOL bIsVisible) override;
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void DoSetTitle(const CString& strTitle) override;

    // ---- callbacks of the host, in this order ------------------------------------------------------
    // S_FALSE without a host. Enter is dropped (S_OK) when "wantreturn" is off, or with Ctrl down when
    // "wantctrlreturn" is off; a passing Enter goes as WM_CHAR 13 and as the key-down itself, since
    // the text services may act on either.
    virtual HRESULT TxSendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    virtual BOOL OnTxViewChange();
    virtual void OnTxNotify(DWORD dwCode, void* pData);

    // ---- host ----------------------------------------------------------------------------------------
    // Creates the host once; FALSE when there is none afterwards.
    BOOL CreateHost();
    CTxtWinHost* GetHost() const { return m_pHost; }
    CRect GetTextArea() const { return m_rcText; }
    int GetControlState() const { return m_nControlState; }
    int GetButtonState() const { return m_nButtonState; }
    DWORD GetCreationStyle() const;

    // ---- properties of the attributes ------------------------------------------------------------------
    BOOL IsRichText() const { return m_bRich; }
    int GetMaxChar() const { return m_nMaxChar; }
    Gdiplus::ARGB GetTextColorArgb() const { return m_clrText; }
    CString GetFile() const { return m_strFile; }

    // ---- text operations (zero values without a host) ---------------------------------------------
    void SetText(const CString& strText);
    CString GetText() const;
    BOOL LoadFile(const CString& strPath);
    long GetTextLength() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    int SetSel(CHARRANGE& cr);
    int SetSel(long nStartChar, long nEndChar);
    int SetSelAll();
    int SetSelNone();
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE);
    int InsertText(long nInsertAfterChar, LPCWSTR lpstrText, BOOL bCanUndo = FALSE);
    int AppendText(LPCWSTR lpstrText, BOOL bCanUndo = FALSE);
    CString GetSelText() const;
    // Characters start to end: end -1 or past the text means the end of the text; end <= start
    // gives an empty text. GetTextRange with a buffer writes at most nBufferChars characters with
    // the terminator and returns the count copied.
    CString GetTextRange(long nStartChar, long nEndChar) const;
    int GetTextRange(long nStartChar, long nEndChar, LPWSTR pBuffer, int nBufferChars) const;
    // One line without a terminator of its own; the count the text services return ends it.
    CString GetLine(int nIndex, int nMaxLength) const;
    BOOL GetZoom(int& nNum, int& nDen) const;
    BOOL SetZoom(int nNum, int nDen);
    BOOL SetZoomOff();
    WORD GetSelectionType() const;
    BOOL GetAutoURLDetect() const;
    BOOL SetAutoURLDetect(BOOL bAutoDetect = TRUE);
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    BOOL SetLinkAndDropNotify();
    void HideSelection(BOOL bHide, BOOL bChangeStyle);
    void ScrollCaret();
    DWORD GetDefaultCharFormat(CHARFORMAT2W& cf) const;
    BOOL SetDefaultCharFormat(CHARFORMAT2W& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMAT2W& cf);
    BOOL SetWordCharFormat(CHARFORMAT2W& cf);
    DWORD GetParaFormat(PARAFORMAT2& pf) const;
    BOOL SetParaFormat(PARAFORMAT2& pf);
    BOOL Undo();
    BOOL Redo();
    void EmptyUndoBuffer();
    UINT SetUndoLimit(UINT nLimit);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    int GetLineCount() const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    int LineFromChar(long nIndex) const;
    BOOL LineScroll(int nLines, int nChars = 0);
    int CharFromPos(CPoint pt) const;
    CPoint PosFromChar(UINT nChar) const;
    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);
    void ScrollLine(BOOL bVertical, BOOL bDown);
    void ScrollPage(BOOL bVertical, BOOL bDown);
    void ScrollEnd(BOOL bVertical, BOOL bHome);
    HRESULT GetDropTarget(IDropTarget** ppDropTarget) const;

    // ---- property setters passed to the host --------------------------------------------------------
    void SetReadOnly(BOOL bReadOnly);
    void SetRich(BOOL bRich);
    void SetWordWrap(BOOL bWordWrap);
    void SetLimitText(int nLength);
    void SetTextColor(Gdiplus::ARGB clrText);
    void SetTextFont(const CString& strFace, int nSize, BOOL bBold, BOOL bUnderline, BOOL bItalic);

private:
    LRESULT Send(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HRESULT LoadSideImage(const CString& strValue, BOOL bSmall);
    CRect SmallButtonRect() const;
    BOOL SetStates(int nControlState, int nButtonState);
    void RepaintStates();
    // Key-down to character as typed, or -1 for none; bHandled tells the answer without one.
    int TranslateKey(UINT nChar, BOOL& bHandled) const;

    std::unique_ptr<Gdiplus::Image> m_pLeftImage;
    CSize m_sizeLeftImage;  // frame width, frame height
    int m_nLeftImageCount = 0;
    std::unique_ptr<Gdiplus::Image> m_pSmallImage;
    CSize m_sizeSmallImage;
    BOOL m_bSmallButton = FALSE;  // the small image is a four-state button
    int m_nSmallImageCount = 0;
    BYTE m_bLatch = 0;
    BYTE m_bButtonDown = 0;
    int m_nButtonState = kStateNormal;
    int m_nControlState = kStateNormal;
    CRect m_rcText;
    CString m_strFile;
    CTxtWinHost* m_pHost = nullptr;  // one reference
    BOOL m_bPassword = FALSE;
    BOOL m_bMultiline = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bWantCtrlReturn = TRUE;
    BOOL m_bHScrollBar = FALSE;
    BOOL m_bVScrollBar = FALSE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bReadOnly = FALSE;
    BOOL m_bNumber = FALSE;
    BOOL m_bRich = TRUE;
    BOOL m_bWordWrap = FALSE;
    Gdiplus::ARGB m_clrText = 0xFF000000;
    int m_nMaxChar = 32767;
    int m_nStartChar = -1;
    int m_nEndChar = -1;
    DWORD m_dwStyle = ES_MULTILINE;
    BYTE m_bCreated = 0;
};
