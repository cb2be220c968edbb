#pragma once
// Handler of the main dialog "dlg_main". While the main window initialises it installs the crash
// handler, opens the operation log, creates and binds the page handlers and runs the start command;
// afterwards it answers the main window's own controls: the hand-over from a second instance
// (control id 100), the skin background ("skin.wnd"), the tray icon and the page bar
// "tabctrl.vertical", where it redirects some page choices and starts some pages' work on their
// first visit.
//
// Page indexes of "tabctrl.vertical":
//   0 tab.lijitijian  1 tab.loudongxiufu  2 tab.xitongxiufu  3 tab.youhuajiashu  4 tab.diannaoqingli
//   5 tab.shouye  6 tab.kaijijiashu  7 tab.youhuajiashuyijianshaomiao  8 tab.diannaoqingliyijianshaomiao
#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "framework/DuiHandler.h"
#include "platform/String.h"

class CDlgBase;
class CDuiTabCtrlMorvel;

class CDuiHandlerMain : public CDuiHandler
{
public:
    // One page handler to create, register for its control and initialise.
    struct PageRow
    {
        const wchar_t* pszControlName;
        CDuiHandler* (*pfnCreate)(CDlgBase* pMainDlg);
    };

    CDuiHandlerMain();
    ~CDuiHandlerMain() override;

    void SetDialog(CDlgBase* pDlg) { m_pDlg = pDlg; }
    CDlgBase* GetDialog() const { return m_pDlg; }
    // The command the program was started with (its arguments); run at the end of OnInit.
    void SetStartCommand(const CString& strCommand) { m_strStartCommand = strCommand; }
    // Run at the very end of OnInit, once the start command has run: from then on the main window
    // takes a second start's hand-over.
    void SetOnStarted(std::function<void()> onStarted) { m_onStarted = std::move(onStarted); }

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // The first number of the text selects a page; 3 and 5 also start their page's work first.
    void RunStartCommand(const CString& strCommand);
    LRESULT OnDuiMsgInterprocess(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnSkinBackground(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayIconClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTabChange(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Creates each row's handler, registers it for its control of the main dialog (without the
    // registration's OnInit) and then initialises it, in row order. A control the dialog lacks
    // leaves the handler registered but unbound; it is initialised all the same.
    static void RegisterPages(CDlgBase* pMainDlg, const std::vector<PageRow>& rows);
    // The program's pages, in registration order.
    static const std::vector<PageRow>& ProgramPages();

    // Message box after a crash dump: the dump id, or the failure. Returns bSucceeded.
    static bool CrashDumpCallback(const wchar_t* pszDumpFolder, const wchar_t* pszDumpId, void* pContext,
                                  EXCEPTION_POINTERS* pExceptionInfo, void* pAssertion, bool bSucceeded);
    // Installs the crash handler for the rest of the process, replacing an earlier one.
    static void InstallCrashHandler(const CString& strDumpFolder);
    // The folder crash dumps go to: the program's own folder, without the trailing backslash.
    static CString CrashDumpFolder();

    // The decimal value of the command's first word; 0 when it is empty or starts with no number;
    // beyond the 32-bit range it saturates.
    static int ParseStartCommand(const CString& strCommand);

private:
    CDuiTabCtrlMorvel* FindPageBar() const;
    // Worker request `code` to the named page panel of the main dialog; skipped when the dialog lacks
    // the panel (the request would have no receiver).
    bool SendPageRequest(int nCode, const wchar_t* pszPanel) const;
    HWND DialogWindow() const;

    CDlgBase* m_pDlg = nullptr;  // the main dialog, not owned
    CString m_strStartCommand;
    std::function<void()> m_onStarted;
};
