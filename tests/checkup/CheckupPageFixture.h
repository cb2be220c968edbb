// The check-up page in a real "dlg_main" window on Xvfb: a program folder with the shipped skin, a
// "mvclean.xml" over junk folders of the test's own for the real trash-clean engine, optionally a
// patch list of the test's own for the real leak-repair engine, and the page bound to its panel.
// The optimiser clients are the tests' to install (the recording fake of the boot page tests).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "LeakPageList.h"
#include "TempDir.h"
#include "Waits.h"
#include "face/source/DuiHandlerLijitijian.h"

class CDlgBase;
class CDuiTreeCtrlMorvel;

namespace checkup {

bool PumpFor(const std::function<bool()>& done, DWORD dwMs);
void Later(DWORD dwDelayMs, std::function<void()> fn);

// One junk item of the rules: its id and how many files of what size its folder holds.
struct JunkItem
{
    int nId;
    int nFiles;
    int nFileBytes;
};

class CheckupWindow
{
public:
    enum class Rules
    {
        kNone,    // no "mvclean.xml": the task is not made
        kBroken,  // a file the engine cannot read: Init fails
        kListed,  // the items below
    };

    struct Options
    {
        Rules rules = Rules::kListed;
        std::vector<JunkItem> junk;
        bool bLeakList = false;  // false: no list, the leak engine's Init fails
        std::vector<leakpage::FixturePatch> patches;
    };

    explicit CheckupWindow(const Options& options);
    ~CheckupWindow();
    CheckupWindow(const CheckupWindow&) = delete;
    CheckupWindow& operator=(const CheckupWindow&) = delete;

    bool Ok() const { return m_pPage != nullptr; }
    // The framework goes now (as at the program's end), and the page with it.
    void Release();
    CDlgBase* Dlg() const { return m_pDlg; }
    CDuiHandlerLijitijian* Page() const { return m_pPage; }
    CDuiTreeCtrlMorvel* Tree() const;
    const std::wstring& Folder() const { return m_dir.Path(); }

    // A worker request to the page as a thread would send it; words 0 to 3 as given.
    LRESULT Send(int nCode, void* pPayload = nullptr, INT32 nWord0 = 0, INT32 nWord3 = 0) const;
    bool WaitState(int nState, DWORD dwMs) const;
    bool WaitStage(int nStage, DWORD dwMs) const;
    // Request 24, then the run's end (state 1).
    bool RunCheckup(DWORD dwMs = mt_test::kHangMs) const;

    // Mouse on the middle of the named control, pressed and released; FALSE when not shown.
    BOOL Click(const wchar_t* pszName) const;
    // The mouse moves over the row (the floating controls follow it), then the action button.
    // Without bPump nothing another thread sends is served meanwhile.
    BOOL ClickRowAction(const wchar_t* pszRow, bool bPump = true) const;
    bool Shown(const wchar_t* pszName) const;

    // Names of the rows whose name begins with the prefix (group rows "...000" excluded).
    std::vector<std::wstring> Rows(const wchar_t* pszPrefix) const;
    int NodeId(const wchar_t* pszName) const;
    int Handled(const wchar_t* pszName) const;
    void SetCheck(const wchar_t* pszName, int nCheck) const;
    bool Cleaned(int nJunkId) const;
    // The text a row shows (its first text in the first cell); the title of a dialog text.
    std::wstring RowText(const std::wstring& row) const;
    std::wstring Text(const wchar_t* pszName) const;
    // Item rows (not sub-groups) marked handled.
    int HandledItemRows() const;
    bool Installed(INT32 nPatchId) const { return m_list.Installed(nPatchId); }

private:
    std::wstring JunkFolder(int nId) const;

    mt_test::TempDir m_dir;
    leakpage::FixtureList m_list;
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerLijitijian* m_pPage = nullptr;
};

}  // namespace checkup
