/*
 * Fills the framework's notification dialog with one message and shows it: the constructor marks
 * the task for the window thread, Run calls Execute, and Execute creates the dialog when it is
 * missing, then sets text, type controls, icon and size before showing it.
 */
#include "framework/DuiNotifyMsgTask.h"

#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"

CDuiNotifyMsgTask::CDuiNotifyMsgTask(const CString& strMsg, UINT uNotifyType, const CString& strCaption,
                                     int nDelayTime, int nWidth, int nHeight)
    : IBaseTask(kNotifyTask),
      m_uNotifyType(uNotifyType),
      m_strMsg(strMsg),
      m_strCaption(strCaption),
      m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_nDelayTime(nDelayTime)
{
    m_bRunOnWindowThread = TRUE;
}

CDuiNotifyMsgTask::~CDuiNotifyMsgTask() = default;

CString CDuiNotifyMsgTask::IconForType(UINT uType)
{
    // The second nibble picks the icon, the low nibble is ignored: type 0x23 masks to 0x20, the
    // question icon; unlisted nibbles such as 0x00 or 0x50 fall to the check icon.
    switch (uType & 0xF0)
    {
    case 0x40:
        return L"skin:IDB_ICON_INFO";
    case 0x20:
        return L"skin:IDB_ICON_QUESTION";
    case 0x30:
        return L"skin:IDB_ICON_WARN";
    case 0x10:
        return L"skin:IDB_ICON_ERROR";
    default:
        return L"skin:IDB_ICON_CHECK";
    }
}

BOOL CDuiNotifyMsgTask::Run(CTaskQueue*)
{
    Execute();
    return TRUE;
}

void CDuiNotifyMsgTask::Execute()
{
    if (!DuiSystem::HasInstance())
        return;
    DuiSystem* pSystem = DuiSystem::Instance();
    CDlgBase* pNotify = pSystem->GetNotifyDialog();
    // The dialog is prepared again when it never existed or its window has gone.
    if (!pNotify || !pNotify->IsWindow())
        pSystem->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    pSystem->SetNotifyControlTitle(L"notify.text", m_strMsg);
    if (!m_strCaption.IsEmpty())
        pSystem->SetNotifyControlTitle(L"notify.title", m_strCaption);
    for (UINT i = 0; i < 10; ++i)
    {
        CString strName;
        strName.Format(L"notify.type.%u", i);
        // Exactly one of notify.type.0 to notify.type.9 shows; a low nibble of 10 to 15 hides all
        // ten.
        pSystem->SetNotifyControlVisible(strName, i == (m_uNotifyType & 0x0F));
    }
    pSystem->SetNotifyControlImage(L"notify.icon", IconForType(m_uNotifyType));
    // A size is applied only when both are nonzero; otherwise the dialog keeps its own.
    if (m_nWidth != 0 && m_nHeight != 0)
        pSystem->ResizeNotifyDialog(m_nWidth, m_nHeight);
    pSystem->ShowNotifyDialog(static_cast<UINT>(m_nDelayTime));
}
