// What the menu, list, plug-in and tray tests share on top of the window tests' fixture: an owner
// dialog with a recording handler, the popups of this thread as a user would see them, mouse input
// posted at client points (the cursor moved there first, as a real mouse would be), a watch on the
// messages a window receives, and the framework log read back.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"

namespace mt_menus {

using mt_windows::Framework;
using mt_windows::Pump;
using mt_windows::PumpUntil;
using mt_windows::RecordingHandler;

// Visible popup windows of this thread (menus, lists), oldest first.
std::vector<HWND> VisiblePopups();
// The popup object bound to a window, or null.
CDlgPopup* PopupOf(HWND hWnd);

// Moves the cursor over the client point, then posts the messages and handles them (and what they
// posted before them) in the loop.
void PostMove(HWND hWnd, CPoint pt);
void PostClick(HWND hWnd, CPoint pt);
void PostPress(HWND hWnd, CPoint pt);
void PostRelease(HWND hWnd, CPoint pt);
void PostKey(HWND hWnd, UINT vk);

// Counts the messages of one number that reach one window (sent or posted), with their wParam.
class MessageWatch
{
public:
    MessageWatch(HWND hWnd, UINT uMsg);
    ~MessageWatch();
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;
    const std::vector<WPARAM>& Seen() const;

private:
    HHOOK m_hCallHook = nullptr;
    HHOOK m_hGetHook = nullptr;
};

// The text of the framework log (UTF-8 as written, wide here).
std::wstring ReadLog(const std::wstring& path);
std::wstring ReadFileText(const std::wstring& path);

// A temporary framework with a log, the given dialogs and menu files (both go to DARuvuRA\xml\ and
// are named in the resource index), and an owner dialog "dlg_owner" of 400 x 300 with the body given
// (the handler registered for it records every message).
struct OwnerOptions
{
    std::wstring body;
    std::map<std::wstring, std::wstring> files;  // name -> XML text
    std::map<std::wstring, std::wstring> config;
    std::map<std::wstring, std::wstring> strings;
    bool createOwner = true;
};

class OwnerDialogTest
{
public:
    explicit OwnerDialogTest(const OwnerOptions& options);
    ~OwnerDialogTest();

    Framework& Fw() { return *m_fw; }
    CDlgBase* Owner() const { return m_owner; }
    HWND OwnerWnd() const { return m_owner ? m_owner->GetSafeHwnd() : nullptr; }
    RecordingHandler* Handler() const { return m_handler; }
    std::wstring LogPath() const;
    std::wstring Log() const { return ReadLog(LogPath()); }

private:
    std::unique_ptr<Framework> m_fw;
    CDlgBase* m_owner = nullptr;
    RecordingHandler* m_handler = nullptr;
};

// Both ends of a test that opens popups: every popup object made during it is gone at its end.
int LivePopups();

}  // namespace mt_menus
