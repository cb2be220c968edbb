#pragma once
// The application object. Without arguments the program is a launcher: it starts the visible
// instance (itself with "showui") and the service program, elevated where the system has
// elevation, and ends without a window; when another launcher already holds the tray event it
// only signals it. With arguments it is the visible instance: the framework, the single instance
// (a second start hands its command over, or waits for an exiting instance to end), the tray program
// (started once the main window has drawn), the optimiser clients, the main window and its loop.
#include <windows.h>

#include <memory>

#include "app/DeferredLaunch.h"
#include "app/SingleInstance.h"

#include "platform/HandleOwners.h"
#include "platform/String.h"
#include "platform/WinApp.h"

class CMorvelTavrinApp : public CWinApp
{
public:
    static constexpr int kAppId = 11160;
    static constexpr UINT kDialogTemplateId = 102;
    // How long a start waits for a running instance that is exiting before it gives up (with a
    // message box): the exit itself takes well under a second.
    static constexpr DWORD kExitingInstanceWaitMs = 5000;

    CMorvelTavrinApp();
    ~CMorvelTavrinApp() override;

    // TRUE only when the launcher started its two programs; FALSE in every other case, the visible
    // instance included once its main loop has ended.
    BOOL InitInstance() override;

    // "runas" from Windows Vista on (major version above 5), else the default verb (null).
    static const wchar_t* LaunchVerb(int nOsMajorVersion);

private:
    BOOL RunLauncher();
    BOOL RunVisibleInstance();
    // The single-instance test of the visible instance: true when this process is the running
    // instance now; false when its command went to the running one, or when that one was still
    // exiting at the wait's bound (the user is told).
    bool TakeSingleInstance(const CString& strAppMutex);
    // Starts a program through the shell with the verb of this system; the result is not examined.
    void Launch(const CString& strProgram, const wchar_t* pszParameters) const;

    CKernelHandle m_trayEvent;                     // open for the life of the process
    std::unique_ptr<CSingleInstance> m_pInstance;  // the single-instance mutex, for the life of the process
    CDeferredLaunch m_trayLaunch;                  // "DIVode.exe" "show", after the main window's first frame
    // The system's default crypto provider, kept loaded: every XML file the pages parse seeds its
    // parser from the provider, which otherwise loads and unloads it (and the crypto libraries it
    // pulls in) once per file.
    CLibraryHandle m_cryptoProvider;
};
