// app_instance_probe: a program that shows one small window until it is closed; copied under a
// program's name, it stands in for that program's running instance. Closed, it ends with its window
// still shown: hiding it first would wait for a window manager on a display without one.
#include <windows.h>

namespace {

LRESULT CALLBACK ProbeWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CLOSE)
    {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

}  // namespace

int wmain()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &ProbeWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"mt_instance_probe";
    if (!::RegisterClassW(&wc))
        return 1;
    HWND hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (!hWnd)
        return 2;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}
