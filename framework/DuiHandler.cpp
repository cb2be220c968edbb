/*
 * Default behavior of a page handler and lookups scoped to its bound object. The message and timer
 * hooks do nothing and report nothing handled; the control helpers find a control under the bound
 * object through DuiSystem and act on it, doing nothing when no system instance exists, no object
 * is bound or nothing matches.
 */
#include "framework/DuiHandler.h"

#include "framework/ControlBase.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"

CDuiHandler::CDuiHandler() = default;

CDuiHandler::~CDuiHandler() = default;

void CDuiHandler::OnInit() {}

LRESULT CDuiHandler::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM)
{
    return 0;
}

void CDuiHandler::OnTimer(UINT, CString) {}

CControlBase* CDuiHandler::FindControl(const CString& strControlName)
{
    // The result is cast to a control, so a match that is not a control also gives null.
    if (!m_pDuiObject || !DuiSystem::HasInstance())
        return nullptr;
    return dynamic_cast<CControlBase*>(DuiSystem::Instance()->FindControlInObject(m_pDuiObject, strControlName));
}

CControlBase* CDuiHandler::GetControlById(UINT uControlID)
{
    if (!m_pDuiObject || !DuiSystem::HasInstance())
        return nullptr;
    return dynamic_cast<CControlBase*>(DuiSystem::Instance()->FindControlById(m_pDuiObject, uControlID));
}

CDlgBase* CDuiHandler::GetControlDialogById(UINT uControlID)
{
    CControlBase* pControl = GetControlById(uControlID);
    // Null when the id matches no control or its host is not a CDlgBase.
    return pControl ? dynamic_cast<CDlgBase*>(pControl->FindHostDialog(FALSE)) : nullptr;
}

void CDuiHandler::SetControlVisible(const CString& strControlName, BOOL bIsVisible)
{
    if (CControlBase* pControl = FindControl(strControlName))
        pControl->SetVisible(bIsVisible);
}

void CDuiHandler::SetControlDisable(const CString& strControlName, BOOL bIsDisable)
{
    if (CControlBase* pControl = FindControl(strControlName))
        pControl->SetDisable(bIsDisable);
}

void CDuiHandler::SetControlTitle(const CString& strControlName, const CString& strTitle)
{
    // Only font-capable controls carry a title; others are ignored here, and GetControlTitle
    // returns an empty string for them.
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(FindControl(strControlName)))
        pControl->SetTitle(strTitle);
}

CString CDuiHandler::GetControlTitle(const CString& strControlName)
{
    if (auto* pControl = dynamic_cast<CControlBaseFont*>(FindControl(strControlName)))
        return pControl->GetTitle();
    return CString();
}

// Binding lives here because it needs the handler's definition.
BOOL CDuiObject::BindHandler(CDuiHandler* pDuiHandler)
{
    // A null handler leaves any current binding in place; otherwise the link is made both ways, so
    // the handler's lookups search below this object.
    if (!pDuiHandler)
        return FALSE;
    m_pDuiHandler = pDuiHandler;
    pDuiHandler->SetDuiObject(this);
    return TRUE;
}
