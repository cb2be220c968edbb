// What the end-to-end test needs of a window it does not own: where a named control of the shipped
// skin lies, a click there through the system's input queue, a screenshot kept in "screenshots\",
// and what the home page shows of a check-up score.
#pragma once

#include <windows.h>

#include <string>

namespace checkup_e2e {

// Client rectangle of the named control of a page of "dlg_main" (its tab's own file when the tab
// names one), the page placed at origin with the given size; {-1, -1, -1, -1} when not found.
RECT ControlRect(const std::wstring& programFolder, const wchar_t* tabName, const wchar_t* controlName, POINT origin,
                 SIZE pageSize);

// Client point at the centre of the named control of a page of "dlg_main" (its tab's own file when
// the tab names one), the page placed at origin with the given size; {-1, -1} when not found.
POINT ControlCentre(const std::wstring& programFolder, const wchar_t* tabName, const wchar_t* controlName,
                    POINT origin, SIZE pageSize);

// Moves the pointer there, presses and releases the left button with SendInput; false for a point
// outside the window's client area.
bool ClickClientPoint(HWND hWnd, POINT client);

// The colour the screen shows at a client point of the window.
COLORREF ClientPixel(HWND hWnd, POINT client);

// Pixels of the client rectangle that the screen shows in a strong red (a failure's note) or green
// (a done mark).
enum class Hue
{
    kRed,
    kGreen,
};
int PixelsIn(HWND hWnd, const RECT& client, Hue hue);

// The window as the screen shows it, saved as "screenshots\<file>" beside the test.
bool SaveWindowShot(HWND hWnd, const wchar_t* file);

struct HomeScoreView
{
    bool scorePicture = false;  // the check-up picture, not the question mark
    int textLeft = -1;          // page x of the score's first digit pixel, -1 when none is drawn
};
HomeScoreView ReadHomeScore(HWND hWnd, POINT pageOrigin);

}  // namespace checkup_e2e
