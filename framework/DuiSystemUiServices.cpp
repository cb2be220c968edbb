/*
 * Gives DuiSystem, which derives from this class and is reached by a static downcast of this,
 * three services: loading a UI plug-in DLL from a full path and taking the object its factory
 * export creates, one notification-area icon tied to the first dialog's window, and named timers
 * passed on to that first dialog. The tray state is a single NOTIFYICONDATAW whose cbSize doubles
 * as the "icon exists" flag. AddTrayIcon fills it, SetTrayIcon and SetTrayTip change fields and
 * send NIM_MODIFY, and RemoveTrayIcon deletes the icon and zeroes the structure, which the
 * destructor also does. Every shell call goes through NotifyShell, and timer ticks go through
 * OnTimer to an optional observer.
 */
#include "framework/DuiSystemUiServices.h"

#include <shlwapi.h>

#include <cwchar>

#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/FrameworkLog.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "interfaces/DuiPlugin.h"

namespace {

// Set by tests on the window thread before any tray call; read there only.
DuiSystemUiServices::ShellNotifyIconFn g_pfnShellNotifyIcon = nullptr;
// Observer called from OnTimer for every tick that reaches it; null means none. Swapped by
// SetTimerHookObserver.
DuiSystemUiServices::TimerHookFn g_pfnTimerHook = nullptr;

// Skin key whose value is used when AddTrayIcon or SetTrayIcon get an empty icon text.
const wchar_t kTrayIconSkin[] = L"IDB_TRAY_ICON";
const UINT kTrayIconId = 1;
const UINT kTrayCallbackMessage = WM_USER + 4;
// NIM_ADD is called four times at most: once at once, then up to three more, each after a 100 ms
// pause, so at most 300 ms of sleeping.
const int kAddAttempts = 4;
const DWORD kAddRetryPauseMs = 100;
// NIM_MODIFY in SetTrayIcon is tried up to 11 times back to back, with no pause between tries.
const int kModifyAttempts = 11;

// Relies on this object being the base part of a DuiSystem; a static_cast makes no check.
DuiSystem* System(DuiSystemUiServices* pServices)
{
    return static_cast<DuiSystem*>(pServices);
}

BOOL IsExistingFile(const CString& strPath)
{
    // Missing paths and directories both fail, so a folder named like the plug-in is never taken
    // as its file.
    DWORD dwAttributes = ::GetFileAttributesW(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A path with a drive or a UNC share: what the loader may take as it is.
BOOL IsAbsolutePath(const CString& strPath)
{
    // Both tests are needed: PathIsRelativeW also accepts "\x.dll" and "C:x.dll", which the
    // drive-and-separator or double-backslash test then refuses; "C:\x.dll" and
    // "\\host\share\x.dll" pass. The length test keeps strPath[2] in range.
    return strPath.GetLength() >= 3 && !::PathIsRelativeW(strPath) &&
           ((strPath[1] == L':' && (strPath[2] == L'\\' || strPath[2] == L'/')) ||
            (strPath[0] == L'\\' && strPath[1] == L'\\'));
}

}  // namespace

DuiSystemUiServices::DuiSystemUiServices()
{
    // A cbSize of zero is the no-icon state that HasTrayIcon tests.
    ZeroMemory(&m_trayIconData, sizeof(m_trayIconData));
}

DuiSystemUiServices::~DuiSystemUiServices()
{
    // Does nothing when no icon was added; otherwise takes it out of the notification area so it
    // does not outlive this object.
    RemoveTrayIcon();
}

// ================================================================================================
// UI plug-ins
// ================================================================================================

BOOL DuiSystemUiServices::LoadUiPlugin(const CString& strPluginName, const CString& strInterfaceName,
                                       HMODULE& hPlugin, LPVOID& pPluginObj)
{
    // Both outputs are cleared first, so each failure path below leaves them null.
    hPlugin = nullptr;
    pPluginObj = nullptr;
    CString strFile = strPluginName;
    // Find is case-sensitive, so "panel.DLL" is also looked up through GetXmlFile; an empty
    // mapping keeps the name as given.
    if (strPluginName.Find(L".dll") < 0)
    {
        CString strMapped = System(this)->GetXmlFile(strPluginName);
        if (!strMapped.IsEmpty())
            strFile = strMapped;
    }

    // Never a bare name: LoadLibrary would take it from the DLL search order (the current directory
    // among others), not from the program folder that was tested.
    CString strPath;
    // Stays "file not found" when no candidate path exists; replaced by GetLastError only after a
    // load was tried.
    DWORD dwError = ERROR_FILE_NOT_FOUND;
    if (!strFile.IsEmpty())
    {
        // No separator is inserted between the folder and the file. Canonicalizing folds "." and
        // ".." segments, e.g. "C:\app\..\lib\p.dll" becomes "C:\lib\p.dll"; a path of MAX_PATH or
        // more characters stays as it is.
        CString strInFolder = DuiSystem::GetExePath() + strFile;
        wchar_t szCanonical[MAX_PATH] = {};
        if (strInFolder.GetLength() < MAX_PATH && ::PathCanonicalizeW(szCanonical, strInFolder))
            strInFolder = szCanonical;
        // The program-folder candidate wins; strFile itself is used only when it is already
        // absolute and exists, so a relative name outside the folder is never loaded.
        if (IsExistingFile(strInFolder) && IsAbsolutePath(strInFolder))
            strPath = strInFolder;
        else if (IsAbsolutePath(strFile) && IsExistingFile(strFile))
            strPath = strFile;
    }
    // Owns the module until Detach, so each failure below frees it through Reset.
    CLibraryHandle library;
    if (!strPath.IsEmpty())
    {
        // Its own dependencies come from its own folder first.
        library.Reset(::LoadLibraryExW(strPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!library.IsLoaded())
            dwError = ::GetLastError();
    }
    if (!library.IsLoaded())
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"Load UI plugin %s failed, errorcode is %u", strFile.GetString(),
                            static_cast<unsigned>(dwError));
        return FALSE;
    }

    auto pfnCreateObject =
        reinterpret_cast<DuiPluginCreateObjectFn>(::GetProcAddress(library.Get(), DUI_PLUGIN_CREATE_OBJECT));
    if (!pfnCreateObject)
    {
        library.Reset();
        DuiSystem::WriteLog(DUILOG_ERROR, L"Load UI plugin %s failed, not found CreateObject function",
                            strFile.GetString());
        return FALSE;
    }
    DuiSystem::WriteLog(DUILOG_DEBUG, L"Load UI plugin %s succ", strFile.GetString());

    int nResult = 0;
    // Only a null return counts as failure; the module is freed then and the caller gets nothing.
    void* pObject = pfnCreateObject(strInterfaceName, &nResult, nullptr);
    if (!pObject)
    {
        library.Reset();
        DuiSystem::WriteLog(DUILOG_ERROR, L"Create UI plugin %s - %s object failed", strFile.GetString(),
                            strInterfaceName.GetString());
        return FALSE;
    }
    DuiSystem::WriteLog(DUILOG_DEBUG, L"Create UI plugin %s - %s object succ", strFile.GetString(),
                        strInterfaceName.GetString());
    // The module passes to the caller only here, after its object exists.
    hPlugin = library.Detach();
    pPluginObj = pObject;
    return TRUE;
}

// ================================================================================================
// Tray icon
// ================================================================================================

DuiSystemUiServices::ShellNotifyIconFn DuiSystemUiServices::SetShellNotifyIcon(ShellNotifyIconFn pfn)
{
    ShellNotifyIconFn pfnOld = g_pfnShellNotifyIcon;
    g_pfnShellNotifyIcon = pfn;
    return pfnOld;
}

BOOL DuiSystemUiServices::NotifyShell(DWORD dwMessage)
{
    // Each call passes the one shared m_trayIconData, so the fields and uFlags set just before it
    // decide what the shell changes.
    ShellNotifyIconFn pfn = g_pfnShellNotifyIcon ? g_pfnShellNotifyIcon : &::Shell_NotifyIconW;
    return pfn(dwMessage, &m_trayIconData);
}

HICON DuiSystemUiServices::LoadTrayIconValue(const CString& strIcon) const
{
    auto* pSystem = static_cast<const DuiSystem*>(this);
    // Empty strIcon means the skin's "IDB_TRAY_ICON" value; when that resolves to nothing too, no
    // icon is returned.
    CString strValue = strIcon.IsEmpty() ? pSystem->ResolveSkin(kTrayIconSkin) : strIcon;
    if (strValue.IsEmpty())
        return nullptr;
    HICON hIcon = nullptr;
    // Any dot means a file, e.g. "tray.ico"; otherwise the text is read as a decimal resource id,
    // e.g. "128" loads resource 128.
    if (strValue.Find(L'.') >= 0)
    {
        // On failure hIcon is forced back to null, whatever LoadIconFile left in it.
        if (!const_cast<DuiSystem*>(pSystem)->LoadIconFile(strValue, hIcon))
            hIcon = nullptr;
    }
    else
    {
        hIcon = LoadIconResource(static_cast<UINT>(ParseDecimalInt(strValue)));
    }
    return hIcon;
}

void DuiSystemUiServices::SetTip(const CString& strTip)
{
    // Cut where the first layout ends, always NUL-terminated; the rest of the field stays zero.
    ZeroMemory(m_trayIconData.szTip, sizeof(m_trayIconData.szTip));
    // A 100-character tip copies 63 characters; the zeroed 64th slot then ends the string.
    int nLength = strTip.GetLength() < kTrayTipMaxLength ? strTip.GetLength() : kTrayTipMaxLength;
    std::wmemcpy(m_trayIconData.szTip, strTip.GetString(), static_cast<size_t>(nLength));
}

BOOL DuiSystemUiServices::AddTrayIcon(int nDbClickMsg, const CString& strIcon, const CString& strTip,
                                      const CString& strTrayMenu)
{
    DuiSystem* pSystem = System(this);
    // The icon belongs to the first listed dialog's window; without any dialog nothing is set up.
    CDlgBase* pDlg = pSystem->GetDialogAt(0);
    if (!pDlg)
        return FALSE;
    // One icon per program: a second one would only replace the handle the first one shows.
    if (HasTrayIcon())
        return FALSE;
    // The menu and double-click value are set before the icon loads, so they stay set even when
    // adding fails later.
    pDlg->SetTrayMenu(strTrayMenu, nDbClickMsg);

    // The icon first: one that does not load adds nothing.
    HICON hIcon = LoadTrayIconValue(strIcon);
    if (!hIcon)
        return FALSE;
    // m_hTrayIcon owns the handle; the structure's hIcon below only refers to it.
    m_hTrayIcon.Reset(hIcon);

    // Zeroed again so no field of an earlier icon remains. The cbSize set next is what makes
    // HasTrayIcon true, and it stays so even when every NIM_ADD fails.
    ZeroMemory(&m_trayIconData, sizeof(m_trayIconData));
    m_trayIconData.cbSize = kTrayIconDataSize;
    m_trayIconData.hWnd = pDlg->GetSafeHwnd();
    m_trayIconData.uID = kTrayIconId;
    m_trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayIconData.uCallbackMessage = kTrayCallbackMessage;
    m_trayIconData.hIcon = hIcon;
    // With an empty strTip the "APP_NAME" string is the tip; SetTip cuts either to 63 characters.
    SetTip(strTip.IsEmpty() ? pSystem->LookupString(L"APP_NAME") : strTip);

    // The shell may still be starting (or busy): a few more tries before giving up.
    BOOL bAdded = NotifyShell(NIM_ADD);
    for (int i = 1; !bAdded && i < kAddAttempts; ++i)
    {
        ::Sleep(kAddRetryPauseMs);
        bAdded = NotifyShell(NIM_ADD);
    }
    return bAdded;
}

BOOL DuiSystemUiServices::SetTrayIcon(const CString& strIcon)
{
    if (!HasTrayIcon())
        return FALSE;
    HICON hIcon = LoadTrayIconValue(strIcon);
    if (!hIcon)
        return FALSE;
    // Only the icon flag, so this NIM_MODIFY leaves the callback message and tip as they were.
    m_trayIconData.uFlags = NIF_ICON;
    m_hTrayIcon.Reset(hIcon);
    m_trayIconData.hIcon = hIcon;
    BOOL bModified = NotifyShell(NIM_MODIFY);
    // The new handle is already stored in the structure and the owner, even when all 11 tries
    // fail.
    for (int i = 1; !bModified && i < kModifyAttempts; ++i)
        bModified = NotifyShell(NIM_MODIFY);
    return bModified;
}

BOOL DuiSystemUiServices::SetTrayTip(const CString& strTip)
{
    if (!HasTrayIcon())
        return FALSE;
    // With APP_NAME "App" and strTip "Ready" the tip becomes "App" then a line break then "Ready";
    // an empty strTip leaves just "App". A single NIM_MODIFY, with no retry.
    m_trayIconData.uFlags = NIF_MESSAGE | NIF_TIP;
    CString strText = System(this)->LookupString(L"APP_NAME");
    if (!strTip.IsEmpty())
        strText += L"\n" + strTip;
    SetTip(strText);
    return NotifyShell(NIM_MODIFY);
}

void DuiSystemUiServices::RemoveTrayIcon()
{
    if (!HasTrayIcon())
        return;
    // The handle is released before NIM_DELETE; the window and uID still in the structure are what
    // name the icon to delete.
    m_hTrayIcon.Reset();
    m_trayIconData.hIcon = nullptr;
    NotifyShell(NIM_DELETE);
    // Back to the all-zero, no-icon state, so AddTrayIcon can add again.
    ZeroMemory(&m_trayIconData, sizeof(m_trayIconData));
}

// ================================================================================================
// First-dialog timers
// ================================================================================================

UINT DuiSystemUiServices::AddTimer(UINT uTimerResolution, const CString& strTimerName, int nNotifyByName)
{
    CDlgBase* pDlg = System(this)->GetDialogAt(0);
    // The timer lives on the first dialog; 0 means no dialog to hold it.
    return pDlg ? pDlg->SetTimer(uTimerResolution, strTimerName, nNotifyByName) : 0;
}

void DuiSystemUiServices::RemoveTimer(UINT uTimerID)
{
    if (CDlgBase* pDlg = System(this)->GetDialogAt(0))
        pDlg->KillTimer(uTimerID);
}

void DuiSystemUiServices::RemoveTimerByName(const CString& strTimerName)
{
    if (CDlgBase* pDlg = System(this)->GetDialogAt(0))
        pDlg->KillTimerByName(strTimerName);
}

void DuiSystemUiServices::OnTimer(UINT uTimerID, const CString& strTimerName)
{
    // The framework does nothing more with the tick than hand it to the observer, if any.
    if (g_pfnTimerHook)
        g_pfnTimerHook(uTimerID, strTimerName);
}

DuiSystemUiServices::TimerHookFn DuiSystemUiServices::SetTimerHookObserver(TimerHookFn pfn)
{
    // Returns the previous observer so a test can put it back.
    TimerHookFn pfnOld = g_pfnTimerHook;
    g_pfnTimerHook = pfn;
    return pfnOld;
}
