/*
 * Helpers for end-to-end checks on the program's window: locating controls from its layout XML,
 * reading pixels of the client area, clicking, and saving screenshots with a helper tool.
 * ControlRect finds the tab's line in dlg_main.xml, then the control either inside the tab's
 * element or in the file named by the tab's "div" attribute, and turns its "pos" into client
 * coordinates offset by the page origin; ControlCentre builds on it. PixelsIn and ReadHomeScore
 * each take one capture of the client area and classify its pixels by fixed colour thresholds.
 */
#include "ScreenCheck.h"

#include <cstdlib>
#include <vector>

#include "ProgramCopy.h"
#include "TempDir.h"
#include "Waits.h"

namespace checkup_e2e {

namespace {

// The home page's picture "imgWenhao" at (28, 110), 200 x 200, and the score text's band.
const POINT kPictureRing = {28 + 8, 110 + 100};
// Band offsets are relative to the page origin; ReadHomeScore reports textLeft in these same
// offsets.
const RECT kScoreBand = {40, 190, 300, 245};

// The length from the -1 call includes the terminator, so the string is sized one shorter.
std::string Utf8(const wchar_t* text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

// Returns the text between the quotes of name="..." in line, or empty when the attribute or its
// closing quote is missing; the leading space keeps "pos" from matching inside another attribute
// name.
std::string Attribute(const std::string& line, const char* name)
{
    std::string key = std::string(" ") + name + "=\"";
    size_t at = line.find(key);
    if (at == std::string::npos)
        return std::string();
    at += key.size();
    size_t end = line.find('"', at);
    return end == std::string::npos ? std::string() : line.substr(at, end - at);
}

// The line of the element with that name, searched from `from`; npos when none.
size_t ElementLine(const std::string& xml, const std::string& name, size_t from, std::string& line)
{
    // Finds the first element with that name attribute at or after from, then takes the whole text
    // line containing it.
    size_t at = xml.find(" name=\"" + name + "\"", from);
    if (at == std::string::npos)
        return at;
    size_t begin = xml.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = xml.find('\n', at);
    line = xml.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return at;
}

// One coordinate of a "pos": negative (or "-0") counts from the far edge.
int Coordinate(const std::string& text, int extent)
{
    // With extent 600, "-20" gives 580 and "-0" gives 600; leading blanks are skipped and blank
    // text gives 0.
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return 0;
    int value = std::atoi(text.c_str() + first);
    return text[first] == '-' ? extent + value : value;
}

struct Shot
{
    int width = 0, height = 0;
    std::vector<DWORD> pixels;  // client area, top-down, 0x00RRGGBB
    DWORD At(int x, int y) const
    {
        // Coordinates outside the capture read as black.
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * width + x] : 0;
    }
};

// Copies the client area from the screen, so anything covering the window is captured too; a
// zero-sized client area returns an empty shot.
Shot ClientShot(HWND hWnd)
{
    Shot shot;
    RECT rc;
    GetClientRect(hWnd, &rc);
    POINT corner = {0, 0};
    ClientToScreen(hWnd, &corner);
    shot.width = rc.right;
    shot.height = rc.bottom;
    if (shot.width <= 0 || shot.height <= 0)
        return shot;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    // A negative height makes the section top-down, so row 0 is the top of the client area.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), shot.width, -shot.height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, shot.width, shot.height, screen, corner.x, corner.y, SRCCOPY);
    GdiFlush();
    const DWORD* px = static_cast<const DWORD*>(bits);
    shot.pixels.assign(px, px + size_t(shot.width) * shot.height);
    // The top byte of each 32-bit pixel is cleared, leaving 0x00RRGGBB.
    for (DWORD& p : shot.pixels)
        p &= 0xFFFFFF;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return shot;
}

int Red(DWORD p) { return (p >> 16) & 0xFF; }
int Green(DWORD p) { return (p >> 8) & 0xFF; }
int Blue(DWORD p) { return p & 0xFF; }

void SendMouse(POINT screen, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the screen: on a 1024-pixel-wide screen, x = 1023
    // maps to 65535.
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
}

}  // namespace

// Returns all -1 when the tab, the control or a usable "pos" is not found.
RECT ControlRect(const std::wstring& programFolder, const wchar_t* tabName, const wchar_t* controlName, POINT origin,
                 SIZE pageSize)
{
    const RECT none = {-1, -1, -1, -1};
    const std::wstring xmlFolder = programFolder + L"DARuvuRA\\xml\\";
    std::string main = mt_test::ReadFileBytes(xmlFolder + L"dlg_main.xml");
    std::string tabLine, line;
    size_t tab = ElementLine(main, Utf8(tabName), 0, tabLine);
    if (tab == std::string::npos)
        return none;
    std::string div = Attribute(tabLine, "div");
    if (div.empty())
    {
        // Controls written inside the tab element, up to its end.
        size_t end = main.find("</tab>", tab);
        size_t at = ElementLine(main, Utf8(controlName), tab, line);
        // The control must appear before the tab's closing tag, so a control with that name in a
        // later tab does not count.
        if (at == std::string::npos || at > end)
            return none;
    }
    else
    {
        // Each byte of the attribute becomes one wide character, so only ASCII file names come
        // through unchanged.
        std::wstring file(div.begin(), div.end());
        if (ElementLine(mt_test::ReadFileBytes(xmlFolder + file), Utf8(controlName), 0, line) == std::string::npos)
            return none;
    }
    std::string pos = Attribute(line, "pos");
    int c[4] = {};
    size_t start = 0;
    // Values alternate x and y: "10,20,-10,-0" on a 600 by 400 page gives left 10, top 20, right
    // 590, bottom 400. The fourth value may have no comma after it and takes the rest of the text.
    for (int i = 0; i < 4; ++i)
    {
        size_t comma = pos.find(',', start);
        if (comma == std::string::npos && i < 3)
            return none;
        c[i] = Coordinate(pos.substr(start, comma - start), i % 2 ? pageSize.cy : pageSize.cx);
        start = comma + 1;
    }
    return RECT{origin.x + c[0], origin.y + c[1], origin.x + c[2], origin.y + c[3]};
}

POINT ControlCentre(const std::wstring& programFolder, const wchar_t* tabName, const wchar_t* controlName,
                    POINT origin, SIZE pageSize)
{
    const RECT rc = ControlRect(programFolder, tabName, controlName, origin, pageSize);
    // A left of -1 marks a control that was not found.
    if (rc.left < 0)
        return POINT{-1, -1};
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

COLORREF ClientPixel(HWND hWnd, POINT client)
{
    ClientToScreen(hWnd, &client);
    HDC screen = GetDC(nullptr);
    // GetPixel returns a COLORREF in 0x00BBGGRR order, unlike the pixels in Shot.
    COLORREF colour = GetPixel(screen, client.x, client.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// The rectangle is in client coordinates; points outside the capture read as black and never
// count.
int PixelsIn(HWND hWnd, const RECT& client, Hue hue)
{
    Shot shot = ClientShot(hWnd);
    int n = 0;
    for (int y = client.top; y < client.bottom; ++y)
    {
        for (int x = client.left; x < client.right; ++x)
        {
            const DWORD p = shot.At(x, y);
            const bool bRed = Red(p) > 180 && Green(p) < 110 && Blue(p) < 110;
            const bool bGreen = Green(p) > Red(p) + 50 && Green(p) > Blue(p) + 40;
            n += (hue == Hue::kRed ? bRed : bGreen) ? 1 : 0;
        }
    }
    return n;
}

// Returns false when the point lies outside the client area or the pointer does not reach it
// before WaitUntil gives up; then no button is pressed.
bool ClickClientPoint(HWND hWnd, POINT client)
{
    RECT rc;
    if (!GetClientRect(hWnd, &rc) || !PtInRect(&rc, client))
        return false;
    SetForegroundWindow(hWnd);
    POINT screen = client;
    ClientToScreen(hWnd, &screen);
    // Hover first: buttons act on a press that follows the pointer's arrival. The window takes its
    // input in the order it was given, so the press comes after the arrival once the system has
    // the pointer there.
    SendMouse(POINT{screen.x - 3, screen.y - 3}, 0);
    SendMouse(screen, 0);
    if (!mt_test::WaitUntil([&] {
            POINT at = {};
            // Absolute input is given in 1/65535ths of the screen: it may land a pixel off.
            return GetCursorPos(&at) && std::abs(at.x - screen.x) <= 1 && std::abs(at.y - screen.y) <= 1;
        }))
        return false;
    SendMouse(screen, MOUSEEVENTF_LEFTDOWN);
    SendMouse(screen, MOUSEEVENTF_LEFTUP);
    return true;
}

bool SaveWindowShot(HWND hWnd, const wchar_t* file)
{
    const std::wstring bin = mt_app::ModuleFolder();
    const std::wstring folder = bin + L"screenshots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t title[256] = {};
    GetWindowTextW(hWnd, title, 256);
    std::wstring tool = bin + L"wndshot.exe";
    // The helper is given the window title, so it captures by title rather than by handle.
    std::wstring command = L"\"" + tool + L"\" \"" + title + L"\" \"" + folder + file + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(tool.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    // After kHangMs the process is not stopped, and an exit code of STILL_ACTIVE makes the call
    // report failure.
    WaitForSingleObject(pi.hProcess, mt_test::kHangMs);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code == 0;
}

// scorePicture tests one pixel on the picture's left edge, at half its height, against the green
// thresholds PixelsIn uses.
HomeScoreView ReadHomeScore(HWND hWnd, POINT pageOrigin)
{
    HomeScoreView view;
    Shot shot = ClientShot(hWnd);
    DWORD ring = shot.At(pageOrigin.x + kPictureRing.x, pageOrigin.y + kPictureRing.y);
    view.scorePicture = Green(ring) > Red(ring) + 50 && Green(ring) > Blue(ring) + 40;
    // Scans column by column from the left and stops at the first column holding a blue pixel; it
    // runs only while textLeft is still negative.
    for (int x = kScoreBand.left; x < kScoreBand.right && view.textLeft < 0; ++x)
    {
        for (int y = kScoreBand.top; y < kScoreBand.bottom; ++y)
        {
            DWORD p = shot.At(pageOrigin.x + x, pageOrigin.y + y);
            if (Blue(p) > 150 && Red(p) < 110 && Blue(p) > Green(p) + 50)
            {
                view.textLeft = x;
                break;
            }
        }
    }
    return view;
}

}  // namespace checkup_e2e
