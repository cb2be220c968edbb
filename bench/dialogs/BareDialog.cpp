// The reference sides of the dialog benchmark.
//
// Bare: the least a Win32 program does to open a modal dialog of a given size on a click (the
// system's dialog box from an empty template), paint it once, and close it on a click in it.
//
// Framed ("--framed"): the same dialog made the way the framework makes its windows, with nothing
// of the framework in it: its template (a dialog font, a caption that goes at once), the window
// icon sent twice, the title, the size given while hidden, the tool-window style, a window region,
// centred and shown, its own modal loop, hidden and destroyed as the framework's modal loop ends.
// What it costs above the bare dialog is the window set-up no control or drawing of the program's
// can remove.
//
// The main window sits in the screen's top left corner (the framed one below the bare one), clear
// of the program's; each dialog is centred on the screen, where the program's main window centres
// its own.
//   bare_dialog [--framed] WxH [WxH ...]   a click on the main window at x = 20 + 40 * i opens dialog i
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kMainClass[] = L"BareDialogOwner";
const wchar_t kFramedMainClass[] = L"FramedDialogOwner";
const int kSlotWidth = 40;
const int kFramedTop = 120;

std::vector<SIZE> g_sizes;
bool g_bFramed = false;
HICON g_hIcon = nullptr;  // the framework loads the skin's icon once and every window shows it
bool g_bEnded = false;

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

// ---- framed ----------------------------------------------------------------------------------------

// The framework's one template: a popup with a caption, the dialog font, an application window.
struct alignas(4) FrameworkTemplate
{
    DLGTEMPLATE dlg;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
    WORD pointSize = 9;
    wchar_t face[13] = L"MS Shell Dlg";
};

INT_PTR CALLBACK FramedDialogProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG:
    {
        const SIZE& size = *reinterpret_cast<const SIZE*>(lParam);
        LONG style = GetWindowLongW(hWnd, GWL_STYLE) & ~WS_CAPTION;
        SetWindowLongW(hWnd, GWL_STYLE,
                       style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_hIcon));
        SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_hIcon));
        SetWindowTextW(hWnd, L"Framed dialog");
        SetWindowPos(hWnd, HWND_TOP, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_HIDEWINDOW);
        SetWindowLongW(hWnd, GWL_EXSTYLE, (GetWindowLongW(hWnd, GWL_EXSTYLE) & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
        SetWindowRgn(hWnd, CreateRectRgn(0, 0, size.cx, size.cy), TRUE);
        int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
        SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(hWnd, SW_SHOW);
        return TRUE;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
        Fill(hWnd, RGB(246, 249, 253));
        return TRUE;
    case WM_LBUTTONUP:
        g_bEnded = true;
        return TRUE;
    default:
        return FALSE;
    }
}

void RunFramedDialog(HWND hOwner, SIZE size)
{
    FrameworkTemplate t = {};
    t.dlg.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_SETFOREGROUND;
    t.dlg.dwExtendedStyle = WS_EX_APPWINDOW;
    t.dlg.cx = 320;
    t.dlg.cy = 200;
    EnableWindow(hOwner, FALSE);
    g_bEnded = false;
    HWND hDlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.dlg, hOwner, FramedDialogProc,
                                           reinterpret_cast<LPARAM>(&size));
    MSG msg;
    while (hDlg && !g_bEnded && GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (hDlg)
        SetWindowPos(hDlg, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    EnableWindow(hOwner, TRUE);
    SetActiveWindow(hOwner);
    if (hDlg)
        DestroyWindow(hDlg);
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
        {
            if (g_bFramed)
                RunFramedDialog(hWnd, g_sizes[slot]);
            else
                RunDialog(hWnd, g_sizes[slot]);
        }
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
}

// The skin's window icon beside the program, as the framework loads it.
HICON LoadSkinIcon()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    std::wstring icon = folder + L"DARuvuRA\\skins\\morveltavrin\\tray.ico";
    wchar_t buffer[MAX_PATH] = {};
    if (icon.size() >= MAX_PATH)
        return nullptr;
    icon.copy(buffer, icon.size());
    WORD index = 0;
    return ExtractAssociatedIconW(GetModuleHandleW(nullptr), buffer, &index);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i)
    {
        if (wcscmp(argv[i], L"--framed") == 0)
        {
            g_bFramed = true;
            continue;
        }
        SIZE size = {};
        if (swscanf(argv[i], L"%ldx%ld", &size.cx, &size.cy) == 2 && size.cx > 0 && size.cy > 0)
            g_sizes.push_back(size);
    }
    LocalFree(argv);
    if (g_bFramed)
        g_hIcon = LoadSkinIcon();

    WNDCLASSW wc = {};
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = g_bFramed ? kFramedMainClass : kMainClass;
    RegisterClassW(&wc);
    int width = kSlotWidth * static_cast<int>(g_sizes.size() + 1);
    HWND hWnd = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, L"Bare dialog owner", WS_POPUP | WS_VISIBLE, 0,
                                g_bFramed ? kFramedTop : 0, width, 100, nullptr, nullptr, hInstance, nullptr);
    if (!hWnd)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_hIcon)
        DestroyIcon(g_hIcon);
    return 0;
}
