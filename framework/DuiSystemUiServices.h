#pragma once
// Three small services of DuiSystem, which derives from this class: UI plug-ins (a panel's DLL and the
// object its factory export hands out), the tray icon of the first dialog's window, and named timers
// on the first dialog. Everything runs on the window thread; the framework-wide timer hook too (the
// dialogs hand the ticks of their named timers over to that thread first).
#include <windows.h>
#include <shellapi.h>

#include "platform/HandleOwners.h"
#include "platform/IconHandle.h"
#include "platform/String.h"

// The shell reads a structure size it does not know as the first layout, so the icon data always
// says it is that layout: 152 bytes of the wide structure for 32-bit programs (88 in its narrow form),
// whose tip holds 63 characters and a NUL.
const DWORD kTrayIconDataSize = NOTIFYICONDATAW_V1_SIZE;
const int kTrayTipMaxLength = 63;
#if defined(__i386__)
static_assert(NOTIFYICONDATAW_V1_SIZE == 152, "first layout of the wide tray icon data, 32-bit");
#endif

class DuiSystemUiServices
{
public:
    // ---- UI plug-ins -------------------------------------------------------------------------------
    // Loads the plug-in DLL and asks its "CreateObject" export for the object of strInterfaceName. The
    // file is the name when it holds ".dll", else the "xml" table's value for it (or the name). Only a
    // full path is ever loaded: the program folder + file when that exists, or an existing absolute
    // path; any other name fails without touching the DLL search order. Each failure writes its
    // level-4 line and frees what it loaded. On success the caller owns the module and the object.
    BOOL LoadUiPlugin(const CString& strPluginName, const CString& strInterfaceName, HMODULE& hPlugin,
                      LPVOID& pPluginObj);

    // ---- tray icon -----------------------------------------------------------------------------------
    // Puts the first dialog's icon into the notification area (id 1, message WM_USER+4) and gives that
    // dialog the double-click value and the tray menu name. The icon value: "IDB_TRAY_ICON" of the skin
    // table unless strIcon is given; with "." a file, else a resource id. The tip: "APP_NAME" unless
    // strTip is given. FALSE without a dialog, when an icon exists already, when the icon does not load
    // (nothing is added then) or when the shell refused it four times, 100 ms apart.
    BOOL AddTrayIcon(int nDbClickMsg, const CString& strIcon, const CString& strTip, const CString& strTrayMenu);
    // A new image for the existing icon; an image that does not load keeps the old one (FALSE).
    BOOL SetTrayIcon(const CString& strIcon);
    // "APP_NAME", then "\n" and the text when it is not empty; cut to what the tip holds.
    BOOL SetTrayTip(const CString& strTip);
    void RemoveTrayIcon();
    BOOL HasTrayIcon() const { return m_trayIconData.cbSize != 0; }
    const NOTIFYICONDATAW& GetTrayIconData() const { return m_trayIconData; }

    // The shell call goes through this function (Shell_NotifyIconW by default), so that a test can see
    // and answer every call. Null restores the default. Returns the one it replaced.
    using ShellNotifyIconFn = BOOL(WINAPI*)(DWORD dwMessage, PNOTIFYICONDATAW pData);
    static ShellNotifyIconFn SetShellNotifyIcon(ShellNotifyIconFn pfn);

    // ---- first-dialog timers -------------------------------------------------------------------------
    // A named timer on the first dialog's timer part; its id, 0 without a dialog. With nNotifyByName set
    // its ticks reach OnTimer on the window thread.
    UINT AddTimer(UINT uTimerResolution, const CString& strTimerName, int nNotifyByName);
    void RemoveTimer(UINT uTimerID);
    void RemoveTimerByName(const CString& strTimerName);
    // The framework-wide timer hook; the framework itself does nothing here.
    void OnTimer(UINT uTimerID, const CString& strTimerName);

    // Watches the timer hook (tests); null: none. Returns the one it replaced.
    using TimerHookFn = void (*)(UINT uTimerID, const CString& strTimerName);
    static TimerHookFn SetTimerHookObserver(TimerHookFn pfn);

protected:
    DuiSystemUiServices();
    ~DuiSystemUiServices();
    DuiSystemUiServices(const DuiSystemUiServices&) = delete;
    DuiSystemUiServices& operator=(const DuiSystemUiServices&) = delete;

private:
    // Step 4 of adding the icon: the value to load, and the icon it gives (null when it did not load).
    HICON LoadTrayIconValue(const CString& strIcon) const;
    void SetTip(const CString& strTip);
    BOOL NotifyShell(DWORD dwMessage);

    NOTIFYICONDATAW m_trayIconData;  // all zero while no icon exists
    CIconHandle m_hTrayIcon;
};
