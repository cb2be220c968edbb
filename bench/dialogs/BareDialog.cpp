// The reference side of the dialog benchmark: the least a Win32 program does to open a modal dialog
// of a given size on a click (the system's dialog box from an empty template), paint it once, and
// close it on a click in it. Its small main window
// sits in the screen's top left corner, clear of the program's; each dialog is centred on the
// screen, where the program's main window centres its own.
//   bare_dialog WxH [WxH ...]   a click on the main window at x = 20 + 40 * i opens dialog i
#include <windows.h>

#include <cwchar>
#include <vector>

namespace {

const wchar_t kMainClass[] = L"BareDialogOwner";
const int kSlotWidth = 40;

std::vector<SIZE> g_sizes;

void Fill(HWND hWnd, COLORREF colour)
{
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(hWnd, &ps);
    HBRUSH hBrush = CreateSolidBrush(colour);
    FillRect(hDC, &ps.rcPaint, hBrush);
    DeleteObject(hBrush);
    EndPaint(hWnd, &ps);
}

// The system's own modal dialog from an empty template, sized and centred when it starts.
INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG:
    {
        const SIZE& size = *reinterpret_cast<const SIZE*>(lParam);
        int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
        SetWindowPos(hWnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Fill(hWnd, RGB(246, 249, 253));
        return TRUE;
    case WM_LBUTTONUP:
        EndDialog(hWnd, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// An empty popup dialog: no caption, no controls, the default font.
struct alignas(4) EmptyTemplate
{
    DLGTEMPLATE dlg;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

void RunDialog(HWND hOwner, SIZE size)
{
    EmptyTemplate t = {};
    t.dlg.style = WS_POPUP | DS_MODALFRAME;
    t.dlg.dwExtendedStyle = WS_EX_TOOLWINDOW;
    t.dlg.cx = 100;
    t.dlg.cy = 100;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &t.dlg, hOwner, DialogProc, reinterpret_cast<LPARAM>(&size));
}

LRESULT CALLBACK MainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_PAINT:
        Fill(hWnd, RGB(236, 242, 250));
        return 0;
    case WM_LBUTTONUP:
    {
        size_t slot = static_cast<size_t>(static_cast<short>(LOWORD(lParam)) / kSlotWidth);
        if (slot < g_sizes.size())
            RunDialog(hWnd, g_sizes[slot]);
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

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i)
    {
        SIZE size = {};
        if (swscanf(argv[i], L"%ldx%ld", &size.cx, &size.cy) == 2 && size.cx > 0 && size.cy > 0)
            g_sizes.push_back(size);
    }
    LocalFree(argv);

    WNDCLASSW wc = {};
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = kMainClass;
    RegisterClassW(&wc);
    int width = kSlotWidth * static_cast<int>(g_sizes.size() + 1);
    HWND hWnd = CreateWindowExW(WS_EX_APPWINDOW, kMainClass, L"Bare dialog owner", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                100, nullptr, nullptr, hInstance, nullptr);
    if (!hWnd)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
