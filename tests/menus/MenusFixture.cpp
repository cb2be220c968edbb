/*
 * Shared helpers for the menu tests. They find this thread's visible popup windows and drive
 * windows with posted mouse and key messages, after moving the real cursor to the same point. They
 * also watch one window for one message number through two thread hooks, read files back as wide
 * text, and build an owner dialog on a temporary framework. MessageWatch and both hook procedures
 * share one static WatchState, so only one watch can be live at a time, and constructing another
 * one retargets it and clears the record. OwnerDialogTest sets up the framework, then the owner
 * and its handler, and tears down in the reverse order.
 */
#include "MenusFixture.h"

#include <cwchar>

#include "platform/Wnd.h"

namespace mt_menus {

namespace {

// The owner dialog template; the constructor swaps the %BODY% marker for the caller's body markup.
const wchar_t kOwnerDialog[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1"><base/><body>%BODY%</body></dlg>)";

// Target and record of the active MessageWatch, kept outside the class because hook procedures
// receive no pointer back to their watch.
struct WatchState
{
    HWND hWnd = nullptr;
    UINT uMsg = 0;
    std::vector<WPARAM> seen;
};

// A function-local static, built on first use and shared by both hooks and every MessageWatch.
WatchState& Watch()
{
    static WatchState state;
    return state;
}

// WH_CALLWNDPROC hook: sees messages sent to windows of this thread, recording the wParam of each
// that matches the watched window and number.
LRESULT CALLBACK CallHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->hwnd == Watch().hWnd && cwp->message == Watch().uMsg)
        Watch().seen.push_back(cwp->wParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// WH_GETMESSAGE hook. It counts only when wParam is PM_REMOVE, so a message that is peeked without
// removal and later removed is recorded once, not twice.
LRESULT CALLBACK GetHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->hwnd == Watch().hWnd && msg->message == Watch().uMsg)
        Watch().seen.push_back(msg->wParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Converts a client point to screen coordinates and puts the real cursor there, so handlers that
// ask for the cursor position agree with the posted lParam.
void MoveCursorTo(HWND hWnd, CPoint pt)
{
    POINT screen = pt;
    ClientToScreen(hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
}

}  // namespace

// EnumThreadWindows visits only top-level windows of this thread; a window whose class name is at
// least 64 characters is truncated by GetClassNameW and never matches.
std::vector<HWND> VisiblePopups()
{
    struct Search
    {
        std::wstring className;
        std::vector<HWND> found;
    } search;
    search.className = CDlgPopup::GetPopupClassName();
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t name[64] = {};
            GetClassNameW(hWnd, name, 64);
            if (s->className == name && IsWindowVisible(hWnd))
                s->found.push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

CDlgPopup* PopupOf(HWND hWnd)
{
    // FromHandlePermanent yields only objects permanently attached to the handle; dynamic_cast
    // then turns any other window class into null.
    return dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hWnd));
}

void PostMove(HWND hWnd, CPoint pt)
{
    MoveCursorTo(hWnd, pt);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    mt_windows::PumpPosted();
}

void PostPress(HWND hWnd, CPoint pt)
{
    MoveCursorTo(hWnd, pt);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    mt_windows::PumpPosted();
}

// Unlike the others, no WM_MOUSEMOVE is posted first, so a release lands wherever the previous
// move or press left the pointer state.
void PostRelease(HWND hWnd, CPoint pt)
{
    MoveCursorTo(hWnd, pt);
    PostMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    mt_windows::PumpPosted();
}

void PostClick(HWND hWnd, CPoint pt)
{
    MoveCursorTo(hWnd, pt);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    PostMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    mt_windows::PumpPosted();
}

void PostKey(HWND hWnd, UINT vk)
{
    // lParam 1 is a repeat count of one, with no scan code or transition flags.
    PostMessageW(hWnd, WM_KEYDOWN, vk, 1);
    mt_windows::PumpPosted();
}

// Installing both hooks means sent and posted messages are both seen; the record is cleared on
// each construction.
MessageWatch::MessageWatch(HWND hWnd, UINT uMsg)
{
    Watch().hWnd = hWnd;
    Watch().uMsg = uMsg;
    Watch().seen.clear();
    m_hCallHook = SetWindowsHookExW(WH_CALLWNDPROC, &CallHook, nullptr, GetCurrentThreadId());
    m_hGetHook = SetWindowsHookExW(WH_GETMESSAGE, &GetHook, nullptr, GetCurrentThreadId());
}

MessageWatch::~MessageWatch()
{
    if (m_hCallHook)
        UnhookWindowsHookEx(m_hCallHook);
    if (m_hGetHook)
        UnhookWindowsHookEx(m_hGetHook);
    // Clearing the target stops any still-running hook call from matching, while the recorded
    // wParams stay until the next watch clears them.
    Watch().hWnd = nullptr;
}

const std::vector<WPARAM>& MessageWatch::Seen() const
{
    return Watch().seen;
}

std::wstring ReadFileText(const std::wstring& path)
{
    // Reads the whole file in 4096-byte chunks until ReadFile reports zero bytes, then converts
    // from UTF-8. A missing file and an empty file both give an empty string.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::string bytes;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    int len = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(len > 0 ? len : 0), L'\0');
    if (len > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], len);
    return text;
}

std::wstring ReadLog(const std::wstring& path)
{
    // The log may be in the ANSI code page: read it as such when it is not UTF-8.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::string bytes;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    // The strict probe returns 0 on any invalid UTF-8 and on an empty file; both fall back to
    // CP_ACP, and an empty file still gives an empty string.
    UINT cp = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                  0) > 0
                  ? CP_UTF8
                  : CP_ACP;
    int len = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(len > 0 ? len : 0), L'\0');
    if (len > 0)
        MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], len);
    return text;
}

OwnerDialogTest::OwnerDialogTest(const OwnerOptions& options)
{
    Framework::Options fwOptions;
    std::wstring owner = kOwnerDialog;
    // 6 is the length of L"%BODY%", so exactly the marker is replaced; with body "<x/>" the body
    // element becomes <body><x/></body>.
    owner.replace(owner.find(L"%BODY%"), 6, options.body);
    fwOptions.dialogs[L"dlg_owner"] = owner;
    for (const auto& file : options.files)
        fwOptions.dialogs[file.first] = file.second;
    fwOptions.config = options.config;
    // Written after copying the caller's config, so these two keys always override any caller
    // value; LogPath relies on this name.
    fwOptions.config[L"logfile"] = L"dui.log";
    fwOptions.config[L"loglevel"] = L"1";
    fwOptions.strings = options.strings;
    m_fw.reset(new Framework(fwOptions));
    // With createOwner false, m_owner and m_handler stay null and OwnerWnd returns null.
    if (!options.createOwner)
        return;
    m_owner = m_fw->Sys()->CreateDialogFromXml(L"dlg_owner", nullptr, CString(), FALSE);
    if (!m_owner)
        return;
    m_handler = new RecordingHandler;
    m_fw->Sys()->RegisterHandler(m_owner, m_handler);
    // The owner is brought to the foreground and pumped until settled before the test body runs.
    SetForegroundWindow(m_owner->GetSafeHwnd());
    mt_windows::PumpUntilSettled(m_owner);
}

OwnerDialogTest::~OwnerDialogTest()
{
    // SendMessageW runs each close synchronously, so every visible popup has handled WM_CLOSE
    // before the owner is destroyed.
    for (HWND hWnd : VisiblePopups())
        SendMessageW(hWnd, WM_CLOSE, 0, 0);
    Pump(30);
    if (m_owner)
        m_fw->Sys()->DestroyDialog(m_owner);
    Pump(20);
    // The framework goes last, after its dialogs have been destroyed.
    m_fw.reset();
}

std::wstring OwnerDialogTest::LogPath() const
{
    return m_fw->Folder() + L"dui.log";
}

int LivePopups()
{
    return CDlgPopup::GetLiveCount();
}

}  // namespace mt_menus
