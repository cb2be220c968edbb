// bench_paint: a 900 x 640 window with a background picture, a frame and about sixty controls,
// caches warm. Twenty alternating blocks of fifty: (a) a full repaint through the window's own paint
// (RedrawWindow with RDW_INVALIDATE | RDW_UPDATENOW, then GdiFlush), (b) one BitBlt of the client
// size from a prepared memory DC to the window's DC, then GdiFlush. Prints both medians (per repaint)
// and their ratio. A third row, (c), is the platform's own floor for (a): a window of the same size
// whose WM_PAINT only copies one prepared picture between BeginPaint and EndPaint (here EndPaint
// hands the window's pixels to the display at once, which a plain BitBlt to the window's DC does
// not). The aim is (a) within 1.2 x (c); (a)/(b) is printed for reference only, with no aim: (b)
// skips the paint message and the hand-over to the display that every window's repaint pays, so no
// repaint can come near it, however little it draws. A fourth row, (d), is the message round trip alone: a
// third window whose WM_PAINT copies the same picture through GetDC and validates, without
// BeginPaint/EndPaint, so the display is not handed the pixels inside the measured paint.
// The screen has no room for three such windows side by side, and a covered window paints less of
// itself, so only the window being measured is on the screen: the two bare windows take the bench
// window's place, each shown on top for its own rows and hidden again before the next.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DuiFactory.h"
#include "framework/DuiSystem.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "bench/BenchResult.h"

namespace {

// A control that fills itself and counts how often it renders its cache.
class CountingControl : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"counting";
    CountingControl(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    BOOL IsClass(LPCWSTR lpszName) const override { return lpszName && wcscmp(lpszName, kClassTag) == 0; }
    LPCWSTR GetClassName() const override { return kClassTag; }
    void DrawControl(HDC hDC, const CRect&) override
    {
        if (BeginCacheRender(hDC, m_rc.Width(), m_rc.Height()))
        {
            ++s_renders;
            RECT rc = {0, 0, m_rc.Width(), m_rc.Height()};
            ::SetDCBrushColor(GetCacheDC(), RGB(30, 160, 90));
            ::FillRect(GetCacheDC(), &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        }
        CopyCacheToDest(hDC);
    }
    static int s_renders;
};
int CountingControl::s_renders = 0;

std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

bool WriteText(const std::wstring& path, const std::wstring& text)
{
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == L'\\')
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    std::string bytes = Utf8(text);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

// A PNG with a diagonal gradient, so the background is not one flat colour.
bool WriteGradientPng(const std::wstring& path, int w, int h)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buf(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    CLSID clsid = {};
    bool found = false;
    for (UINT i = 0; i < count; ++i)
    {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
        {
            clsid = codecs[i].Clsid;
            found = true;
        }
    }
    if (!found)
        return false;
    Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bitmap);
        Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(w, h), Gdiplus::Color(255, 40, 90, 160),
                                           Gdiplus::Color(255, 200, 220, 240));
        g.FillRectangle(&brush, 0, 0, w, h);
    }
    return bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

std::wstring TempFolder()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    wchar_t name[64];
    wsprintfW(name, L"bench_paint_%lu\\", GetCurrentProcessId());
    return std::wstring(base) + name;
}

void RemoveTree(const std::wstring& folder)
{
    std::wstring from = folder.substr(0, folder.size() - 1);
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

std::wstring DialogFile()
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       L"<dlg width=\"900\" height=\"640\" bkimg=\"bk.png\" frame=\"frame.png\" framesize=\"6\">\n"
                       L"<base>\n"
                       L"<rect name=\"win.caption\" pos=\"0,0,-0,30\" color=\"3060A0\"/>\n"
                       L"<counting name=\"button.min\" pos=\"-90,4,-64,26\"/>\n"
                       L"<counting name=\"button.max\" pos=\"-60,4,-34,26\"/>\n"
                       L"<counting name=\"button.close\" pos=\"-30,4,-4,26\"/>\n"
                       L"</base>\n<body>\n";
    // A page of tiles: rectangles, pictures and areas in a grid, a few counting controls among them.
    int n = 0;
    for (int row = 0; row < 7; ++row)
    {
        for (int col = 0; col < 8; ++col, ++n)
        {
            int x = 20 + col * 108, y = 50 + row * 82;
            std::wstring pos = std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + 96) + L"," +
                               std::to_wstring(y + 70);
            switch (n % 4)
            {
            case 0: xml += L"<rect pos=\"" + pos + L"\" color=\"DDE6F0\"/>\n"; break;
            case 1: xml += L"<img pos=\"" + pos + L"\" image=\"tile.png\"/>\n"; break;
            case 2: xml += L"<area pos=\"" + pos + L"\"/>\n"; break;
            default: xml += L"<counting pos=\"" + pos + L"\"/>\n"; break;
            }
        }
    }
    xml += L"</body>\n</dlg>\n";
    return xml;
}

HDC g_hFloorPicture = nullptr;

LRESULT CALLBACK FloorProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC hDC = BeginPaint(hWnd, &ps);
        RECT rc;
        GetClientRect(hWnd, &rc);
        BitBlt(hDC, 0, 0, rc.right, rc.bottom, g_hFloorPicture, 0, 0, SRCCOPY);
        EndPaint(hWnd, &ps);
        return 0;
    }
    if (uMsg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK RoundTripProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT)
    {
        HDC hDC = GetDC(hWnd);
        RECT rc;
        GetClientRect(hWnd, &rc);
        BitBlt(hDC, 0, 0, rc.right, rc.bottom, g_hFloorPicture, 0, 0, SRCCOPY);
        ReleaseDC(hWnd, hDC);
        ValidateRect(hWnd, nullptr);
        return 0;
    }
    if (uMsg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < ms)
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
}

// Shows hShow on top (or nothing) after hiding hHide, and lets the exposed windows repaint before
// anything is measured.
void Present(HWND hShow, HWND hHide)
{
    if (hHide)
        ShowWindow(hHide, SW_HIDE);
    if (hShow)
        SetWindowPos(hShow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpFor(30);
}

}  // namespace

int wmain()
{
    std::wstring folder = TempFolder();
    DuiSystem::SetExePath(CString(folder.c_str()));
    WriteText(folder + L"DARuvuRA\\xml\\resource.xml",
              L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
              L"<res type=\"xml\" name=\"dlg_bench\" file=\"dlg_bench.xml\"/>\n</root>\n");
    WriteText(folder + L"DARuvuRA\\xml\\dlg_bench.xml", DialogFile());

    new DuiSystem(GetModuleHandleW(nullptr), 0, CString(), 11160, 102, CString());
    DuiSystem* sys = DuiSystem::Instance();
    sys->AddControlFactory(NewControlFactoryEntry<CountingControl>());
    WriteGradientPng(folder + L"bk.png", 900, 640);
    WriteGradientPng(folder + L"frame.png", 48, 48);
    WriteGradientPng(folder + L"tile.png", 96, 70);

    CDlgBase* dlg = sys->CreateDialogFromXml(L"dlg_bench", nullptr, CString(), FALSE);
    if (!dlg || !dlg->IsWindow())
    {
        std::printf("the bench window did not open\n");
        return 1;
    }
    HWND hWnd = dlg->GetSafeHwnd();
    PumpFor(300);
    RECT rc;
    GetClientRect(hWnd, &rc);

    // The plain side: the window's picture once, in a memory DC, copied as it is.
    HDC hWindowDC = GetDC(hWnd);
    CBitmap picture;
    picture.CreateCompatibleBitmap(hWindowDC, rc.right, rc.bottom);
    CMemoryDC pictureDC(hWindowDC);
    pictureDC.SelectObject(picture);
    BitBlt(pictureDC, 0, 0, rc.right, rc.bottom, hWindowDC, 0, 0, SRCCOPY);

    // Warm: every cache is built.
    for (int i = 0; i < 5; ++i)
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CountingControl::s_renders = 0;

    // The bare windows: same size and place as the bench window, hidden until their turn.
    RECT rcPlace;
    GetWindowRect(hWnd, &rcPlace);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &FloorProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchPaintFloor";
    RegisterClassW(&wc);
    g_hFloorPicture = pictureDC;
    HWND hFloor = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, rcPlace.left, rcPlace.top,
                                  rc.right, rc.bottom, nullptr, nullptr, wc.hInstance, nullptr);
    wc.lpfnWndProc = &RoundTripProc;
    wc.lpszClassName = L"BenchPaintRoundTrip";
    RegisterClassW(&wc);
    HWND hRoundTrip = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, rcPlace.left,
                                      rcPlace.top, rc.right, rc.bottom, nullptr, nullptr, wc.hInstance, nullptr);
    PumpFor(100);

    const int kBlocks = 20, kPerBlock = 50;
    std::vector<double> paint, blit, floorPaint, roundTrip;
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    // Microseconds per step of one block of kPerBlock steps, each flushed to the display.
    auto timeBlock = [&](const auto& step) {
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < kPerBlock; ++i)
        {
            step();
            GdiFlush();
        }
        QueryPerformanceCounter(&t1);
        return 1e6 * static_cast<double>(t1.QuadPart - t0.QuadPart) / freq.QuadPart / kPerBlock;
    };
    auto redraw = [](HWND hTarget) {
        return [hTarget] {
            RedrawWindow(hTarget, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        };
    };
    for (int block = 0; block < kBlocks; ++block)
    {
        paint.push_back(timeBlock(redraw(hWnd)));
        blit.push_back(
            timeBlock([&] { BitBlt(hWindowDC, 0, 0, rc.right, rc.bottom, pictureDC, 0, 0, SRCCOPY); }));
        Present(hFloor, nullptr);
        floorPaint.push_back(timeBlock(redraw(hFloor)));
        Present(hRoundTrip, hFloor);
        roundTrip.push_back(timeBlock(redraw(hRoundTrip)));
        Present(nullptr, hRoundTrip);
    }
    DestroyWindow(hFloor);
    DestroyWindow(hRoundTrip);

    int renders = CountingControl::s_renders;
    double medianPaint = Median(paint), medianBlit = Median(blit), medianFloor = Median(floorPaint);
    double ratio = medianBlit > 0 ? medianPaint / medianBlit : 0;
    std::printf("window %ldx%ld, %d controls, warm repaints rendered %d controls\n", rc.right, rc.bottom,
                static_cast<int>(dlg->GetBodyControls().size() + dlg->GetBodyAreas().size() +
                                 dlg->GetBaseControls().size() + dlg->GetBaseAreas().size()),
                renders);
    std::printf("(a) full repaint : median %8.1f us\n", medianPaint);
    std::printf("(b) one BitBlt   : median %8.1f us\n", medianBlit);
    std::printf("ratio (a)/(b)    : %.2f (for reference, no aim)\n", ratio);
    std::printf("(c) floor paint  : median %8.1f us  (a)/(c) %.2f, (c)/(b) %.2f\n", medianFloor,
                medianFloor > 0 ? medianPaint / medianFloor : 0, medianBlit > 0 ? medianFloor / medianBlit : 0);
    const double medianRoundTrip = Median(roundTrip);
    std::printf("(d) round trip   : median %8.1f us  (d)/(b) %.2f\n", medianRoundTrip,
                medianBlit > 0 ? medianRoundTrip / medianBlit : 0);
    bench::ResultInfo("bench_paint", "(a) full repaint / (b) one BitBlt", ratio);
    bench::ResultAtMost("bench_paint", "(a) full repaint / (c) bare window that only copies",
                        medianFloor > 0 ? medianPaint / medianFloor : -1, 1.2);
    bench::ResultAtMost("bench_paint", "controls rendered again by warm repaints", renders, 0);

    pictureDC.DeleteDC();
    picture.DeleteObject();
    ReleaseDC(hWnd, hWindowDC);
    sys->DestroyDialog(dlg);
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    RemoveTree(folder);
    return 0;
}
