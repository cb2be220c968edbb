/*
 * Builds a test harness around the program's main dialog. The constructor chooses where clients
 * and skin come from: the real module folder with real optimiser clients, or a scratch folder
 * holding a copied skin with the fake clients installed, or none for the missing library. Open
 * creates the dialog system and the main dialog; every lookup, Send and input helper goes through
 * that dialog, so they return null or do nothing before Open or after Release. Input is sent
 * synchronously and followed by pumping, so a test sees its effects on return.
 */
#include "PageHarness.h"

#include <shellapi.h>

#include "WindowsFixture.h"
#include "app/DuiHandlerMain.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerKaijijiashu.h"
#include "face/source/DuiHandlerYouhuajiashu.h"
#include "face/source/DuiHandlerYouhuajiashuyijianshaomiao.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"

namespace {

void CopySkin(const std::wstring& to)
{
    // The skin folder beside the running module is copied whole into the scratch folder.
    std::wstring from = std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"DARuvuRA";
    // SHFileOperationW takes lists ended by two nulls; c_str supplies one, so one more is pushed
    // on each path.
    from.push_back(L'\0');
    std::wstring dest = to;
    dest.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = dest.c_str();
    // FOF_NO_UI keeps the copy from showing any dialog that would stall the test.
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

template <class T>
T* HandlerOf(CControlBase* pPanel)
{
    // A null panel, or a panel whose handler is of another type, gives null.
    return pPanel ? dynamic_cast<T*>(pPanel->GetDuiHandler()) : nullptr;
}

}  // namespace

PageHarness::PageHarness(Library library)
{
    // Startup flags are cleared on both ends, so one harness's flags cannot leak into the next
    // test.
    ClearStartupFlags();
    if (library == Library::kReal)
    {
        m_folder = DuiSystem::GetModuleFolder(nullptr).GetString();
        CreateOptimiserClients();
        return;
    }
    m_folder = m_dir.Path();
    CopySkin(m_folder);
    // Pointing the exe path at the scratch folder makes the dialog load the copied skin.
    DuiSystem::SetExePath(CString(m_folder.c_str()));
    // For kMissing a null fake is installed, so no engine answers and the scan page waits.
    InstallFakeClients(library == Library::kFake ? &fake : nullptr);
}

PageHarness::~PageHarness()
{
    // The dialog and its pages go before the fake clients are removed.
    Release();
    RemoveFakeClients();
    DuiSystem::SetExePath(CString());
    ClearStartupFlags();
}

void PageHarness::Open(const wchar_t* pszCommand)
{
    // The new instance is reached afterwards through DuiSystem::Instance.
    new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    // A failed dialog leaves m_pDlg null, so Window and Control give null from then on.
    if (!m_pDlg)
        return;
    auto* pMain = new CDuiHandlerMain();
    pMain->SetDialog(m_pDlg);
    pMain->SetStartCommand(pszCommand);
    pSystem->RegisterHandler(m_pDlg, pMain, CString(), FALSE);
    m_pDlg->Create();
    ::ShowWindow(m_pDlg->GetSafeHwnd(), SW_SHOW);
    Paint();
}

void PageHarness::Release()
{
    // The guard lets a test call Release and the destructor call it again.
    if (!DuiSystem::HasInstance())
        return;
    DuiSystem::ReleaseInstance();
    m_pDlg = nullptr;
    MSG msg;
    // Quit messages left by the teardown are removed, so later message pumps do not stop on them.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
}

HWND PageHarness::Window() const { return m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr; }

CControlBase* PageHarness::Control(const wchar_t* pszName) const
{
    return m_pDlg ? m_pDlg->FindControl(pszName) : nullptr;
}

CDuiGridCtrlMorvel* PageHarness::Grid(const wchar_t* pszName) const
{
    return dynamic_cast<CDuiGridCtrlMorvel*>(Control(pszName));
}

CDuiTreeCtrlMorvel* PageHarness::Tree() const
{
    return dynamic_cast<CDuiTreeCtrlMorvel*>(Control(L"YouhuajiashuTreectrl"));
}

CDuiHandlerKaijijiashu* PageHarness::BootPage() const
{
    return HandlerOf<CDuiHandlerKaijijiashu>(Control(L"tab.kaijijiashu"));
}

CDuiHandlerYouhuajiashu* PageHarness::LandingPage() const
{
    return HandlerOf<CDuiHandlerYouhuajiashu>(Control(L"tab.youhuajiashu"));
}

CDuiHandlerYouhuajiashuyijianshaomiao* PageHarness::ScanPage() const
{
    return HandlerOf<CDuiHandlerYouhuajiashuyijianshaomiao>(Control(L"tab.youhuajiashuyijianshaomiao"));
}

void PageHarness::SelectPage(int nIndex) const
{
    if (auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(Control(L"tabctrl.vertical")))
        pBar->SelectTab(nIndex);
    Paint();
}

CString PageHarness::Title(const wchar_t* pszName) const
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(Control(pszName));
    return pControl ? pControl->GetTitle() : CString(L"<none>");
}

void PageHarness::SendRunItem(const RunItemRecord& item) const
{
    // A heap copy is sent, so the payload outlives the caller's record.
    Send(L"tab.kaijijiashu", kRequestRunItem, new RunItemRecord(item));
}

void PageHarness::Send(const wchar_t* pszPanel, int nCode, void* pPayload) const
{
    // A panel that is not found is sent as a null target.
    SendWorkerRequest(Window(), nCode, pPayload, static_cast<CDuiObject*>(Control(pszPanel)));
}

void PageHarness::Paint() const
{
    if (HWND hWnd = Window())
    {
        ::InvalidateRect(hWnd, nullptr, FALSE);
        ::UpdateWindow(hWnd);
        // UpdateWindow paints at once; pumping then serves what painting posted until the dialog
        // is settled.
        mt_windows::PumpPosted();
        mt_windows::PumpUntilSettled(m_pDlg);
    }
}

void PageHarness::Mouse(UINT uMsg, POINT pt) const
{
    // The pointer stands where the message says, so that the window's own tracking (a leave, a
    // move of the real pointer) cannot take the hover to wherever the pointer happened to be.
    if (uMsg == WM_MOUSEMOVE)
    {
        POINT screen = pt;
        ::ClientToScreen(Window(), &screen);
        ::SetCursorPos(screen.x, screen.y);
    }
    // Sent, not posted: handled before this returns, however busy the machine is.
    WPARAM keys = uMsg == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
    ::SendMessageW(Window(), uMsg, keys, MAKELPARAM(pt.x, pt.y));
}

void PageHarness::MoveTo(POINT pt) const
{
    Mouse(WM_MOUSEMOVE, pt);
    mt_windows::PumpPosted();
}

void PageHarness::MoveTo(CControlBase* pControl) const
{
    // Painting first brings the control's rectangle up to date before its centre is taken: a rect
    // of (10,20,30,40) gives (20,30).
    Paint();
    CRect rc = pControl->GetRect();
    MoveTo(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

void PageHarness::Click(CControlBase* pControl) const
{
    MoveTo(pControl);
    Press(pControl);
}

void PageHarness::Press(CControlBase* pControl) const
{
    Paint();
    CRect rc = pControl->GetRect();
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    Mouse(WM_LBUTTONDOWN, pt);
    Mouse(WM_LBUTTONUP, pt);
    // The pump serves what the click posted before the caller checks.
    mt_windows::PumpPosted();
}

std::string PageHarness::OperationLog() const
{
    std::string bytes;
    // The share flags let the log be read while it is still open for writing; with no log the
    // result is empty.
    HANDLE h = CreateFileW((m_folder + L"operate.log").c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

RunItemRecord MakeRunItem(int id, int kind, int state, const wchar_t* name, const wchar_t* program)
{
    RunItemRecord item;
    item.n[RunItemRecord::kId] = id;
    item.n[RunItemRecord::kKind] = kind;
    item.n[RunItemRecord::kState] = state;
    item.n[RunItemRecord::kAdvice] = 0;
    item.s[RunItemRecord::kName] = name;
    item.s[RunItemRecord::kDescription] = program;
    // The program path also fills the description and folder path.
    item.s[RunItemRecord::kFolderPath] = program;
    item.s[RunItemRecord::kProgram] = program;
    return item;
}

OptimiseItemRecord MakeOptItem(int id, int parent, int level, int optimisable, const wchar_t* name)
{
    OptimiseItemRecord item;
    item.n[OptimiseItemRecord::kId] = id;
    item.n[OptimiseItemRecord::kParent] = parent;
    item.n[OptimiseItemRecord::kLevel] = level;
    item.n[OptimiseItemRecord::kOptimisable] = optimisable;
    item.name = name;
    return item;
}

std::string Ansi(const wchar_t* text)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator: "ab" gives 3, a string of 2. A failed count of 0 gives an
    // empty string.
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    // Empty text gives a count of 1 and needs no conversion.
    if (n > 1)
        WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}
