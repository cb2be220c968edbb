#pragma once
// Base of a plug-in panel object that builds its own content from this framework's controls: Init
// keeps what the hosting panel hands over (the window and the host object). A panel of that content
// that names the object as its outer plug-in (CDuiPanel::SetOuterPluginPanel) lets the controls
// below it reach a window and tool tips through the host when no dialog of their own holds them
// (CControlBase::FindPluginPanel).
//
// Everything else of IDuiPluginPanel, the reference count included, is the plug-in's own.
#include <windows.h>

#include "interfaces/DuiPlugin.h"

class CPluginPanelBase : public IDuiPluginPanel
{
public:
    CPluginPanelBase() = default;
    virtual ~CPluginPanelBase() = default;
    CPluginPanelBase(const CPluginPanelBase&) = delete;
    CPluginPanelBase& operator=(const CPluginPanelBase&) = delete;

    // Keeps the window and the host object; TRUE. The host object's count is only a count (the
    // hosting panel belongs to its parent), so no reference is taken: the pointer is good while the
    // hosting panel holds this object, which it releases before it goes.
    BOOL STDMETHODCALLTYPE Init(UINT nIDTemplate, HWND hWnd, CString strName, CRect rc,
                                IDuiHostWnd* pDuiHostWnd) override;

    // The window the hosting panel's dialog had at Init (null without one).
    HWND GetHostHwnd() const { return m_hWnd; }
    // The hosting panel's host object (null before Init).
    IDuiHostWnd* GetDuiHostWnd() const { return m_pDuiHostWnd; }

private:
    HWND m_hWnd = nullptr;
    IDuiHostWnd* m_pDuiHostWnd = nullptr;  // not owned
};
