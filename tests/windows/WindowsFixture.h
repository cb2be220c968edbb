// What the window tests share: a generated skin in a temp program folder with the framework built
// over it, a test control that counts its renders, message pumping with deadlines, scheduled
// actions that run inside whatever modal loop is pumping, and screen pixels read back from the
// screen DC the way a user would see them.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TempDir.h"
#include "framework/ControlBase.h"
#include "framework/DuiHandler.h"
#include "framework/DuiSystem.h"

namespace mt_windows {

std::string Utf8(const std::wstring& w);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// A solid-colour picture file (".png" or ".bmp" by the extension), written with GDI+.
bool WritePicture(const std::wstring& path, int width, int height, COLORREF color);
// The same with each pixel's colour from colorAt(x, y).
bool WritePicture(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& colorAt);

// The test control ("testctl"): fills itself with "color" (RRGGBB) and counts its renders. A
// "tick-ms" attribute makes each animation tick take that long, as on a machine too busy to keep up;
// "tick-paint" set to 1 makes each tick change its colour and ask for its repaint, as an animation
// does, and counts the ticks that came before the repaint the tick before them asked for.
class TestControl : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"testctl";
    TestControl(HWND hWnd, CDuiObject* pParent);
    ~TestControl() override;
    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    BOOL OnTimerTick() override;

    // Called from every test control's destructor (tests watch destruction order with it).
    static std::function<void(const TestControl*)> destroyed;

    int renders = 0;
    int presses = 0;
    int releases = 0;
    int focusGained = 0;
    int ticks = 0;
    DWORD tickThread = 0;
    int ticksAheadOfPaint = 0;

private:
    COLORREF m_clrFill = RGB(0, 0, 255);
    DWORD m_dwTickMs = 0;
    bool m_bTickPaint = false;
    int m_nRendersAtAsk = -1;  // renders when the last tick asked for its repaint; -1: none asked
    // "skin-color" RRGGBB: a press reports this colour as a swatch box does (code 1 with its record).
    bool m_bSkinColor = false;
    UINT32 m_skinColor = 0;
};

// A handler that records what reaches it, with the thread it ran on.
class RecordingHandler : public CDuiHandler
{
public:
    struct Call
    {
        UINT uID;
        std::wstring name;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
        DWORD threadId;
    };
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnInit() override { ++inits; }
    std::function<LRESULT(const Call&)> onMessage;
    std::vector<Call> calls;
    int inits = 0;
};

// A temp program folder with the skin files the test writes, and DuiSystem built over it. Dialog
// files go to "DARuvuRA\xml\<name>.xml" and are listed in the resource index under their name.
class Framework
{
public:
    struct Options
    {
        std::map<std::wstring, std::wstring> dialogs;  // name -> dialog file text
        std::map<std::wstring, std::wstring> config;   // "cfg" entries
        std::map<std::wstring, std::wstring> strings;  // "str" entries
        std::map<std::wstring, std::wstring> images;   // "img" entries (files under the folder)
        std::wstring subfolder;                        // program folder below the temp folder ("a b\\")
    };
    explicit Framework(const Options& options);
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    DuiSystem* Sys() const { return DuiSystem::Instance(); }
    // The program folder, ending in a backslash.
    const std::wstring& Folder() const { return m_folder; }
    std::wstring File(const std::wstring& rel) const { return m_folder + rel; }

private:
    mt_test::TempDir m_dir;
    std::wstring m_folder;
};

// Dispatches this thread's messages (through the pre-translation walk, as the modal loops do)
// until the deadline; PumpUntil stops early once the condition holds and returns it.
void Pump(DWORD dwMilliseconds);
bool PumpUntil(const std::function<bool()>& condition, DWORD dwTimeoutMs);
// Pumps until everything posted to this thread before the call has been handled, and what that
// posted in turn: a marker posted now comes back behind the first, a second one behind the rest.
// What a check that something did NOT follow a posted message (or a message sent here) waits for;
// false only on a hang.
bool PumpPosted();
// Puts the real pointer at a point of the window's client area and pumps until the window has
// taken that move: the display reports a move of the pointer as input some time after
// SetCursorPos returns, and a report still on its way, of this move or of an earlier one, would
// take the hover to wherever that move went while the test looks. False when the pointer cannot be
// moved or its reports cannot be watched, or on a hang.
bool RestPointerAt(HWND hWnd, POINT ptClient);
// Pumps until the dialog is on the screen with no paint due: what input to it or a picture of it
// waits for; false only on a hang.
bool PumpUntilSettled(CDlgBase* pDlg);
// The same for any window (a popup, a menu): visible, with nothing left to paint.
bool PumpUntilSettled(HWND hWnd);
// Pumps until the window is settled and the screen shows its client area as it painted it: a new
// window reaches the screen a little after its first paint, and a picture read from the screen
// waits for that. Not for a translucent or colour-keyed window, whose picture is blended.
bool PumpUntilOnScreen(HWND hWnd);
// Runs fn after the delay on this thread, from whatever message loop is running then. Only for a
// callback that acts on whatever state there is: one that needs a state takes RunWhen.
void RunLater(DWORD dwDelayMs, std::function<void()> fn);
// Runs fn once on this thread, from whatever message loop is running, as soon as the condition holds
// (checked on a short timer, never before the first tick). A busy machine only makes it later. A
// condition that never comes is the test's hang: its own bound fails it, and the polling stops after
// mt_test::kHangMs so nothing stays scheduled behind the test.
void RunWhen(std::function<bool()> condition, std::function<void()> fn);
// The dialog exists and its window is on the screen (false for null): what a callback that acts on an
// open dialog waits for.
bool Shown(CDlgBase* pDlg);

// Pixels of the screen (what is shown, layered windows included), read through the screen DC.
class ScreenShot
{
public:
    explicit ScreenShot(const RECT& rc);
    COLORREF At(int x, int y) const;  // screen coordinates
    bool Ok() const { return !m_pixels.empty(); }

private:
    RECT m_rc;
    std::vector<DWORD> m_pixels;
};

// The top-level windows of this process that are visible (a window count a user would see), and all
// of them.
int CountProcessWindows(bool bVisibleOnly);

// The tool tip window this thread made for the owner (a dialog keeps one for all its tips), or null.
HWND ToolTipOf(HWND hOwner);
// The text of the dialog's one tool (id 1) in its tool tip window: what the tip shows.
std::wstring ToolText(HWND hTip, HWND hOwner);

}  // namespace mt_windows
