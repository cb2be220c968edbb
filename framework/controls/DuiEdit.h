#pragma once
// Edit box ("edit"): drawn by the framework while idle (a four-state skin background, an optional
// left image, an optional small image at the right that may act as a button, and the text, masked
// for passwords, or the grey "tip" when empty) and a real system edit window while the user types.
// The edit window opens over the text area when the control gets the focus or its text area is
// pressed, and closes when the focus leaves, the control is disabled or hidden, its panel is
// hidden, or the small image is pressed; every close copies the typed text back.
//
// Open means a live edit window: a window that could not be made leaves the control idle, and a
// window destroyed with its host (the dialog ending) hands its text over as it goes.
//
// Presses and releases are reported to the parent with the control's own id as the message code:
// wParam 1 for the small image (when it is a button), 2 for the rest; lParam 1 down, 2 up.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "framework/ControlBaseFont.h"
#include "framework/controls/ChildWindowPlacer.h"
#include "platform/Font.h"

class CEdit;

class CDuiEdit : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"edit";

    enum SmallImageState
    {
        enSmallNormal = 0,
        enSmallHover = 1,
        enSmallDown = 2,
        enSmallDisable = 3,
    };
    enum BoxState
    {
        enBoxNormal = 0,
        enBoxHover = 1,
        enBoxFocus = 2,
        enBoxDisable = 3,
    };
    // wParam of the own-id messages.
    static constexpr WPARAM kSmallImagePart = 1;
    static constexpr WPARAM kTextPart = 2;

    CDuiEdit(HWND hWnd, CDuiObject* pParent);
    CDuiEdit(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = CString(),
             BOOL bPassWord = FALSE, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiEdit() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL PtInInnerArea(CPoint point) override;
    void SetRectOnly(const CRect& rc) override;
    // FALSE closes the edit window.
    void SetWindowVisible(BOOL bIsVisible) override;
    // Hiding the control itself closes the edit window too.
    void DoSetVisible(BOOL bIsVisible) override;
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // Keeps an open edit window on its place while the enclosing panels scroll.
    BOOL OnTimerTick() override;
    // Stores the text; an open edit window shows it with the caret at the end.
    void DoSetTitle(const CString& strTitle) override;

    // The text, read through from an open edit window.
    CString GetEditText();
    void OpenNativeEdit();
    // Takes the text back and closes the edit window; the control is repainted, since the picture
    // under the window still shows the text the window opened with.
    void CloseNativeEdit();
    BOOL IsNativeEditOpen() const;
    // The open edit window, or null.
    HWND GetNativeEditWindow() const;

    BOOL SetLeftImageResource(UINT nResourceID, const CString& strType);
    BOOL SetLeftImageFile(const CString& strFile);
    BOOL SetSmallImageResource(UINT nResourceID, const CString& strType);
    BOOL SetSmallImageFile(const CString& strFile);
    BOOL SetLeftImage(const CString& strImage);
    BOOL SetSmallImage(const CString& strImage);
    BOOL IsSmallImageDown() const { return m_buttonState == enSmallDown; }

    int GetSmallImageState() const { return m_buttonState; }
    int GetBoxState() const { return m_EditState; }
    BOOL IsActive() const { return m_bDown != 0; }
    BOOL IsSmallImageButton() const { return m_bIsSmallButton; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    BOOL IsPassword() const { return m_bPassWord; }
    BOOL IsMultiLine() const { return m_bMultiLine; }
    int GetMaxChar() const { return m_nMaxChar; }
    CRect GetEditArea() const { return m_rcText; }
    CRect GetSmallImageBox() const { return m_rcSmallImage; }
    HFONT GetEditFont() const { return m_font; }
    // The window style an edit window opens with now.
    DWORD GetNativeEditStyle() const;

protected:
    // Own-id message to the parent.
    void SendPartMessage(WPARAM wPart, LPARAM lAction);
    void Repaint();
    HWND HostWindow() const;

    BOOL m_bReadOnly = FALSE;
    BYTE m_bDown = 0;  // active
    int m_buttonState = enSmallNormal;
    int m_EditState = enBoxNormal;

private:
    struct ImageSlot
    {
        std::unique_ptr<Gdiplus::Image> pImage;
        CSize sizeFrame;
        int nFrames = 0;
    };
    void ClearSlot(ImageSlot& slot, BOOL bSmall);
    BOOL AdoptSlotImage(ImageSlot& slot, Gdiplus::Image* pImage, BOOL bSmall);
    BOOL LoadSlotFile(ImageSlot& slot, const CString& strFile, BOOL bSmall);
    BOOL LoadSlotResource(ImageSlot& slot, UINT nResourceID, const CString& strType, BOOL bSmall);
    BOOL LoadSlotValue(ImageSlot& slot, const CString& strValue, BOOL bSmall);
    void DrawSlot(Gdiplus::Graphics& graphics, const ImageSlot& slot, const CRect& rcBox) const;
    void DrawEditText(Gdiplus::Graphics& graphics) const;
    void PlaceNativeEdit();
    // Takes the text a closing or destroyed edit window hands back.
    void TakeBackText(const CString& strText);
    // Takes the text back and destroys a live edit window; TRUE when there was one.
    BOOL DestroyNativeEdit();

    ImageSlot m_left;
    ImageSlot m_small;
    BOOL m_bIsSmallButton = FALSE;
    BOOL m_bPassWord = FALSE;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bWantReturn = TRUE;
    BOOL m_bAutoHScroll = FALSE;
    BOOL m_bAutoVScroll = FALSE;
    BOOL m_bNumber = FALSE;
    int m_nMaxChar = -1;
    CRect m_rcText;  // the text area
    CRect m_rcLeftImage;
    CRect m_rcSmallImage;
    Gdiplus::ARGB m_clrText = 0xFF000000;
    Gdiplus::ARGB m_clrTooltip = 0xFF000000;
    CFont m_font;
    std::unique_ptr<CEdit> m_pEdit;
    CRect m_rcEditContent;  // where the open edit window lies, in the control's coordinates
    CChildWindowPlacer m_placer;
};
