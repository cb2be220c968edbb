#include "LeakPageFixture.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cwchar>

#include "WindowsFixture.h"
#include "shell/ShellGlobals.h"
#include "face/source/PopupDialogRunner.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "tests/app/ProgramCopy.h"

namespace leakpage {

namespace {

// Panel name that the handler is registered on and that every request from Send targets.
const wchar_t kPanel[] = L"tab.loudongxiufu";

// The order here is the order in which ShownButtons reports names.
const wchar_t* const kPageButtons[] = {
    L"LoudongxiufuQuxiaoxiufu",
    L"LoudongxiufuChongxinsaomiao",
    L"LoudongxiufuYijianxiufu",
    L"LoudongxiufuQuxiao",
    L"LoudongxiufuHoutaixiufu",
    L"LoudongxiufuChongqidiannao",
};

// Decimal text of an id; Rows compares it with each node's name, so 101 matches a node named
// "101".
std::wstring IdText(INT32 nId) { return std::to_wstring(nId); }

// Sends move, press and release synchronously to the centre of rc, taken in the client coordinates
// of hWnd; with a null window or an empty rect it sends nothing and returns FALSE.
BOOL ClickAt(HWND hWnd, const CRect& rc)
{
    if (!hWnd || rc.IsRectEmpty())
        return FALSE;
    // Centre by integer halving: rc (10,20,31,40) gives the point (20,30).
    LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, lPoint);
    return TRUE;
}

}  // namespace

namespace {

// Calls fn with each open process whose program lies in the folder; the count of them.
int ForEachProcessUnder(const std::wstring& folder, const std::function<void(HANDLE)>& fn)
{
    HANDLE hSnap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return 0;
    int nFound = 0;
    // dwSize must be set before Process32FirstW accepts the entry.
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL bMore = ::Process32FirstW(hSnap, &entry); bMore; bMore = ::Process32NextW(hSnap, &entry))
    {
        // A process that cannot be opened with these rights is skipped and is not counted.
        HANDLE hProcess = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                        entry.th32ProcessID);
        if (!hProcess)
            continue;
        wchar_t szPath[MAX_PATH] = {};
        DWORD n = MAX_PATH;
        // Case-insensitive prefix match of the full image path against the folder, so a program in
        // any subfolder counts too.
        if (::QueryFullProcessImageNameW(hProcess, 0, szPath, &n) && ::_wcsnicmp(szPath, folder.c_str(), folder.size()) == 0)
        {
            ++nFound;
            // The handle is valid only during fn; it is closed right after.
            fn(hProcess);
        }
        ::CloseHandle(hProcess);
    }
    ::CloseHandle(hSnap);
    return nFound;
}

}  // namespace

void AwaitProcessesUnder(const std::wstring& folder)
{
    // A counting pass with a no-op callback; success as soon as no match remains returns without
    // ending anything.
    if (mt_test::WaitUntil([&] { return ForEachProcessUnder(folder, [](HANDLE) {}) == 0; }))
        return;
    ADD_FAILURE() << "a program of the test's folder is still running";
    // Ended only now, so that it cannot write into a later test's key.
    ForEachProcessUnder(folder, [](HANDLE hProcess) {
        ::TerminateProcess(hProcess, 1);
        ::WaitForSingleObject(hProcess, mt_test::kHangMs);
    });
}

bool PumpFor(const std::function<bool()>& done, DWORD dwMs) { return mt_windows::PumpUntil(done, dwMs); }

void When(std::function<bool()> condition, std::function<void()> fn)
{
    mt_windows::RunWhen(std::move(condition), std::move(fn));
}

bool PromptShown() { return mt_windows::Shown(OpenPrompt()); }

CDlgBase* OpenPrompt() { return CPopupDialogRunner::OpenDialog(L"tishi_quxiaoloudongxiufu"); }

PageWindow::PageWindow(const Options& options)
{
    // Cleared here and again in the destructor, so each window starts and ends with the flags
    // clear.
    ClearStartupFlags();
    if (options.bWriteList)
        m_list.Write(m_dir.Path(), options.patches);
    // The skin is copied from the running module's folder; on failure the constructor returns with
    // m_pPage null, so Ok() is false.
    if (!mt_app::CopyTree(std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"DARuvuRA", m_dir.Path()))
        return;
    // Must follow the copy, because it edits the copied index rather than the shipped one.
    if (!options.bPromptListed)
        UnlistPrompt();
    // Set before the framework is constructed, so it resolves resources from the temporary folder.
    DuiSystem::SetExePath(CString(m_dir.Path().c_str()));
    // Not kept by pointer: it is reached through Instance() and freed by ReleaseInstance in the
    // destructor.
    new DuiSystem(::GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    // Factories go in before the dialog XML is parsed, so the page's custom controls can be
    // created from it.
    RegisterPageControlFactories(*pSystem);
    m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!m_pDlg || !m_pDlg->Create())
        return;
    auto* pPage = new CDuiHandlerLoudongxiufu(m_pDlg);
    if (!pSystem->RegisterHandler(m_pDlg, pPage, kPanel, FALSE))
        return;
    // Stored only after registration succeeds, so Ok() means the page is bound to its panel.
    m_pPage = pPage;
    m_pPage->OnInit();
    ::ShowWindow(m_pDlg->GetSafeHwnd(), SW_SHOW);
    // Tab 1 is selected only if the bar is found with that type; otherwise the tab stays as the
    // skin left it.
    if (auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(m_pDlg->FindControl(L"tabctrl.vertical")))
        pBar->SelectTab(1);
    // Lets layout and painting settle before tests read rects or click.
    mt_windows::PumpUntilSettled(m_pDlg);
}

PageWindow::~PageWindow()
{
    // The framework deletes the page, which stops its relay and frees its task.
    if (DuiSystem::HasInstance())
        DuiSystem::ReleaseInstance();
    // Reset after the release so that no later window inherits this folder.
    DuiSystem::SetExePath(CString());
    ClearStartupFlags();
    // A stopped repair leaves its installer running to its end: it writes its value before the
    // test's key goes (else a later test with the same key would find the patch installed).
    AwaitProcessesUnder(m_dir.Path());
}

void PageWindow::UnlistPrompt() const
{
    // The copied skin index inside the temporary folder.
    const std::wstring index = m_dir.Path() + L"DARuvuRA\\xml\\resource.xml";
    std::string text = mt_test::ReadFileBytes(index);
    size_t at = text.find("tishi_quxiaoloudongxiufu");
    if (at == std::string::npos)
        return;
    // Removes the whole tag that holds the first mention, from the '<' before it through the '>'
    // after it; when the name is absent the file is left untouched.
    size_t begin = text.rfind('<', at), end = text.find('>', at);
    text.erase(begin, end + 1 - begin);
    // CREATE_ALWAYS truncates, so the file holds exactly the edited text.
    HANDLE hFile = ::CreateFileW(index.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD dwWritten = 0;
    ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &dwWritten, nullptr);
    ::CloseHandle(hFile);
}

CDuiTreeCtrlMorvel* PageWindow::Tree() const
{
    // Null without a dialog or when the control is not a tree of this type.
    return m_pDlg ? dynamic_cast<CDuiTreeCtrlMorvel*>(m_pDlg->FindControl(L"treectrlLoudongxiufu")) : nullptr;
}

void PageWindow::Send(int nCode, void* pPayload) const
{
    CControlBase* pPanel = m_pDlg ? m_pDlg->FindControl(kPanel) : nullptr;
    // Without a dialog both the window and the panel passed on are null.
    SendWorkerRequest(m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr, nCode, pPayload, static_cast<CDuiObject*>(pPanel));
}

bool PageWindow::WaitState(int nState, DWORD dwMs)
{
    // Keeps pumping until the session reaches nState; with no page bound it waits out dwMs and
    // returns false.
    return PumpFor([&] { return m_pPage && m_pPage->Session().GetState() == nState; }, dwMs);
}

bool PageWindow::StartAndScan(DWORD dwMs)
{
    Send(kRequestLeakScan);
    // State 1 is the end of a scan.
    return WaitState(1, dwMs);
}

BOOL PageWindow::ClickIn(CDlgBase* pDlg, const wchar_t* pszName)
{
    // Looks the name up among ordinary controls first and falls back to base controls.
    CControlBase* pControl = pDlg ? pDlg->FindControl(pszName) : nullptr;
    if (!pControl && pDlg)
        pControl = pDlg->FindBaseControl(pszName);
    if (!pControl || !pControl->GetVisible())
        return FALSE;
    return ClickAt(pDlg->GetSafeHwnd(), pControl->GetRect());
}

BOOL PageWindow::Click(const wchar_t* pszName) const { return ClickIn(m_pDlg, pszName); }

BOOL PageWindow::ClickRowCheck(int nNodeId) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    const TreeNodeRecord* pNode = pTree ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode)
        return FALSE;
    CRect rc = pNode->rcCheck;
    // rcCheck is relative to the tree, so it is shifted by the tree's origin and then by the
    // scroll: a tree at (100,50) scrolled by 30 turns a check at (5,40) into (105,60).
    rc.OffsetRect(pTree->GetRect().left, pTree->GetRect().top - pTree->GetScrollOffset());
    return ClickAt(m_pDlg->GetSafeHwnd(), rc);
}

CString PageWindow::Title(const wchar_t* pszName) const
{
    auto* pControl = m_pDlg ? dynamic_cast<CControlBaseFont*>(m_pDlg->FindControl(pszName)) : nullptr;
    return pControl ? pControl->GetTitle() : CString(L"<none>");
}

bool PageWindow::Shown(const wchar_t* pszName) const
{
    CControlBase* pControl = m_pDlg ? m_pDlg->FindControl(pszName) : nullptr;
    return pControl && pControl->GetVisible();
}

std::vector<std::wstring> PageWindow::ShownButtons() const
{
    std::vector<std::wstring> names;
    for (const wchar_t* pszName : kPageButtons)
    {
        if (Shown(pszName))
            names.push_back(pszName);
    }
    return names;
}

std::vector<int> PageWindow::Rows(INT32 nId) const
{
    std::vector<int> ids;
    CDuiTreeCtrlMorvel* pTree = Tree();
    // Walks every row, group rows included, so an id shared by several nodes yields all of them.
    for (int nRow = 0; pTree && nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nNodeId = pTree->GetNodeIdByRow(nRow);
        const TreeNodeRecord* pNode = pTree->GetNode(nNodeId);
        if (pNode && pNode->strName == CString(IdText(nId).c_str()))
            ids.push_back(nNodeId);
    }
    return ids;
}

int PageWindow::PatchRowCount() const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    int n = 0;
    for (int nRow = 0; pTree && nRow < pTree->GetNodeCount(); ++nRow)
    {
        const TreeNodeRecord* pNode = pTree->GetNode(pTree->GetNodeIdByRow(nRow));
        // Group rows have parent 0, so only rows under a group are counted.
        n += pNode && pNode->nParentId != 0 ? 1 : 0;
    }
    return n;
}

int PageWindow::GroupId(const wchar_t* pszGroup) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    // 0 without a tree.
    return pTree ? pTree->FindNodeByName(pszGroup) : 0;
}

std::vector<std::wstring> PageWindow::CellTitles(int nNodeId) const
{
    std::vector<std::wstring> titles;
    CDuiTreeCtrlMorvel* pTree = Tree();
    TreeItemRecord* pCell = pTree ? pTree->GetNodeItem(nNodeId, 0) : nullptr;
    for (size_t i = 0; pCell && i < pCell->vecControl.size(); ++i)
    {
        auto* pText = dynamic_cast<CControlBaseFont*>(pCell->vecControl[i]);
        // A control without a title reads as "<picture>", which keeps the positions of the others
        // unchanged.
        titles.push_back(pText ? std::wstring(pText->GetTitle().GetString()) : std::wstring(L"<picture>"));
    }
    return titles;
}

CString PageWindow::GroupCount(const wchar_t* pszGroup) const
{
    std::vector<std::wstring> titles = CellTitles(GroupId(pszGroup));
    // Only a cell with exactly four controls counts; the fourth control's text is the result.
    return titles.size() == 4 ? CString(titles[3].c_str()) : CString(L"<none>");
}

CString PageWindow::RowStatus(int nNodeId) const
{
    std::vector<std::wstring> titles = CellTitles(nNodeId);
    return titles.size() == 4 ? CString(titles[3].c_str()) : CString(L"<none>");
}

bool PageWindow::RowStatusShown(int nNodeId) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    TreeItemRecord* pCell = pTree ? pTree->GetNodeItem(nNodeId, 0) : nullptr;
    // Visibility is taken from GetSubShow of the fourth control, and only when the cell has
    // exactly four controls.
    return pCell && pCell->vecControl.size() == 4 && pCell->vecControl[3]->GetSubShow();
}

bool PageWindow::Installed(INT32 nId) const { return m_list.Installed(nId); }

}  // namespace leakpage
