#include "app/MorvelTavrin.h"

#include <shellapi.h>

#include "app/DuiHandlerMain.h"
#include "app/FunLib.h"
#include "app/InstanceHandover.h"
#include "app/LibraryPreload.h"
#include "app/SingleInstance.h"
#include "shell/ExitRoutine.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/OsVersion.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/PageControlFactories.h"
#include "platform/ProgramFolder.h"
#include "platform/StartTrace.h"

CMorvelTavrinApp::CMorvelTavrinApp()
    : CWinApp(nullptr),
      m_trayLaunch([this] { Launch(ProgramFolder() + L"DIVode.exe", L"show"); })
{
}

CMorvelTavrinApp::~CMorvelTavrinApp() = default;

const wchar_t* CMorvelTavrinApp::LaunchVerb(int nOsMajorVersion) { return nOsMajorVersion > 5 ? L"runas" : nullptr; }

void CMorvelTavrinApp::Launch(const CString& strProgram, const wchar_t* pszParameters) const
{
    ::ShellExecuteW(nullptr, LaunchVerb(GetOsMajorVersion()), strProgram, pszParameters, nullptr, SW_SHOWNORMAL);
}

BOOL CMorvelTavrinApp::InitInstance()
{
    return m_strCmdLine.IsEmpty() ? RunLauncher() : RunVisibleInstance();
}

BOOL CMorvelTavrinApp::RunLauncher()
{
    m_trayEvent.Reset(CFunLib::CreateEventEx(L"Global\\ZelTray"));
    DWORD dwError = ::GetLastError();
    if (dwError == ERROR_ALREADY_EXISTS)
    {
        ::SetEvent(m_trayEvent.Get());
        return FALSE;
    }
    Launch(ProgramPath(), L"showui");
    Launch(ProgramFolder() + L"DIRidorer.exe", L"-start");
    return TRUE;
}

bool CMorvelTavrinApp::TakeSingleInstance(const CString& strAppMutex)
{
    m_pInstance.reset(new CSingleInstance(strAppMutex));
    CSingleInstance::Steps steps;
    steps.handOver = [&] {
        DuiSystem::WriteLog(DUILOG_DEBUG, L"Command line:%s", m_strCmdLine.GetString());
        CInstanceHandover::HandOver(kAppId, strAppMutex, m_strCmdLine);
    };
    bool bWaited = false;
    steps.beginWait = [&] {
        bWaited = true;
        DuiSystem::WriteLog(DUILOG_INFO, L"Start: the running instance is exiting; waiting up to %u ms for its end",
                            static_cast<unsigned>(kExitingInstanceWaitMs));
    };
    steps.reportGivenUp = [] {
        DuiSystem::WriteLog(DUILOG_ERROR, L"Start: the running instance did not end within %u ms; this start ends",
                            static_cast<unsigned>(kExitingInstanceWaitMs));
        ::MessageBoxW(nullptr, L"程序正在退出，请稍后再启动。", L"启动程序", MB_OK | MB_ICONWARNING);
    };
    switch (m_pInstance->Take(kExitingInstanceWaitMs, steps))
    {
    case CSingleInstance::kFirst:
        if (bWaited)
            DuiSystem::WriteLog(DUILOG_INFO, L"Start: the running instance has ended; this start goes on in its place");
        return true;
    case CSingleInstance::kHandedOver:
    case CSingleInstance::kGivenUp:
        break;
    }
    return false;
}

BOOL CMorvelTavrinApp::RunVisibleInstance()
{
    // Loaded beside the framework's start; every page's XML read needs it (see m_cryptoProvider).
    CLibraryPreload cryptoProvider(L"rsaenh.dll");
    CWinApp::InitInstance();
    EnableControlContainer();
    SetRegistryKey(L"MorvelTavrin");

    new DuiSystem(m_hInstance, 0, L"res:138", kAppId, kDialogTemplateId, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    CStartTrace::Mark(kStartFramework);

    CString strAppMutex = pSystem->GetConfigValue(L"appMutex");
    if (!strAppMutex.IsEmpty() && !TakeSingleInstance(strAppMutex))
        return FALSE;

    // The first two dialogs' pictures are decoded, and GDI+'s font list built, on threads of their
    // own while the engine clients load; the windows then take the pictures from the cache and find
    // the list made.
    pSystem->PrefetchDialogImages({L"dlg_notifymsg", L"dlg_main"});
    pSystem->WarmUpFonts();
    // The tray program starts once the main window has drawn its first frame.
    m_trayLaunch.Arm();
    CStartTrace::Mark(kStartTray);
    m_cryptoProvider.Reset(cryptoProvider.Take());

    CreateOptimiserClients();
    ClearStartupFlags();
    CStartTrace::Mark(kStartCompanions);

    // The main dialog is the first dialog and its handler the first handler: the task thread, the
    // hand-over and the skin background all address them. The handler is bound before the window
    // exists because the window asks it for the background while it initialises.
    CDlgBase* pMainDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!pMainDlg)
    {
        Info("启动程序", "[%s(%d)] 创建pMainDlg对象失败", "MorvelTavrin", 190);
        ::MessageBoxW(nullptr, L"启动程序", L"创建pMainDlg对象失败", MB_OK);
        m_trayLaunch.Finish();
        return FALSE;
    }
    auto* pMainHandler = new CDuiHandlerMain();
    pMainHandler->SetDialog(pMainDlg);
    pMainHandler->SetStartCommand(m_strCmdLine);
    if (m_pInstance)
    {
        // Set together with the exit's own event, for the program's other starts to see.
        AppExitRoutine().ShareExitWith(m_pInstance->ExitingEvent());
        CSingleInstance* pInstance = m_pInstance.get();
        pMainHandler->SetOnStarted([pInstance] {
            if (!IsAppExiting())
                pInstance->TakeHandovers();
        });
    }
    pSystem->RegisterHandler(pMainDlg, pMainHandler, CString(), FALSE);
    CStartTrace::Mark(kStartMainDialog);

    pSystem->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    CStartTrace::Mark(kStartNotifyDialog);

    m_pMainWnd = pMainDlg;
    pMainDlg->DoModal();
    m_pMainWnd = nullptr;
    m_trayLaunch.Finish();

    DuiSystem::ReleaseInstance();
    return FALSE;
}
