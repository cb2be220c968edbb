// The shipped "dlg_main" with its main handler and every page, over a copy of the skin in a fresh
// program folder, with the program's optimiser clients over a recording fake library; and what the
// tests do to it as a user would (mouse messages at controls) or as the clients do (worker
// requests).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "FakeOptimiser.h"
#include "TempDir.h"
#include "interfaces/MVOptimize.h"
#include "platform/String.h"

class CControlBase;
class CDlgBase;
class CDuiGridCtrlMorvel;
class CDuiTreeCtrlMorvel;
class CDuiHandlerKaijijiashu;
class CDuiHandlerYouhuajiashu;
class CDuiHandlerYouhuajiashuyijianshaomiao;

class PageHarness
{
public:
    enum class Library
    {
        kFake,     // the recording fake, over a copy of the skin in a fresh program folder
        kMissing,  // no engines at all, over a copy of the skin
        kReal,     // our optimiser library beside the test, the test's own folder as program folder
    };
    explicit PageHarness(Library library = Library::kFake);
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    // Opens the main window with that start command ("6": the boot page, whose first visit starts
    // the enumeration over fake.runItems).
    void Open(const wchar_t* pszCommand = L"6");
    // Releases the framework (the pages and their threads go), as the program's end does.
    void Release();

    FakeOptimiser fake;
    // The program folder, ending in a backslash.
    const std::wstring& Folder() const { return m_folder; }

    CDlgBase* Dialog() const { return m_pDlg; }
    HWND Window() const;
    CControlBase* Control(const wchar_t* pszName) const;
    CDuiGridCtrlMorvel* Grid(const wchar_t* pszName) const;
    CDuiTreeCtrlMorvel* Tree() const;
    CDuiHandlerKaijijiashu* BootPage() const;
    CDuiHandlerYouhuajiashu* LandingPage() const;
    CDuiHandlerYouhuajiashuyijianshaomiao* ScanPage() const;
    void SelectPage(int nIndex) const;
    CString Title(const wchar_t* pszName) const;

    // Worker requests to a page panel, as the clients send them; request 21's record is the page's.
    void SendRunItem(const RunItemRecord& item) const;
    void Send(const wchar_t* pszPanel, int nCode, void* pPayload) const;

    // Paints, then moves the mouse to the control's centre and presses and releases it there
    // (handled before it returns).
    void Click(CControlBase* pControl) const;
    // A press and release at the control's centre with no mouse move before (the controls under
    // the pointer keep what they saw last).
    void Press(CControlBase* pControl) const;
    void MoveTo(CControlBase* pControl) const;
    void MoveTo(POINT pt) const;
    // A mouse message handled before it returns; a move puts the pointer there first.
    void Mouse(UINT uMsg, POINT pt) const;
    void Paint() const;

    // "operate.log" of the program folder, in the ANSI code page.
    std::string OperationLog() const;

private:
    mt_test::TempDir m_dir;
    std::wstring m_folder;
    CDlgBase* m_pDlg = nullptr;
};

// Records built for the tests.
RunItemRecord MakeRunItem(int id, int kind, int state, const wchar_t* name, const wchar_t* program);
OptimiseItemRecord MakeOptItem(int id, int parent, int level, int optimisable, const wchar_t* name);
std::string Ansi(const wchar_t* text);
