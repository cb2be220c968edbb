/*
 * Supplies the page tests' shared helpers: it converts text between wide strings and UTF-8 or ANSI
 * bytes, polls files while pumping messages, and builds a temporary program folder that the
 * framework is pointed at. It also builds the real main dialog, gives mouse input either as posted
 * messages or through xdotool, and overrides a registry value for a scope. ProgramFolder has to be
 * constructed before MainWindow, because its constructor creates the DuiSystem instance that
 * MainWindow reads, and its destructor releases that instance. Each waiting helper pumps this
 * thread's messages, so the program's windows keep running meanwhile.
 */
#include "PagesFixture.h"

#include <shellapi.h>

#include "HostCommand.h"
#include "HostPath.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "app/DuiHandlerMain.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerMenu.h"
#include "face/source/DuiHandlerShouye.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "platform/Wnd.h"
#include "tests/app/ProgramCopy.h"

namespace mt_pages {

std::string Utf8(const std::wstring& text)
{
    // The first call, with no buffer, returns the byte count needed. An empty text or a failed
    // conversion gives 0, so an empty string is returned and the second call is skipped.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    // Uses the same two-pass sizing as Utf8, counting wide characters instead of bytes.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string Ansi(const std::wstring& text)
{
    // Works like Utf8 but in the active code page, where characters the code page lacks are
    // replaced by the system default character.
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) { return mt_windows::WriteFileBytes(path, bytes); }

std::string ReadBytes(const std::wstring& path) { return mt_test::ReadFileBytes(path); }

void WaitPastWriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A file whose attributes cannot be read has no write time to wait past, so the function
    // returns at once.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return;
    auto ticks = [](const FILETIME& ft) {
        // FILETIME holds its 100 ns tick count in two 32-bit halves; joining them gives one number
        // that can be compared.
        return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    };
    // Waits until the clock is strictly later than the write time, because a write within the same
    // tick could carry an equal stamp.
    mt_test::WaitUntil([&] {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return ticks(now) > ticks(data.ftLastWriteTime);
    });
}

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        // Splits on LF, drops a trailing CR and skips empty lines; for example "a\r\n\r\nb" gives
        // {"a", "b"}.
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        // A last line without a newline ends the loop here, since npos + 1 would wrap to 0.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> WaitForLines(const std::wstring& path, size_t lines, DWORD dwTimeoutMs)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        // Re-reads the whole file on each poll. On timeout, whatever was found is returned, so the
        // caller's size assertion shows the actual content.
        std::vector<std::string> found = Lines(ReadBytes(path));
        // The unsigned subtraction of tick counts stays correct across GetTickCount's wrap-around.
        if (found.size() >= lines || GetTickCount() - start > dwTimeoutMs)
            return found;
        mt_windows::Pump(50);
    }
}

bool DeleteWhenFree(const std::wstring& path, DWORD dwTimeoutMs)
{
    DWORD start = GetTickCount();
    // Retries every 50 ms for as long as the deletion fails.
    while (!DeleteFileW(path.c_str()))
    {
        // A missing file counts as a failure (false) and is not retried.
        if (GetLastError() == ERROR_FILE_NOT_FOUND || GetTickCount() - start > dwTimeoutMs)
            return false;
        mt_windows::Pump(50);
    }
    return true;
}

std::string AfterStamp(const std::string& line)
{
    // Skips the first two space-separated fields, so "d t Pelvox -ball 0" gives "Pelvox -ball 0".
    // A line with fewer than two spaces gives an empty string.
    size_t first = line.find(' ');
    size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    return second == std::string::npos ? std::string() : line.substr(second + 1);
}

std::string ConfigXml(const ConfigFixture& fixture, INT64 nNow, INT64 nAge)
{
    // An explicit time wins. Otherwise the time is nNow - nAge; for example, 1000 and 60 give
    // "940".
    std::string time = fixture.time ? fixture.time : std::to_string(nNow - nAge);
    auto leaf = [](const char* name, const char* value) {
        // A null value yields an empty string, so the element is left out entirely. Values are
        // inserted as given, without escaping.
        return value ? std::string("<") + name + ">" + value + "</" + name + ">" : std::string();
    };
    return "<?xml version='1.0' encoding='UTF-8'?>\n<Root><TijianJieguo>" + leaf("ShouciTijian", fixture.pending) +
           leaf("ShangciTijianShijian", time.c_str()) + leaf("Fenshu", fixture.score) +
           leaf("WentiGeshu", fixture.found) + leaf("WeiChuliWentiGetshu", fixture.unhandled) + "</TijianJieguo><QQ>" +
           leaf("QQ1", fixture.qq) + "</QQ></Root>\n";
}

// ---- program folder ---------------------------------------------------------------------------------

namespace {

std::wstring BuildFolder() { return std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()); }

}  // namespace

// m_folder is built from m_dir, so m_dir must stay declared before m_folder.
ProgramFolder::ProgramFolder(const std::wstring& strSubfolder) : m_folder(m_dir.Path() + strSubfolder)
{
    // With an empty subfolder the path is the temp folder itself, which already exists, and the
    // failing call is ignored.
    CreateDirectoryW(m_folder.c_str(), nullptr);
    mt_app::CopyTree(BuildFolder() + L"DARuvuRA", m_folder);
    for (const wchar_t* rel : {L"MVSoftMgr\\MVSoftMgr.exe", L"MorvelAnquanTavrinShezhi\\MorvelAnquanTavrinShezhi.exe",
                               L"Pelvox.exe", L"urlrecorder.exe"})
        CopyFromBuild(rel);
    // These are the shipped defaults. Because time is explicit, the 0, 0 passed to ConfigXml have
    // no effect.
    ConfigFixture shipped;
    shipped.pending = "1";
    shipped.time = "0";
    shipped.score = "100";
    shipped.found = "0";
    shipped.unhandled = "0";
    WriteConfig(ConfigXml(shipped, 0, 0));
    // The flags are cleared both here and in the destructor, so each test starts and ends without
    // them.
    ClearStartupFlags();
    // The path is set before the DuiSystem is created, so the framework reads its files from this
    // folder.
    DuiSystem::SetExePath(CString(m_folder.c_str()));
    // The instance is allocated with new and not kept; the destructor frees it through
    // ReleaseInstance.
    RegisterPageControlFactories(*new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L""));
}

ProgramFolder::~ProgramFolder()
{
    // The framework is released first, and only then is the path override cleared.
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    ClearStartupFlags();
}

void ProgramFolder::WriteConfig(const std::string& xml) const { WriteBytes(File(L"Config.xml"), xml); }

bool ProgramFolder::CopyFromBuild(const std::wstring& rel) const
{
    size_t slash = rel.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        CreateDirectoryW(File(rel.substr(0, slash)).c_str(), nullptr);
    return CopyFileW((BuildFolder() + rel).c_str(), File(rel).c_str(), FALSE) != FALSE;
}

// ---- main window --------------------------------------------------------------------------------------

MainWindow::MainWindow(bool bShow)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    // If the dialog cannot be made, m_pDlg stays null; tests check for that through Dlg().
    m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!m_pDlg)
        return;
    // The handler is registered before Create, so the window's initialisation finds it in place.
    m_pMain = new CDuiHandlerMain();
    m_pMain->SetDialog(m_pDlg);
    m_pMain->SetStartCommand(CString());
    pSystem->RegisterHandler(m_pDlg, m_pMain, CString(), FALSE);
    m_pDlg->Create(DuiSystem::GetDefaultTemplateId(), nullptr);
    HWND hWnd = Hwnd();
    if (!hWnd)
        return;
    // Placing the window at the screen origin gives the screen coordinates that xdotool needs a
    // fixed base.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (bShow)
    {
        ShowWindow(hWnd, SW_SHOW);
        SetForegroundWindow(hWnd);
        // Waits for the dialog to settle only when it is shown; posted messages are pumped in both
        // cases.
        mt_windows::PumpUntilSettled(m_pDlg);
    }
    mt_windows::PumpPosted();
}

MainWindow::~MainWindow()
{
    // Open menus are closed before the dialog is destroyed. Each 30 ms pump lets the preceding
    // closes and the destruction be processed.
    for (HWND hWnd : VisiblePopups())
        SendMessageW(hWnd, WM_CLOSE, 0, 0);
    mt_windows::Pump(30);
    // If the framework has already been released, the dialog is not destroyed through it.
    if (m_pDlg && DuiSystem::HasInstance())
        DuiSystem::Instance()->DestroyDialog(m_pDlg);
    mt_windows::Pump(30);
}

HWND MainWindow::Hwnd() const { return m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr; }

CControlBase* MainWindow::Control(const wchar_t* pszName) const
{
    if (!m_pDlg)
        return nullptr;
    // Every page has its own "QQ", "btnfankui" and the like: the home page's come first.
    CControlBase* pHome = m_pDlg->FindControl(L"tab.shouye");
    // The home page is searched first, so a name used on several pages, such as "QQ", resolves to
    // the home page's control.
    if (CControlBase* pControl = pHome ? pHome->FindControl(pszName) : nullptr)
        return pControl;
    if (CControlBase* pControl = m_pDlg->FindControl(pszName))
        return pControl;
    // Falls back to the base layer, where caption controls such as "main_menu" live.
    return m_pDlg->FindBaseControl(pszName);
}

CDuiTabCtrlMorvel* MainWindow::Bar() const
{
    // Returns null when the control is missing or is not a tab control of that type.
    return dynamic_cast<CDuiTabCtrlMorvel*>(Control(L"tabctrl.vertical"));
}

CDuiHandlerShouye* MainWindow::Home() const
{
    CControlBase* pPanel = Control(L"tab.shouye");
    return pPanel ? dynamic_cast<CDuiHandlerShouye*>(pPanel->GetDuiHandler()) : nullptr;
}

CDuiHandlerMenu* MainWindow::Menu() const
{
    // The menu button lives only in the base layer, so it is looked up there directly.
    CControlBase* pButton = m_pDlg ? m_pDlg->FindBaseControl(L"main_menu") : nullptr;
    return pButton ? dynamic_cast<CDuiHandlerMenu*>(pButton->GetDuiHandler()) : nullptr;
}

CRect MainWindow::ClientRectOf(const wchar_t* pszName) const
{
    CControlBase* pControl = Control(pszName);
    return pControl ? pControl->GetRect() : CRect();
}

CRect MainWindow::ScreenRectOf(const wchar_t* pszName) const
{
    CRect rc = ClientRectOf(pszName);
    POINT pt = {0, 0};
    // The client origin's screen position shifts the client rectangle into screen coordinates.
    ClientToScreen(Hwnd(), &pt);
    rc.OffsetRect(pt.x, pt.y);
    return rc;
}

std::wstring MainWindow::Title(const wchar_t* pszName) const
{
    // Only font controls carry a title; for any other control the result is empty.
    auto* pControl = dynamic_cast<CControlBaseFont*>(Control(pszName));
    return pControl ? std::wstring(pControl->GetTitle().GetString()) : std::wstring();
}

bool MainWindow::Visible(const wchar_t* pszName) const
{
    CControlBase* pControl = Control(pszName);
    return pControl && pControl->GetVisible();
}

void MainWindow::VisitHome() const
{
    if (CDuiTabCtrlMorvel* pBar = Bar())
    {
        // Index 4 is selected first, so index 5 is then newly selected, as after a user's two
        // clicks.
        pBar->SelectTab(4);
        pBar->SelectTab(5);
    }
}

// ---- input --------------------------------------------------------------------------------------------

void MoveCursorTo(HWND hWnd, CPoint ptClient)
{
    POINT pt = ptClient;
    ClientToScreen(hWnd, &pt);
    // Moves the real cursor to the posted point, so the cursor position and the message
    // coordinates agree.
    SetCursorPos(pt.x, pt.y);
}

void PostMove(HWND hWnd, CPoint ptClient)
{
    MoveCursorTo(hWnd, ptClient);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
    mt_windows::PumpPosted();
}

void PostClick(HWND hWnd, CPoint ptClient)
{
    MoveCursorTo(hWnd, ptClient);
    LPARAM lParam = MAKELPARAM(ptClient.x, ptClient.y);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, lParam);
    // Move, down and up are all queued before pumping, and PumpPosted handles them in that order.
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    PostMessageW(hWnd, WM_LBUTTONUP, 0, lParam);
    mt_windows::PumpPosted();
}

namespace {

std::vector<HWND> VisibleOfClass(const std::wstring& className)
{
    // The search state travels through LPARAM because only a lambda without captures converts to
    // the enumeration callback.
    struct Search
    {
        std::wstring className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            // A class name longer than 63 characters is truncated and will not match.
            wchar_t name[64] = {};
            GetClassNameW(hWnd, name, 64);
            if (s->className == name && IsWindowVisible(hWnd))
                s->found.push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring XdoToolPath() { return mt_test::HostPath("/usr/bin/xdotool"); }

}  // namespace

std::vector<HWND> VisiblePopups() { return VisibleOfClass(CDlgPopup::GetPopupClassName()); }

// "#32770" is the system's standard dialog window class.
std::vector<HWND> VisibleDialogs() { return VisibleOfClass(L"#32770"); }

bool HasXdoTool() { return GetFileAttributesW(XdoToolPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

::testing::AssertionResult XdoTool(const std::wstring& strArguments)
{
    // Checking first gives a clear failure message instead of a failed command.
    if (!HasXdoTool())
        return ::testing::AssertionFailure() << "xdotool is not installed";
    // The X server's events come back to this thread's queue: it keeps serving them while xdotool
    // runs, and xdotool has sent everything once this returns.
    mt_test::HostCommand xdotool;
    return xdotool.Succeeds("/usr/bin/xdotool", strArguments, nullptr, [] { mt_windows::Pump(20); });
}

// ---- https association --------------------------------------------------------------------------------

namespace {

const wchar_t kHttpsCommand[] = L"Software\\Classes\\https\\shell\\open\\command";

}  // namespace

HttpsAssociation::HttpsAssociation(const std::wstring& strCommand)
{
    HKEY hKey = nullptr;
    // Creates the key if it is absent; the handle needs rights both to read the old value and to
    // write the new one.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHttpsCommand, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &hKey, nullptr) != ERROR_SUCCESS)
        return;
    wchar_t old[1024] = {};
    // One wchar_t is held back, so the buffer stays terminated even when the stored value has no
    // terminator.
    DWORD cb = sizeof(old) - sizeof(wchar_t);
    DWORD type = 0;
    // Only a REG_SZ default value is remembered; any other result counts as no previous value.
    if (RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(old), &cb) == ERROR_SUCCESS &&
        type == REG_SZ)
    {
        m_bHadValue = true;
        m_strOld = old;
    }
    // The size is in bytes and includes the terminating null.
    m_bOk = RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strCommand.c_str()),
                           static_cast<DWORD>((strCommand.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(hKey);
}

HttpsAssociation::~HttpsAssociation()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHttpsCommand, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    // Puts back the previous value, or deletes the default value when there was none. If the key
    // cannot be opened, nothing is restored.
    if (m_bHadValue)
        RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_strOld.c_str()),
                       static_cast<DWORD>((m_strOld.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(hKey, nullptr);
    RegCloseKey(hKey);
}

}  // namespace mt_pages
