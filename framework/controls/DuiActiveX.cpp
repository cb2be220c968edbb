/*
 * Hosts one ActiveX control. Attributes store the CLSID, module, URL and flags, and the first
 * SetRectOnly (or a CLSID set without delay) runs CreateControl. CreateControl makes the object,
 * builds a CActiveXCtrl site, initialises and activates it in place, and then gives derived hosts
 * OnControlReady and Navigate. ReleaseControl undoes all of this in reverse order, and it runs
 * before every new creation and in the destructor.
 */
#include "framework/controls/DuiActiveX.h"

#include <cwchar>
#include <new>

#include "framework/DuiDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ActiveXCtrl.h"
#include "platform/HandleOwners.h"

namespace {

// In-process server, in-process handler, local server and remote server.
const DWORD kClassContext = 23;
// ProgIDs are read up to this many characters.
const int kMaxProgIdChars = 99;

using DllGetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);

bool IsNullGuid(const GUID& guid)
{
    return guid == GUID_NULL;
}

}  // namespace

// The CLSID starts null, which SetClsid and the "delaycreate" handler read as "nothing to create
// yet".
CDuiActiveX::CDuiActiveX(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent),
                                                           m_clsid(GUID_NULL) {}

CDuiActiveX::~CDuiActiveX()
{
    ReleaseControl();
}

BOOL CDuiActiveX::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HWND CDuiActiveX::GetHostWindow() const
{
    // Falls back to the dialog's window while this control has no window of its own.
    return m_hWnd ? m_hWnd : GetHostHwnd();
}

HWND CDuiActiveX::RefreshHostWindow()
{
    if (HWND hWnd = GetHostHwnd())
        m_hWnd = hWnd;
    return m_hWnd;
}

// ---- attributes ---------------------------------------------------------------------------------------

HRESULT CDuiActiveX::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    // Only names the base class does not handle (E_FAIL) are looked at here.
    if (hr != E_FAIL)
        return hr;
    if (strName == L"clsid")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        CLSID clsid = GUID_NULL;
        // A value starting with a brace is parsed as a CLSID string; anything else is a ProgID cut
        // to 99 characters.
        HRESULT hrParse = strValue[0] == L'{' ? ::CLSIDFromString(strValue.GetString(), &clsid)
                                              : ::CLSIDFromProgID(strValue.Left(kMaxProgIdChars).GetString(), &clsid);
        // A text that names no class leaves the CLSID as it is; creation at "pos" then fails and is
        // logged.
        if (FAILED(hrParse))
            clsid = GUID_NULL;
        SetClsid(clsid);
        return bLoading ? 1 : 0;
    }
    if (strName == L"modulename")
    {
        m_strModuleName = strValue;
        ExpandStringRefs(m_strModuleName);
        return 1;
    }
    if (strName == L"url")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        m_strUrl = strValue;
        // Before a site exists the URL is only stored; CreateControl navigates to it once the
        // control is ready.
        if (m_pSite)
            Navigate(m_strUrl);
        return bLoading ? 1 : 0;
    }
    if (strName == L"delaycreate")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        BYTE bDelay = strValue == L"true" ? 1 : 0;
        // Switching delay off creates the control at once, but only when creation was deferred,
        // not yet tried and a CLSID is set.
        if (!bDelay && m_bDelayCreate && !m_bCreated && !IsNullGuid(m_clsid))
        {
            m_bDelayCreate = 0;
            CreateControl();
        }
        m_bDelayCreate = bDelay;
        return bLoading ? 1 : 0;
    }
    if (strName == L"show-contextmenu")
    {
        m_bShowContextMenu = ParseBoolValue(strValue) ? 1 : 0;
        return 1;
    }
    if (strName == L"show-scroll")
    {
        m_bShowScroll = ParseBoolValue(strValue) ? 1 : 0;
        return 1;
    }
    return E_FAIL;
}

BOOL CDuiActiveX::SetClsid(const CLSID& clsid)
{
    if (IsNullGuid(clsid))
        return FALSE;
    m_clsid = clsid;
    // Clearing the attempt flag lets the next SetRectOnly create the control for the new CLSID
    // when creation is delayed.
    m_bCreated = 0;
    if (!m_bDelayCreate)
        CreateControl();
    return TRUE;
}

CString CDuiActiveX::ResolveMediaPath(const CString& strValue)
{
    CString strPath = strValue;
    if (strPath.Find(L"skin:") == 0)
        strPath = DuiSystem::Instance()->ResolveSkin(strPath);
    // For example "movie.swf" gets the resource root in front, while "C:\movie.swf" keeps its
    // drive colon and is left as written.
    if (strPath.Find(L'.') >= 0 && strPath.Find(L':') < 0)
        strPath = DuiSystem::GetResourceRoot() + strPath;
    return strPath;
}

// ---- the virtual operations of the plain host -------------------------------------------------------------

void CDuiActiveX::SetDefaultClsid() {}

void CDuiActiveX::OnControlCreated(IUnknown*) {}

CActiveXCtrl* CDuiActiveX::CreateSite()
{
    return new (std::nothrow) CActiveXCtrl();
}

void CDuiActiveX::OnControlReady() {}

HRESULT CDuiActiveX::Navigate(const CString&)
{
    return S_OK;
}

// ---- creation and release ------------------------------------------------------------------------------------

BOOL CDuiActiveX::CreateControl()
{
    ReleaseControl();
    // The attempt is marked before anything can fail, so SetRectOnly does not retry a failed
    // creation on every layout.
    m_bCreated = 1;
    // Derived hosts fix their CLSID here, before it is used.
    SetDefaultClsid();

    IUnknown* pUnknown = nullptr;
    if (!m_strModuleName.IsEmpty())
    {
        // The module stays loaded for the life of the process: its objects may outlive this host.
        if (HMODULE hModule = ::LoadLibraryW(m_strModuleName))
        {
            // The module's class factory is asked directly, so the class does not need to be
            // registered.
            auto pfnGetClassObject = reinterpret_cast<DllGetClassObjectFn>(
                reinterpret_cast<void*>(::GetProcAddress(hModule, "DllGetClassObject")));
            IClassFactory* pFactory = nullptr;
            if (pfnGetClassObject &&
                SUCCEEDED(pfnGetClassObject(m_clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&pFactory))) &&
                pFactory)
            {
                if (FAILED(pFactory->CreateInstance(nullptr, __uuidof(IOleObject), reinterpret_cast<void**>(&pUnknown))))
                    pUnknown = nullptr;
                pFactory->Release();
            }
        }
    }
    // CoCreateInstance is used when no module was given or the module produced nothing; only this
    // path calls OnControlCreated.
    if (!pUnknown)
    {
        HRESULT hr = ::CoCreateInstance(m_clsid, nullptr, kClassContext, __uuidof(IOleControl),
                                        reinterpret_cast<void**>(&pUnknown));
        if (FAILED(hr) || !pUnknown)
        {
            pUnknown = nullptr;
            wchar_t szClsid[40] = {};
            ::StringFromGUID2(m_clsid, szClsid, 40);
            DuiSystem::WriteLog(DUILOG_ERROR, L"CoCreateInstance %s failed", szClsid);
        }
        OnControlCreated(pUnknown);
        if (!pUnknown)
            return FALSE;
    }
    // m_pControl gets its own reference, and the creation reference is dropped.
    pUnknown->QueryInterface(__uuidof(IOleObject), reinterpret_cast<void**>(&m_pControl));
    pUnknown->Release();
    if (!m_pControl)
        return FALSE;

    m_pSite = CreateSite();
    if (!m_pSite)
        return FALSE;
    m_pSite->SetOwner(this);
    IOleClientSite* pClientSite = static_cast<IOleClientSite*>(m_pSite);

    DWORD dwMiscStatus = 0;
    m_pControl->GetMiscStatus(DVASPECT_CONTENT, &dwMiscStatus);
    // Controls flagged OLEMISC_SETCLIENTSITEFIRST get their site before InitNew; all others get it
    // after.
    if (dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST)
        m_pControl->SetClientSite(pClientSite);
    IPersistStreamInit* pPersist = nullptr;
    if (SUCCEEDED(m_pControl->QueryInterface(__uuidof(IPersistStreamInit), reinterpret_cast<void**>(&pPersist))) &&
        pPersist)
    {
        HRESULT hrInit = pPersist->InitNew();
        pPersist->Release();
        if (FAILED(hrInit))
            return FALSE;
    }
    if (!(dwMiscStatus & OLEMISC_SETCLIENTSITEFIRST))
        m_pControl->SetClientSite(pClientSite);

    IViewObject* pView = nullptr;
    // The richest view interface is preferred: IViewObjectEx, then IViewObject2, then IViewObject.
    if (FAILED(m_pControl->QueryInterface(__uuidof(IViewObjectEx), reinterpret_cast<void**>(&pView))) &&
        FAILED(m_pControl->QueryInterface(__uuidof(IViewObject2), reinterpret_cast<void**>(&pView))) &&
        FAILED(m_pControl->QueryInterface(__uuidof(IViewObject), reinterpret_cast<void**>(&pView))))
        pView = nullptr;
    m_pSite->SetViewObject(pView);
    BOOL bHasView = pView != nullptr;
    // The local reference is released once the pointer has been handed to the site.
    if (pView)
        pView->Release();

    m_pControl->SetHostNames(L"UIActiveX", nullptr);
    HRESULT hrVerb = E_FAIL;
    // Controls invisible at run time are not activated in place, and success for them means a view
    // object was found.
    if (!(dwMiscStatus & OLEMISC_INVISIBLEATRUNTIME))
    {
        RECT rc = m_rc;
        hrVerb = m_pControl->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, pClientSite, 0, GetHostWindow(), &rc);
    }
    // The control may have been let go from inside its own activation.
    if (!m_pControl || !m_pSite)
        return FALSE;
    IObjectWithSite* pWithSite = nullptr;
    if (SUCCEEDED(m_pControl->QueryInterface(__uuidof(IObjectWithSite), reinterpret_cast<void**>(&pWithSite))) &&
        pWithSite)
    {
        // Controls that take an object site get the site's unknown.
        pWithSite->SetSite(m_pSite->GetUnknown());
        pWithSite->Release();
    }
    OnControlReady();
    if (!m_strUrl.IsEmpty())
        Navigate(m_strUrl);
    if (dwMiscStatus & OLEMISC_INVISIBLEATRUNTIME)
        return bHasView;
    return SUCCEEDED(hrVerb) ? TRUE : FALSE;
}

void CDuiActiveX::ReleaseControl()
{
    // Each pointer is cleared before its last call so that re-entrant calls find nothing left to
    // release.
    if (m_pCP)
    {
        IConnectionPoint* pCP = m_pCP;
        m_pCP = nullptr;
        pCP->Unadvise(m_dwEventCookie);
        pCP->Release();
        m_dwEventCookie = 0;
    }
    if (m_pControl)
    {
        IOleObject* pControl = m_pControl;
        IObjectWithSite* pWithSite = nullptr;
        if (SUCCEEDED(pControl->QueryInterface(__uuidof(IObjectWithSite), reinterpret_cast<void**>(&pWithSite))) &&
            pWithSite)
        {
            pWithSite->SetSite(nullptr);
            pWithSite->Release();
        }
        // The site link is removed first, then the object is closed without saving, its client
        // site is cleared, and the reference is dropped.
        pControl->Close(OLECLOSE_NOSAVE);
        pControl->SetClientSite(nullptr);
        m_pControl = nullptr;
        pControl->Release();
    }
    if (m_pSite)
    {
        CActiveXCtrl* pSite = m_pSite;
        m_pSite = nullptr;
        pSite->SetOwner(nullptr);
        pSite->Release();
    }
    // The control's own window is forgotten along with the control.
    m_hNativeWnd = nullptr;
}

HRESULT CDuiActiveX::GetControl(REFIID riid, void** ppvObject) const
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (!m_pControl)
        return E_PENDING;
    return m_pControl->QueryInterface(riid, ppvObject);
}

// ---- layout, drawing and visibility -------------------------------------------------------------------------------

void CDuiActiveX::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // The first layout creates the control. After a failed attempt the flag stays set, and the
    // method returns at the check below.
    if (!m_bCreated)
        CreateControl();
    if (!m_pControl || !m_pSite)
        return;
    CWindowDCHandle screen(nullptr);
    int nLogX = screen.Get() ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    int nLogY = screen.Get() ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    // The extent is in HIMETRIC (2540 per inch); for example, 100 pixels at 96 DPI gives
    // MulDiv(100, 2540, 96) = 2646.
    SIZEL sizel = {::MulDiv(rc.Width(), 2540, nLogX), ::MulDiv(rc.Height(), 2540, nLogY)};
    m_pControl->SetExtent(DVASPECT_CONTENT, &sizel);
    // SetExtent calls into the control, so the site is checked again before it is used.
    if (!m_pSite)
        return;
    BOOL bWindowless = m_pSite->IsWindowless();
    if (IOleInPlaceObject* pInPlace = m_pSite->GetInPlaceObject())
    {
        CRect rcObject = rc;
        // A windowed control gets a rectangle at its own origin because its window is moved
        // separately; for example (10,20,110,70) becomes (0,0,100,50). A windowless one keeps
        // dialog coordinates.
        if (!bWindowless)
            rcObject.OffsetRect(-rc.left, -rc.top);
        pInPlace->SetObjectRects(&rcObject, &rcObject);
    }
    if (!bWindowless && m_hNativeWnd)
        ::MoveWindow(m_hNativeWnd, rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

void CDuiActiveX::DrawControl(HDC hDC, const CRect& rcUpdate)
{
    CRect rcMeet;
    // Only windowless controls with a view are painted here, and only when the update area meets
    // the control; windowed controls paint their own windows.
    if (!m_pSite || !m_pSite->IsWindowless() || !m_pSite->GetViewObject() || !rcMeet.IntersectRect(rcUpdate, m_rc))
        return;
    RECTL rcBounds = {m_rc.left, m_rc.top, m_rc.right, m_rc.bottom};
    // The whole control rectangle is passed as the bounds, not just the updated part.
    m_pSite->GetViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &rcBounds, nullptr, nullptr, 0);
}

void CDuiActiveX::SetWindowVisible(BOOL bIsVisible)
{
    if (m_hNativeWnd)
        ::ShowWindow(m_hNativeWnd, bIsVisible ? SW_SHOW : SW_HIDE);
}

void CDuiActiveX::DoSetVisible(BOOL bIsVisible)
{
    // The flag is stored and the control's own window is shown or hidden with it.
    m_bIsVisible = bIsVisible;
    SetWindowVisible(bIsVisible);
}
