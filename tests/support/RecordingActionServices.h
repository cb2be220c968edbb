// Stands in for the dialog side of the action hook in control tests: records every call in order
// and answers handler deliveries with a chosen result. Installed for its lifetime.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/DuiActionServices.h"

namespace mt_test {

class RecordingActionServices : public IDuiActionServices
{
public:
    struct Call
    {
        std::wstring strWhat;  // "handler", "all", "task", "dlg", "menu", "run", "find-dialog"
        UINT uID = 0;
        UINT uMsg = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        std::wstring strName;           // control name
        std::wstring strText;           // action, dialog, menu or command text
        const void* pObject = nullptr;  // handler, sender, parent or owner
        POINT pt = {0, 0};
        BOOL bShiftLeft = FALSE;
        BOOL bShiftUp = FALSE;
    };

    RecordingActionServices();
    ~RecordingActionServices() override;
    RecordingActionServices(const RecordingActionServices&) = delete;
    RecordingActionServices& operator=(const RecordingActionServices&) = delete;

    LRESULT DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName, UINT uMsg,
                             WPARAM wParam, LPARAM lParam) override;
    LRESULT CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                         const CString& strAction, CDuiObject* pSender) override;
    void ShowDialogFromXml(const CString& strDialog, CDuiObject* pParent) override;
    void OpenActionMenu(CControlBase* pOwner, const CString& strMenu, CDuiDialogHost* pParentDialog,
                        CPoint ptScreen, BOOL bShiftLeft, BOOL bShiftUp) override;
    void RunCommand(const CString& strCommand) override;
    HWND FindDialogWindow(const CString& strDialog) override;

    std::vector<Call> calls;
    LRESULT handlerResult = 0;
    HWND dialogWindow = nullptr;  // answer of FindDialogWindow

    // The kinds of the recorded calls, in order, joined by spaces.
    std::wstring Kinds() const;
    void Clear() { calls.clear(); }

private:
    IDuiActionServices* m_pPrevious;
};

}  // namespace mt_test
