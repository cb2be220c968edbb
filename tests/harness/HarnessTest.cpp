// The test environment itself: a Chinese Windows with the fonts the skin names, and a screenshot
// tool that sees what a user would see.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <atomic>
#include <string>
#include <thread>

#include "TempDir.h"

namespace {

TEST(Harness, ChineseCodePageAndLanguage)
{
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0804);
}

TEST(Harness, SkinFontHasChineseGlyphs)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑");
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[2] = {};
    DWORD n = GetGlyphIndicesW(dc, L"体检", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    ASSERT_EQ(n, 2u);
    EXPECT_NE(glyphs[0], 0xFFFF);
    EXPECT_NE(glyphs[1], 0xFFFF);
}

const wchar_t kTitle[] = L"mt-harness-体检";

LRESULT CALLBACK PaintText(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT font = CreateFontW(-64, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑");
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"体检", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Only a hang takes this long, even with every core busy.
constexpr DWORD kHangMs = 60000;

// A popup window on its own thread, so the test thread can wait for the screenshot tool.
class TextWindow
{
public:
    TextWindow() : thread_([this] { Run(); }) { WaitForSingleObject(settled_, kHangMs); }
    ~TextWindow()
    {
        if (HWND h = hwnd_.load()) PostMessageW(h, WM_CLOSE, 0, 0);
        thread_.join();
        CloseHandle(settled_);
    }
    HWND Handle() const { return hwnd_.load(); }

private:
    void Run()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PaintText;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MtHarnessText";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, kTitle, WS_POPUP | WS_VISIBLE, 100, 100, 240, 120,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        if (h)
        {
            UpdateWindow(h);
            hwnd_ = h;
        }
        SetEvent(settled_);
        if (!h) return;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        {
            if (msg.message == WM_CLOSE || (msg.hwnd == h && msg.message == WM_CLOSE)) break;
            DispatchMessageW(&msg);
        }
        DestroyWindow(h);
    }
    std::atomic<HWND> hwnd_{nullptr};
    HANDLE settled_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // created or failed
    std::thread thread_;
};

DWORD RunAndWait(std::wstring commandLine, DWORD timeoutMs)
{
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return DWORD(-1);
    DWORD code = DWORD(-2);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 99);  // a separate process: no lock of ours can be held there
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

// The window's pixels reach the X server after it is mapped and its thread flushes them. True once
// two neighbouring pixels in two opposite corners are white, as the window paints them (the bare
// screen is black or a checkerboard, where neighbours differ).
bool WaitUntilOnScreen(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    const POINT points[] = {{r.left + 2, r.top + 2}, {r.left + 3, r.top + 2}, {r.right - 4, r.bottom - 3}, {r.right - 3, r.bottom - 3}};
    HDC screen = GetDC(nullptr);
    bool shown = false;
    for (DWORD start = GetTickCount(); !shown && GetTickCount() - start < kHangMs; Sleep(20))
    {
        shown = true;
        for (const POINT& p : points) shown = shown && GetPixel(screen, p.x, p.y) == RGB(255, 255, 255);
    }
    ReleaseDC(nullptr, screen);
    return shown;
}

TEST(Harness, WindowShowsChineseTextAndScreenshotSeesIt)
{
    TextWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    ASSERT_TRUE(WaitUntilOnScreen(window.Handle()));
    mt_test::TempDir dir;
    std::wstring png = dir.File(L"shot.png");
    ASSERT_EQ(RunAndWait(L"wndshot.exe \"" + std::wstring(kTitle) + L"\" \"" + png + L"\"", kHangMs), 0u);

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput in;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &in, nullptr), Gdiplus::Ok);
    {
        Gdiplus::Bitmap shot(png.c_str());
        ASSERT_EQ(shot.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(shot.GetWidth(), 240u);
        EXPECT_EQ(shot.GetHeight(), 120u);
        int dark = 0, white = 0;
        for (UINT y = 0; y < shot.GetHeight(); ++y)
            for (UINT x = 0; x < shot.GetWidth(); ++x)
            {
                Gdiplus::Color c;
                shot.GetPixel(x, y, &c);
                int sum = c.GetR() + c.GetG() + c.GetB();
                if (sum < 150) ++dark;
                if (sum > 750) ++white;
            }
        EXPECT_GT(dark, 300) << "the glyphs of 体检 should cover a good part of the centre";
        EXPECT_GT(white, 240 * 120 / 2);
    }
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace
