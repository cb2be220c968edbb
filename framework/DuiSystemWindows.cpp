/*
 * Gives DuiSystem, which derives from this class, its window side. It holds a list of handlers
 * that it deletes and a list of dialogs whose first entry's window is the task queue's target. It
 * also makes dialogs from an XML file, a mapped name or XML text, and finds dialogs and controls
 * by name or id. Further services are a skin-background exchange with the first handler, a message
 * box, one reusable notification dialog, task queueing, and a broadcast to other processes through
 * a named shared mapping. StartWindowServices sets up the action executor and the task thread.
 * StopWindowServices tears down in the order thread, windows, handlers, dialogs, executor.
 * AddDialog and DestroyDialog republish the first dialog's window to the queue.
 */
#include "framework/DuiSystemWindows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/ControlBase.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/DuiActionExecutor.h"
#include "framework/DuiActionTask.h"
#include "framework/DuiHandler.h"
#include "framework/DuiNotifyMsgTask.h"
#include "framework/DuiSystem.h"
#include "interfaces/InterprocessMessage.h"
#include "platform/HandleOwners.h"
#include "platform/MappedView.h"

namespace {

// Id and name under which the skin-background requests reach the first handler.
const UINT kSkinControlId = 905;
const wchar_t kSkinControlName[] = L"skin.wnd";

// Relies on this object being the base part of a DuiSystem; a static_cast makes no check.
DuiSystem* Self(DuiSystemWindows* pThis)
{
    return static_cast<DuiSystem*>(pThis);
}

}  // namespace

DuiSystemWindows::DuiSystemWindows() = default;

DuiSystemWindows::~DuiSystemWindows()
{
    // Normally emptied by StopWindowServices; this only catches a construction that failed half way.
    StopWindowServices();
}

void DuiSystemWindows::StartWindowServices()
{
    // Dialog templates are then taken from the system's module when it has one.
    if (HINSTANCE hInst = Self(this)->GetInstance())
        CDialog::SetResourceInstance(hInst);
    // Owned here; it becomes the action services only when none are installed yet.
    m_pActionExecutor = std::make_unique<CDuiActionExecutor>();
    // A recorder that a test installed first keeps its place.
    if (!GetDuiActionServices())
        SetDuiActionServices(m_pActionExecutor.get());
    m_taskQueue.StartTaskThread(THREAD_PRIORITY_NORMAL);
}

void DuiSystemWindows::StopWindowServices()
{
    // The task thread goes first, while every dialog still exists: a task it is handing over at this
    // moment runs here, on the window thread, during the wait.
    m_taskQueue.StopTaskThread(CTaskQueue::kStopWaitMs);
    // Cleared so no later hand-over targets a window about to be destroyed.
    m_taskQueue.SetWindowTarget(nullptr);

    // The windows go before the handlers: their last messages may still reach a handler.
    for (CDlgBase* pDlg : m_vecDuiDialog)
    {
        // Modal dialogs that are not running have no window, hence the check.
        if (pDlg && pDlg->IsWindow())
            pDlg->DestroyWindow();
    }
    std::vector<CDuiHandler*> vecHandlers;
    // The member is emptied before any handler is deleted, so code reached from a destructor finds
    // no half-deleted list.
    vecHandlers.swap(m_vecDuiHandler);
    for (CDuiHandler* pHandler : vecHandlers)
        delete pHandler;
    std::vector<CDlgBase*> vecDialogs;
    vecDialogs.swap(m_vecDuiDialog);
    // The notification dialog is one of the listed dialogs, so its pointer is dropped before the
    // list is deleted.
    m_pNotifyDlg = nullptr;
    for (CDlgBase* pDlg : vecDialogs)
        delete pDlg;

    // Uninstalled only when still ours; services a test installed stay in place.
    if (m_pActionExecutor && GetDuiActionServices() == m_pActionExecutor.get())
        SetDuiActionServices(nullptr);
    m_pActionExecutor.reset();
}

// ================================================================================================
// Handler registry
// ================================================================================================

void DuiSystemWindows::AddHandler(CDuiHandler* pDuiHandler)
{
    if (!pDuiHandler)
        return;
    // Null and an already registered handler are ignored, so each handler is listed and later
    // deleted once.
    if (std::find(m_vecDuiHandler.begin(), m_vecDuiHandler.end(), pDuiHandler) == m_vecDuiHandler.end())
        m_vecDuiHandler.push_back(pDuiHandler);
}

BOOL DuiSystemWindows::RegisterHandler(CDuiObject* pDuiObject, CDuiHandler* pDuiHandler,
                                       const CString& strControlName, BOOL bInit)
{
    if (!pDuiObject || !pDuiHandler)
        return FALSE;
    // The handler joins the registry before the control is looked up, so it stays registered and
    // owned even when this returns FALSE for an unknown control name.
    AddHandler(pDuiHandler);
    CDuiObject* pTarget = pDuiObject;
    if (!strControlName.IsEmpty())
    {
        pTarget = FindControlInObject(pDuiObject, strControlName);
        if (!pTarget)
            return FALSE;
    }
    pTarget->BindHandler(pDuiHandler);
    // OnInit runs only after binding, so the handler already sees its object.
    if (bInit)
        pDuiHandler->OnInit();
    return TRUE;
}

BOOL DuiSystemWindows::RemoveHandler(CDuiHandler* pDuiHandler)
{
    // An unregistered pointer gives FALSE and is not deleted; a registered one is removed and
    // deleted.
    auto it = std::find(m_vecDuiHandler.begin(), m_vecDuiHandler.end(), pDuiHandler);
    if (it == m_vecDuiHandler.end())
        return FALSE;
    m_vecDuiHandler.erase(it);
    delete pDuiHandler;
    return TRUE;
}

LRESULT DuiSystemWindows::CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A copy: a handler may register another while it runs.
    std::vector<CDuiHandler*> vecHandlers = m_vecDuiHandler;
    for (CDuiHandler* pHandler : vecHandlers)
        pHandler->OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    // The handlers' results are ignored; the result is always 0.
    return 0;
}

CDuiHandler* DuiSystemWindows::GetHandlerAt(int nIndex) const
{
    // Out-of-range indexes, negative ones included, give null.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vecDuiHandler.size()))
        return nullptr;
    return m_vecDuiHandler[static_cast<size_t>(nIndex)];
}

// ================================================================================================
// Dialogs
// ================================================================================================

namespace {

// Steps 1 to 3 of the dialog factory: the file or text, the parent dialog and the template.
struct DialogSource
{
    CString strFile;
    CString strContent;
    CDlgBase* pParentDlg = nullptr;
    UINT nIDTemplate = 0;
};

// Text starting with "<?xml" is the content itself. A name with ".xml" and a colon, e.g.
// "C:\a.xml", is kept as it is, and one with ".xml" only, e.g. "main.xml", becomes "xml:main.xml".
// Any other name goes through GetXmlFile, where an empty result fails the whole resolution.
BOOL ResolveDialogSource(const DuiSystem* pSystem, const CString& strXml, CDuiObject* pParentControl,
                         UINT nIDTemplate, DialogSource& source)
{
    if (strXml.Left(5) == L"<?xml")
    {
        source.strContent = strXml;
    }
    else
    {
        if (strXml.Find(L".xml") >= 0 && strXml.Find(L':') >= 0)
            source.strFile = strXml;
        else if (strXml.Find(L".xml") >= 0)
            source.strFile = L"xml:" + strXml;
        else
            source.strFile = pSystem->GetXmlFile(strXml);
        if (source.strFile.IsEmpty())
            return FALSE;
    }
    // Only a parent of class "dlg" becomes the parent dialog; its template id is used when none
    // was given.
    if (pParentControl && pParentControl->IsClass(L"dlg"))
    {
        source.pParentDlg = dynamic_cast<CDlgBase*>(pParentControl);
        if (nIDTemplate == 0 && source.pParentDlg)
            nIDTemplate = source.pParentDlg->GetTemplateId();
    }
    // A zero template falls back to the framework default; a nonzero one is also offered to
    // SetDefaultTemplateIdOnce.
    if (nIDTemplate == 0)
        nIDTemplate = static_cast<UINT>(DuiSystem::GetDefaultTemplateId());
    else
        DuiSystem::SetDefaultTemplateIdOnce(static_cast<int>(nIDTemplate));
    source.nIDTemplate = nIDTemplate;
    return TRUE;
}

}  // namespace

int DuiSystemWindows::ResolveDialogTemplate(const CString& strXml, CDuiObject* pParentControl, UINT nIDTemplate)
{
    DialogSource source;
    ResolveDialogSource(Self(this), strXml, pParentControl, nIDTemplate, source);
    return 0;
}

CDlgBase* DuiSystemWindows::CreateDialogFromXml(const CString& strXml, CDuiObject* pParentControl,
                                                const CString& strTitle, BOOL bModal, UINT nIDTemplate, BOOL bAdd)
{
    DialogSource source;
    if (!ResolveDialogSource(Self(this), strXml, pParentControl, nIDTemplate, source))
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"DuiSystem::CreateDialogFromXml %s failed, not found xml file",
                            strXml.GetString());
        return nullptr;
    }
    // Listed dialogs are deleted by DestroyDialog or StopWindowServices; with bAdd false the
    // caller must delete it.
    auto* pDlg = new CDlgBase(source.nIDTemplate, source.pParentDlg);
    pDlg->SetParentControl(pParentControl);
    pDlg->SetXmlFile(source.strFile);
    pDlg->SetXmlContent(source.strContent);
    // Found again by this name (FindDialog); the file's own "name" replaces it when it has one.
    if (source.strContent.IsEmpty())
        pDlg->SetName(strXml);
    if (!strTitle.IsEmpty())
        pDlg->SetTitle(strTitle);
    // Pushed directly, without PublishFirstDialogWindow, so the task queue's window target is not
    // updated here.
    if (bAdd)
        m_vecDuiDialog.push_back(pDlg);
    // A modeless dialog gets its window now; a modal one gets it later from DoModal.
    if (!bModal)
        pDlg->Create(source.nIDTemplate, nullptr);
    return pDlg;
}

int DuiSystemWindows::ShowDialogFromXml(const CString& strXml, CDuiObject* pParentControl, const CString& strTitle,
                                        BOOL bModal)
{
    CDlgBase* pDlg = CreateDialogFromXml(strXml, pParentControl, strTitle, bModal, 0, TRUE);
    if (!pDlg)
        return 0;
    if (!bModal)
    {
        // A modeless dialog stays listed and shown until DestroyDialog; the result is 0 then.
        pDlg->ShowWindow(SW_SHOW);
        return 0;
    }
    // The modal result is returned after the dialog is unlisted and deleted.
    int nResult = static_cast<int>(pDlg->DoModal());
    DestroyDialog(pDlg);
    return nResult;
}

void DuiSystemWindows::DestroyDialog(CDlgBase* pDlg)
{
    // An unlisted dialog is deleted too; only listing is optional.
    auto it = std::find(m_vecDuiDialog.begin(), m_vecDuiDialog.end(), pDlg);
    if (it != m_vecDuiDialog.end())
        m_vecDuiDialog.erase(it);
    if (pDlg == m_pNotifyDlg)
        m_pNotifyDlg = nullptr;
    delete pDlg;
    // The first dialog may have changed, so the task queue gets the new first window or null.
    PublishFirstDialogWindow();
}

void DuiSystemWindows::AddDialog(CDlgBase* pDlg)
{
    m_vecDuiDialog.push_back(pDlg);
    PublishFirstDialogWindow();
}

CDlgBase* DuiSystemWindows::FindDialog(const CString& strName) const
{
    for (CDlgBase* pDlg : m_vecDuiDialog)
    {
        // The first dialog in list order with that name wins.
        if (pDlg && pDlg->GetName() == strName)
            return pDlg;
    }
    return nullptr;
}

CDlgBase* DuiSystemWindows::GetDialogAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vecDuiDialog.size()))
        return nullptr;
    return m_vecDuiDialog[static_cast<size_t>(nIndex)];
}

BOOL DuiSystemWindows::IsDialogListed(const CDuiObject* pObject) const
{
    if (!pObject)
        return FALSE;
    for (CDlgBase* pDlg : m_vecDuiDialog)
    {
        if (static_cast<const CDuiObject*>(pDlg) == pObject)
            return TRUE;
    }
    return FALSE;
}

CControlBase* DuiSystemWindows::FindDialogControl(const CString& strDlgName, const CString& strControlName) const
{
    CDlgBase* pDlg = FindDialog(strDlgName);
    if (!pDlg)
        return nullptr;
    // Controls first, then base controls under the same name.
    if (CControlBase* pControl = pDlg->FindControl(strControlName))
        return pControl;
    return pDlg->FindBaseControl(strControlName);
}

CDuiObject* DuiSystemWindows::FindControlInObject(CDuiObject* pDuiObject, const CString& strControlName) const
{
    if (!pDuiObject)
        return nullptr;
    // The object itself matches before anything inside it is searched.
    if (pDuiObject->GetName() == strControlName)
        return pDuiObject;
    // Tried as dialog, then popup, then control; any other object type gives null.
    if (auto* pDlg = dynamic_cast<CDlgBase*>(pDuiObject))
    {
        if (CControlBase* pControl = pDlg->FindControl(strControlName))
            return pControl;
        return pDlg->FindBaseControl(strControlName);
    }
    if (auto* pPopup = dynamic_cast<CDlgPopup*>(pDuiObject))
        return pPopup->FindControlByName(strControlName);
    if (auto* pControl = dynamic_cast<CControlBase*>(pDuiObject))
        return pControl->FindControl(strControlName);
    return nullptr;
}

CDuiObject* DuiSystemWindows::FindControlById(CDuiObject* pDuiObject, UINT uControlID) const
{
    // Null gives null; an object with the id itself is returned as it is.
    if (!pDuiObject || pDuiObject->GetID() == uControlID)
        return pDuiObject;
    CControlBase* pFound = nullptr;
    if (auto* pDlg = dynamic_cast<CDlgBase*>(pDuiObject))
        pFound = pDlg->FindControlById(uControlID);
    else if (auto* pPopup = dynamic_cast<CDlgPopup*>(pDuiObject))
        pFound = pPopup->FindControlById(uControlID);
    else if (auto* pControl = dynamic_cast<CControlBase*>(pDuiObject))
        pFound = pControl->FindControlById(uControlID);
    // Not found inside pDuiObject falls back to every listed dialog, so the result may lie outside
    // the object searched.
    return pFound ? pFound : FindControlInDialogs(uControlID);
}

CControlBase* DuiSystemWindows::FindControlInDialogs(UINT uControlID) const
{
    for (CDlgBase* pDlg : m_vecDuiDialog)
    {
        if (!pDlg)
            continue;
        // Per dialog, controls come before base controls; the first dialog with a match wins.
        if (CControlBase* pControl = pDlg->FindControlById(uControlID))
            return pControl;
        if (CControlBase* pControl = pDlg->FindBaseControlById(uControlID))
            return pControl;
    }
    return nullptr;
}

void DuiSystemWindows::ReloadDialogBackgrounds()
{
    // A copy, so the list may change while backgrounds are reloaded.
    std::vector<CDlgBase*> vecDialogs = m_vecDuiDialog;
    for (CDlgBase* pDlg : vecDialogs)
    {
        if (pDlg)
            pDlg->InitBackground();
    }
}

// ================================================================================================
// Skin background
// ================================================================================================

BOOL DuiSystemWindows::GetSkinBackground(int& nType, UINT& uIDResource, COLORREF& clr, CString& strFile)
{
    // Only the first registered handler answers skin requests; without one the result is FALSE.
    CDuiHandler* pHandler = GetHandlerAt(0);
    if (!pHandler)
        return FALSE;
    // Request 1 asks the handler for the type through &nType; a zero answer ends the exchange with
    // FALSE.
    if (!pHandler->OnDuiMessage(kSkinControlId, kSkinControlName, 1, reinterpret_cast<WPARAM>(&nType), 0))
        return FALSE;
    LPARAM lParam;
    // Request 2 then fills the field of that type: 0 a resource id, 1 a colour, 2 a file name; any
    // other type gives FALSE.
    switch (nType)
    {
    case 0:
        lParam = reinterpret_cast<LPARAM>(&uIDResource);
        break;
    case 1:
        lParam = reinterpret_cast<LPARAM>(&clr);
        break;
    case 2:
        lParam = reinterpret_cast<LPARAM>(&strFile);
        break;
    default:
        return FALSE;
    }
    return pHandler->OnDuiMessage(kSkinControlId, kSkinControlName, 2, static_cast<WPARAM>(nType), lParam) ? TRUE
                                                                                                           : FALSE;
}

BOOL DuiSystemWindows::SetSkinBackground(int nType, UINT uIDResource, COLORREF clr, const CString& strFile)
{
    CDuiHandler* pHandler = GetHandlerAt(0);
    if (!pHandler)
        return FALSE;
    // Request 3 sends the value itself for types 0 and 1, and a pointer to the file name for type
    // 2.
    LPARAM lParam;
    switch (nType)
    {
    case 0:
        lParam = static_cast<LPARAM>(uIDResource);
        break;
    case 1:
        lParam = static_cast<LPARAM>(clr);
        break;
    case 2:
        lParam = reinterpret_cast<LPARAM>(&strFile);
        break;
    default:
        return TRUE;
    }
    return pHandler->OnDuiMessage(kSkinControlId, kSkinControlName, 3, static_cast<WPARAM>(nType), lParam) ? TRUE
                                                                                                           : FALSE;
}

// ================================================================================================
// Message box and notification dialog
// ================================================================================================

int DuiSystemWindows::ShowMessageBox(CDuiObject* pParentControl, const CString& strText, const CString& strCaption,
                                     UINT uType, int nWidth, int nHeight)
{
    // Built from "dlg_msgbox" and listed, so DestroyDialog below unlists and deletes it after
    // DoModal.
    CDlgBase* pDlg = CreateDialogFromXml(L"dlg_msgbox", pParentControl, CString(), TRUE, 0, TRUE);
    if (!pDlg)
        return 0;
    pDlg->AddControlValue(L"msgbox.text", L"title", strText);
    if (!strCaption.IsEmpty())
        pDlg->AddControlValue(L"msgbox.title", L"title", strCaption);
    // Ten type controls; only the one numbered by the low four bits of uType is visible, e.g.
    // uType 0x24 shows "msgbox.type.4", and a low nibble of 10 to 15 shows none.
    for (UINT i = 0; i < 10; ++i)
    {
        CString strName;
        strName.Format(L"msgbox.type.%u", i);
        pDlg->AddControlValue(strName, L"visible", i == (uType & 0x0F) ? L"1" : L"0");
    }
    pDlg->AddControlValue(L"msgbox.icon", L"image", CDuiNotifyMsgTask::IconForType(uType));
    // Zero keeps the dialog's own width or height; a nonzero value is passed as decimal text.
    if (nWidth != 0)
    {
        CString strWidth;
        strWidth.Format(L"%d", nWidth);
        pDlg->AddControlValue(CString(), L"width", strWidth);
    }
    if (nHeight != 0)
    {
        CString strHeight;
        strHeight.Format(L"%d", nHeight);
        pDlg->AddControlValue(CString(), L"height", strHeight);
    }
    int nResult = static_cast<int>(pDlg->DoModal());
    DestroyDialog(pDlg);
    return nResult;
}

void DuiSystemWindows::PrepareNotifyDialog(const CString& strDlgName, const CString& strTitle)
{
    // One notification dialog at a time: the earlier one is destroyed first.
    if (m_pNotifyDlg)
        DestroyNotifyDialog();
    // Made as a modal dialog first only to get the object without its window, which is then made
    // hidden: the dialog waits for its first notification, and the main window that comes next
    // keeps the focus.
    m_pNotifyDlg = CreateDialogFromXml(strDlgName, nullptr, strTitle, TRUE, 0, TRUE);
    if (!m_pNotifyDlg)
        return;
    // Its window then starts hidden, which the SW_HIDE below keeps.
    m_pNotifyDlg->SetHiddenAtInit(TRUE);
    m_pNotifyDlg->Create(m_pNotifyDlg->GetTemplateId(), nullptr);
    m_pNotifyDlg->ShowWindow(SW_HIDE);
}

void DuiSystemWindows::SetNotifyControlTitle(const CString& strControlName, const CString& strTitle)
{
    if (!m_pNotifyDlg)
        return;
    CControlBase* pControl = m_pNotifyDlg->FindControl(strControlName);
    if (!pControl)
        pControl = m_pNotifyDlg->FindBaseControl(strControlName);
    // Only controls with a font-based title take the text; any other control, or none, is ignored.
    if (auto* pFont = dynamic_cast<CControlBaseFont*>(pControl))
        pFont->SetTitle(strTitle);
}

void DuiSystemWindows::SetNotifyControlImage(const CString& strControlName, const CString& strImage)
{
    if (!m_pNotifyDlg)
        return;
    // Through the image attribute, which resolves "skin:" names.
    if (CControlBase* pControl = m_pNotifyDlg->FindControl(strControlName))
        pControl->SetAttribute(L"image", strImage, TRUE);
}

void DuiSystemWindows::SetNotifyControlVisible(const CString& strControlName, BOOL bVisible)
{
    if (!m_pNotifyDlg)
        return;
    CControlBase* pControl = m_pNotifyDlg->FindControl(strControlName);
    if (!pControl)
        pControl = m_pNotifyDlg->FindBaseControl(strControlName);
    // Controls then base controls are searched; an unknown name changes nothing.
    if (pControl)
        pControl->SetVisible(bVisible);
}

void DuiSystemWindows::ResizeNotifyDialog(int nWidth, int nHeight)
{
    if (m_pNotifyDlg)
        m_pNotifyDlg->ResizeDialog(nWidth, nHeight);
}

void DuiSystemWindows::ShowNotifyDialog(UINT uDelayTime)
{
    // Needs a created window; a dialog whose window is gone is left alone.
    if (!m_pNotifyDlg || !m_pNotifyDlg->IsWindow())
        return;
    HWND hWnd = m_pNotifyDlg->GetSafeHwnd();
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    // The corner where a full-screen window's client area ends, which the metrics can put past the
    // screen's edge (the bottom at 1035 on a screen 1024 pixels high): never past the work area.
    const RECT rcWork = CDlgBase::WorkArea();
    // With a full-screen width of 1280, a work area ending at 1280 and a dialog 300 wide, x is
    // 980, so the right edge touches the work area's edge.
    int x = std::min<int>(::GetSystemMetrics(SM_CXFULLSCREEN), rcWork.right) - (rc.right - rc.left);
    int y = std::min<int>(::GetSystemMetrics(SM_CYFULLSCREEN), rcWork.bottom) - (rc.bottom - rc.top);
    ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetForegroundWindow(hWnd);
    ::ShowWindow(hWnd, SW_SHOW);
    ::BringWindowToTop(hWnd);
    ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Closes itself after uDelayTime, as set by SetAutoClose.
    m_pNotifyDlg->SetAutoClose(uDelayTime, TRUE);
}

void DuiSystemWindows::HideNotifyDialog()
{
    if (m_pNotifyDlg)
        m_pNotifyDlg->ShowWindow(SW_HIDE);
}

void DuiSystemWindows::DestroyNotifyDialog()
{
    if (!m_pNotifyDlg)
        return;
    CDlgBase* pDlg = m_pNotifyDlg;
    m_pNotifyDlg = nullptr;
    DestroyDialog(pDlg);
}

// ================================================================================================
// Tasks
// ================================================================================================

void DuiSystemWindows::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       const CString& strControlName, const CString& strAction, CDuiObject* pSender)
{
    // Queued for the task thread, which hands it to the first dialog's window.
    m_taskQueue.QueueTask(new CDuiActionTask(uID, uMsg, wParam, lParam, strControlName, strAction, pSender));
}

void DuiSystemWindows::QueueNotifyTask(const CString& strMsg, UINT uNotifyType, const CString& strCaption,
                                       int nDelayTime, int nWidth, int nHeight)
{
    m_taskQueue.QueueTask(new CDuiNotifyMsgTask(strMsg, uNotifyType, strCaption, nDelayTime, nWidth, nHeight));
}

// Lets the caller restart the task thread with another priority.
BOOL DuiSystemWindows::StartTaskThread(int nPriority)
{
    return m_taskQueue.StartTaskThread(nPriority);
}

BOOL DuiSystemWindows::StopTaskThread(DWORD dwMilliseconds)
{
    return m_taskQueue.StopTaskThread(dwMilliseconds);
}

void DuiSystemWindows::PublishFirstDialogWindow()
{
    // Null when no dialog is listed, so the queue then has no window to hand tasks to.
    CDlgBase* pFirst = GetDialogAt(0);
    m_taskQueue.SetWindowTarget(pFirst ? pFirst->GetSafeHwnd() : nullptr);
}

// ================================================================================================
// Inter-process hand-over
// ================================================================================================

UINT DuiSystemWindows::GetInterprocessMessageId()
{
    // Registered once, on the first call; each process that registers the same name gets the same
    // id.
    static const UINT uMsg = ::RegisterWindowMessageW(MT_INTERPROCESS_MESSAGE_NAME);
    return uMsg;
}

BOOL DuiSystemWindows::SendInterprocessMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strAppName,
                                               const CString& strInfo)
{
    // A named mapping backed by the paging file; when it already exists CreateFileMappingW opens
    // that one.
    CKernelHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                               MT_INTERPROCESS_MAPPING_SIZE, MT_INTERPROCESS_MAPPING_NAME));
    if (!mapping.IsValid())
        return FALSE;
    CMappedView view(mapping.Get(), FILE_MAP_WRITE, sizeof(InterprocessMessageRecord));
    if (!view.IsValid())
        return FALSE;
    // The record is built zeroed on the heap, then copied into the view in one step.
    auto record = std::make_unique<InterprocessMessageRecord>();
    std::memset(record.get(), 0, sizeof(*record));
    // Too long a name or text is cut; its terminator always stays inside the field.
    lstrcpynW(record->szAppName, strAppName, ARRAYSIZE(record->szAppName));
    record->uID = MT_INTERPROCESS_UID;
    record->uMsg = uMsg;
    // Cut to 32 bits: wParam unsigned, lParam signed.
    record->wParam = static_cast<UINT32>(wParam);
    record->lParam = static_cast<INT32>(lParam);
    lstrcpynW(record->szInfo, strInfo, ARRAYSIZE(record->szInfo));
    std::memcpy(view.Get(), record.get(), sizeof(*record));
    DWORD_PTR dwResult = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, GetInterprocessMessageId(), wParam, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, 200,
                          &dwResult);
    return TRUE;
}
