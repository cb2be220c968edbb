/*
 * Loads a UI plug-in DLL with its panel object, releases both in order, and answers the plug-in's
 * IDuiHostWnd calls. Application values come from the DuiSystem singleton's string table,
 * configuration or settings. Window and tooltip calls go to the owning panel. Release never
 * deletes this object; it only counts. Load takes the new plug-in first and drops the old one only
 * after that succeeds.
 */
#include "framework/controls/XDuiPanel.h"

#include "framework/DuiSystem.h"

CDuiPanel::XDuiPanel::XDuiPanel(CDuiPanel* pPanel) : m_pPanel(pPanel) {}

CDuiPanel::XDuiPanel::~XDuiPanel()
{
    ReleasePlugin();
}

void CDuiPanel::XDuiPanel::ReleasePlugin()
{
    // The object's code lives in the DLL: it is released while the DLL is still loaded.
    if (IDuiPluginPanel* pPlugin = m_pPlugin)
    {
        // The member is cleared before Release, so a call back into ReleasePlugin during Release
        // finds no plug-in and does not release it twice.
        m_pPlugin = nullptr;
        pPlugin->Release();
    }
    // Reset runs only after the object is gone, so its code is never called from a freed module.
    m_module.Reset();
}

BOOL CDuiPanel::XDuiPanel::Load(const CString& strPlugin)
{
    HMODULE hModule = nullptr;
    LPVOID pObject = nullptr;
    if (!DuiSystem::Instance()->LoadUiPlugin(strPlugin, DUI_PLUGIN_PANEL_INTERFACE, hModule, pObject))
        return FALSE;
    // The new handle is held here until it moves into m_module; a failed LoadUiPlugin returns
    // earlier and leaves the current plug-in untouched.
    CLibraryHandle module(hModule);
    ReleasePlugin();
    m_module.Reset(module.Detach());
    // The factory was asked for DUI_PLUGIN_PANEL_INTERFACE, so the pointer is taken as that
    // interface; the reference it came with is the one ReleasePlugin gives back.
    m_pPlugin = static_cast<IDuiPluginPanel*>(pObject);
    return TRUE;
}

// ---- IUnknown: a count, never a delete -------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CDuiPanel::XDuiPanel::QueryInterface(REFIID, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = static_cast<IDuiHostWnd*>(this);
    return S_OK;
}

ULONG STDMETHODCALLTYPE CDuiPanel::XDuiPanel::AddRef()
{
    // GetRefCount exposes this number; reaching zero has no effect.
    return static_cast<ULONG>(++m_nRefCount);
}

ULONG STDMETHODCALLTYPE CDuiPanel::XDuiPanel::Release()
{
    return static_cast<ULONG>(--m_nRefCount);
}

// ---- application values -------------------------------------------------------------------------------------

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppName()
{
    return DuiSystem::Instance()->LookupString(L"APP_NAME");
}

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppPath()
{
    return DuiSystem::GetExePath();
}

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppVersion()
{
    return DuiSystem::Instance()->LookupString(L"APP_VER");
}

int STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetLanguageId()
{
    return DuiSystem::Instance()->GetLanguageId();
}

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppRegistry()
{
    // A configuration value, not a string-table text.
    return DuiSystem::Instance()->GetConfigValue(L"APP_REGISTRY");
}

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppCopyright()
{
    return DuiSystem::Instance()->LookupString(L"APP_COPYRIGHT");
}

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppHomeUrl()
{
    return DuiSystem::Instance()->LookupString(L"APP_URL_HOME");
}

CString STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppDownloadUrl()
{
    return DuiSystem::Instance()->LookupString(L"APP_URL_DOWNLOAD");
}

// Slots 11 to 14 do nothing but must keep their argument counts, because under __stdcall the
// callee pops those bytes.
LRESULT STDMETHODCALLTYPE CDuiPanel::XDuiPanel::Reserved11(WPARAM, LPARAM)
{
    return 0;
}

LRESULT STDMETHODCALLTYPE CDuiPanel::XDuiPanel::Reserved12(WPARAM, LPARAM)
{
    return 0;
}

LRESULT STDMETHODCALLTYPE CDuiPanel::XDuiPanel::Reserved13(WPARAM, LPARAM, WPARAM, LPARAM)
{
    return 0;
}

LRESULT STDMETHODCALLTYPE CDuiPanel::XDuiPanel::Reserved14(WPARAM, LPARAM, WPARAM)
{
    return 0;
}

int STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetAppId()
{
    return DuiSystem::Instance()->GetAppId();
}

BOOL STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetSkinBackground(int& nType, UINT& uIDResource, COLORREF& clr,
                                                               CString& strFile)
{
    return DuiSystem::Instance()->GetSkinBackground(nType, uIDResource, clr, strFile);
}

BOOL STDMETHODCALLTYPE CDuiPanel::XDuiPanel::SetSkinBackground(int nType, UINT uIDResource, COLORREF clr,
                                                               LPCWSTR lpszFile)
{
    return DuiSystem::Instance()->SetSkinBackground(nType, uIDResource, clr, CString(lpszFile));
}

// ---- the panel's window -----------------------------------------------------------------------------------------

void STDMETHODCALLTYPE CDuiPanel::XDuiPanel::ClientToScreen(CPoint& point)
{
    m_pPanel->ClientToScreenPoint(point);
}

HWND STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetHwnd()
{
    return m_pPanel->GetHostHwnd();
}

void STDMETHODCALLTYPE CDuiPanel::XDuiPanel::ShowTooltip(UINT, LPCWSTR lpszTooltip, CRect rc, int nTipWidth)
{
    // uToolID is ignored. The base class version is called with the panel as owner and FALSE,
    // passing the plug-in's width through.
    m_pPanel->CControlBase::ShowTooltip(m_pPanel, CString(lpszTooltip), rc, FALSE, nTipWidth);
}

void STDMETHODCALLTYPE CDuiPanel::XDuiPanel::ClearTooltip()
{
    m_pPanel->CControlBase::ClearTooltip();
}

void STDMETHODCALLTYPE CDuiPanel::XDuiPanel::SetTooltipOwner(UINT uToolID)
{
    m_pPanel->CControlBase::SetTooltipOwner(uToolID);
}

UINT STDMETHODCALLTYPE CDuiPanel::XDuiPanel::GetTooltipOwner()
{
    return m_pPanel->CControlBase::GetTooltipOwner();
}
