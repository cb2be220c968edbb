// The reference side of the start-up benchmark: the least a Win32 program does to show one window
// of the main window's size (900 x 600, borderless, centred) and paint it once. Started with "once",
// it closes itself after that paint.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hDC = BeginPaint(hWnd, &ps);
        HBRUSH hBrush = CreateSolidBrush(RGB(236, 242, 250));
        FillRect(hDC, &ps.rcPaint, hBrush);
        DeleteObject(hBrush);
        EndPaint(hWnd, &ps);
        if (GetWindowLongPtrW(hWnd, GWLP_USERDATA))
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR pszCmdLine, int)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"MinimalBenchWindow";
    RegisterClassW(&wc);
    const int w = 900, h = 600;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    HWND hWnd = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, L"Minimal", WS_POPUP | WS_VISIBLE, x, y, w, h,
                                nullptr, nullptr, hInstance, nullptr);
    if (!hWnd)
        return 1;
    if (lstrcmpiW(pszCmdLine, L"once") == 0)
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 1);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
