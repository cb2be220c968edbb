#pragma once
// Fills and shows the hidden notification dialog "dlg_notifymsg" on the window thread.
#include "framework/BaseTask.h"
#include "platform/String.h"

class CDuiNotifyMsgTask : public ZerIvurid::IBaseTask
{
public:
    // Type bits: the low four select one of the ten type controls, the next four the icon.
    CDuiNotifyMsgTask(const CString& strMsg, UINT uNotifyType, const CString& strCaption, int nDelayTime,
                      int nWidth, int nHeight);
    ~CDuiNotifyMsgTask() override;

    BOOL Run(CTaskQueue* pQueue) override;
    void Execute();

    // The icon image value for the type bits' second nibble.
    static CString IconForType(UINT uType);

private:
    CString m_strReserved;
    UINT m_uNotifyType;
    CString m_strMsg;
    CString m_strCaption;
    int m_nReserved = 0;
    int m_nWidth;
    int m_nHeight;
    int m_nDelayTime;
};
