// A small ActiveX control of our own for the host tests: an in-process server with three classes
// (windowless-capable, windowed-only, invisible at run time) whose factory also answers the web
// browser's class id when it is loaded by name, so that a "webbrowser" host can be driven through its
// event sink. It draws pure green, records what its site tells it, and asks its site on demand.
#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <olectl.h>

#include <new>
#include <string>
#include <vector>

#include "AxProbe.h"

namespace {

// Only DllGetClassObject maps this id, to the browser factory. kRegistrations leaves it out, so it
// is reached only when the module itself is asked for a class object.
const CLSID kClsidBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// The Flash control's dual interface: the fixture answers it with its IDispatch, which is all the
// Flash host uses of it.
const IID kIidShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// GetIDsOfNames hands out position plus one and Invoke maps back. For example "WMode" is 1,
// "Movie" is 4 and "Play" is 5.
const wchar_t* const kFlashMembers[] = {L"WMode", L"DisableLocalSecurity", L"AllowScriptAccess", L"Movie", L"Play"};

// DllMain sets this. It is the instance for the child window class and the module whose path
// DllRegisterServer writes.
HMODULE g_hModule = nullptr;
// The number of live Control objects. Together with g_cLocks it decides DllCanUnloadNow.
LONG g_cObjects = 0;
// Changed only by Factory::LockServer: up for TRUE, down for FALSE.
LONG g_cLocks = 0;

// Chooses per-class behaviour. kWindowless alone answers IOleInPlaceObjectWindowless and tries
// windowless activation, kInvisible alone reports run-time invisibility, and kBrowser alone drops
// its frame on deactivation.
enum Kind
{
    kWindowless,
    kWindowed,
    kInvisible,
    kBrowser,
};

// Eight upper-case hex digits for the call log; for example S_OK gives "00000000" and E_FAIL gives
// "80004005".
std::wstring HexResult(HRESULT hr)
{
    wchar_t sz[16];
    wsprintfW(sz, L"%08lX", static_cast<unsigned long>(hr));
    return sz;
}

// The member is cleared before Release runs, so a call that re-enters during that Release already
// sees null and cannot release the same pointer twice.
template <class T>
void ReleaseAndNull(T*& p)
{
    if (p)
    {
        T* pOld = p;
        p = nullptr;
        pOld->Release();
    }
}

// The windowed control's child window paints the same pure green as Draw. On WM_NCDESTROY it
// clears the HWND stored at GWLP_USERDATA, so a window destroyed by its parent leaves the control
// no stale handle.
LRESULT CALLBACK OwnWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        HBRUSH hBrush = ::CreateSolidBrush(RGB(0, 255, 0));
        ::FillRect(hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    if (uMsg == WM_NCDESTROY)
    {
        if (auto* pOwner = reinterpret_cast<HWND*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA)))
            *pOwner = nullptr;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Called on every windowed activation. After the first call the class already exists and
// RegisterClassW just fails, which is ignored.
void RegisterOwnWindowClass()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = OwnWindowProc;
    wc.hInstance = g_hModule;
    wc.lpszClassName = mt_ax::kOwnWindowClass;
    ::RegisterClassW(&wc);
}

class Control;

// The control's one connection point, for DWebBrowserEvents2; its count is the control's.
class EventPoint : public IConnectionPoint
{
public:
    // Not an owner: the point is a member of the Control it points to and lives exactly as long as
    // it.
    explicit EventPoint(Control* pControl) : m_pControl(pControl) {}
    // Sinks still advised when the control dies have their IDispatch released here.
    ~EventPoint()
    {
        for (Sink& sink : m_sinks)
            sink.pDispatch->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        *pIID = __uuidof(DWebBrowserEvents2);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // Only sinks that expose IDispatch are kept, and the QueryInterface reference is the one held.
    // Cookies count up from 1 and are never reused: Advise, Advise, Unadvise(1), Advise gives 1,
    // 2, then 3.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pUnkSink || !pdwCookie)
            return E_POINTER;
        IDispatch* pDispatch = nullptr;
        if (FAILED(pUnkSink->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(&pDispatch))) || !pDispatch)
            return CONNECT_E_CANNOTCONNECT;
        m_sinks.push_back({++m_dwLastCookie, pDispatch});
        *pdwCookie = m_dwLastCookie;
        return S_OK;
    }
    // The entry is erased before its Release, so anything that Release triggers sees the list
    // already without it. An unknown cookie returns CONNECT_E_NOCONNECTION.
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
        {
            if (it->dwCookie == dwCookie)
            {
                IDispatch* pDispatch = it->pDispatch;
                m_sinks.erase(it);
                pDispatch->Release();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }

    // Calls every sink with DISPATCH_METHOD and returns the last sink's result. With no sinks it
    // returns CONNECT_E_NOCONNECTION.
    HRESULT Fire(DISPID dispid, DISPPARAMS* pParams)
    {
        // Like a source that holds its sinks only in its list: a sink unadvised while it runs (its
        // host deleted from inside the event) has to keep itself alive for the call.
        std::vector<IDispatch*> sinks;
        for (Sink& sink : m_sinks)
            sinks.push_back(sink.pDispatch);
        HRESULT hr = CONNECT_E_NOCONNECTION;
        // A caller may pass no parameters; sinks then get an empty DISPPARAMS instead of null.
        DISPPARAMS empty = {nullptr, nullptr, 0, 0};
        for (IDispatch* pDispatch : sinks)
            hr = pDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, pParams ? pParams : &empty,
                                   nullptr, nullptr, nullptr);
        return hr;
    }
    size_t SinkCount() const { return m_sinks.size(); }

private:
    struct Sink
    {
        DWORD dwCookie;
        IDispatch* pDispatch;
    };
    Control* m_pControl;
    std::vector<Sink> m_sinks;
    DWORD m_dwLastCookie = 0;
};

// One object serves all four kinds. The creator holds its first reference, and every interface,
// including the event point, shares the single m_cRef.
class Control : public IOleObject,
                public IOleControl,
                public IViewObject2,
                public IPersistStreamInit,
                public IObjectWithSite,
                public IOleInPlaceObjectWindowless,
                public IConnectionPointContainer,
                public IDispatch,
                public mt_ax::IProbe
{
public:
    // Every construction is counted for DllCanUnloadNow. The rectangles start at zero, so a
    // windowed activation before any SetObjectRects makes a zero-sized window.
    Control(Kind kind, const CLSID& clsid) : m_kind(kind),
                                             m_clsid(clsid),
                                             m_events(this)
    {
        ::InterlockedIncrement(&g_cObjects);
        ::ZeroMemory(&m_rects, sizeof(m_rects));
    }
    // The own window is destroyed before the site pointers are let go. The count drops last, so
    // DllCanUnloadNow turns S_OK only once this control is fully gone.
    virtual ~Control()
    {
        DestroyOwnWindow();
        ReleaseAndNull(m_pInPlaceSite);
        ReleaseAndNull(m_pFrame);
        ReleaseAndNull(m_pClientSite);
        ReleaseAndNull(m_pSite);
        ::InterlockedDecrement(&g_cObjects);
    }

    // ---- IUnknown ----------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // IUnknown always resolves through IOleObject, so identity comparisons such as the one in
        // AskSite's enumeration get one pointer.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IOleObject))
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == __uuidof(IOleControl))
            *ppv = static_cast<IOleControl*>(this);
        else if (riid == __uuidof(IViewObject) || riid == __uuidof(IViewObject2))
            *ppv = static_cast<IViewObject2*>(this);
        else if (riid == __uuidof(IPersistStreamInit) || riid == __uuidof(IPersist))
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (riid == __uuidof(IObjectWithSite))
            *ppv = static_cast<IObjectWithSite*>(this);
        else if (riid == __uuidof(IOleInPlaceObject) || riid == __uuidof(IOleWindow))
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == __uuidof(IOleInPlaceObjectWindowless) && m_kind == kWindowless)
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == __uuidof(IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (riid == __uuidof(IDispatch) || riid == kIidShockwaveFlash)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == mt_ax::kIidProbe)
            *ppv = static_cast<mt_ax::IProbe*>(this);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&m_cRef)); }
    // The object deletes itself when the last reference goes, which also tears down its event
    // point.
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG cRef = ::InterlockedDecrement(&m_cRef);
        if (cRef == 0)
            delete this;
        return static_cast<ULONG>(cRef);
    }

    // ---- IOleObject --------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) override
    {
        // The new site is AddRef'd before the old one is released, so passing the same site again
        // never drops it to zero in between.
        Log(pClientSite ? L"SetClientSite" : L"SetClientSite(null)");
        if (pClientSite)
            pClientSite->AddRef();
        ReleaseAndNull(m_pClientSite);
        m_pClientSite = pClientSite;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) override
    {
        if (!ppClientSite)
            return E_POINTER;
        *ppClientSite = m_pClientSite;
        if (m_pClientSite)
            m_pClientSite->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR) override
    {
        Log(std::wstring(L"SetHostNames(") + (szContainerApp ? szContainerApp : L"") + L")");
        return S_OK;
    }
    // Logs "Close" and then deactivates. A control that was never active logs nothing more.
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        Log(L"Close");
        InPlaceDeactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, WINBOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** ppDataObject) override
    {
        if (ppDataObject)
            *ppDataObject = nullptr;
        return E_NOTIMPL;
    }
    // Records the position rectangle, then activates for the in-place, UI-activate and show verbs,
    // preferring the site passed in over the stored client site. Any other verb is only logged and
    // returns S_OK.
    HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND,
                                     LPCRECT lprcPosRect) override
    {
        Log(L"DoVerb(" + std::to_wstring(iVerb) + L")");
        if (lprcPosRect)
            m_rects.rcVerb = *lprcPosRect;
        if (iVerb == OLEIVERB_INPLACEACTIVATE || iVerb == OLEIVERB_UIACTIVATE || iVerb == OLEIVERB_SHOW)
            return InPlaceActivate(pActiveSite ? pActiveSite : m_pClientSite);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override
    {
        if (ppEnumOleVerb)
            *ppEnumOleVerb = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) override
    {
        if (!pClsid)
            return E_POINTER;
        *pClsid = m_clsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* pszUserType) override
    {
        if (pszUserType)
            *pszUserType = nullptr;
        return OLE_S_USEREG;
    }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL* psizel) override
    {
        if (psizel)
            m_sizel = *psizel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL* psizel) override
    {
        if (!psizel)
            return E_POINTER;
        *psizel = m_sizel;
        return S_OK;
    }
    // Advise sinks are refused, and the connection is reported as 0.
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* pdwConnection) override
    {
        if (pdwConnection)
            *pdwConnection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) override
    {
        if (ppenumAdvise)
            *ppenumAdvise = nullptr;
        return E_NOTIMPL;
    }
    // Only the invisible kind reports flags: invisible at run time and wants its client site
    // first. The others report 0.
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* pdwStatus) override
    {
        if (!pdwStatus)
            return E_POINTER;
        *pdwStatus = m_kind == kInvisible ? (OLEMISC_INVISIBLEATRUNTIME | OLEMISC_SETCLIENTSITEFIRST) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IOleControl ---------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FreezeEvents(WINBOOL) override { return S_OK; }

    // ---- IViewObject2 ----------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL lprcBounds,
                                   LPCRECTL, WINBOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        // A draw with no DC or no bounds fails and is not counted in m_nDraws.
        if (!hdcDraw || !lprcBounds)
            return E_INVALIDARG;
        ++m_nDraws;
        RECT rc = {lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
        HBRUSH hBrush = ::CreateSolidBrush(RGB(0, 255, 0));
        ::FillRect(hdcDraw, &rc, hBrush);
        ::DeleteObject(hBrush);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet) override
    {
        if (ppColorSet)
            *ppColorSet = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD*, DWORD*, IAdviseSink** ppAdvSink) override
    {
        if (ppAdvSink)
            *ppAdvSink = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) override
    {
        // Delegates to the IOleObject overload, so both interfaces report the one extent from
        // SetExtent.
        return GetExtent(DVASPECT_CONTENT, lpsizel);
    }

    // ---- IPersistStreamInit ------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override { return GetUserClassID(pClassID); }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM, WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) override
    {
        if (pCbSize)
            pCbSize->QuadPart = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InitNew() override
    {
        Log(L"InitNew");
        return S_OK;
    }

    // ---- IObjectWithSite ---------------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) override
    {
        // Same order as SetClientSite: the new site is AddRef'd before the old one is released.
        Log(pUnkSite ? L"SetSite" : L"SetSite(null)");
        if (pUnkSite)
            pUnkSite->AddRef();
        ReleaseAndNull(m_pSite);
        m_pSite = pUnkSite;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) override
    {
        if (!ppvSite)
            return E_POINTER;
        *ppvSite = nullptr;
        // With no site this returns E_FAIL and a null pointer; otherwise the site's own
        // QueryInterface decides.
        return m_pSite ? m_pSite->QueryInterface(riid, ppvSite) : E_FAIL;
    }

    // ---- IOleInPlaceObjectWindowless and its bases ---------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        // Fails with a null handle while there is no own window, which is the case for windowless
        // or inactive controls.
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_hOwnWnd;
        return m_hOwnWnd ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
    // Does nothing unless active, so Close and the destructor may both reach it. Order: own
    // window, then the browser kind's frame, then the site is told and released.
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        if (!m_bActive)
            return S_OK;
        Log(L"InPlaceDeactivate");
        m_bActive = false;
        DestroyOwnWindow();
        // The browser stand-in lets its frame (and through it the site) go here, as controls
        // usually do; the others keep their first frame for the frame questions.
        if (m_kind == kBrowser)
            ReleaseAndNull(m_pFrame);
        if (m_pInPlaceSite)
        {
            m_pInPlaceSite->OnInPlaceDeactivate();
            ReleaseAndNull(m_pInPlaceSite);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT) override
    {
        if (!lprcPosRect)
            return E_POINTER;
        // The rectangle is kept both for GetRects and as the size of a child window created at a
        // later activation.
        m_rects.rcObject = *lprcPosRect;
        if (m_hOwnWnd)
            ::MoveWindow(m_hOwnWnd, lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
                         lprcPosRect->bottom - lprcPosRect->top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* plResult) override
    {
        // S_FALSE with a zero result tells a windowless host the message was not handled.
        if (plResult)
            *plResult = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** ppDropTarget) override
    {
        if (ppDropTarget)
            *ppDropTarget = nullptr;
        return E_NOTIMPL;
    }

    // ---- IConnectionPointContainer ----------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        // Only DWebBrowserEvents2 has a point. The point shares the control's count, so the AddRef
        // goes to the control.
        if (riid != __uuidof(DWebBrowserEvents2))
            return CONNECT_E_NOCONNECTION;
        *ppCP = &m_events;
        AddRef();
        return S_OK;
    }

    // ---- IDispatch: the Flash members, logged as "Name" or "Name=value" ---------------------------------------------
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        // One name per call only. An unknown name gets DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
        if (!rgszNames || !rgDispId || cNames != 1)
            return E_INVALIDARG;
        for (DISPID i = 0; i < static_cast<DISPID>(sizeof(kFlashMembers) / sizeof(kFlashMembers[0])); ++i)
        {
            if (lstrcmpW(rgszNames[0], kFlashMembers[i]) == 0)
            {
                rgDispId[0] = i + 1;
                return S_OK;
            }
        }
        rgDispId[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*,
                                     EXCEPINFO*, UINT*) override
    {
        // Ids outside 1 to 5 fail. A single BSTR argument is appended as the value: id 4 with
        // "a.swf" logs "Movie=a.swf", a null BSTR logs "Movie=", and any other argument shape logs
        // just "Movie".
        if (dispIdMember < 1 || dispIdMember > static_cast<DISPID>(sizeof(kFlashMembers) / sizeof(kFlashMembers[0])))
            return DISP_E_MEMBERNOTFOUND;
        std::wstring strEntry = kFlashMembers[dispIdMember - 1];
        if (pDispParams && pDispParams->cArgs == 1 && pDispParams->rgvarg[0].vt == VT_BSTR)
            strEntry += std::wstring(L"=") + (pDispParams->rgvarg[0].bstrVal ? pDispParams->rgvarg[0].bstrVal : L"");
        Log(strEntry);
        return S_OK;
    }

    // ---- IProbe -----------------------------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE GetCallLog(BSTR* pbstrLog) override
    {
        if (!pbstrLog)
            return E_POINTER;
        *pbstrLog = ::SysAllocStringLen(m_log.data(), static_cast<UINT>(m_log.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRects(mt_ax::Rects* pRects) override
    {
        if (!pRects)
            return E_POINTER;
        *pRects = m_rects;
        return S_OK;
    }
    HWND STDMETHODCALLTYPE GetOwnWindow() override { return m_hOwnWnd; }
    HRESULT STDMETHODCALLTYPE AskSite(int nQuestion, LONG_PTR* pDetail) override;
    HRESULT STDMETHODCALLTYPE Fire(DISPID dispid, DISPPARAMS* pParams) override { return m_events.Fire(dispid, pParams); }
    LONG STDMETHODCALLTYPE GetDrawCount() override { return m_nDraws; }

private:
    // Every entry ends with ';'. A control that is created, sited and initialised reads, for
    // example, "SetClientSite;InitNew;".
    void Log(const std::wstring& strEntry)
    {
        m_log += strEntry;
        m_log += L';';
    }

    void DestroyOwnWindow()
    {
        // The parent may already have destroyed the window, in which case WM_NCDESTROY has nulled
        // the handle; IsWindow guards the gap between.
        if (m_hOwnWnd && ::IsWindow(m_hOwnWnd))
            ::DestroyWindow(m_hOwnWnd);
        m_hOwnWnd = nullptr;
    }

    // Returns a referenced interface of the client site, which the caller must Release. It is null
    // when there is no site or the site lacks the interface.
    template <class T>
    T* SiteAs()
    {
        T* p = nullptr;
        if (m_pClientSite)
            m_pClientSite->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&p));
        return p;
    }

    HRESULT InPlaceActivate(IOleClientSite* pSite)
    {
        // Activating twice is a no-op. Without any site the call fails with E_UNEXPECTED before
        // anything is logged.
        if (m_bActive)
            return S_OK;
        if (!pSite)
            return E_UNEXPECTED;
        IOleInPlaceSite* pInPlaceSite = nullptr;
        if (FAILED(pSite->QueryInterface(__uuidof(IOleInPlaceSite), reinterpret_cast<void**>(&pInPlaceSite))))
            return E_NOINTERFACE;
        HRESULT hr = E_FAIL;
        IOleInPlaceSiteWindowless* pWindowless = nullptr;
        // The windowless path is taken only for kWindowless on a site that answers S_OK to
        // CanWindowlessActivate. Otherwise the ordinary path runs, even for a windowless-capable
        // control.
        if (m_kind == kWindowless &&
            SUCCEEDED(pSite->QueryInterface(__uuidof(IOleInPlaceSiteWindowless), reinterpret_cast<void**>(&pWindowless))) &&
            pWindowless->CanWindowlessActivate() == S_OK)
        {
            WINBOOL bNoRedraw = FALSE;
            hr = pWindowless->OnInPlaceActivateEx(&bNoRedraw, ACTIVATE_WINDOWLESS);
        }
        else
        {
            hr = pInPlaceSite->CanInPlaceActivate();
            if (hr == S_OK)
                hr = pInPlaceSite->OnInPlaceActivate();
        }
        ReleaseAndNull(pWindowless);
        // The activation result is logged as hex, for example "OnInPlaceActivate=00000000".
        Log(L"OnInPlaceActivate=" + HexResult(hr));
        // On failure the site reference is dropped and the control stays inactive, so a later
        // DoVerb tries again.
        if (FAILED(hr))
        {
            pInPlaceSite->Release();
            return hr;
        }
        IOleInPlaceFrame* pFrame = nullptr;
        IOleInPlaceUIWindow* pDoc = nullptr;
        RECT rcPos = {}, rcClip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        // The context result is only logged; activation goes on even if it failed. The position it
        // gave is kept as rcContext.
        HRESULT hrContext = pInPlaceSite->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info);
        Log(L"GetWindowContext=" + HexResult(hrContext));
        m_rects.rcContext = rcPos;
        ReleaseAndNull(pDoc);
        // Only the first frame is kept. Later frames are released at once unless the browser
        // kind's deactivation has cleared m_pFrame in between.
        if (!m_pFrame)
            m_pFrame = pFrame;
        else
            ReleaseAndNull(pFrame);
        // Windowed kinds create their child at the last SetObjectRects rectangle, and only if the
        // site supplies a parent window.
        if (m_kind != kWindowless)
        {
            HWND hParent = nullptr;
            HRESULT hrWindow = pInPlaceSite->GetWindow(&hParent);
            Log(L"GetWindow=" + HexResult(hrWindow));
            if (hParent)
            {
                RegisterOwnWindowClass();
                RECT& rc = m_rects.rcObject;
                m_hOwnWnd = ::CreateWindowExW(0, mt_ax::kOwnWindowClass, L"", WS_CHILD | WS_VISIBLE, rc.left, rc.top,
                                              rc.right - rc.left, rc.bottom - rc.top, hParent, nullptr, g_hModule,
                                              nullptr);
                // The window's user data points at m_hOwnWnd so OwnWindowProc can clear it on
                // destruction.
                if (m_hOwnWnd)
                    ::SetWindowLongPtrW(m_hOwnWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_hOwnWnd));
            }
        }
        // The QueryInterface reference taken at the start is kept here and released on
        // deactivation.
        m_pInPlaceSite = pInPlaceSite;
        m_bActive = true;
        return S_OK;
    }

    // Starts at 1 for the creator; Factory::CreateInstance gives that reference back after its
    // QueryInterface.
    LONG m_cRef = 1;
    Kind m_kind;
    CLSID m_clsid;
    EventPoint m_events;
    std::wstring m_log;
    mt_ax::Rects m_rects;
    SIZEL m_sizel = {0, 0};
    IOleClientSite* m_pClientSite = nullptr;
    IUnknown* m_pSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    IOleInPlaceFrame* m_pFrame = nullptr;  // the first frame, kept for the frame questions
    HWND m_hOwnWnd = nullptr;
    bool m_bActive = false;
    LONG m_nDraws = 0;
};

HRESULT STDMETHODCALLTYPE EventPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != __uuidof(IUnknown) && riid != __uuidof(IConnectionPoint))
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

// Counting is delegated, so any holder of the connection point keeps the whole control alive.
ULONG STDMETHODCALLTYPE EventPoint::AddRef()
{
    return static_cast<IOleObject*>(m_pControl)->AddRef();
}

ULONG STDMETHODCALLTYPE EventPoint::Release()
{
    return static_cast<IOleObject*>(m_pControl)->Release();
}

HRESULT STDMETHODCALLTYPE EventPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    return static_cast<IOleObject*>(m_pControl)->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(ppCPC));
}

// Performs the one site call chosen by nQuestion and returns its HRESULT. The result is
// E_UNEXPECTED when the needed site interface, frame or client site is absent, and E_INVALIDARG
// for an unknown question. *pDetail gets a handle, flags or bits, and 0 otherwise.
HRESULT STDMETHODCALLTYPE Control::AskSite(int nQuestion, LONG_PTR* pDetail)
{
    LONG_PTR nDetail = 0;
    HRESULT hr = E_UNEXPECTED;
    switch (nQuestion)
    {
    case mt_ax::kAskGetWindow:
    case mt_ax::kAskWindowContext:
    case mt_ax::kAskWindowContextNoDoc:
        if (auto* p = SiteAs<IOleInPlaceSite>())
        {
            if (nQuestion == mt_ax::kAskGetWindow)
            {
                HWND hWnd = nullptr;
                hr = p->GetWindow(&hWnd);
                nDetail = reinterpret_cast<LONG_PTR>(hWnd);
            }
            else
            {
                IOleInPlaceFrame* pFrame = nullptr;
                IOleInPlaceUIWindow* pDoc = nullptr;
                RECT rcPos = {}, rcClip = {};
                OLEINPLACEFRAMEINFO info = {};
                info.cb = sizeof(info);
                // The no-document variant passes a null document pointer, which the site must
                // accept.
                hr = p->GetWindowContext(&pFrame, nQuestion == mt_ax::kAskWindowContext ? &pDoc : nullptr, &rcPos,
                                         &rcClip, &info);
                // The detail is the accelerator table handle the site put into the frame info.
                nDetail = reinterpret_cast<LONG_PTR>(info.haccel);
                ReleaseAndNull(pFrame);
                ReleaseAndNull(pDoc);
            }
            p->Release();
        }
        break;
    case mt_ax::kAskGetDC:
    case mt_ax::kAskGetCapture:
    case mt_ax::kAskSetCapture:
    case mt_ax::kAskGetFocus:
    case mt_ax::kAskSetFocus:
    case mt_ax::kAskInvalidateRect:
        if (auto* p = SiteAs<IOleInPlaceSiteWindowless>())
        {
            if (nQuestion == mt_ax::kAskGetDC)
            {
                HDC hDC = nullptr;
                hr = p->GetDC(nullptr, 0, &hDC);
                // A DC handed out is released at once; only the result is reported.
                if (hr == S_OK && hDC)
                    p->ReleaseDC(hDC);
            }
            else if (nQuestion == mt_ax::kAskGetCapture)
                hr = p->GetCapture();
            else if (nQuestion == mt_ax::kAskSetCapture)
                hr = p->SetCapture(TRUE);
            else if (nQuestion == mt_ax::kAskGetFocus)
                hr = p->GetFocus();
            else if (nQuestion == mt_ax::kAskSetFocus)
                hr = p->SetFocus(TRUE);
            else
                hr = p->InvalidateRect(nullptr, FALSE);
            p->Release();
        }
        break;
    case mt_ax::kAskFrameWindow:
        // Asks the frame kept from activation, not the site, so it fails with E_UNEXPECTED before
        // any activation.
        if (m_pFrame)
        {
            HWND hWnd = nullptr;
            hr = m_pFrame->GetWindow(&hWnd);
            nDetail = reinterpret_cast<LONG_PTR>(hWnd);
        }
        break;
    case mt_ax::kAskFrameBorderSpace:
        if (m_pFrame)
        {
            // Requests a one-pixel border on every side.
            BORDERWIDTHS widths = {1, 1, 1, 1};
            hr = m_pFrame->RequestBorderSpace(&widths);
        }
        break;
    // Detail bits: 1 means the first element is this control by IUnknown identity, 2 means the
    // next fetch reports S_FALSE with zero fetched, and 4 means after Reset one element comes back
    // again. A container holding only this control gives 7.
    case mt_ax::kAskEnumerate:
        if (m_pClientSite)
        {
            IOleContainer* pContainer = nullptr;
            hr = m_pClientSite->GetContainer(&pContainer);
            IEnumUnknown* pEnum = nullptr;
            if (SUCCEEDED(hr) && pContainer)
                hr = pContainer->EnumObjects(OLECONTF_EMBEDDINGS, &pEnum);
            if (SUCCEEDED(hr) && pEnum)
            {
                IUnknown* pSelf = static_cast<IOleObject*>(this);
                IUnknown* pItem = nullptr;
                // One element may be asked for without a count.
                if (pEnum->Next(1, &pItem, nullptr) == S_OK && pItem)
                {
                    IUnknown* pIdentity = nullptr;
                    pItem->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&pIdentity));
                    if (pIdentity == pSelf)
                        nDetail |= 1;
                    ReleaseAndNull(pIdentity);
                    ReleaseAndNull(pItem);
                }
                // The fetched count starts at 99, so bit 2 is set only if the enumerator really
                // writes 0.
                ULONG nFetched = 99;
                if (pEnum->Next(1, &pItem, &nFetched) == S_FALSE && nFetched == 0)
                    nDetail |= 2;
                ReleaseAndNull(pItem);
                pEnum->Reset();
                if (pEnum->Next(1, &pItem, &nFetched) == S_OK && nFetched == 1)
                    nDetail |= 4;
                ReleaseAndNull(pItem);
                pEnum->Release();
            }
            ReleaseAndNull(pContainer);
        }
        break;
    case mt_ax::kAskExtendedControl:
        if (auto* p = SiteAs<IOleControlSite>())
        {
            IDispatch* pDispatch = nullptr;
            hr = p->GetExtendedControl(&pDispatch);
            ReleaseAndNull(pDispatch);
            p->Release();
        }
        break;
    case mt_ax::kAskShowObject:
        if (m_pClientSite)
            hr = m_pClientSite->ShowObject();
        break;
    case mt_ax::kAskHostInfoFlags:
    case mt_ax::kAskContextMenu:
        if (auto* p = SiteAs<IDocHostUIHandler>())
        {
            if (nQuestion == mt_ax::kAskHostInfoFlags)
            {
                DOCHOSTUIINFO info = {};
                info.cbSize = sizeof(info);
                hr = p->GetHostInfo(&info);
                // The detail is the dwFlags that the host filled into DOCHOSTUIINFO.
                nDetail = static_cast<LONG_PTR>(info.dwFlags);
            }
            else
            {
                POINT pt = {0, 0};
                // The menu request carries id 0, the origin point and null command target and
                // object.
                hr = p->ShowContextMenu(0, &pt, nullptr, nullptr);
            }
            p->Release();
        }
        break;
    default:
        hr = E_INVALIDARG;
        break;
    }
    if (pDetail)
        *pDetail = nDetail;
    return hr;
}

// One static factory per kind, each stamping its kind and class id on the controls it makes.
class Factory : public IClassFactory
{
public:
    Factory(Kind kind, const CLSID& clsid) : m_kind(kind),
                                             m_clsid(clsid) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != __uuidof(IUnknown) && riid != __uuidof(IClassFactory))
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // Static objects: a held factory keeps the module through LockServer only.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        // Allocation failure gives E_OUTOFMEMORY rather than throwing out of a COM call.
        auto* pControl = new (std::nothrow) Control(m_kind, m_clsid);
        if (!pControl)
            return E_OUTOFMEMORY;
        // The creator's reference is dropped after the QueryInterface. On failure the new control
        // is deleted at once; on success the caller holds its only reference.
        HRESULT hr = pControl->QueryInterface(riid, ppv);
        static_cast<IOleObject*>(pControl)->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL fLock) override
    {
        // Each TRUE adds a lock and each FALSE removes one, with no floor; DllCanUnloadNow needs
        // the count at zero.
        if (fLock)
            ::InterlockedIncrement(&g_cLocks);
        else
            ::InterlockedDecrement(&g_cLocks);
        return S_OK;
    }

private:
    Kind m_kind;
    CLSID m_clsid;
};

// These factories live as long as the module. DllGetClassObject hands out their addresses, and
// their AddRef and Release change nothing.
Factory g_factoryWindowless(kWindowless, mt_ax::kClsidWindowless);
Factory g_factoryWindowed(kWindowed, mt_ax::kClsidWindowed);
Factory g_factoryInvisible(kInvisible, mt_ax::kClsidInvisible);
Factory g_factoryBrowser(kBrowser, kClsidBrowser);

struct Registration
{
    const CLSID* pClsid;
    const wchar_t* pszProgId;
};
// Three classes are registered; the browser factory has no entry here.
const Registration kRegistrations[] = {
    {&mt_ax::kClsidWindowless, mt_ax::kProgIdWindowless},
    {&mt_ax::kClsidWindowed, mt_ax::kProgIdWindowed},
    {&mt_ax::kClsidInvisible, mt_ax::kProgIdInvisible},
};

// One opened or created registry key, closed with the holder.
class RegKey
{
public:
    // Opens or creates the key for writing. On failure the handle stays null and every SetString
    // returns false.
    RegKey(HKEY hParent, const std::wstring& strPath)
    {
        if (::RegCreateKeyExW(hParent, strPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &m_hKey, nullptr) !=
            ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~RegKey()
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    bool SetString(const wchar_t* pszName, const std::wstring& strValue)
    {
        // The byte size includes the terminator: "Apartment" has 9 characters and is written as 20
        // bytes.
        return m_hKey && ::RegSetValueExW(m_hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                                          static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

private:
    HKEY m_hKey = nullptr;
};

std::wstring GuidText(const GUID& guid)
{
    wchar_t sz[40] = {};
    ::StringFromGUID2(guid, sz, 40);
    return sz;
}

}  // namespace

// Records the module for the window class and the registration path; per-thread notifications are
// turned off.
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        g_hModule = hInstance;
        ::DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}

// Maps the four class ids to their static factories and hands one out through its QueryInterface.
// Any other id gives CLASS_E_CLASSNOTAVAILABLE and a null pointer.
extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    Factory* pFactory = nullptr;
    if (rclsid == mt_ax::kClsidWindowless)
        pFactory = &g_factoryWindowless;
    else if (rclsid == mt_ax::kClsidWindowed)
        pFactory = &g_factoryWindowed;
    else if (rclsid == mt_ax::kClsidInvisible)
        pFactory = &g_factoryInvisible;
    else if (rclsid == kClsidBrowser)
        pFactory = &g_factoryBrowser;
    if (!pFactory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return pFactory->QueryInterface(riid, ppv);
}

// S_OK only when no Control is alive and no server lock is held; the teardown test reads exactly
// this.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return (g_cObjects == 0 && g_cLocks == 0) ? S_OK : S_FALSE;
}

// For each class it writes the ProgID default, InprocServer32 with this module's path and
// apartment threading, the ProgID subkey, and the reverse ProgID\CLSID key. The first failed write
// returns SELFREG_E_CLASS, and classes already written stay written.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    wchar_t szPath[MAX_PATH] = {};
    if (!::GetModuleFileNameW(g_hModule, szPath, MAX_PATH))
        return SELFREG_E_CLASS;
    for (const Registration& reg : kRegistrations)
    {
        std::wstring strClsid = GuidText(*reg.pClsid);
        std::wstring strKey = L"CLSID\\" + strClsid;
        RegKey keyClass(HKEY_CLASSES_ROOT, strKey);
        RegKey keyServer(HKEY_CLASSES_ROOT, strKey + L"\\InprocServer32");
        RegKey keyProgId(HKEY_CLASSES_ROOT, strKey + L"\\ProgID");
        RegKey keyName(HKEY_CLASSES_ROOT, std::wstring(reg.pszProgId) + L"\\CLSID");
        if (!keyClass.SetString(nullptr, reg.pszProgId) || !keyServer.SetString(nullptr, szPath) ||
            !keyServer.SetString(L"ThreadingModel", L"Apartment") || !keyProgId.SetString(nullptr, reg.pszProgId) ||
            !keyName.SetString(nullptr, strClsid))
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

// Both trees of each class are deleted and the results are ignored, so this always returns S_OK,
// even when nothing was registered.
extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    for (const Registration& reg : kRegistrations)
    {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(*reg.pClsid)).c_str());
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, reg.pszProgId);
    }
    return S_OK;
}
