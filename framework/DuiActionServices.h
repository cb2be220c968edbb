#pragma once
// What a control's action hook (CControlBase::RunAction and RouteToHandler) needs of the dialog and
// handler side of the framework: the handler registry, the task queue, the dialog list, menus and
// the program launcher. Those live with DuiSystem's dialogs and handlers; the control model only
// knows this interface, which that side implements and registers once at start-up with
// SetDuiActionServices (and clears with null before it goes away).
//
// While nothing is registered the hook still runs its own branches ("link:", the result buttons,
// "popup:") and the branches below do nothing; CallAllHandlers and DeliverToHandler then answer 0.
// Everything here is called on the window thread.
#include <windows.h>

#include "platform/Geometry.h"
#include "platform/String.h"

class CDuiObject;
class CDuiHandler;
class CControlBase;
class CDuiDialogHost;

class IDuiActionServices
{
public:
    virtual ~IDuiActionServices() = default;

    // The handler's OnDuiMessage (control id, control name, message, wParam, lParam).
    virtual LRESULT DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName,
                                     UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;
    // Offers the message to every registered handler (the route's last resort).
    virtual LRESULT CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                                    LPARAM lParam) = 0;
    // "taskmsg": queues an action task that runs the action (or routes the message) later on the
    // window thread. pSender is the control's host dialog found through popups, or null.
    virtual void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                 const CString& strControlName, const CString& strAction,
                                 CDuiObject* pSender) = 0;
    // "dlg:" on a click: shows the named dialog modally with pParent (the host dialog, or null) as
    // its parent and an empty title.
    virtual void ShowDialogFromXml(const CString& strDialog, CDuiObject* pParent) = 0;
    // "menu:" on every message: a menu with the default font face and size 12, owned by pOwner,
    // loaded from strMenu with pParentDialog's window as parent at ptScreen and the notification
    // message WM_USER+20; when it loads it is moved left by its width (bShiftLeft) and up by its
    // height (bShiftUp), then shown; when it does not load it is deleted.
    virtual void OpenActionMenu(CControlBase* pOwner, const CString& strMenu,
                                CDuiDialogHost* pParentDialog, CPoint ptScreen, BOOL bShiftLeft,
                                BOOL bShiftUp) = 0;
    // "run:" on a click, with the text after the prefix (its grammar and the launch live there).
    virtual void RunCommand(const CString& strCommand) = 0;
    // "close-window:": the window of the registered dialog of that name, or null.
    virtual HWND FindDialogWindow(const CString& strDialog) = 0;
};

// Registers the services (null clears them). Not owned.
void SetDuiActionServices(IDuiActionServices* pServices);
IDuiActionServices* GetDuiActionServices();
