/*
 * Implements the site that hosts one ActiveX control for a CDuiActiveX owner. The owner is set
 * through SetOwner and is asked for the host window, rectangle, visibility and OLE object. Most
 * site calls first go through OwnerState, so a missing owner answers E_UNEXPECTED and a hidden one
 * S_FALSE. In-place activation takes the control's in-place object and creates the child
 * CActiveXWnd, whose handle becomes the owner's own window. Deactivation, SetOwner(nullptr) and
 * the destructor tear these down again. One count serves every interface, and the object deletes
 * itself when that count reaches zero.
 */
#include "framework/controls/ActiveXCtrl.h"

#include <new>

#include "framework/controls/ActiveXEnum.h"
#include "framework/controls/ActiveXFrameWnd.h"
#include "framework/controls/ActiveXWnd.h"
#include "framework/controls/DuiActiveX.h"
#include "platform/HandleOwners.h"

CActiveXCtrl::CActiveXCtrl() = default;

// Tears down the child window first, while a still-set owner can be told to forget its handle,
// then drops each held reference and the accelerator table.
CActiveXCtrl::~CActiveXCtrl()
{
    DestroyChildWindow();
    if (m_pUnkSite)
        m_pUnkSite->Release();
    if (m_pViewObject)
        m_pViewObject->Release();
    if (m_pInPlaceObject)
        m_pInPlaceObject->Release();
    if (m_hAccel)
        ::DestroyAcceleratorTable(m_hAccel);
}

void CActiveXCtrl::SetOwner(CDuiActiveX* pOwner)
{
    if (!pOwner)
    {
        // The owner has let the control go. What the site still holds of the control goes now: a
        // control that keeps its frame (and through it this site) would otherwise keep itself.
        DestroyChildWindow();
        SetViewObject(nullptr);
        if (m_pInPlaceObject)
        {
            // The member is cleared before Release, so anything called back during Release finds
            // no stale pointer.
            IOleInPlaceObject* pInPlace = m_pInPlaceObject;
            m_pInPlaceObject = nullptr;
            pInPlace->Release();
        }
        m_bInPlaceActive = FALSE;
    }
    // Set last so the teardown above still reaches the departing owner, for example to clear its
    // own window handle.
    m_pOwner = pOwner;
}

// AddRef comes before Release, so passing the pointer already held does not free it in between.
void CActiveXCtrl::SetViewObject(IViewObject* pViewObject)
{
    if (pViewObject)
        pViewObject->AddRef();
    if (m_pViewObject)
        m_pViewObject->Release();
    m_pViewObject = pViewObject;
}

HRESULT CActiveXCtrl::OwnerState() const
{
    if (!m_pOwner)
        return E_UNEXPECTED;
    return m_pOwner->IsVisibleEffective() ? S_OK : S_FALSE;
}

HWND CActiveXCtrl::HostWindow() const
{
    return m_pOwner ? m_pOwner->GetHostWindow() : nullptr;
}

RECT CActiveXCtrl::ObjectRect() const
{
    // Example: an owner rectangle of (10,20,110,70) becomes (0,0,100,50) for a windowed control,
    // while a windowless one keeps host coordinates.
    CRect rc = m_pOwner ? m_pOwner->GetRect() : CRect();
    // A windowed control lives in the child window: its rectangle starts at 0, 0 there.
    if (!m_bWindowless)
        rc.OffsetRect(-rc.left, -rc.top);
    return rc;
}

// Does no work when the window already exists. A failed Init deletes the half-made wrapper, so the
// next call tries again from scratch.
HRESULT CActiveXCtrl::CreateChildWindow()
{
    if (m_pWindow)
        return S_OK;
    if (!m_pOwner)
        return E_UNEXPECTED;
    m_pWindow = new (std::nothrow) CActiveXWnd(this);
    if (!m_pWindow)
        return E_OUTOFMEMORY;
    // Parented to whatever the owner reports as its host window at this moment.
    HWND hWnd = m_pWindow->Init(HostWindow());
    if (!hWnd)
    {
        delete m_pWindow;
        m_pWindow = nullptr;
        return E_FAIL;
    }
    // From here the owner shows and moves this handle; DestroyChildWindow and OnChildWindowGone
    // clear it again.
    m_pOwner->SetOwnWindow(hWnd);
    return S_OK;
}

void CActiveXCtrl::DestroyChildWindow()
{
    // The member is cleared before destruction, so anything reached while the window dies, such as
    // OnChildWindowGone, sees no window.
    CActiveXWnd* pWindow = m_pWindow;
    m_pWindow = nullptr;
    if (!pWindow)
        return;
    HWND hWnd = pWindow->GetHWND();
    // Clears the owner's handle only while it still names this window, and leaves any other handle
    // the owner holds alone.
    if (m_pOwner && m_pOwner->GetOwnWindow() == hWnd)
        m_pOwner->SetOwnWindow(nullptr);
    pWindow->Destroy();
    delete pWindow;
}

void CActiveXCtrl::OnChildWindowGone(HWND hWnd)
{
    // The owner must never show or move a handle that may already name another window.
    if (m_pOwner && hWnd && m_pOwner->GetOwnWindow() == hWnd)
        m_pOwner->SetOwnWindow(nullptr);
}

// ---- IUnknown ------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // IUnknown and all in-place site interfaces come from the IOleInPlaceSiteWindowless base,
    // which derives from the others, so IUnknown always yields the same pointer.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IOleWindow) || riid == __uuidof(IOleInPlaceSite) ||
        riid == __uuidof(IOleInPlaceSiteEx) || riid == __uuidof(IOleInPlaceSiteWindowless))
        *ppvObject = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (riid == __uuidof(IOleClientSite))
        *ppvObject = static_cast<IOleClientSite*>(this);
    else if (riid == __uuidof(IOleControlSite))
        *ppvObject = static_cast<IOleControlSite*>(this);
    else if (riid == __uuidof(IObjectWithSite))
        *ppvObject = static_cast<IObjectWithSite*>(this);
    else if (riid == __uuidof(IOleContainer))
        *ppvObject = static_cast<IOleContainer*>(this);
    else if (riid == __uuidof(IDocHostUIHandler))
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
    if (!*ppvObject)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CActiveXCtrl::AddRef()
{
    // Not interlocked; the count is used on the window thread only.
    return static_cast<ULONG>(++m_cRef);
}

ULONG STDMETHODCALLTYPE CActiveXCtrl::Release()
{
    LONG cRef = --m_cRef;
    // Deletes the object on reaching zero; the value returned comes from the local copy, not from
    // the freed object.
    if (cRef == 0)
        delete this;
    return static_cast<ULONG>(cRef);
}

// ---- IOleClientSite ---------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SaveObject()
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetContainer(IOleContainer** ppContainer)
{
    if (!ppContainer)
        return E_POINTER;
    *ppContainer = nullptr;
    // The outer site's container is preferred. When there is no outer site, or it yields nothing,
    // the site offers its own IOleContainer.
    if (m_pUnkSite &&
        SUCCEEDED(m_pUnkSite->QueryInterface(__uuidof(IOleContainer), reinterpret_cast<void**>(ppContainer))) &&
        *ppContainer)
        return S_OK;
    return QueryInterface(__uuidof(IOleContainer), reinterpret_cast<void**>(ppContainer));
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ShowObject()
{
    if (!m_pOwner)
        return E_UNEXPECTED;
    // Draws straight onto the host window's DC, in host coordinates taken from the owner
    // rectangle. Without a view object the call just succeeds.
    CWindowDCHandle dc(HostWindow());
    if (!dc.Get())
        return E_FAIL;
    if (m_pViewObject)
    {
        CRect rc = m_pOwner->GetRect();
        RECTL rcBounds = {rc.left, rc.top, rc.right, rc.bottom};
        m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &rcBounds, nullptr, nullptr, 0);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnShowWindow(WINBOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// ---- in-place site ------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = nullptr;
    // A hidden or orphaned site returns S_FALSE or E_UNEXPECTED with *phwnd left null. Otherwise
    // the child window is created on demand, and E_FAIL reports that it could not be made.
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    if (!m_pOwner->GetOwnWindow())
        CreateChildWindow();
    *phwnd = m_pOwner->GetOwnWindow();
    return *phwnd ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ContextSensitiveHelp(WINBOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::CanInPlaceActivate()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceActivate()
{
    return OnInPlaceActivateEx(nullptr, 0);
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnUIActivate()
{
    m_bUIActive = TRUE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                         LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                         LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect || !lpFrameInfo)
        return E_POINTER;
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    if (!m_pOwner)
        return E_UNEXPECTED;
    *ppFrame = new (std::nothrow) CActiveXFrameWnd(this);
    if (!*ppFrame)
        return E_OUTOFMEMORY;
    // Both the position and the clip rectangle are the owner's full rectangle in host coordinates,
    // not ObjectRect.
    CRect rc = m_pOwner->GetRect();
    *lprcPosRect = rc;
    *lprcClipRect = rc;
    // One table for the site's life, however often the control asks.
    if (!m_hAccel)
    {
        // Made once and kept until the destructor; the frame info below always reports this one
        // entry.
        ACCEL accel = {0, 0, 0};
        m_hAccel = ::CreateAcceleratorTableW(&accel, 1);
    }
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = HostWindow();
    lpFrameInfo->haccel = m_hAccel;
    lpFrameInfo->cAccelEntries = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::Scroll(SIZE)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnUIDeactivate(WINBOOL)
{
    m_bUIActive = FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceDeactivate()
{
    return OnInPlaceDeactivateEx(TRUE);
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::DiscardUndoState()
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::DeactivateAndUndo()
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnPosRectChange(LPCRECT)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceActivateEx(WINBOOL*, DWORD dwFlags)
{
    // Locks the control running, then swaps any earlier in-place object for a new one. Windowless
    // activation asks for IOleInPlaceObjectWindowless and ignores a failed query. Windowed
    // activation needs the child window first and reports the result of its query.
    IOleObject* pControl = m_pOwner ? m_pOwner->GetOleObject() : nullptr;
    if (!pControl)
        return E_UNEXPECTED;
    ::OleLockRunning(pControl, TRUE, FALSE);
    if (m_pInPlaceObject)
    {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    HRESULT hr = S_OK;
    if (dwFlags & ACTIVATE_WINDOWLESS)
    {
        m_bWindowless = TRUE;
        pControl->QueryInterface(__uuidof(IOleInPlaceObjectWindowless), reinterpret_cast<void**>(&m_pInPlaceObject));
        // Runs before the child window is made, so CreateChildWindow parents it to the current
        // host window.
        m_pOwner->RefreshHostWindow();
        hr = CreateChildWindow();
        if (FAILED(hr))
            return hr;
    }
    else
    {
        m_bWindowless = FALSE;
        hr = CreateChildWindow();
        if (FAILED(hr))
            return hr;
        hr = pControl->QueryInterface(__uuidof(IOleInPlaceObject), reinterpret_cast<void**>(&m_pInPlaceObject));
    }
    // The rectangle comes from ObjectRect, so it is in child-window coordinates for a windowed
    // control and host coordinates for a windowless one.
    if (m_pInPlaceObject)
    {
        RECT rc = ObjectRect();
        m_pInPlaceObject->SetObjectRects(&rc, &rc);
    }
    // Example: a windowed activation whose query fails keeps its child window but reports itself
    // inactive, returning the query's error.
    m_bInPlaceActive = SUCCEEDED(hr);
    return hr;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnInPlaceDeactivateEx(WINBOOL)
{
    // Clears state in the reverse order of activation: first the flag, then the in-place object,
    // then the window.
    m_bInPlaceActive = FALSE;
    if (m_pInPlaceObject)
    {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    // The owner forgets the window with it, so it never shows a dead handle.
    DestroyChildWindow();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::RequestUIActivate()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::CanWindowlessActivate()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetCapture()
{
    if (!m_pOwner)
        return E_UNEXPECTED;
    // Reports the flag that SetCapture recorded, but only while the owner is effectively visible.
    // A hidden owner answers S_FALSE even when the control holds capture.
    return (m_pOwner->IsVisibleEffective() && m_bCaptured) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SetCapture(WINBOOL fCapture)
{
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    // Capture is taken on the host window, not the child window. Releasing it drops whatever
    // capture this thread holds.
    m_bCaptured = fCapture ? TRUE : FALSE;
    if (m_bCaptured)
        ::SetCapture(HostWindow());
    else
        ::ReleaseCapture();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetFocus()
{
    if (!m_pOwner)
        return E_UNEXPECTED;
    return (m_pOwner->IsVisibleEffective() && m_bFocused) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SetFocus(WINBOOL fFocus)
{
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    // Only gaining focus is passed on to the owner; losing it just clears the flag.
    if (fFocus)
        m_pOwner->SetFocus(TRUE);
    m_bFocused = fFocus ? TRUE : FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetDC(LPCRECT, DWORD grfFlags, HDC* phDC)
{
    if (!phDC)
        return E_POINTER;
    *phDC = nullptr;
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    *phDC = ::GetDC(HostWindow());
    if (*phDC && (grfFlags & OLEDC_PAINTBKGND))
    {
        RECT rc = ObjectRect();
        ::FillRect(*phDC, &rc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ReleaseDC(HDC hDC)
{
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    ::ReleaseDC(HostWindow(), hDC);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::InvalidateRect(LPCRECT, WINBOOL)
{
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    // Ignores the given rectangle and asks the owner to repaint through its parent. Returns E_FAIL
    // while there is no own window yet.
    if (!m_pOwner->GetOwnWindow())
        return E_FAIL;
    m_pOwner->RepaintViaParent(FALSE);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::InvalidateRgn(HRGN hRGN, WINBOOL fErase)
{
    HRESULT hr = OwnerState();
    if (hr != S_OK)
        return hr;
    return ::InvalidateRgn(HostWindow(), hRGN, fErase) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::AdjustRect(LPRECT)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    if (!m_pOwner)
        return E_UNEXPECTED;
    // Messages a windowless control leaves unhandled go to the default procedure, on behalf of the
    // host window.
    LRESULT lResult = ::DefWindowProcW(HostWindow(), msg, wParam, lParam);
    if (plResult)
        *plResult = lResult;
    return S_OK;
}

// ---- IOleControlSite -----------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnControlInfoChanged()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::LockInPlaceActive(WINBOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetExtendedControl(IDispatch** ppDisp)
{
    if (!ppDisp)
        return E_POINTER;
    *ppDisp = nullptr;
    IOleObject* pControl = m_pOwner ? m_pOwner->GetOleObject() : nullptr;
    if (!pControl)
        return E_UNEXPECTED;
    // The control's own IDispatch stands in for the extended control.
    return pControl->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(ppDisp));
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::TranslateAccelerator(MSG*, DWORD)
{
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnFocus(WINBOOL fGotFocus)
{
    m_bFocused = fGotFocus ? TRUE : FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ShowPropertyFrame()
{
    return E_NOTIMPL;
}

// ---- IObjectWithSite -------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::SetSite(IUnknown* pUnkSite)
{
    // Adds before it releases, as SetViewObject does, so setting the current site again does not
    // free it.
    if (pUnkSite)
        pUnkSite->AddRef();
    if (m_pUnkSite)
        m_pUnkSite->Release();
    m_pUnkSite = pUnkSite;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetSite(REFIID riid, void** ppvSite)
{
    if (!ppvSite)
        return E_POINTER;
    *ppvSite = nullptr;
    if (!m_pUnkSite)
        return E_FAIL;
    return m_pUnkSite->QueryInterface(riid, ppvSite);
}

// ---- IOleContainer -----------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** ppenum)
{
    if (!ppenum)
        return E_POINTER;
    *ppenum = nullptr;
    if (!m_pOwner)
        return E_UNEXPECTED;
    *ppenum = new (std::nothrow) CActiveXEnum(m_pOwner->GetOleObject());
    return *ppenum ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::LockContainer(WINBOOL fLock)
{
    // The lock is only recorded, for IsContainerLocked to report.
    m_bLocked = fLock != 0;
    return S_OK;
}

// ---- IDocHostUIHandler ---------------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    // Without an owner, E_NOTIMPL leaves the browser to its default behaviour.
    if (!m_pOwner)
        return E_NOTIMPL;
    // S_FALSE lets the browser show its own menu; S_OK tells it the menu was handled (none).
    return m_pOwner->IsContextMenuShown() ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    // Adds to the flags the caller passed in rather than replacing them. Scroll bars are turned
    // off when the owner hides them, and a dwDoubleClick of 0 selects the default double-click
    // action.
    pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    if (m_pOwner && !m_pOwner->IsScrollShown())
        pInfo->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    pInfo->dwDoubleClick = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                               IOleInPlaceUIWindow*)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::HideUI()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::UpdateUI()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::EnableModeless(WINBOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnDocWindowActivate(WINBOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::OnFrameWindowActivate(WINBOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::TranslateAccelerator(LPMSG, const GUID*, DWORD)
{
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetOptionKeyPath(LPOLESTR* pchKey, DWORD)
{
    if (pchKey)
        *pchKey = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget)
{
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::GetExternal(IDispatch** ppDispatch)
{
    if (ppDispatch)
        *ppDispatch = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut)
{
    if (ppchURLOut)
        *ppchURLOut = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CActiveXCtrl::FilterDataObject(IDataObject*, IDataObject** ppDORet)
{
    if (ppDORet)
        *ppDORet = nullptr;
    return E_NOTIMPL;
}
