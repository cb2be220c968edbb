/*
 * Hosts the Shockwave Flash ActiveX control: SetDefaultClsid supplies its class id,
 * OnControlCreated takes the control's IShockwaveFlash interface and sets window mode, local
 * security and script access on it, and Navigate loads and plays a movie through its Movie
 * property. The single interface reference lives in m_pFlash and is released on each new creation
 * and in the destructor. The "transparent" attribute is read only in OnControlCreated, so it must
 * be set before the control is created.
 */
#include "framework/controls/DuiFlashCtrl.h"

#include <cwchar>

#include "framework/ValueGrammar.h"
#include "framework/controls/DispatchCall.h"

const CLSID kCLSID_ShockwaveFlash = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID kIID_IShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

CDuiFlashCtrl::CDuiFlashCtrl(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent) {}

CDuiFlashCtrl::~CDuiFlashCtrl()
{
    ReleaseFlash();
}

BOOL CDuiFlashCtrl::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiActiveX::kClassTag) == 0)) ? TRUE
                                                                                                             : FALSE;
}

HRESULT CDuiFlashCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiActiveX::SetAttribute(strName, strValue, bLoading);
    // The ActiveX base handles its own attributes first; only E_FAIL, an unknown name, falls
    // through to the Flash ones.
    if (hr != E_FAIL)
        return hr;
    if (strName == L"transparent")
    {
        m_bTransparent = ParseBoolValue(strValue) ? 1 : 0;
        return 1;
    }
    return E_FAIL;
}

void CDuiFlashCtrl::ReleaseFlash()
{
    if (m_pFlash)
    {
        // The member is cleared before Release, so nothing reached during Release can see a
        // pointer that is being freed.
        IDispatch* pFlash = m_pFlash;
        m_pFlash = nullptr;
        pFlash->Release();
    }
}

void CDuiFlashCtrl::SetDefaultClsid()
{
    m_clsid = kCLSID_ShockwaveFlash;
}

void CDuiFlashCtrl::OnControlCreated(IUnknown* pUnknown)
{
    // A second creation must not keep the first control's interface.
    ReleaseFlash();
    // With no IUnknown, or a control that lacks IShockwaveFlash (such as one made through
    // "modulename"), the member ends up null and Navigate later returns S_FALSE.
    if (!pUnknown || FAILED(pUnknown->QueryInterface(kIID_IShockwaveFlash, reinterpret_cast<void**>(&m_pFlash))))
    {
        m_pFlash = nullptr;
        return;
    }
    // Failures of these calls are the control's business; the movie still plays without them.
    if (m_bTransparent)
        PutDispatchString(m_pFlash, L"WMode", L"transparent");
    CallDispatchMethod(m_pFlash, L"DisableLocalSecurity");
    PutDispatchString(m_pFlash, L"AllowScriptAccess", L"always");
}

HRESULT CDuiFlashCtrl::Navigate(const CString& strUrl)
{
    // Without the interface or with an empty url, nothing is stored and S_FALSE is returned.
    if (!m_pFlash || strUrl.IsEmpty())
        return S_FALSE;
    m_strUrl = strUrl;
    // The result is that of setting Movie; the result of Play is ignored.
    HRESULT hr = PutDispatchString(m_pFlash, L"Movie", ResolveMediaPath(strUrl));
    CallDispatchMethod(m_pFlash, L"Play");
    return hr;
}
