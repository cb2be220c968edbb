/*
 * Builds the check-up page inside a real main dialog and drives it the way a user or a worker
 * thread would. The constructor lays out a temporary program folder with an optional patch list,
 * optional junk rules with their junk folders and files, and a copy of the shipped skin folder. It
 * then starts the framework singleton there, creates the dialog and binds the page handler to its
 * panel, and Ok() reports whether every step got through. The helpers then find controls and tree
 * rows by name, send synthetic mouse messages and worker requests, and pump messages until the
 * page reaches a state. The destructor or Release tears the framework down, and the page goes with
 * it.
 */
#include "CheckupPageFixture.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "Waits.h"
#include "WindowsFixture.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "tests/app/ProgramCopy.h"

namespace checkup {

namespace {

// Name of the panel control that the page is registered on and that worker requests are addressed
// to.
const wchar_t kPanel[] = L"tab.lijitijian";

// Gives each junk file a known size, so a folder holds exactly nFiles times nFileBytes bytes.
void WriteBytes(const std::wstring& path, size_t nBytes)
{
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string data(nBytes, 'x');
    DWORD dwWritten = 0;
    ::WriteFile(hFile, data.data(), static_cast<DWORD>(data.size()), &dwWritten, nullptr);
    ::CloseHandle(hFile);
}

// Sends the move, press and release synchronously to the centre of rc in client coordinates, so
// the click has been handled when this returns. For example, rc (10,20,50,40) clicks at (30,30). A
// null window or an empty rect returns FALSE and sends nothing.
BOOL ClickAt(HWND hWnd, const CRect& rc)
{
    if (!hWnd || rc.IsRectEmpty())
        return FALSE;
    LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, lPoint);
    return TRUE;
}

}  // namespace

bool PumpFor(const std::function<bool()>& done, DWORD dwMs) { return mt_windows::PumpUntil(done, dwMs); }

void Later(DWORD dwDelayMs, std::function<void()> fn) { mt_windows::RunLater(dwDelayMs, std::move(fn)); }

// For example, id 3 gives the temporary folder's path followed by "junk3".
std::wstring CheckupWindow::JunkFolder(int nId) const { return m_dir.Path() + L"junk" + std::to_wstring(nId); }

CheckupWindow::CheckupWindow(const Options& options)
{
    // Cleared both here and in the destructor, so each window starts and leaves with these flags
    // clear.
    ClearStartupFlags();
    if (options.bLeakList)
        m_list.Write(m_dir.Path(), options.patches);
    // kNone writes no rules file. kBroken overwrites the whole text with an unclosed tag, so the
    // file exists but cannot be parsed. kListed declares one category plus one item per junk
    // entry, pointing at the folder filled just above.
    if (options.rules != Rules::kNone)
    {
        std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean version=\"1\">\n"
                           L"  <category id=\"1\" title=\"系统垃圾\"/>\n";
        for (const JunkItem& item : options.junk)
        {
            ::CreateDirectoryW(JunkFolder(item.nId).c_str(), nullptr);
            // Files are named f0.tmp, f1.tmp and so on; Cleaned later looks for exactly this
            // pattern.
            for (int i = 0; i < item.nFiles; ++i)
                WriteBytes(JunkFolder(item.nId) + L"\\f" + std::to_wstring(i) + L".tmp", item.nFileBytes);
            xml += L"  <item id=\"" + std::to_wstring(item.nId) + L"\" category=\"1\" name=\"垃圾" +
                   std::to_wstring(item.nId) + L"\"><folder path=\"" + JunkFolder(item.nId) + L"\"/></item>\n";
        }
        xml += L"</mvclean>\n";
        if (options.rules == Rules::kBroken)
            xml = L"<mvclean";
        // Written as UTF-8 bytes to match the declared encoding, since the names hold non-ASCII
        // text.
        mt_windows::WriteFileBytes(m_dir.Path() + L"mvclean.xml", mt_windows::Utf8(xml));
    }
    // A failed copy returns before the framework exists, leaving m_pPage null so Ok() is false.
    if (!mt_app::CopyTree(std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"DARuvuRA", m_dir.Path()))
        return;
    DuiSystem::SetExePath(CString(m_dir.Path().c_str()));
    // The result of new is not kept; the instance is reached through Instance() and freed by
    // ReleaseInstance in Release or the destructor.
    new DuiSystem(::GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!m_pDlg || !m_pDlg->Create())
        return;
    auto* pPage = new CDuiHandlerLijitijian(m_pDlg);
    // m_pPage is set only after registration succeeds, so Ok() is true only for a page bound to
    // its panel.
    if (!pSystem->RegisterHandler(m_pDlg, pPage, kPanel, FALSE))
        return;
    m_pPage = pPage;
    m_pPage->OnInit();
    ::ShowWindow(m_pDlg->GetSafeHwnd(), SW_SHOW);
    // Selecting the first tab when the bar exists, then pumping until the dialog settles, leaves
    // the page shown and idle before the test acts.
    if (auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(m_pDlg->FindControl(L"tabctrl.vertical")))
        pBar->SelectTab(0);
    mt_windows::PumpUntilSettled(m_pDlg);
}

CheckupWindow::~CheckupWindow()
{
    // The framework deletes the page, which stops its threads and frees its tasks.
    if (DuiSystem::HasInstance())
        DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    ClearStartupFlags();
}

// Nulling both pointers makes every later helper return its empty default instead of touching
// freed objects, and leaves the destructor no instance to release.
void CheckupWindow::Release()
{
    if (DuiSystem::HasInstance())
        DuiSystem::ReleaseInstance();
    m_pDlg = nullptr;
    m_pPage = nullptr;
}

CDuiTreeCtrlMorvel* CheckupWindow::Tree() const
{
    return m_pDlg ? dynamic_cast<CDuiTreeCtrlMorvel*>(m_pDlg->FindControl(L"treectrl_morveltavrin")) : nullptr;
}

// The five request words carry nWord0 in slot 0 and nWord3 in slot 3, with the rest zero. Without
// a dialog, both the window handle and the panel are null.
LRESULT CheckupWindow::Send(int nCode, void* pPayload, INT32 nWord0, INT32 nWord3) const
{
    CControlBase* pPanel = m_pDlg ? m_pDlg->FindControl(kPanel) : nullptr;
    WorkerRequestWords words = {nWord0, 0, 0, nWord3, 0};
    return SendWorkerRequest(m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr, nCode, pPayload,
                             static_cast<CDuiObject*>(pPanel), words);
}

bool CheckupWindow::WaitState(int nState, DWORD dwMs) const
{
    // m_pPage is checked on every poll, since Release may null it while waiting; false means the
    // state was not reached within dwMs.
    return PumpFor([&] { return m_pPage && m_pPage->GetState() == nState; }, dwMs);
}

bool CheckupWindow::WaitStage(int nStage, DWORD dwMs) const
{
    return PumpFor([&] { return m_pPage && m_pPage->GetStage() == nStage; }, dwMs);
}

bool CheckupWindow::RunCheckup(DWORD dwMs) const
{
    Send(kRequestCheckup);
    return WaitState(CDuiHandlerLijitijian::kChecked, dwMs);
}

BOOL CheckupWindow::Click(const wchar_t* pszName) const
{
    CControlBase* pControl = m_pDlg ? m_pDlg->FindControl(pszName) : nullptr;
    if (!pControl || !pControl->GetVisible())
        return FALSE;
    return ClickAt(m_pDlg->GetSafeHwnd(), pControl->GetRect());
}

BOOL CheckupWindow::ClickRowAction(const wchar_t* pszRow, bool bPump) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    if (!pTree)
        return FALSE;
    // A row the page is still adding has no button to press yet.
    if (bPump)
        PumpFor([&] { return NodeId(pszRow) != 0; }, mt_test::kHangMs);
    const int nId = NodeId(pszRow);
    if (!nId)
        return FALSE;
    pTree->EnsureNodeVisible(nId);
    if (bPump)
        mt_windows::PumpUntilSettled(m_pDlg);
    const TreeNodeRecord* pNode = pTree->GetNode(nId);
    // rcRow is relative to the tree's content, so adding the tree's origin and subtracting the
    // scroll offset gives dialog client coordinates. For example, a row at top 300 in a tree at
    // top 50 scrolled by 120 lands at 230.
    CRect rc = pNode->rcRow;
    rc.OffsetRect(pTree->GetRect().left, pTree->GetRect().top - pTree->GetScrollOffset());
    // 200 pixels into the row and centred vertically, a point on the row's body.
    const POINT point = {rc.left + 200, (rc.top + rc.bottom) / 2};
    // The real pointer goes there too: the window's own mouse tracking (a leave, a move of the
    // pointer) would otherwise take the hover, and the button with it, to wherever it stood.
    POINT screen = point;
    ::ClientToScreen(m_pDlg->GetSafeHwnd(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    if (bPump)
        mt_windows::PumpPosted();
    // The moves (off the tree, then onto the row) place the button on the row afresh; nothing is
    // served between them and the press, so nothing else can move it.
    ::SendMessageW(m_pDlg->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    ::SendMessageW(m_pDlg->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    // If the hover did not land on the target row, the action button is not on that row, so no
    // click is made.
    if (pTree->GetNodeIdByRow(pTree->GetHoverRow()) != nId)
        return FALSE;
    return Click(L"btnQingli");
}

bool CheckupWindow::Shown(const wchar_t* pszName) const
{
    CControlBase* pControl = m_pDlg ? m_pDlg->FindControl(pszName) : nullptr;
    return pControl && pControl->GetVisible();
}

// For example, prefix "junk" yields "junk5" but neither "junk" nor "junk000"; top-level rows are
// skipped whatever their name.
std::vector<std::wstring> CheckupWindow::Rows(const wchar_t* pszPrefix) const
{
    std::vector<std::wstring> names;
    CDuiTreeCtrlMorvel* pTree = Tree();
    if (!pTree)
        return names;
    const std::wstring prefix = pszPrefix;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const TreeNodeRecord* pNode = pTree->GetNode(pTree->GetNodeIdByRow(nRow));
        // Group rows stand at the top; their names end in a number as well.
        if (!pNode || pNode->nParentId == 0)
            continue;
        std::wstring name(pNode->strName.GetString());
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size() &&
            name.substr(prefix.size()) != L"000")
            names.push_back(name);
    }
    return names;
}

// 0 means there is no tree or no row of that name.
int CheckupWindow::NodeId(const wchar_t* pszName) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    return pTree ? pTree->FindNodeByName(pszName) : 0;
}

int CheckupWindow::Handled(const wchar_t* pszName) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    const TreeNodeRecord* pNode = pTree ? pTree->GetNode(NodeId(pszName)) : nullptr;
    // -1 separates a missing tree or row from any handled value the row holds.
    return pNode ? pNode->nHandled : -1;
}

void CheckupWindow::SetCheck(const wchar_t* pszName, int nCheck) const
{
    if (CDuiTreeCtrlMorvel* pTree = Tree())
        pTree->SetNodeCheck(NodeId(pszName), nCheck);
}

std::wstring CheckupWindow::RowText(const std::wstring& row) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    const TreeNodeRecord* pNode = pTree ? pTree->GetNode(NodeId(row.c_str())) : nullptr;
    if (!pNode || pNode->vecItems.empty())
        return std::wstring();
    // Returns the title of the first text control in the row's first cell.
    for (CControlBase* pControl : pNode->vecItems[0].vecControl)
    {
        if (auto* pText = dynamic_cast<CDuiText*>(pControl))
            return pText->GetTitle().GetString();
    }
    return std::wstring();
}

std::wstring CheckupWindow::Text(const wchar_t* pszName) const
{
    // Works for any control carrying a font title; other controls and missing names give an empty
    // string.
    auto* pText = dynamic_cast<CControlBaseFont*>(m_pDlg ? m_pDlg->FindControl(pszName) : nullptr);
    return pText ? std::wstring(pText->GetTitle().GetString()) : std::wstring();
}

int CheckupWindow::HandledItemRows() const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    int nCount = 0;
    for (int nRow = 0; pTree && nRow < pTree->GetNodeCount(); ++nRow)
    {
        const int nId = pTree->GetNodeIdByRow(nRow);
        // Finding rows have no rows under them (the home-page row is one at the second level).
        if (pTree->GetNodeLevel(nId) > 0 && pTree->GetFirstChild(nId) <= 0 && pTree->GetNode(nId)->nHandled == 1)
            ++nCount;
    }
    return nCount;
}

bool CheckupWindow::Cleaned(int nJunkId) const
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((JunkFolder(nJunkId) + L"\\*.tmp").c_str(), &data);
    // No .tmp file matching, including when the folder itself is gone, counts as cleaned.
    if (hFind == INVALID_HANDLE_VALUE)
        return true;
    ::FindClose(hFind);
    return false;
}

}  // namespace checkup
