#pragma once
// The container side of one hosted ActiveX control: client site, in-place site (windowless
// capable), control site, object-with-site, container and document-host UI handler in one
// reference-counted object whose interfaces share one count. The owner is the CDuiActiveX that
// created the site; it clears itself here when it lets the control go, after which the site answers
// E_UNEXPECTED (or E_NOTIMPL) to what needs it. Window thread only.
//
// "No owner" answers E_UNEXPECTED; "hidden" (the owner not effectively visible) answers S_FALSE.
#include <windows.h>
#include <docobj.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <oleidl.h>

class CDuiActiveX;
class CActiveXWnd;

class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer,
                     public IDocHostUIHandler
{
public:
    CActiveXCtrl();
    virtual ~CActiveXCtrl();
    CActiveXCtrl(const CActiveXCtrl&) = delete;
    CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

    // The owner sets itself after creating the site and clears itself (null) when it lets the
    // control go; the child window goes with the owner.
    void SetOwner(CDuiActiveX* pOwner);
    CDuiActiveX* GetOwner() const { return m_pOwner; }
    // Holds one reference of the control's view object (null lets it go).
    void SetViewObject(IViewObject* pViewObject);
    IViewObject* GetViewObject() const { return m_pViewObject; }
    IOleInPlaceObject* GetInPlaceObject() const { return m_pInPlaceObject; }
    IUnknown* GetUnknown() { return static_cast<IOleClientSite*>(this); }
    BOOL IsWindowless() const { return m_bWindowless; }
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
    BOOL IsUIActive() const { return m_bUIActive; }
    BOOL HasFocus() const { return m_bFocused; }
    void SetFocusFlag(BOOL bFocused) { m_bFocused = bFocused; }
    BOOL IsCaptured() const { return m_bCaptured; }
    BOOL IsContainerLocked() const { return m_bLocked; }
    HACCEL GetAcceleratorTable() const { return m_hAccel; }
    LONG GetRefCount() const { return m_cRef; }

    // Creates the child window ("ActiveXWnd") once, as a child of the owner's host window; the
    // owner's own window becomes it. S_OK when it exists.
    HRESULT CreateChildWindow();
    // The child window is gone (destroyed by the site or with its parent).
    void OnChildWindowGone(HWND hWnd);

    // ---- IUnknown --------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ---- IOleClientSite ----------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE SaveObject() override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) override;
    HRESULT STDMETHODCALLTYPE ShowObject() override;
    HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL fShow) override;
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;

    // ---- IOleWindow, IOleInPlaceSite, IOleInPlaceSiteEx, IOleInPlaceSiteWindowless -----------------
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL fEnterMode) override;
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnUIActivate() override;
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                               LPRECT lprcPosRect, LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE scrollExtant) override;
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL fUndoable) override;
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) override;
    HRESULT STDMETHODCALLTYPE OnInPlaceActivateEx(WINBOOL* pfNoRedraw, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivateEx(WINBOOL fNoRedraw) override;
    HRESULT STDMETHODCALLTYPE RequestUIActivate() override;
    HRESULT STDMETHODCALLTYPE CanWindowlessActivate() override;
    HRESULT STDMETHODCALLTYPE GetCapture() override;
    HRESULT STDMETHODCALLTYPE SetCapture(WINBOOL fCapture) override;
    HRESULT STDMETHODCALLTYPE GetFocus() override;
    HRESULT STDMETHODCALLTYPE SetFocus(WINBOOL fFocus) override;
    HRESULT STDMETHODCALLTYPE GetDC(LPCRECT pRect, DWORD grfFlags, HDC* phDC) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC hDC) override;
    HRESULT STDMETHODCALLTYPE InvalidateRect(LPCRECT pRect, WINBOOL fErase) override;
    HRESULT STDMETHODCALLTYPE InvalidateRgn(HRGN hRGN, WINBOOL fErase) override;
    HRESULT STDMETHODCALLTYPE ScrollRect(INT dx, INT dy, LPCRECT pRectScroll, LPCRECT pRectClip) override;
    HRESULT STDMETHODCALLTYPE AdjustRect(LPRECT prc) override;
    HRESULT STDMETHODCALLTYPE OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override;

    // ---- IOleControlSite ------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override;
    HRESULT STDMETHODCALLTYPE LockInPlaceActive(WINBOOL fLock) override;
    HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** ppDisp) override;
    HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* pMsg, DWORD grfModifiers) override;
    HRESULT STDMETHODCALLTYPE OnFocus(WINBOOL fGotFocus) override;
    HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override;

    // ---- IObjectWithSite --------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) override;
    HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) override;

    // ---- IParseDisplayName, IOleContainer -----------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx* pbc, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                               IMoniker** ppmkOut) override;
    HRESULT STDMETHODCALLTYPE EnumObjects(DWORD grfFlags, IEnumUnknown** ppenum) override;
    HRESULT STDMETHODCALLTYPE LockContainer(WINBOOL fLock) override;

    // ---- IDocHostUIHandler ----------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                              IDispatch* pdispReserved) override;
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* pInfo) override;
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                                     IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                                     IOleInPlaceUIWindow* pDoc) override;
    HRESULT STDMETHODCALLTYPE HideUI() override;
    HRESULT STDMETHODCALLTYPE UpdateUI() override;
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL fEnable) override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL fActivate) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL fActivate) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                           WINBOOL fRameWindow) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) override;
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** ppDispatch) override;
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) override;
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) override;

protected:
    // S_OK when the owner is there and effectively visible; E_UNEXPECTED without owner; S_FALSE
    // while it is hidden.
    HRESULT OwnerState() const;
    HWND HostWindow() const;
    // The owner's rectangle, moved to 0, 0 for a windowed control.
    RECT ObjectRect() const;
    void DestroyChildWindow();

    LONG m_cRef = 1;
    CDuiActiveX* m_pOwner = nullptr;                // not owned
    CActiveXWnd* m_pWindow = nullptr;               // owned
    IUnknown* m_pUnkSite = nullptr;                 // one reference
    IViewObject* m_pViewObject = nullptr;           // one reference
    IOleInPlaceObject* m_pInPlaceObject = nullptr;  // one reference
    HACCEL m_hAccel = nullptr;                      // one table for every GetWindowContext
    BOOL m_bLocked = FALSE;
    BOOL m_bFocused = FALSE;
    BOOL m_bCaptured = FALSE;
    BOOL m_bUIActive = FALSE;
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bWindowless = FALSE;
};
