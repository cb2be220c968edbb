/*
 * Implements the in-place frame as a minimal COM object with its own reference count. It answers
 * QueryInterface for the frame interfaces, reports the host window of the site's owner, and holds
 * one reference to the active object the control announces. It accepts or declines the menu,
 * border and status requests without acting on them. The site reference taken here and the
 * active-object reference are released only in the destructor, which runs when Release brings the
 * count to zero.
 */
#include "framework/controls/ActiveXFrameWnd.h"

#include "framework/controls/ActiveXCtrl.h"
#include "framework/controls/DuiActiveX.h"

CActiveXFrameWnd::CActiveXFrameWnd(CActiveXCtrl* pSite) : m_pSite(pSite)
{
    // A null site is accepted; GetWindow then answers E_UNEXPECTED.
    if (m_pSite)
        m_pSite->AddRef();
}

CActiveXFrameWnd::~CActiveXFrameWnd()
{
    if (m_pActiveObject)
        m_pActiveObject->Release();
    if (m_pSite)
        m_pSite->Release();
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // All four interfaces are served by the one IOleInPlaceFrame pointer, since each is a base of
    // the next in that chain.
    if (riid != __uuidof(IUnknown) && riid != __uuidof(IOleWindow) && riid != __uuidof(IOleInPlaceUIWindow) &&
        riid != __uuidof(IOleInPlaceFrame))
        return E_NOINTERFACE;
    *ppvObject = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CActiveXFrameWnd::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

ULONG STDMETHODCALLTYPE CActiveXFrameWnd::Release()
{
    // The count starts at 1 from the member initializer, so the creator's first Release deletes
    // the object unless another reference was added.
    LONG cRef = --m_cRef;
    if (cRef == 0)
        delete this;
    return static_cast<ULONG>(cRef);
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = nullptr;
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    if (!pOwner)
        return E_UNEXPECTED;
    *phwnd = pOwner->GetHostWindow();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::ContextSensitiveHelp(WINBOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::GetBorder(LPRECT)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS)
{
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR)
{
    // AddRef comes before Release, so passing the object already held does not free it before it
    // is stored.
    if (pActiveObject)
        pActiveObject->AddRef();
    if (m_pActiveObject)
        m_pActiveObject->Release();
    m_pActiveObject = pActiveObject;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::RemoveMenus(HMENU)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::SetStatusText(LPCOLESTR)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::EnableModeless(WINBOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD)
{
    return S_FALSE;
}
