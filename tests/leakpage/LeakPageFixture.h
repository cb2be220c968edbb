// The vulnerability page in a real "dlg_main" window on Xvfb: a program folder with the shipped skin
// and a patch list of the test's own (packages built from patchstub.exe, rules under the test's
// registry key), the framework over it, the main dialog's window, and the page bound to its panel
// with the real REVizi.dll. Helpers act as a user would (mouse on a control, a click in a prompt)
// and read what a user would see (titles, shown buttons, rows).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LeakPageList.h"
#include "TempDir.h"
#include "Waits.h"
#include "face/source/DuiHandlerLoudongxiufu.h"

class CDlgBase;
class CDuiTreeCtrlMorvel;

namespace leakpage {

// Serves this thread's messages until done() holds or dwMs have passed; done()'s last answer.
bool PumpFor(const std::function<bool()>& done, DWORD dwMs);

class PageWindow
{
public:
    struct Options
    {
        std::vector<FixturePatch> patches;
        bool bWriteList = true;     // false: no list, the engine's Init fails
        bool bPromptListed = true;  // false: the resource index does not name the cancel prompt
    };

    explicit PageWindow(const Options& options);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    bool Ok() const { return m_pPage != nullptr; }
    CDlgBase* Dlg() const { return m_pDlg; }
    CDuiHandlerLoudongxiufu* Page() const { return m_pPage; }
    CDuiTreeCtrlMorvel* Tree() const;
    const std::wstring& Folder() const { return m_dir.Path(); }

    // A worker request to the page as a thread would send it (WM_USER+6 to the main window).
    void Send(int nCode, void* pPayload = nullptr) const;
    // The first visit of the tab: request 27; then waits for the scan's end (state 1).
    bool StartAndScan(DWORD dwMs = mt_test::kHangMs);
    bool WaitState(int nState, DWORD dwMs);

    // Mouse move, press and release on the middle of the named control of the main dialog (or of
    // another dialog); FALSE when it is not there or not shown.
    BOOL Click(const wchar_t* pszName) const;
    static BOOL ClickIn(CDlgBase* pDlg, const wchar_t* pszName);
    // The same on a tree row's check box.
    BOOL ClickRowCheck(int nNodeId) const;

    CString Title(const wchar_t* pszName) const;
    bool Shown(const wchar_t* pszName) const;
    // Buttons of the page that are shown, by name, in skin order.
    std::vector<std::wstring> ShownButtons() const;
    // Node ids of the rows named by that patch id.
    std::vector<int> Rows(INT32 nId) const;
    int GroupId(const wchar_t* pszGroup) const;
    // Text of the count control of a group row, of a patch row's status control, of a cell control.
    CString GroupCount(const wchar_t* pszGroup) const;
    CString RowStatus(int nNodeId) const;
    bool RowStatusShown(int nNodeId) const;
    // Titles of the controls of cell 0 of the node, in order.
    std::vector<std::wstring> CellTitles(int nNodeId) const;
    int PatchRowCount() const;

    // Whether the patch's installer has marked it (its rule's value is set).
    bool Installed(INT32 nId) const;

private:
    void UnlistPrompt() const;

    mt_test::TempDir m_dir;
    FixtureList m_list;
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerLoudongxiufu* m_pPage = nullptr;
};

// Waits until no process whose program lies in the folder runs (installers a stopped repair left
// running end by themselves); one that is still running after a hang's bound fails the test, and is
// ended then.
void AwaitProcessesUnder(const std::wstring& folder);

// The prompt "tishi_quxiaoloudongxiufu" while it is open, else null.
CDlgBase* OpenPrompt();
// Runs fn once from the message loop (inside a modal loop when one runs then) as soon as the
// condition holds.
void When(std::function<bool()> condition, std::function<void()> fn);
// The prompt is open and on the screen.
bool PromptShown();

}  // namespace leakpage
