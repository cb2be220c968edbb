#pragma once
// Base of every page handler. A handler is bound to one dialog or control (its bound object) and
// receives that object's control messages, and those of every control below it that has no
// handler of its own, as OnDuiMessage. Handlers are owned by DuiSystem's handler registry.
#include <windows.h>

#include "platform/String.h"

class CDuiObject;
class CControlBase;
class CDlgBase;

class CDuiHandler
{
public:
    CDuiHandler();
    virtual ~CDuiHandler();
    CDuiHandler(const CDuiHandler&) = delete;
    CDuiHandler& operator=(const CDuiHandler&) = delete;

    // Called once after binding when the registration asks for it; nothing in the base.
    virtual void OnInit();
    // A control message: the sending control's id and name, the message code and its parameters.
    // Non-zero means handled; the base answers 0.
    virtual LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // A timer tick by id and name; nothing in the base.
    virtual void OnTimer(UINT uTimerID, CString strTimerName);

    void SetDuiObject(CDuiObject* pDuiObject) { m_pDuiObject = pDuiObject; }
    CDuiObject* GetDuiObject() const { return m_pDuiObject; }

    // Lookups below the bound object (null when there is none or nothing matches).
    CControlBase* FindControl(const CString& strControlName);
    CControlBase* GetControlById(UINT uControlID);
    CDlgBase* GetControlDialogById(UINT uControlID);

    void SetControlVisible(const CString& strControlName, BOOL bIsVisible);
    void SetControlDisable(const CString& strControlName, BOOL bIsDisable);
    void SetControlTitle(const CString& strControlName, const CString& strTitle);
    CString GetControlTitle(const CString& strControlName);

protected:
    CDuiObject* m_pDuiObject = nullptr;  // not owned
};
