#pragma once
// The application object. Without arguments the program is a launcher: it starts the visible
// instance (itself with "showui") and the service program, elevated where the system has
// elevation, and ends without a window; when another launcher already holds the tray event it
// only signals it. With arguments it is the visible instance: the framework, the single-instance
// hand-over, the tray program (started once the main window has drawn), the optimiser clients, the main window and its loop.
#include <windows.h>

#include "app/DeferredLaunch.h"

#include "platform/HandleOwners.h"
#include "platform/String.h"
#include "platform/WinApp.h"

class CMorvelTavrinApp : public CWinApp
{
public:
    static constexpr int kAppId = 11160;
    static constexpr UINT kDialogTemplateId = 102;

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
    // Starts a program through the shell with the verb of this system; the result is not examined.
    void Launch(const CString& strProgram, const wchar_t* pszParameters) const;

    CKernelHandle m_trayEvent;     // open for the life of the process
    CKernelHandle m_appMutex;      // open for the life of the process
    CDeferredLaunch m_trayLaunch;  // "DIVode.exe" "show", after the main window's first frame
    // The system's default crypto provider, kept loaded: every XML file the pages parse seeds its
    // parser from the provider, which otherwise loads and unloads it (and the crypto libraries it
    // pulls in) once per file.
    CLibraryHandle m_cryptoProvider;
};
