#pragma once
// Base of every windowless control: the control tree (parent, a first child list that is laid out,
// hit-tested and given input, and a second list of background controls drawn before it), the state
// flags, the layout from "pos", the drawing order with the per-control drawing cache, repaint
// requests, the common attributes, input dispatch with the control message codes, and the action
// hook that routes a child's messages to its action or its page handler.
//
// A control has no window: it draws into the device context of the window that hosts it (a
// CDuiDialogHost) and gets the input that window dispatches to it. Everything here runs on the
// thread that owns that window.
#include <windows.h>

#include <climits>
#include <vector>

#include "framework/DuiObject.h"
#include "framework/ValueGrammar.h"
#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/MemoryDC.h"
#include "platform/String.h"

class CDuiDialogHost;
class CPluginPanelBase;
struct IDuiHostWnd;

// Control message codes a control reports to its parent (SendToParent).
enum DuiControlMessage : UINT
{
    MSG_BUTTON_DOWN = 1,    // pressed or selected
    MSG_BUTTON_UP = 2,      // click: released over the control
    MSG_BUTTON_DBLCLK = 3,  // double click
    MSG_CHECK_TOGGLED = 4,  // a row's check box was toggled
    MSG_SCROLL_CHANGE = 5,  // position or value changed
    MSG_TAB_BUTTON = 6,     // a tab's small button
    MSG_MOUSE_MOVE = 7,     // mouse moved over the control
    MSG_MOUSE_LEAVE = 8,    // mouse left it
    MSG_MOUSE_LDOWN = 9,
    MSG_MOUSE_LUP = 10,
    MSG_MOUSE_RDOWN = 11,
    MSG_MOUSE_RUP = 12,
    MSG_KEY_DOWN = 13,
    MSG_MOUSE_RDBLCLK = 15,
    MSG_WORKER_EVENT = 16,  // a relayed worker request
};

// Posted to a dialog's window to end it with the result in wParam.
const UINT WM_DUI_END_DIALOG = WM_USER + 5;
// Notification message of menus opened by "menu:" actions.
const UINT WM_DUI_MENU_NOTIFY = WM_USER + 20;

// Key modifier codes compared with a "shortcut" (the window sets CTRL with a bitwise OR).
enum DuiKeyModifier : UINT
{
    DUI_MOD_NONE = 0,
    DUI_MOD_SHIFT = 0x10,
    DUI_MOD_CTRL = 0x11,
    DUI_MOD_ALT = 0x12,
};

class CControlBase : public CDuiObject
{
public:
    // The control factory's form: id from the control counter, defaults of an unloaded control.
    CControlBase(HWND hWnd, CDuiObject* pParent);
    // Code-built controls: the given id (the control counter is left alone), rectangle and flags;
    // sub-show follows bIsVisible and the key-down notification starts switched on.
    CControlBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                 BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bRresponse = TRUE);
    ~CControlBase() override;

    // The next id the control counter hands out (1000 upward; after 20000 it restarts at 10000).
    static UINT PeekNextControlId();

    // ---- CDuiObject ---------------------------------------------------------------------------
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Sets the rectangle (SetRectOnly) and asks the parent to repaint the union of the old and the
    // new place when visible.
    void SetRect(const CRect& rc) override;

    // ---- virtual operations of the control base, in order -----------------------------------
    virtual CDuiObject* GetParent() const { return m_pParent; }
    // The control's own picture; nothing in the base.
    virtual void DrawControl(HDC hDC, const CRect& rcUpdate);
    // Draws each visible control of the first list; TRUE.
    virtual BOOL DrawChildren(HDC hDC, const CRect& rcUpdate);
    virtual BOOL PtInInnerArea(CPoint point);
    // Marks this control and every control below it (both lists) cache-valid (TRUE) or stale.
    virtual void SetUpdate(BOOL bUpdate, COLORREF clr = 0);
    virtual void SetRectOnly(const CRect& rc);
    // Lays the control out again from its pos text against the parent's rectangle, then its
    // first-list children.
    virtual void ReapplyPos();
    // Invalidates a rectangle of the window that shows the control; nothing without one.
    virtual void Invalidate(const RECT* pRect, BOOL bErase);
    virtual void DoSetVisible(BOOL bIsVisible);
    virtual void SetSubShow(BOOL bSubShow);
    virtual BOOL IsVisibleEffective() const;
    // Controls that host a platform window show or hide it here; nothing in the base.
    virtual void SetWindowVisible(BOOL bIsVisible);
    virtual void DoSetDisable(BOOL bIsDisable);
    // Visible and the point in the rectangle (right and bottom edges excluded).
    virtual BOOL PtInControl(CPoint point) const;
    virtual BOOL FocusHostWindow();
    virtual BOOL ChangeFocus(BOOL bFocus);
    // Scrolling containers translate a window point into their content; FALSE when unchanged.
    virtual BOOL AdjustPointByScroll(CPoint& point);
    virtual BOOL CanRespond(UINT nFlags, CPoint point);
    virtual BOOL OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL SetCursorAt(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point);
    // The shortcut: code 1 then code 2 to the parent when key and modifier match "shortcut".
    virtual BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual BOOL EnableDuiMsg(const CString& strDuiMsg);
    virtual BOOL OnRButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnRButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnRButtonDblClk(UINT nFlags, CPoint point);
    virtual BOOL OnTimerTick();
    // A message this control sent reaches it here through its parent: the action value, the result
    // buttons or the page handler.
    virtual LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The plug-in object a container names for the controls inside it (see FindPluginPanel); none in
    // the base.
    virtual CPluginPanelBase* GetOuterPluginPanel() const { return nullptr; }

    // ---- tree -----------------------------------------------------------------------------------
    HWND GetHostWindowHandle() const { return m_hWnd; }
    // The nearest "dlg" up the chain; a "popup" ends the walk with null unless bThroughPopups, in
    // which case it goes on at the popup's owner control.
    CDuiDialogHost* FindHostDialog(BOOL bThroughPopups) const;
    // The nearest window ("dlg" or "popup") up the chain: the one whose input state holds this
    // control.
    CDuiDialogHost* FindHostWindow() const;
    // The outer plug-in object of the nearest "div" from this control up that has one, passing from
    // a dialog to its parent control and from a popup to its owner control; null when none has one.
    CPluginPanelBase* FindPluginPanel() const;
    CControlBase* FindControl(const CString& strName);
    CControlBase* FindControlById(UINT uID);
    BOOL RemoveControl(CControlBase* pControl);
    BOOL RemoveControlByName(UINT uID, const CString& strName);
    void AddControl(CControlBase* pControl);
    void RemoveControlsOfClass(const CString& strClass);
    void RemoveAllControls();
    const std::vector<CControlBase*>& GetControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetAreas() const { return m_vecArea; }
    CControlBase* GetCurrentChild() const { return m_pControl; }

    // ---- state and repaint ------------------------------------------------------------------
    BOOL GetVisible() const { return m_bIsVisible; }
    BOOL GetSubShow() const { return m_bSubShow; }
    BOOL GetDisable() const { return m_bIsDisable; }
    BOOL GetResponse() const { return m_bRresponse; }
    BOOL IsTabStop() const { return m_bTabStop; }
    void SetTabStop(BOOL bTabStop) { m_bTabStop = bTabStop; }
    BOOL IsCacheValid() const { return m_bUpdate; }
    BOOL IsPressedInside() const { return m_bMouseDown; }
    BOOL HasDblClk() const { return m_bDblClk; }
    void SetVisible(BOOL bIsVisible);
    void SetDisable(BOOL bIsDisable);
    void RepaintViaParent(BOOL bUpdate, BOOL bForce = FALSE);
    BOOL IsFocusControl() const;
    void SetFocus(BOOL bFocus) { ChangeFocus(bFocus); }
    void TestMainThread() const;
    // The host dialog's window (through popups), else the window of the plug-in panel found by
    // FindPluginPanel, else null.
    HWND GetHostHwnd() const;
    void ClientToScreenPoint(CPoint& point) const;
    BOOL TickAll();
    CString GetPosStr() const { return m_strPos; }
    CString GetTooltip() const { return m_strTooltip; }
    CString GetAction() const { return m_strAction; }
    void SetAction(const CString& strAction) { m_strAction = strAction; }
    void SetPosText(const CString& strPos) { m_strPos = strPos; }
    int GetImageEcm() const { return m_nImageUseECM; }

    // ---- drawing ------------------------------------------------------------------------------
    // Nothing when hidden or outside rcUpdate; otherwise DrawControl, the second list, DrawChildren.
    void Draw(HDC hDC, const CRect& rcUpdate);
    // Makes the cache DC hold a bitmap of nWidth x nHeight compatible with hDC (kept when the size
    // is unchanged) and marks the cache valid. FALSE for a size at or below 0 or when a GDI object
    // cannot be made; the cache is then empty and stays stale, and the caller draws nothing.
    BOOL PrepareMemoryDC(HDC hDC, int nWidth, int nHeight);
    // A second pair, recreated on every call; the cache-valid flag is not touched.
    BOOL PrepareSecondMemoryDC(HDC hDC, int nWidth, int nHeight);

    // ---- layout ---------------------------------------------------------------------------------
    HRESULT ApplyPos(const CString& strPos, BOOL bLoading);
    BOOL ApplyPosInRect(const CRect& rc);
    BOOL ApplyPosInRect(int nLeft, int nTop, int nRight, int nBottom)
    {
        return ApplyPosInRect(CRect(nLeft, nTop, nRight, nBottom));
    }
    // The "menupos" value: up to four items kept for the menu anchor; E_FAIL for an empty text.
    HRESULT SetMenuPosition(const CString& strMenuPos, BOOL bLoading);

    // ---- input ----------------------------------------------------------------------------------
    LRESULT SendToParent(UINT uMsg, WPARAM wParam, LPARAM lParam);
    BOOL DispatchLButtonDown(UINT nFlags, CPoint point);
    BOOL DispatchLButtonUp(UINT nFlags, CPoint point);
    BOOL DispatchLButtonDblClk(UINT nFlags, CPoint point);
    BOOL DispatchRButtonDown(UINT nFlags, CPoint point);
    BOOL DispatchRButtonUp(UINT nFlags, CPoint point);
    BOOL DispatchRButtonDblClk(UINT nFlags, CPoint point);
    BOOL DispatchMouseMove(UINT nFlags, CPoint point);
    BOOL DispatchScroll(BOOL bVertical, UINT nFlags, CPoint point);
    BOOL DispatchKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    // The tool tip calls go to the host dialog (through popups); without one to the host object of
    // the plug-in panel found by FindPluginPanel; without either nothing happens (owner 0).
    void ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc,
                     BOOL bWidthFromRect, int nTipWidth);
    void ClearTooltip();
    void SetTooltipOwner(UINT uID);
    UINT GetTooltipOwner() const;

    // Opens a popup anchored at rcAnchor (client coordinates of the host window); a popup this
    // control still has open is closed first. ClosePopup closes the open one.
    void OpenPopup(CDuiDialogHost* pPopup, const CRect& rcAnchor, UINT uMessage, BOOL bShow);
    void ClosePopup();

    CControlBase* FindNextTabStop(CControlBase* pFocusControl);
    CControlBase* FindPrevTabStop(CControlBase* pFocusControl);
    CControlBase* FindTabStopControl(CControlBase* pControl);

    LRESULT RouteToHandler(UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Shortcut as parsed from "shortcut".
    UINT GetShortcutKey() const { return m_nShortcutKey; }
    UINT GetShortcutFlag() const { return m_nShortcutFlag; }

protected:
    // The drawing pattern of the control classes: TRUE when the cache (nCacheWidth x nCacheHeight)
    // has to be rendered now, because it was stale or its size changed and it could be prepared.
    BOOL BeginCacheRender(HDC hDC, int nCacheWidth, int nCacheHeight);
    // Copies the destination pixels under the control into the cache at (xCache, 0).
    void CopyBackgroundToCache(HDC hDC, int xCache = 0);
    // Copies nWidth x nHeight of the cache from (xCache, 0) to the control's place; nothing when
    // the cache holds no picture.
    void CopyCacheToDest(HDC hDC, int xCache = 0);
    // The cache DC (null while there is none).
    HDC GetCacheDC() const { return m_memDC.GetSafeHdc(); }
    // A strip of nFrames frames of the control's size in the cache, each frame rendered only when it
    // is first shown: one more frame keeps the parent's pixels under the control as they were when
    // the strip was begun, and renderFrame(nFrame, width, height) draws frame nFrame (at nFrame *
    // width in the cache) over a copy of them. A control that is never pointed at pays for one frame
    // instead of all of them. Frame nShown goes to the parent's DC; nothing for an empty control, a
    // frame outside the strip or a strip wider than a DIB can be.
    template <class RenderFrame>
    void DrawFrameStripOnDemand(HDC hDC, int nFrames, int nShown, RenderFrame renderFrame)
    {
        int nWidth = m_rc.Width();
        int nHeight = m_rc.Height();
        long long nStripWidth = static_cast<long long>(nWidth) * (nFrames + 1);
        if (nWidth <= 0 || nHeight <= 0 || nStripWidth > INT_MAX || nShown < 0 || nShown >= nFrames)
            return;
        if (BeginCacheRender(hDC, static_cast<int>(nStripWidth), nHeight))
        {
            CopyBackgroundToCache(hDC, nFrames * nWidth);
            m_vecRenderedFrames.assign(static_cast<size_t>(nFrames), false);
        }
        if (!m_bUpdate || m_vecRenderedFrames.size() != static_cast<size_t>(nFrames))
            return;
        if (!m_vecRenderedFrames[nShown])
        {
            const int xFrame = nShown * nWidth;
            ::BitBlt(GetCacheDC(), xFrame, 0, nWidth, nHeight, GetCacheDC(), nFrames * nWidth, 0, SRCCOPY);
            // Whatever runs past the frame (a long title) stays out of its neighbours and of the kept
            // background, as when every frame was drawn in turn over the one before.
            ::IntersectClipRect(GetCacheDC(), xFrame, 0, xFrame + nWidth, nHeight);
            renderFrame(nShown, nWidth, nHeight);
            ::SelectClipRgn(GetCacheDC(), nullptr);
            m_vecRenderedFrames[nShown] = true;
        }
        CopyCacheToDest(hDC, nShown * nWidth);
    }

    // Deletes one child (either list) after every window and container pointer to it and to its
    // subtree has been dropped.
    void DestroyChild(CControlBase* pControl);
    // Drops the pointers of this container and of the hosting window into pControl's subtree.
    void ForgetSubtree(CControlBase* pControl);

    static BOOL IsWorthTesting(const CControlBase* pChild);

    // The host object of the plug-in panel found by FindPluginPanel, or null.
    IDuiHostWnd* FindPluginHostWnd() const;

protected:
    CDuiObject* m_pParent;  // not owned
    HWND m_hWnd;            // window of the dialog or popup that hosts the control
    HWND m_hNativeWnd = nullptr;
    CString m_strPos;
    BOOL m_bIsVisible = TRUE;
    BOOL m_bSubShow = TRUE;
    BOOL m_bIsDisable = FALSE;
    BOOL m_bRresponse = TRUE;
    BOOL m_bTabStop = FALSE;
    BOOL m_bDblClk = FALSE;
    BOOL m_bMouseDown = FALSE;  // the left button went down inside and is still down
    UINT m_nShortcutKey = 0;
    UINT m_nShortcutFlag = 0;
    BOOL m_bUpdate = FALSE;                 // the cache holds the current picture
    std::vector<bool> m_vecRenderedFrames;  // frames of an on-demand strip drawn since it was begun
    int m_nImageUseECM = 0;
    std::vector<CControlBase*> m_vecControl;  // first list, owned
    std::vector<CControlBase*> m_vecArea;     // second list, owned
    CControlBase* m_pControl = nullptr;       // current child, not owned
    CSize m_sizeDC;
    CBitmap m_bitmap;  // declared before the DC that selects it
    CMemoryDC m_memDC;
    CSize m_sizeDC2;
    CBitmap m_bitmap2;
    CMemoryDC m_memDC2;
    int m_nWidth = 0;
    int m_nHeight = 0;
    PosList m_menuPos;
    CString m_strTooltip;
    int m_nTipWidth = 0;
    CString m_strAction;
    int m_nTaskMsg = 0;
    CDuiDialogHost* m_pPopup = nullptr;  // open popup, not owned
    HWND m_hPopupWnd = nullptr;          // its window: the object is gone once the window is
    HCURSOR m_hCursor = nullptr;
    BOOL m_bDuiMsgMouseMove = FALSE;
    BOOL m_bDuiMsgMouseLDown = FALSE;
    BOOL m_bDuiMsgMouseLUp = FALSE;
    BOOL m_bDuiMsgMouseLDblClk = FALSE;
    BOOL m_bDuiMsgMouseRDown = FALSE;
    BOOL m_bDuiMsgMouseRUp = FALSE;
    BOOL m_bDuiMsgMouseRDblClk = FALSE;
    BOOL m_bDuiMsgKeyDown = FALSE;
    BOOL m_bMouseLeave = TRUE;  // the mouse-left notification has been sent
    int m_nProcessMsg = 1;
};
