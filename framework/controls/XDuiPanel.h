#pragma once
// The plug-in side of a panel ("div" with "plugin"): the DLL, the panel object it handed out, and
// the host object the plug-in talks back to (IDuiHostWnd), answered from the panel and DuiSystem.
//
// The panel owns all of it: the object is released and the DLL freed when the panel goes (or loads
// another plug-in), before the panel's children. The host object's reference count is only a count:
// the panel belongs to its parent's child list, so a plug-in's Release never destroys it.
#include <windows.h>

#include "framework/controls/DuiPanel.h"
#include "interfaces/DuiPlugin.h"
#include "platform/HandleOwners.h"

class CDuiPanel::XDuiPanel : public IDuiHostWnd
{
public:
    explicit XDuiPanel(CDuiPanel* pPanel);
    // Releases the plug-in object, then frees its DLL.
    ~XDuiPanel();
    XDuiPanel(const XDuiPanel&) = delete;
    XDuiPanel& operator=(const XDuiPanel&) = delete;

    // Loads the DLL through the framework's loader and asks for the panel object; the one held
    // before goes first when this succeeds. FALSE (nothing changed) when the DLL or the object fails.
    BOOL Load(const CString& strPlugin);
    IDuiPluginPanel* GetObject() const { return m_pPlugin; }
    HMODULE GetModule() const { return m_module.Get(); }
    LONG GetRefCount() const { return m_nRefCount; }

    // ---- IDuiHostWnd ---------------------------------------------------------------------------------
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    CString STDMETHODCALLTYPE GetAppName() override;
    CString STDMETHODCALLTYPE GetAppPath() override;
    CString STDMETHODCALLTYPE GetAppVersion() override;
    int STDMETHODCALLTYPE GetLanguageId() override;
    CString STDMETHODCALLTYPE GetAppRegistry() override;
    CString STDMETHODCALLTYPE GetAppCopyright() override;
    CString STDMETHODCALLTYPE GetAppHomeUrl() override;
    CString STDMETHODCALLTYPE GetAppDownloadUrl() override;
    LRESULT STDMETHODCALLTYPE Reserved11(WPARAM wParam, LPARAM lParam) override;
    LRESULT STDMETHODCALLTYPE Reserved12(WPARAM wParam, LPARAM lParam) override;
    LRESULT STDMETHODCALLTYPE Reserved13(WPARAM wParam1, LPARAM lParam1, WPARAM wParam2, LPARAM lParam2) override;
    LRESULT STDMETHODCALLTYPE Reserved14(WPARAM wParam1, LPARAM lParam1, WPARAM wParam2) override;
    int STDMETHODCALLTYPE GetAppId() override;
    BOOL STDMETHODCALLTYPE GetSkinBackground(int& nType, UINT& uIDResource, COLORREF& clr, CString& strFile) override;
    BOOL STDMETHODCALLTYPE SetSkinBackground(int nType, UINT uIDResource, COLORREF clr, LPCWSTR lpszFile) override;
    void STDMETHODCALLTYPE ClientToScreen(CPoint& point) override;
    HWND STDMETHODCALLTYPE GetHwnd() override;
    void STDMETHODCALLTYPE ShowTooltip(UINT uToolID, LPCWSTR lpszTooltip, CRect rc, int nTipWidth) override;
    void STDMETHODCALLTYPE ClearTooltip() override;
    void STDMETHODCALLTYPE SetTooltipOwner(UINT uToolID) override;
    UINT STDMETHODCALLTYPE GetTooltipOwner() override;

private:
    void ReleasePlugin();

    CDuiPanel* m_pPanel;
    LONG m_nRefCount = 0;
    // Declared before the object: the object is released before its DLL is freed.
    CLibraryHandle m_module;
    IDuiPluginPanel* m_pPlugin = nullptr;
};
