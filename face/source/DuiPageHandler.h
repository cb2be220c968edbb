#pragma once
// Base of every page handler of the main window and of the small popup handlers. A page is a table:
// it names its class, its operation-log module and its routes, (control message, control name, worker
// code) -> member, and this class does the rest:
//
//   Form A: the base call, the trace line (every message but MSG_MOUSE_MOVE), control id 100 (the
//           hand-over of a second instance), "skin.wnd" (the skin background), then the first route
//           that matches, whose result is returned even when it is 0; no match gives 0.
//   Form B: no base call, no trace line, neither id 100 nor "skin.wnd"; only MSG_WORKER_EVENT,
//           MSG_BUTTON_UP, MSG_MOUSE_MOVE and MSG_MOUSE_LEAVE are looked at (each its own group of
//           routes); anything unmatched gives the page's "unmatched" answer.
//
// In both forms a request that asks a page to start its work (10, 11, 20, 24, 27) is answered 1 and
// goes to no route once the program's exit has begun.
//
// A page adds nothing but its table and its own members:
//
//   const CDuiPageHandler::RouteTable& CDuiHandlerXyz::Routes() const
//   {
//       static const Route kRoutes[] = {
//           On(L"btnruanjianguanjia", MSG_BUTTON_UP, &CDuiHandlerXyz::LaunchSoftwareManager),
//           On(L"btnscan", MSG_BUTTON_UP, &CDuiHandlerXyz::OnScan),  // a member of the page
//           OnWorker(kRequestRunItem, &CDuiHandlerXyz::OnRunItem),   // one row per worker code
//       };
//       static const RouteTable table(kRoutes);
//       return table;
//   }
//
// Controls are looked up by name in the bound dialog at each use and never kept: pages share the
// one main dialog and its controls come and go with the skin.
//
// Messages and worker codes go by name: the control messages are DuiControlMessage, and each sender
// of worker requests declares its codes once (interfaces/WorkerMessage.h and the engines' headers).
#include <windows.h>

#include <cstddef>

#include "framework/ControlBase.h"
#include "framework/DuiHandler.h"
#include "interfaces/WorkerMessage.h"
#include "platform/String.h"

class CDlgBase;
class CControlBase;

class CDuiPageHandler : public CDuiHandler
{
public:
    using Member = LRESULT (CDuiPageHandler::*)(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                                                LPARAM lParam);

    enum class DispatchForm
    {
        A,
        B,
    };

    // Any worker code (the wParam of MSG_WORKER_EVENT).
    static constexpr int kAnyCode = -1;

    struct Route
    {
        DuiControlMessage uMsg;
        const wchar_t* pszName;  // null: any control
        int nCode;               // worker routes: the worker code; kAnyCode: any
        Member pfnMember;
    };

    struct RouteTable
    {
        template <size_t N>
        explicit RouteTable(const Route (&routes)[N]) : pRoutes(routes),
                                                        nCount(N)
        {
        }
        RouteTable() = default;
        const Route* pRoutes = nullptr;
        size_t nCount = 0;
    };

    // What a page says about itself.
    struct PageTraits
    {
        const wchar_t* pszClassName;  // in the trace line, "CDuiHandlerShouye"
        const char* pszModule;        // operation-log module, "首页"
        const char* pszSource;        // source named in its log lines, "face\source\DuiHandlerShouye"
        DispatchForm form;
        LRESULT lUnmatched;           // form B: the answer to a message no route takes
        const wchar_t* pszQQLabel;    // the label the QQ hover colours; null: none
        const char* pszActionModule;  // module of the common actions' lines; null: pszModule
        int nSoftwareManagerLine;     // line number of the software manager's failure line; 0: its own
    };

    CDuiPageHandler(const PageTraits& traits, CDlgBase* pDlg);
    ~CDuiPageHandler() override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    CDlgBase* GetDialog() const { return m_pDlg; }
    const PageTraits& Traits() const { return m_traits; }

    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) final;

    // The route that takes (name, message, wParam), or null; form B looks at MSG_WORKER_EVENT,
    // MSG_BUTTON_UP, MSG_MOUSE_MOVE and MSG_MOUSE_LEAVE only.
    const Route* FindRoute(const CString& strName, UINT uMsg, WPARAM wParam) const;

    // ---- routes ------------------------------------------------------------------------------------
    template <class T>
    static Route On(const wchar_t* pszName, DuiControlMessage uMsg,
                    LRESULT (T::*pfn)(UINT, const CString&, UINT, WPARAM, LPARAM))
    {
        return Route{uMsg, pszName, kAnyCode, static_cast<Member>(pfn)};
    }
    template <class T>
    static Route OnWorker(int nCode, LRESULT (T::*pfn)(UINT, const CString&, UINT, WPARAM, LPARAM))
    {
        return Route{MSG_WORKER_EVENT, nullptr, nCode, static_cast<Member>(pfn)};
    }
    template <class T>
    static Route OnAnyWorker(LRESULT (T::*pfn)(UINT, const CString&, UINT, WPARAM, LPARAM))
    {
        return Route{MSG_WORKER_EVENT, nullptr, kAnyCode, static_cast<Member>(pfn)};
    }

    // ---- common actions: each returns 1 ---------------------------------------------------------
    // Id 100: an empty hand-over text brings "dlg_main" to the front; a command is the main
    // handler's. Without a record (a skin control numbered 100) nothing is read.
    LRESULT ShowMainDialog(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "skin.wnd": the shell's skin-background routine; its answer.
    LRESULT OnSkinBackground(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT LaunchSoftwareManager(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OpenSupportChat(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnQQHover(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnQQLeave(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OpenFeedback(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "btnzhuyefanghu": the home-page protection dialog (CHomePageProtectionOpener).
    LRESULT OpenHomePageProtection(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnGoBootSpeedup(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMinimize(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Every page's close button: marks the program's exit as begun, hides the main window, lets the
    // page stop its own work (StopForClose) and starts the exit. The exit is marked before anything
    // is hidden or waited for: a second start's hand-over served while a page waits for its engines
    // must find it begun.
    LRESULT OnClose(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // QQ label colours, ARGB.
    static constexpr UINT32 kQQHoverColor = 0xFF43C0F0;
    static constexpr UINT32 kQQNormalColor = 0xFF909090;

protected:
    virtual const RouteTable& Routes() const = 0;
    // What a page with engines of its own stops at its close, on the window thread once the exit is
    // marked and the window hidden, before the exit thread starts; any wait here is bounded. Nothing
    // by default.
    virtual void StopForClose() {}

    // The control of that name in the bound dialog, now; null when there is none.
    CControlBase* FindDlgControl(const wchar_t* pszName) const;
    // Selects a page of "tabctrl.vertical" when the bar exists.
    void SelectMainTab(int nIndex) const;
    // The bound dialog's window (null before it exists).
    HWND DialogWindow() const;

    // InitLog with the program folder's "operate.log" and the page's module.
    void OpenOperationLog() const;
    // The program folder's "operate.log" as the narrow path the logging library takes.
    static CStringA OperationLogPath();
    // The QQ label's text becomes the support number.
    void ShowSupportQQ() const;
    const char* ActionModule() const;

    // Worker requests, on the window thread: the target is the named panel of the bound dialog.
    // A thread is handed its target before it starts.
    WorkerRequestTarget WorkerTarget(const wchar_t* pszPanel) const;
    // Sends code to the panel; FALSE when the dialog has no window or no such panel (nothing sent).
    BOOL SendPageRequest(int nCode, const wchar_t* pszPanel, void* pPayload = nullptr) const;

    // Sets the label's text colour and repaints it through its parent; nothing when the colour is
    // already shown.
    void SetLabelColor(const wchar_t* pszLabel, UINT32 argb) const;

    CDlgBase* m_pDlg = nullptr;  // not owned

private:
    PageTraits m_traits;
};
