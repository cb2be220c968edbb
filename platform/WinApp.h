#pragma once
// The application object and the process start-up routine. A program has one object of a class
// derived from CWinApp, constructed as a global before start-up. The start-up routine gives it the
// module, the argument text of the command line and the show state, then calls InitInstance:
//  - FALSE ends the program at once (ExitInstance, then the process ends);
//  - TRUE runs the main window's message loop when InitInstance left a main window in m_pMainWnd,
//    and ends the program at once when it did not.
#include <windows.h>

#include "platform/String.h"

class CWnd;

class CWinApp
{
public:
    // lpszAppName null: the executable's file name without its extension.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The application's own start-up; the base does nothing and returns TRUE.
    virtual BOOL InitInstance();
    // Message loop of the main window; returns the exit code (ExitInstance's result).
    virtual int Run();
    // Last call before the process ends; returns the exit code (the WM_QUIT value when the loop
    // ended with one, else 0).
    virtual int ExitInstance();

    // Per-application profile key under HKCU\Software\<key>\<app name>. Only stored: nothing in
    // this layer reads or writes the profile.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    // ActiveX hosting needs no switch here (each host control starts what it needs); kept so that
    // start-up code reads as the platform expects.
    void EnableControlContainer() {}

    // The one application object, or null before it is constructed.
    static CWinApp* GetApp();

    // The arguments of a full command line: the text after the program name (quoted or not) and
    // the blanks that follow it.
    static CString ArgumentsOf(LPCWSTR lpszCommandLine);

    HINSTANCE m_hInstance = nullptr;
    CString m_strCmdLine;  // the argument text (ArgumentsOf the process command line)
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;  // not owned
    CString m_strAppName;
    CString m_strRegistryKey;

protected:
    int m_nExitCode = 0;

    friend int WinAppMain(HINSTANCE hInstance, int nCmdShow);
};

// The start-up routine: call it from wWinMain. Returns the process exit code.
int WinAppMain(HINSTANCE hInstance, int nCmdShow);
