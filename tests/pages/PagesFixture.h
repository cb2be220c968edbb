// What the page tests share: a program folder of their own with the shipped skin, the companion
// stand-ins and a "Config.xml" written by the test, the framework over it, the real "dlg_main" with
// the main handler and the program's pages, and mouse input as a user would give it (posted to the
// window, or through the X server with xdotool when it is installed).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "shell/Common.h"
#include "framework/DuiSystem.h"
#include "platform/Geometry.h"

class CDlgBase;
class CControlBase;
class CDuiTabCtrlMorvel;
class CDuiHandlerMain;
class CDuiHandlerShouye;
class CDuiHandlerMenu;

namespace mt_pages {

std::string Utf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// Bytes of the text in the ANSI code page (the operation log's encoding).
std::string Ansi(const std::wstring& text);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
// Returns once the clock has moved past the file's write time, so that a write from now on shows
// as a later one.
void WaitPastWriteTime(const std::wstring& path);
// Polls until the file holds at least `lines` lines (or the time is up); returns its lines.
std::vector<std::string> WaitForLines(const std::wstring& path, size_t lines, DWORD dwTimeoutMs);
// Deletes a file a just-started stand-in may still hold open (it writes its line, then exits).
bool DeleteWhenFree(const std::wstring& path, DWORD dwTimeoutMs);
// The part of a stand-in's line after "<date> <time> ": "<name> <arguments>".
std::string AfterStamp(const std::string& line);

// "Config.xml" with each leaf's text as given; a null leaf is left out (with everything after it
// inside its group).
struct ConfigFixture
{
    const char* pending = "0";
    const char* time = nullptr;  // null: now - age
    const char* score = "85";
    const char* found = "6";
    const char* unhandled = "2";
    const char* qq = "800058317";
};
std::string ConfigXml(const ConfigFixture& fixture, INT64 nNow, INT64 nAge);

// A program folder below a fresh temp folder (the subfolder may hold blanks and characters outside
// the ANSI code page) with the skin and the companion stand-ins copied from the build, "Config.xml"
// and DuiSystem over it. Releases the framework and the folder override at the end.
class ProgramFolder
{
public:
    explicit ProgramFolder(const std::wstring& strSubfolder = L"");
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::wstring& Folder() const { return m_folder; }
    std::wstring File(const std::wstring& rel) const { return m_folder + rel; }
    void WriteConfig(const std::string& xml) const;
    // The framework log (the skin's "logfile") and the operation log.
    std::wstring FrameworkLog() const { return File(L"ZerIvurid.log"); }
    std::wstring OperateLog() const { return File(L"operate.log"); }
    // Copies a file of the build's program folder into this one (same relative path).
    bool CopyFromBuild(const std::wstring& rel) const;

private:
    mt_test::TempDir m_dir;
    std::wstring m_folder;
};

// "dlg_main" as the start-up makes it: the main handler registered before the window exists, then
// the window (its OnInit registers the pages), shown at the top-left corner of the screen.
class MainWindow
{
public:
    explicit MainWindow(bool bShow = true);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    CDlgBase* Dlg() const { return m_pDlg; }
    HWND Hwnd() const;
    CDuiTabCtrlMorvel* Bar() const;
    CDuiHandlerShouye* Home() const;
    CDuiHandlerMenu* Menu() const;
    // The home page's control of that name, else the dialog's (body, then base).
    CControlBase* Control(const wchar_t* pszName) const;
    // A control's rectangle in client and in screen coordinates.
    CRect ClientRectOf(const wchar_t* pszName) const;
    CRect ScreenRectOf(const wchar_t* pszName) const;
    // The title of a font control ("text", "textbtn", ...); empty when there is none.
    std::wstring Title(const wchar_t* pszName) const;
    bool Visible(const wchar_t* pszName) const;
    // Shows the home page again: another page, then index 5, as a user's two clicks on the bar.
    void VisitHome() const;

private:
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerMain* m_pMain = nullptr;
};

// Input.
void MoveCursorTo(HWND hWnd, CPoint ptClient);
void PostMove(HWND hWnd, CPoint ptClient);
void PostClick(HWND hWnd, CPoint ptClient);
// Visible top-level windows of this thread of the popup class (menus), and the dialogs.
std::vector<HWND> VisiblePopups();
std::vector<HWND> VisibleDialogs();
// Runs xdotool with the arguments and waits for its end, serving this thread meanwhile. Succeeds only
// when xdotool ended with status 0; the failure (not installed, no end within the hang bound, or the
// status and what xdotool said, such as a window it did not find) is for the test to assert on.
::testing::AssertionResult XdoTool(const std::wstring& strArguments);
bool HasXdoTool();

// The registry value HKLM\Software\Classes\https\shell\open\command pointed at a program for the
// life of the object (the prefix's own value restored afterwards).
class HttpsAssociation
{
public:
    explicit HttpsAssociation(const std::wstring& strCommand);
    ~HttpsAssociation();
    HttpsAssociation(const HttpsAssociation&) = delete;
    HttpsAssociation& operator=(const HttpsAssociation&) = delete;
    bool Ok() const { return m_bOk; }

private:
    bool m_bOk = false;
    bool m_bHadValue = false;
    std::wstring m_strOld;
};

}  // namespace mt_pages
