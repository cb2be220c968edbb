#pragma once
// DuiSystem's window side: the dialog list with the dialog factory, the page-handler registry, the
// hidden notification dialog, the task queue with its thread, the action executor that controls
// reach through IDuiActionServices, and the inter-process hand-over. DuiSystem derives from it;
// every operation is reached as DuiSystem::... and runs on the window thread unless it says so.
//
// Start and stop are explicit: DuiSystem's constructor calls StartWindowServices once its log is
// open, and its destructor calls StopWindowServices first of all: the task thread is stopped
// before any dialog goes (its wait services sent messages, so a task being handed over still runs),
// then the handlers and the dialogs are deleted.
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/TaskQueue.h"
#include "platform/String.h"

class CDuiObject;
class CDuiHandler;
class CControlBase;
class CDlgBase;
class CDuiActionExecutor;

class DuiSystemWindows
{
public:
    // ---- handler registry ------------------------------------------------------------------------
    // Appends the handler unless it is listed already.
    void AddHandler(CDuiHandler* pDuiHandler);
    // Lists the handler, binds it to the object (or to its control of that name) and calls OnInit
    // when asked. FALSE for a null object or handler, or a control name that is not found (the
    // handler then stays listed, unbound).
    BOOL RegisterHandler(CDuiObject* pDuiObject, CDuiHandler* pDuiHandler, const CString& strControlName = CString(),
                         BOOL bInit = FALSE);
    // Unlists and deletes the handler; FALSE when it is not listed.
    BOOL RemoveHandler(CDuiHandler* pDuiHandler);
    // Every handler's OnDuiMessage in list order, whatever each answers; always 0.
    LRESULT CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    CDuiHandler* GetHandlerAt(int nIndex) const;
    int GetHandlerCount() const { return static_cast<int>(m_vecDuiHandler.size()); }

    // ---- dialogs -----------------------------------------------------------------------------------
    // strXml is XML text (starting "<?xml"), a path with a drive and ".xml", a file name with ".xml"
    // (taken as "xml:" + name) or a name of the "xml" table. Null when it resolves to nothing. A modeless
    // dialog's window is created at once; a modal one's by the caller's DoModal.
    CDlgBase* CreateDialogFromXml(const CString& strXml, CDuiObject* pParentControl = nullptr,
                                  const CString& strTitle = CString(), BOOL bModal = TRUE, UINT nIDTemplate = 0,
                                  BOOL bAdd = TRUE);
    // Modal: runs it, destroys it and returns the DoModal result. Modeless: shows it, 0. Nothing: 0.
    int ShowDialogFromXml(const CString& strXml, CDuiObject* pParentControl = nullptr,
                          const CString& strTitle = CString(), BOOL bModal = TRUE);
    // Unlists the first entry equal to the pointer and deletes the dialog (a live window goes first).
    void DestroyDialog(CDlgBase* pDlg);
    void AddDialog(CDlgBase* pDlg);
    CDlgBase* FindDialog(const CString& strName) const;
    CDlgBase* GetDialogAt(int nIndex) const;
    int GetDialogCount() const { return static_cast<int>(m_vecDuiDialog.size()); }
    // TRUE while the pointer is a listed dialog (a queued task may outlive its sender).
    BOOL IsDialogListed(const CDuiObject* pObject) const;
    CControlBase* FindDialogControl(const CString& strDlgName, const CString& strControlName) const;
    // The object itself when its name matches; else its controls by name ("dlg": body, then base;
    // "popup": its controls; a control: its subtree). Null for a null object or no match.
    CDuiObject* FindControlInObject(CDuiObject* pDuiObject, const CString& strControlName) const;
    // The object itself (also when null) when its id matches; else its controls by id; when that finds
    // nothing, every listed dialog in order.
    CDuiObject* FindControlById(CDuiObject* pDuiObject, UINT uControlID) const;
    CControlBase* FindControlInDialogs(UINT uControlID) const;
    void ReloadDialogBackgrounds();
    // The name resolution and template choice of CreateDialogFromXml, creating nothing; 0.
    int ResolveDialogTemplate(const CString& strXml, CDuiObject* pParentControl, UINT nIDTemplate);

    // ---- skin background, exchanged with the first handler as control 905 "skin.wnd" -------------
    // Message 1 (wParam = int* type), then message 2 (wParam = type, lParam = UINT* id, COLORREF* colour
    // or CString* file). FALSE without a handler, on a zero answer or for another type.
    BOOL GetSkinBackground(int& nType, UINT& uIDResource, COLORREF& clr, CString& strFile);
    // Message 3 (wParam = type, lParam = id, colour or CString* file); the handler's answer. FALSE without
    // a handler; TRUE without a message for a type other than 0, 1 and 2.
    BOOL SetSkinBackground(int nType, UINT uIDResource, COLORREF clr, const CString& strFile);

    // ---- message box and the notification dialog ---------------------------------------------------
    int ShowMessageBox(CDuiObject* pParentControl, const CString& strText, const CString& strCaption, UINT uType,
                       int nWidth = 0, int nHeight = 0);
    void PrepareNotifyDialog(const CString& strDlgName, const CString& strTitle);
    void SetNotifyControlTitle(const CString& strControlName, const CString& strTitle);
    void SetNotifyControlImage(const CString& strControlName, const CString& strImage);
    void SetNotifyControlVisible(const CString& strControlName, BOOL bVisible);
    void ResizeNotifyDialog(int nWidth, int nHeight);
    void ShowNotifyDialog(UINT uDelayTime);
    void HideNotifyDialog();
    void DestroyNotifyDialog();
    CDlgBase* GetNotifyDialog() const { return m_pNotifyDlg; }

    // ---- tasks -------------------------------------------------------------------------------------
    CTaskQueue* GetTaskQueue() { return &m_taskQueue; }
    void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                         const CString& strAction, CDuiObject* pSender);
    void QueueNotifyTask(const CString& strMsg, UINT uNotifyType, const CString& strCaption, int nDelayTime,
                         int nWidth, int nHeight);
    BOOL StartTaskThread(int nPriority);
    BOOL StopTaskThread(DWORD dwMilliseconds);
    // The window thread calls this whenever the first dialog or its window may have changed; the task
    // thread only ever reads the handle published here.
    void PublishFirstDialogWindow();

    // ---- inter-process hand-over ---------------------------------------------------------------------
    // Writes the record into the shared mapping and broadcasts the registered message with wParam.
    // A name or text too long for its field is cut (its terminator kept). FALSE when the mapping
    // cannot be created or mapped.
    static BOOL SendInterprocessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strAppName,
                                        const CString& strInfo);
    static UINT GetInterprocessMessageId();

protected:
    DuiSystemWindows();
    ~DuiSystemWindows();
    DuiSystemWindows(const DuiSystemWindows&) = delete;
    DuiSystemWindows& operator=(const DuiSystemWindows&) = delete;

    // Registers the action executor and starts the task thread at normal priority.
    void StartWindowServices();
    // Stops the task thread, then deletes the handlers and the dialogs, in list order.
    void StopWindowServices();

private:
    std::vector<CDuiHandler*> m_vecDuiHandler;  // owned
    std::vector<CDlgBase*> m_vecDuiDialog;      // owned
    CDlgBase* m_pNotifyDlg = nullptr;           // also listed in m_vecDuiDialog
    CTaskQueue m_taskQueue;
    std::unique_ptr<CDuiActionExecutor> m_pActionExecutor;
};
