#include "framework/DuiDialogHost.h"

#include "framework/ControlBase.h"
#include "framework/DlgPopup.h"
#include "framework/DuiSystem.h"

CDuiDialogHost::CDuiDialogHost() : m_dwThreadId(::GetCurrentThreadId()) {}

CDuiDialogHost::~CDuiDialogHost()
{
    // A popup this window opened (a tray menu, a sub-popup) may outlive it for a moment.
    CDlgPopup::DetachOwner(this);
}

void CDuiDialogHost::SetFocusControl(CControlBase* pControl)
{
    if (pControl == m_pFocusControl)
        return;
    CControlBase* pOld = m_pFocusControl;
    m_pFocusControl = pControl;
    if (pOld)
        pOld->ChangeFocus(FALSE);
    if (pControl)
        pControl->ChangeFocus(TRUE);
}

void CDuiDialogHost::ForgetControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    if (m_pFocusControl == pControl)
        m_pFocusControl = nullptr;
    if (m_pHoverControl == pControl)
        m_pHoverControl = nullptr;
}

void CDuiDialogHost::TestMainThread() const
{
    if (::GetCurrentThreadId() != m_dwThreadId)
        DuiSystem::WriteLog(DUILOG_ERROR, L"TestMainThread failed");
}

BOOL CDuiDialogHost::CreatePopupWindow(HWND, const CRect&, UINT)
{
    return FALSE;
}
