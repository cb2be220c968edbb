/*
 * Records each action-service call as a Call tagged with its kind, in arrival order, while this
 * object is the installed services. The constructor saves the services it replaces and the
 * destructor puts them back. Two recorders therefore have to end in the reverse order of their
 * creation, or a destroyed one is left installed. Handler deliveries answer handlerResult and
 * dialog lookups answer dialogWindow, so a test sets those before it drives a control.
 */
#include "RecordingActionServices.h"

#include "framework/ControlBase.h"

namespace mt_test {

namespace {

std::wstring W(const CString& s)
{
    // Copies exactly GetLength characters from GetString, so a CString holding embedded nulls
    // keeps them.
    return std::wstring(s.GetString(), s.GetLength());
}

}  // namespace

RecordingActionServices::RecordingActionServices() : m_pPrevious(GetDuiActionServices())
{
    SetDuiActionServices(this);
}

RecordingActionServices::~RecordingActionServices()
{
    SetDuiActionServices(m_pPrevious);
}

LRESULT RecordingActionServices::DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName, UINT uMsg,
                                                  WPARAM wParam, LPARAM lParam)
{
    Call call;
    call.strWhat = L"handler";
    call.uID = uID;
    call.uMsg = uMsg;
    call.wParam = wParam;
    call.lParam = lParam;
    call.strName = W(strName);
    call.pObject = pHandler;
    calls.push_back(call);
    // Both handler paths, single and all, answer the same handlerResult.
    return handlerResult;
}

LRESULT RecordingActionServices::CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                                                 LPARAM lParam)
{
    Call call;
    call.strWhat = L"all";
    call.uID = uID;
    call.uMsg = uMsg;
    call.wParam = wParam;
    call.lParam = lParam;
    call.strName = W(strName);
    calls.push_back(call);
    return handlerResult;
}

void RecordingActionServices::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              const CString& strControlName, const CString& strAction,
                                              CDuiObject* pSender)
{
    Call call;
    call.strWhat = L"task";
    call.uID = uID;
    call.uMsg = uMsg;
    call.wParam = wParam;
    call.lParam = lParam;
    call.strName = W(strControlName);
    call.strText = W(strAction);
    call.pObject = pSender;
    calls.push_back(call);
}

void RecordingActionServices::ShowDialogFromXml(const CString& strDialog, CDuiObject* pParent)
{
    Call call;
    call.strWhat = L"dlg";
    call.strText = W(strDialog);
    call.pObject = pParent;
    calls.push_back(call);
}

void RecordingActionServices::OpenActionMenu(CControlBase* pOwner, const CString& strMenu,
                                             CDuiDialogHost* pParentDialog, CPoint ptScreen, BOOL bShiftLeft,
                                             BOOL bShiftUp)
{
    Call call;
    call.strWhat = L"menu";
    call.strText = W(strMenu);
    call.pObject = pParentDialog;
    // A null owner is recorded as ID 0, so it cannot be told apart from an owner whose ID is 0.
    call.uID = pOwner ? pOwner->GetID() : 0;
    call.pt = ptScreen;
    call.bShiftLeft = bShiftLeft;
    call.bShiftUp = bShiftUp;
    calls.push_back(call);
}

void RecordingActionServices::RunCommand(const CString& strCommand)
{
    Call call;
    call.strWhat = L"run";
    call.strText = W(strCommand);
    calls.push_back(call);
}

HWND RecordingActionServices::FindDialogWindow(const CString& strDialog)
{
    Call call;
    call.strWhat = L"find-dialog";
    call.strText = W(strDialog);
    calls.push_back(call);
    return dialogWindow;
}

// For example, a delivery followed by a menu gives "handler menu", and no calls give an empty
// string.
std::wstring RecordingActionServices::Kinds() const
{
    std::wstring strKinds;
    for (const Call& call : calls)
    {
        if (!strKinds.empty())
            strKinds += L' ';
        strKinds += call.strWhat;
    }
    return strKinds;
}

}  // namespace mt_test
