/*
 * Keeps the single application object in a file-level pointer set by its constructor. WinAppMain
 * reads that pointer, fills in the instance, show state, argument text and a default name, then
 * calls InitInstance and Run. Run pumps messages, lets WalkPreTranslateTree consume each one
 * before translation and dispatch, and stops on WM_QUIT, on a GetMessage error, or when the main
 * window is gone.
 */
#include "platform/WinApp.h"

#include "platform/Wnd.h"

namespace {

// The last CWinApp constructed; a destructor clears it only while it still points to that object.
CWinApp* g_pApp = nullptr;

CString ModuleBaseName()
{
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to MAX_PATH means the path was truncated, so no name is made from it.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    const wchar_t* name = wcsrchr(path, L'\\');
    CString base(name ? name + 1 : path);
    int dot = base.ReverseFind(L'.');
    // Requiring dot > 0 keeps a name that starts with its only dot whole: "app.exe" gives "app",
    // while ".exe" stays ".exe".
    return dot > 0 ? base.Left(dot) : base;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

CWinApp::CWinApp(LPCWSTR lpszAppName)
{
    if (lpszAppName)
        m_strAppName = lpszAppName;
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp* CWinApp::GetApp() { return g_pApp; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) { m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : L""; }

int CWinApp::Run()
{
    // A start-up that succeeded without leaving a window behind has nothing to wait for.
    if (!m_pMainWnd || !m_pMainWnd->IsWindow())
        return ExitInstance();
    MSG msg;
    for (;;)
    {
        BOOL bRet = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bRet == 0)
        {
            // The WM_QUIT wParam becomes the exit code that the base ExitInstance returns.
            m_nExitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (bRet == -1)
            break;
        if (!CWnd::WalkPreTranslateTree(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (!m_pMainWnd || !m_pMainWnd->IsWindow())
            break;
    }
    return ExitInstance();
}

CString CWinApp::ArgumentsOf(LPCWSTR lpszCommandLine)
{
    if (!lpszCommandLine)
        return CString();
    const wchar_t* p = lpszCommandLine;
    // The program name follows the system's rule: a quoted name ends at the next quote, any other
    // at the first blank.
    if (*p == L'"')
    {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    }
    else
    {
        while (*p && !IsBlank(*p))
            ++p;
    }
    // For the command line "\"a b.exe\"  -x y" the scan stops after the closing quote, skips both
    // blanks and returns "-x y".
    while (*p && IsBlank(*p))
        ++p;
    return CString(p);
}

int WinAppMain(HINSTANCE hInstance, int nCmdShow)
{
    CWinApp* pApp = CWinApp::GetApp();
    if (!pApp)
        return 1;
    pApp->m_hInstance = hInstance;
    pApp->m_nCmdShow = nCmdShow;
    pApp->m_strCmdLine = CWinApp::ArgumentsOf(::GetCommandLineW());
    if (pApp->m_strAppName.IsEmpty())
        pApp->m_strAppName = ModuleBaseName();
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}
