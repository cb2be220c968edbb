/*
 * Hosts the web browser ActiveX control on top of CDuiActiveX: SetDefaultClsid picks the browser
 * class, CreateSite supplies a CWebBrowserCtrl site, and OnControlReady calls ConnectEvents to
 * advise that site's DWebBrowserEvents2 sink on the browser's connection point. Each navigation or
 * query method fetches IWebBrowser2 afresh through QueryBrowser, makes one call and releases the
 * interface before returning. When no browser is there, the HRESULT methods return kNoBrowser,
 * IsBusy returns FALSE and GetLocationURL returns an empty string. The "invoke" message name sets
 * the flag that IsForwardingEvents reports.
 */
#include "framework/controls/DuiWebBrowserCtrl.h"

#include <cwchar>
#include <new>

#include "framework/controls/WebBrowserCtrl.h"

const CLSID kCLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

namespace {

// Returned when QueryBrowser finds no browser; as an HRESULT, -1 has the high bit set, so FAILED()
// is true for it.
const HRESULT kNoBrowser = static_cast<HRESULT>(-1);

}  // namespace

CDuiWebBrowserCtrl::CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent) {}

CDuiWebBrowserCtrl::~CDuiWebBrowserCtrl() = default;

BOOL CDuiWebBrowserCtrl::IsClass(LPCWSTR lpszName) const
{
    // A null name gives FALSE; the base tag also matches, so the control answers to both
    // "webbrowser" and the ActiveX host's class name.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiActiveX::kClassTag) == 0)) ? TRUE
                                                                                                             : FALSE;
}

BOOL CDuiWebBrowserCtrl::EnableDuiMsg(const CString& strDuiMsg)
{
    // Names the base accepts win; "invoke" is only checked after the base refuses the name.
    if (CDuiActiveX::EnableDuiMsg(strDuiMsg))
        return TRUE;
    if (strDuiMsg == L"invoke")
    {
        m_bForwardEvents = 1;
        return TRUE;
    }
    return FALSE;
}

void CDuiWebBrowserCtrl::SetDefaultClsid()
{
    m_clsid = kCLSID_WebBrowser;
}

CActiveXCtrl* CDuiWebBrowserCtrl::CreateSite()
{
    // std::nothrow yields null instead of throwing when the allocation fails.
    return new (std::nothrow) CWebBrowserCtrl();
}

void CDuiWebBrowserCtrl::OnControlReady()
{
    // The result is not used: a failed connection leaves events unadvised without any report.
    ConnectEvents();
}

HRESULT CDuiWebBrowserCtrl::ConnectEvents()
{
    // E_PENDING while either the control or its site does not exist yet, so a call made too early
    // changes nothing.
    if (!m_pControl || !m_pSite)
        return E_PENDING;
    IConnectionPointContainer* pContainer = nullptr;
    HRESULT hr = m_pControl->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&pContainer));
    if (FAILED(hr) || !pContainer)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    // Drops the reference kept from an earlier call before FindConnectionPoint overwrites m_pCP.
    if (m_pCP)
    {
        m_pCP->Release();
        m_pCP = nullptr;
    }
    hr = pContainer->FindConnectionPoint(__uuidof(DWebBrowserEvents2), &m_pCP);
    // The container is only needed for the lookup, so its reference is released at once, whatever
    // the lookup returned.
    pContainer->Release();
    if (FAILED(hr) || !m_pCP)
    {
        m_pCP = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    IUnknown* pSink = nullptr;
    // The site itself is the sink; if it lacks DWebBrowserEvents2, that failure is returned and
    // Advise is skipped. On success the cookie lands in m_dwEventCookie.
    hr = m_pSite->QueryInterface(__uuidof(DWebBrowserEvents2), reinterpret_cast<void**>(&pSink));
    if (SUCCEEDED(hr) && pSink)
    {
        hr = m_pCP->Advise(pSink, &m_dwEventCookie);
        pSink->Release();
    }
    return hr;
}

IWebBrowser2* CDuiWebBrowserCtrl::QueryBrowser() const
{
    IWebBrowser2* pBrowser = nullptr;
    // A failed GetControl leaves the caller nothing to release.
    if (FAILED(GetControl(__uuidof(IWebBrowser2), reinterpret_cast<void**>(&pBrowser))))
        return nullptr;
    return pBrowser;
}

HRESULT CDuiWebBrowserCtrl::Navigate(const CString& strUrl)
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return kNoBrowser;
    // The URL is copied into a BSTR and freed right after Navigate, whatever it returns; the four
    // null arguments pass no flags, target frame, post data or headers.
    BSTR bstrUrl = ::SysAllocString(strUrl.GetString());
    HRESULT hr = pBrowser->Navigate(bstrUrl, nullptr, nullptr, nullptr, nullptr);
    ::SysFreeString(bstrUrl);
    pBrowser->Release();
    return hr;
}

HRESULT CDuiWebBrowserCtrl::GoBack()
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return kNoBrowser;
    HRESULT hr = pBrowser->GoBack();
    pBrowser->Release();
    return hr;
}

HRESULT CDuiWebBrowserCtrl::GoForward()
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return kNoBrowser;
    HRESULT hr = pBrowser->GoForward();
    pBrowser->Release();
    return hr;
}

HRESULT CDuiWebBrowserCtrl::Refresh()
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return kNoBrowser;
    HRESULT hr = pBrowser->Refresh();
    pBrowser->Release();
    return hr;
}

HRESULT CDuiWebBrowserCtrl::Stop()
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return kNoBrowser;
    HRESULT hr = pBrowser->Stop();
    pBrowser->Release();
    return hr;
}

BOOL CDuiWebBrowserCtrl::IsBusy()
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return FALSE;
    VARIANT_BOOL bBusy = VARIANT_FALSE;
    // The result of get_Busy is ignored: on failure bBusy keeps VARIANT_FALSE, so the method
    // answers FALSE.
    pBrowser->get_Busy(&bBusy);
    pBrowser->Release();
    return bBusy == VARIANT_TRUE ? TRUE : FALSE;
}

CString CDuiWebBrowserCtrl::GetLocationURL()
{
    IWebBrowser2* pBrowser = QueryBrowser();
    if (!pBrowser)
        return CString();
    BSTR bstrUrl = nullptr;
    CString strUrl;
    // The CString is built with the BSTR's own length rather than by scanning for a terminator; on
    // failure or a null BSTR the string stays empty, and SysFreeString accepts the null.
    if (SUCCEEDED(pBrowser->get_LocationURL(&bstrUrl)) && bstrUrl)
        strUrl = CString(bstrUrl, static_cast<int>(::SysStringLen(bstrUrl)));
    ::SysFreeString(bstrUrl);
    pBrowser->Release();
    return strUrl;
}
