// deskhold: holds the prefix's desktop for as long as its standard input stays open; it writes
// "ready" to its standard output once the desktop is up.
// Wine starts the desktop process for the first window a prefix shows and ends it about a second
// after the last program with a window has gone. Started by a test, that process keeps the test's
// output pipe open, so whoever waits for the pipe to close (ctest) waits for the desktop. Started
// here first, with this program's own handles, it holds nothing of anyone else's; this program's
// hidden window keeps it from ending between two tests.
#include <windows.h>

namespace {

const wchar_t kClassName[] = L"MorvelTavrinDeskHold";

HWND CreateHiddenWindow(HINSTANCE hInstance)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = kClassName;
    if (!::RegisterClassW(&wc))
        return nullptr;
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, hInstance,
                             nullptr);
}

// Reads the input to its end (or until it cannot be read), then ends the window thread's loop.
DWORD WINAPI ReadInputToItsEnd(void* pParam)
{
    HANDLE hInput = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[64];
    DWORD dwRead = 0;
    while (::ReadFile(hInput, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead != 0)
    {
    }
    ::PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pParam)), WM_QUIT, 0, 0);
    return 0;
}

}  // namespace

int wmain()
{
    HWND hWnd = CreateHiddenWindow(::GetModuleHandleW(nullptr));
    if (!hWnd)
        return 1;
    // The window answers what is sent to every window (a broadcast waits for each one), so this
    // thread serves messages while another one reads.
    void* pThreadId = reinterpret_cast<void*>(static_cast<ULONG_PTR>(::GetCurrentThreadId()));
    HANDLE hReader = ::CreateThread(nullptr, 0, ReadInputToItsEnd, pThreadId, 0, nullptr);
    if (!hReader)
        return 1;
    ::CloseHandle(hReader);
    DWORD dwWritten = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &dwWritten, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    ::DestroyWindow(hWnd);
    return 0;
}
