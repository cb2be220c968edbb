#pragma once
// A control's action value (or, without one, its message) run later on the window thread: queued by
// a control with "taskmsg" (and by the tab control for a tab's action), handed over by the task
// thread after the input message that caused it has been handled.
#include "framework/BaseTask.h"
#include "platform/String.h"

class CDuiObject;

class CDuiActionTask : public ZerIvurid::IBaseTask
{
public:
    CDuiActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                   const CString& strAction, CDuiObject* pSender);
    ~CDuiActionTask() override;

    // Execute, then 1.
    BOOL Run(CTaskQueue* pQueue) override;
    // Runs the action value, or routes the message when there is none. Window thread only.
    void Execute();

    CDuiObject* GetSender() const { return m_pSender; }
    UINT GetControlId() const { return m_uID; }
    UINT GetMessageCode() const { return m_uMsg; }
    CString GetControlName() const { return m_strControlName; }
    CString GetAction() const { return m_strAction; }

private:
    CDuiObject* m_pSender;  // host dialog of the sending control, not owned
    UINT m_uID;
    CString m_strControlName;
    UINT m_uMsg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    CString m_strAction;
};
