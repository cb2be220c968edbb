#pragma once
// Base of the framework's popups (skin picker, menus, drop-down list): a borderless, layered
// tool-window popup owned by a top-level window (or another popup). It holds its own control tree,
// paints itself completely into a 32-bit bitmap that it hands to the system with
// UpdateLayeredWindow, closes itself when it loses activation, routes its controls' messages to the
// control that opened it and drives their animations with a 30 ms tick.
//
// Popups are created on the heap by their opener and delete themselves once their window is gone,
// but never under a handler of their own that is still running (a click whose handler runs a modal
// dialog sees the popup close meanwhile): the delete waits until that outermost handler returned.
// The destructor tells an opening dialog, so its pointer never dangles.
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/DuiDialogHost.h"
#include "framework/Timer.h"
#include "platform/Wnd.h"

namespace Gdiplus {
class Image;
}
namespace pugi {
class xml_node;
}
class CControlBase;

class CDlgPopup : public CWnd, public CTimer, public CDuiDialogHost
{
public:
    CDlgPopup();
    ~CDlgPopup() override;

    // ---- CDuiObject / CDuiDialogHost -------------------------------------------------------------
    BOOL IsClass(LPCWSTR lpszName) const override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The attribute pass; then the rectangle (0, 0, width, height), the controls and the bound
    // handler's OnInit.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    HWND GetDialogHwnd() const override { return m_hWnd; }
    CDuiObject* GetOwnerObject() const override { return m_pOwner; }
    void ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc, BOOL bWidthFromRect,
                     int nTipWidth) override;
    void ClearTooltip() override;
    BOOL CreatePopupWindow(HWND hParent, const CRect& rcScreen, UINT uMessage) override;

    // ---- creation --------------------------------------------------------------------------------
    // The window at rc (screen coordinates; "width" and "height" both set fix its size), owned by
    // hParent, with the extended styles tool window (and topmost with "topmost"). Not shown.
    BOOL Create(HWND hParent, const CRect& rc, UINT uMessageID);
    BOOL Create(HWND hParent, const CString& strImage, int nBkMode, int x, int y, int nSize, UINT uMessageID,
                int nFrameSize = 4);
    BOOL Create(HWND hParent, UINT nIDResource, int nBkMode, int x, int y, int nSize, UINT uMessageID,
                int nFrameSize = 4);
    // Loads the "popup" element of the file; TRUE even when the file or the element is missing.
    BOOL LoadXmlFile(const CString& strFileName);
    BOOL LoadXmlText(const CString& strXml);

    // The control (or object) that opened the popup; set by the opener. A link that owns nothing:
    // when that control goes first, DetachOwner clears it.
    void SetOwnerControl(CDuiObject* pOwner) { m_pOwner = pOwner; }
    virtual CDuiObject* GetOwnerControl() const { return m_pOwner; }

    // ---- popups alive (window thread) --------------------------------------------------------------
    // An object that goes (a control, a window) calls this from its destructor: every popup that
    // names it as owner forgets it and closes, so no popup ever walks to, notifies or writes into a
    // dead opener. Closing is posted: the popup may be the one whose handler deletes the owner.
    static void DetachOwner(const CDuiObject* pOwner);
    // The popups alive now that name pOwner as owner, oldest first.
    static std::vector<CDlgPopup*> FindOwnedBy(const CDuiObject* pOwner);
    // Popup objects constructed and not yet destroyed (leak checks).
    static int GetLiveCount();

    // ---- operations ------------------------------------------------------------------------------
    virtual void OnInitPopup(const CRect& rcClient);
    virtual void LoadControls(const CRect& rcClient, const pugi::xml_node& xmlNode);
    virtual void DrawContent(HDC hDC, const CRect& rcClient);
    virtual void DrawTopLayer(HDC hDC, const CRect& rcClient);
    virtual BOOL OnMouseMoveHook(CPoint point);
    virtual BOOL OnLButtonDownHook(CPoint point);
    virtual BOOL OnLButtonUpHook(CPoint point);
    virtual BOOL OnLButtonDblClkHook(CPoint point);
    virtual BOOL OnKeyDownHook(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual LRESULT ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual BOOL Close();
    virtual void RefreshAll();

    // Hands a notification to the owner: its forward-to-control operation ("dlg", "popup") or its
    // RunAction, with this popup's id.
    LRESULT NotifyOwner(UINT uMsg, WPARAM wParam, LPARAM lParam);
    CControlBase* FindControlById(UINT uID) const override;
    CControlBase* FindControlByName(const CString& strName) const;
    BOOL SetBackgroundImageFile(const CString& strFile);
    BOOL SetBackgroundImageResource(UINT nIDResource);
    BOOL SendToParentWindow(UINT uMsg, WPARAM wParam, LPARAM lParam);
    BOOL PostToParentWindow(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void SetFrameSize(int nFrameSize);
    CControlBase* FindNextTabStop();
    CControlBase* FindPrevTabStop();

    UINT GetMessageID() const { return m_uMessageID; }
    BOOL IsOpened() const { return m_bOpened; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetAreas() const { return m_vecArea; }
    // Paints now through the window's own device context.
    void PaintNow();

    static LPCWSTR GetPopupClassName();

protected:
    LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    void OnTimer(UINT uTimerID) override;

    void DrawWindow(HDC hDC);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(short zDelta, CPoint ptScreen);
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnNcActivate(BOOL bActive);
    // The mouse-move dispatch at the cursor's position (the control under it may have changed).
    void RefreshHover() override;
    BOOL LoadBackground(const CString& strValue);

    BOOL m_bOpened = FALSE;
    CDuiObject* m_pOwner = nullptr;  // not owned
    std::unique_ptr<Gdiplus::Image> m_pImage;
    CSize m_sizeBKImage;
    CPoint m_point;
    int m_nWidth = 0;
    int m_nHeight = 0;
    UINT m_uMessageID = 0;
    int m_nBkMode = 1;
    BOOL m_bAlpha = TRUE;
    int m_nTranslucent = 255;
    int m_nFrameSize = 4;
    int m_nFrameWLT = 0;
    int m_nFrameHLT = 0;
    int m_nFrameWRB = 0;
    int m_nFrameHRB = 0;
    BOOL m_bInit = FALSE;
    BOOL m_bAutoClose = TRUE;
    BOOL m_bTopMost = TRUE;
    int m_nImageUseECM = 0;
    BOOL m_bActive = FALSE;
    std::vector<CControlBase*> m_vecControl;  // owned
    std::vector<CControlBase*> m_vecArea;     // owned
    volatile UINT m_uTimerAnimation = 0;
    CString m_strXmlFile;
    CString m_strXmlContent;
};
