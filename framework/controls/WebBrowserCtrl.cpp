#include "framework/controls/WebBrowserCtrl.h"

#include "framework/controls/DuiWebBrowserCtrl.h"

namespace {

const DISPID kDispidFileDownload = 270;
// Events answered S_OK without effect.
const DISPID kQuietEvents[] = {102, 104, 105, 106, 108, 112, 113, 250, 251, 252, 253, 259, 273};

}  // namespace

CWebBrowserCtrl::CWebBrowserCtrl() = default;

CWebBrowserCtrl::~CWebBrowserCtrl() = default;

HRESULT STDMETHODCALLTYPE CWebBrowserCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == __uuidof(DWebBrowserEvents2) || riid == __uuidof(IDispatch))
    {
        *ppvObject = static_cast<DWebBrowserEvents2*>(this);
        AddRef();
        return S_OK;
    }
    return CActiveXCtrl::QueryInterface(riid, ppvObject);
}

ULONG STDMETHODCALLTYPE CWebBrowserCtrl::AddRef()
{
    return CActiveXCtrl::AddRef();
}

ULONG STDMETHODCALLTYPE CWebBrowserCtrl::Release()
{
    return CActiveXCtrl::Release();
}

HRESULT STDMETHODCALLTYPE CWebBrowserCtrl::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebBrowserCtrl::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebBrowserCtrl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebBrowserCtrl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                                                  VARIANT* pVarResult, EXCEPINFO*, UINT*)
{
    auto* pBrowser = dynamic_cast<CDuiWebBrowserCtrl*>(m_pOwner);
    if (pBrowser && pBrowser->IsForwardingEvents())
    {
        // The page's handler may delete or re-create the control, and with it let this site go:
        // the site holds itself for the call and touches neither itself nor the owner afterwards.
        AddRef();
        LRESULT lResult = pBrowser->SendToParent(static_cast<UINT>(dispIdMember),
                                                 reinterpret_cast<WPARAM>(pDispParams),
                                                 reinterpret_cast<LPARAM>(pVarResult));
        Release();
        return static_cast<HRESULT>(lResult);
    }
    if (dispIdMember == kDispidFileDownload)
    {
        // The first argument is the cancel flag, by reference; anything else is left alone.
        if (pDispParams && pDispParams->cArgs >= 1 && pDispParams->rgvarg &&
            pDispParams->rgvarg[0].vt == (VT_BYREF | VT_BOOL) && pDispParams->rgvarg[0].pboolVal)
            *pDispParams->rgvarg[0].pboolVal = VARIANT_FALSE;
        return S_OK;
    }
    for (DISPID dispid : kQuietEvents)
    {
        if (dispid == dispIdMember)
            return S_OK;
    }
    return E_NOTIMPL;
}
