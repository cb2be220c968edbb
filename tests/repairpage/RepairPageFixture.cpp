/*
 * Builds the program's real user interface inside the test process and drives it. Program makes a
 * temporary program folder and creates the DuiSystem instance over it; MainWindow then builds
 * "dlg_main" from that instance and binds the system repair page handler. MainWindow relies on
 * DuiSystem::Instance(), so a Program must exist first, and its teardown is skipped once the
 * instance is gone, so it must end before the Program. LockRegistry and DriverSeam hold registry
 * and device-path state only for their lifetime. The input helpers move the real cursor before
 * posting mouse messages, and screenshots are PNGs taken from the screen.
 */
#include "RepairPageFixture.h"

#include <gdiplus.h>
#include <shellapi.h>

#include "Waits.h"
#include "WindowsFixture.h"
#include "face/source/DuiHandlerXitongxiufu.h"
#include "face/source/DuiHandlerZhuyefanghu.h"
#include "face/source/PopupDialogRunner.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RepairRegistry.h"
#include "tests/app/ProgramCopy.h"

namespace repairpage {

// The default Zhuye.xml holds two url entries, one with a scheme and one without.
const char kDefaultHomePages[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<zhuye>\n\t<url>http://www.a-fixture.org</url>\n"
    "\t<url>b-fixture.org</url>\n</zhuye>\n";

namespace {

// Screenshots and the skin copy both resolve against this folder.
std::wstring BuildFolder() { return std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()); }

// The same key path serves both the registry guards and the readers below.
const std::wstring kMainKey = L"Software\\Microsoft\\Internet Explorer\\Main";

}  // namespace

// ---- program folder -----------------------------------------------------------------------------------

Program::Program(const std::string& strZhuyeXml) : m_folder(m_dir.Path())
{
    // The exe path is set to the copy before the DuiSystem is constructed, so the instance loads
    // the skin and Zhuye.xml from the temporary folder.
    mt_app::CopyTree(BuildFolder() + L"DARuvuRA", m_folder);
    WriteFileBytes(File(L"Zhuye.xml"), strZhuyeXml);
    DuiSystem::SetExePath(CString(m_folder.c_str()));
    // The instance is created with new and not kept here; the destructor releases it through
    // ReleaseInstance. The page control factories are registered before any dialog is built from
    // XML.
    RegisterPageControlFactories(*new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L""));
}

Program::~Program()
{
    // Teardown runs in the reverse order of construction: the instance is released, then the exe
    // path is cleared.
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
}

DriverSeam::DriverSeam()
{
    std::wstring path = m_dir.File(L"device");
    WriteFileBytes(path, "driver stand-in");
    // The protection handler probes this file until the destructor resets the path to an empty
    // string.
    CDuiHandlerZhuyefanghu::SetDevicePathForTesting(CString(path.c_str()));
}

DriverSeam::~DriverSeam() { CDuiHandlerZhuyefanghu::SetDevicePathForTesting(CString()); }

LockRegistry::LockRegistry()
    : m_start(HKEY_CURRENT_USER, kMainKey, L"Start Page"),
      m_default(HKEY_CURRENT_USER, kMainKey, L"Default_Page_URL"),
      m_record(HKEY_CURRENT_USER, L"Software\\MVSoft\\BrowserLock"),
      m_http(HKEY_CURRENT_USER, L"Software\\Classes\\http"),
      m_https(HKEY_CURRENT_USER, L"Software\\Classes\\https")
{
    // Start Page gets a known value, so StartPage() can show whether the library changed it.
    m_start.SetString(L"about:fixture");
}

LockRegistry::~LockRegistry() = default;

namespace {

// Opens the key read-only and returns an empty string when the key cannot be opened or the value
// is not read.
std::wstring ReadText(HKEY root, const std::wstring& path, const wchar_t* name)
{
    RegKey key;
    std::wstring text;
    if (key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS)
        ReadValueText(key.Get(), name, text);
    return text;
}

}  // namespace

std::wstring LockRegistry::StartPage() const { return ReadText(HKEY_CURRENT_USER, kMainKey, L"Start Page"); }

std::wstring LockRegistry::HttpCommand() const
{
    return ReadText(HKEY_CURRENT_USER, L"Software\\Classes\\http\\shell\\open\\command", nullptr);
}

// ---- main window ------------------------------------------------------------------------------------------

MainWindow::MainWindow(const SysRepairBackend& backend, DWORD dwScanPauseMs, DWORD dwFixPauseMs)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    // If the dialog or its window cannot be created, construction stops early with m_pPage still
    // null and Hwnd() possibly null.
    m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!m_pDlg)
        return;
    m_pDlg->Create(DuiSystem::GetDefaultTemplateId(), nullptr);
    HWND hWnd = Hwnd();
    if (!hWnd)
        return;
    // The handler receives its backend and pauses before it is registered on the page panel and
    // initialised.
    m_pPage = new CDuiHandlerXitongxiufu(m_pDlg);
    m_pPage->SetBackend(backend);
    m_pPage->SetPauses(dwScanPauseMs, dwFixPauseMs);
    pSystem->RegisterHandler(m_pDlg, m_pPage, CDuiHandlerXitongxiufu::kPagePanel, FALSE);
    m_pPage->OnInit();
    // The window moves to the screen's top-left corner without resizing and comes to the front, so
    // cursor positions and screen captures hit it.
    SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    // Tab 2 of the vertical tab control is selected only if that control exists with that type.
    if (auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(m_pDlg->FindControl(L"tabctrl.vertical")))
        pBar->SelectTab(2);
    mt_windows::PumpUntilSettled(m_pDlg);
    mt_windows::PumpPosted();
}

// Both steps are skipped once the DuiSystem instance is released, so a MainWindow must be
// destroyed before its Program.
MainWindow::~MainWindow()
{
    // The page's threads stop before the window they send to goes.
    if (m_pPage && DuiSystem::HasInstance())
        DuiSystem::Instance()->RemoveHandler(m_pPage);
    if (m_pDlg && DuiSystem::HasInstance())
        DuiSystem::Instance()->DestroyDialog(m_pDlg);
    // What the window's end posted is handled while the framework is still there.
    mt_windows::PumpPosted();
}

HWND MainWindow::Hwnd() const { return m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr; }

CDuiGridCtrlMorvel* MainWindow::Grid() const
{
    // The result is null when the grid is missing or has another type.
    return dynamic_cast<CDuiGridCtrlMorvel*>(Control(CDuiHandlerXitongxiufu::kGridName));
}

CControlBase* MainWindow::Control(const wchar_t* pszName) const
{
    return m_pDlg ? m_pDlg->FindControl(pszName) : nullptr;
}

std::wstring MainWindow::Title(const wchar_t* pszName) const
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(Control(pszName));
    return pControl ? std::wstring(pControl->GetTitle().GetString()) : std::wstring();
}

bool MainWindow::Visible(const wchar_t* pszName) const
{
    CControlBase* pControl = Control(pszName);
    return pControl && pControl->GetVisible();
}

void MainWindow::StartScan() const
{
    // The request carries the page panel control as its target.
    SendWorkerRequest(Hwnd(), kRequestSysRepairScan, nullptr, Control(CDuiHandlerXitongxiufu::kPagePanel));
}

bool MainWindow::WaitForState(int nState) const
{
    // Messages keep being pumped while polling, so what the page posts is handled and the state
    // can advance.
    return mt_windows::PumpUntil([&] { return m_pPage->GetPageState() == nState; }, mt_test::kHangMs);
}

bool MainWindow::WaitForThreadsToEnd() const
{
    // PumpPosted runs only when the threads ended in time, because && stops at the first false.
    return mt_windows::PumpUntil([&] { return m_pPage->RunningThreads() == 0; }, mt_test::kHangMs) &&
           mt_windows::PumpPosted();
}

int MainWindow::Rows() const { return Grid() ? Grid()->GetRowCount() : 0; }

int MainWindow::Check(int nRow) const { return Grid()->GetRowCheck(nRow); }

int MainWindow::UserState(int nRow) const
{
    // A missing row gives -1.
    GridRowRecord* pRow = Grid()->GetRow(nRow);
    return pRow ? pRow->userState : -1;
}

// Lists column-3 controls that are shown; a shown control named X whose response is FALSE appears
// as "X(no response)", and hidden ones are left out.
std::vector<std::wstring> MainWindow::ShownControls(int nRow) const
{
    std::vector<std::wstring> names;
    GridItemRecord* pItem = Grid()->GetItem(nRow, 3);
    if (!pItem)
        return names;
    for (CControlBase* pControl : pItem->controls)
    {
        if (pControl->GetSubShow() && pControl->GetResponse() != FALSE)
            names.push_back(pControl->GetName().GetString());
        else if (pControl->GetSubShow())
            names.push_back(std::wstring(pControl->GetName().GetString()) + L"(no response)");
    }
    return names;
}

// Matches by name in column 3 whether shown or not, and returns the first match or null.
CControlBase* MainWindow::RowControl(int nRow, const wchar_t* pszName) const
{
    GridItemRecord* pItem = Grid() ? Grid()->GetItem(nRow, 3) : nullptr;
    if (!pItem)
        return nullptr;
    for (CControlBase* pControl : pItem->controls)
    {
        if (pControl->GetName() == pszName)
            return pControl;
    }
    return nullptr;
}

// Returns the first row whose column-0 title equals the name exactly, or -1 if none does.
int MainWindow::RowOf(const std::wstring& strName) const
{
    for (int nRow = 0; nRow < Rows(); ++nRow)
    {
        GridItemRecord* pItem = Grid()->GetItem(nRow, 0);
        if (pItem && strName == pItem->title.GetString())
            return nRow;
    }
    return -1;
}

// ---- dialogs ------------------------------------------------------------------------------------------------

CDlgBase* OpenDialog(const wchar_t* pszName) { return CPopupDialogRunner::OpenDialog(pszName); }

// Returns the first registered handler of the protection type, or null when none is registered.
CDuiHandlerZhuyefanghu* ProtectionHandler()
{
    DuiSystem* pSystem = DuiSystem::Instance();
    for (int i = 0; i < pSystem->GetHandlerCount(); ++i)
    {
        if (auto* pHandler = dynamic_cast<CDuiHandlerZhuyefanghu*>(pSystem->GetHandlerAt(i)))
            return pHandler;
    }
    return nullptr;
}

// Looks through the dialog's controls first and falls back to its base controls.
CControlBase* DialogControl(CDlgBase* pDlg, const wchar_t* pszName)
{
    if (!pDlg)
        return nullptr;
    CControlBase* pControl = pDlg->FindControl(pszName);
    return pControl ? pControl : pDlg->FindBaseControl(pszName);
}

std::wstring DialogTitle(CDlgBase* pDlg, const wchar_t* pszName)
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(DialogControl(pDlg, pszName));
    return pControl ? std::wstring(pControl->GetTitle().GetString()) : std::wstring();
}

// ---- input ----------------------------------------------------------------------------------------------------

namespace {

// The pointer is really there first: the dialog tracks the mouse only while it is over it.
void PutPointer(HWND hWnd, CPoint ptClient)
{
    // Waits up to kHangMs until GetCursorPos reports the new point; the wait's result is ignored.
    POINT pt = ptClient;
    ClientToScreen(hWnd, &pt);
    SetCursorPos(pt.x, pt.y);
    mt_windows::PumpUntil(
        [&] {
            POINT ptNow = {};
            return GetCursorPos(&ptNow) && ptNow.x == pt.x && ptNow.y == pt.y;
        },
        mt_test::kHangMs);
}

}  // namespace

void PostMove(HWND hWnd, CPoint ptClient)
{
    PutPointer(hWnd, ptClient);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
    // The move is handled before PostMove returns; PostClick does not pump, so its caller must.
    mt_windows::PumpPosted();
}

// The move and the press follow each other in the queue: nothing the window handles in between
// (a leave of the mouse tracking, a timer) can take the hover the press relies on.
void PostClick(HWND hWnd, CPoint ptClient)
{
    PutPointer(hWnd, ptClient);
    LPARAM lParam = MAKELPARAM(ptClient.x, ptClient.y);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, lParam);
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    PostMessageW(hWnd, WM_LBUTTONUP, 0, lParam);
}

void ClickControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    // The centre of the control's rectangle is posted as a client point to its host window; a null
    // control does nothing.
    PostClick(pControl->GetHostWindowHandle(), pControl->GetRect().CenterPoint());
}

void PostKey(HWND hWnd, UINT nKey)
{
    // The key-down lParam has a repeat count of 1; the key-up value also sets the previous-state
    // and transition bits, as a real release does.
    PostMessageW(hWnd, WM_KEYDOWN, nKey, 1);
    PostMessageW(hWnd, WM_KEYUP, nKey, 0xC0000001);
}

// ---- screenshots --------------------------------------------------------------------------------------------

namespace {

// GDI+ returns the codec list in one caller-owned byte buffer that also holds the strings each
// entry points to. The PNG encoder is found by MIME type; the result is false when there are no
// encoders or no PNG encoder.
bool PngEncoder(CLSID& clsid)
{
    UINT nCount = 0, nBytes = 0;
    Gdiplus::GetImageEncodersSize(&nCount, &nBytes);
    if (nBytes == 0)
        return false;
    std::vector<BYTE> buffer(nBytes);
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(nCount, nBytes, pCodecs);
    for (UINT i = 0; i < nCount; ++i)
    {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0)
        {
            clsid = pCodecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

// Copies the screen pixels under the window's rectangle, so anything covering the window is
// captured too; CAPTUREBLT includes layered windows. GDI+ must be started for the save.
bool SaveScreenshot(HWND hWnd, const std::wstring& path)
{
    RECT rc = {};
    if (!GetWindowRect(hWnd, &rc))
        return false;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC hScreen = GetDC(nullptr);
    HDC hMem = CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, w, h);
    HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    BitBlt(hMem, 0, 0, w, h, hScreen, rc.left, rc.top, SRCCOPY | CAPTUREBLT);
    // The bitmap is deselected from the memory DC before GDI+ reads it.
    SelectObject(hMem, hOld);
    bool bSaved = false;
    {
        // The block ends the GDI+ bitmap before DeleteObject frees the HBITMAP it was built from.
        Gdiplus::Bitmap bitmap(hBitmap, nullptr);
        CLSID clsid;
        bSaved = PngEncoder(clsid) && bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    ReleaseDC(nullptr, hScreen);
    return bSaved;
}

std::wstring ScreenshotFolder()
{
    std::wstring folder = BuildFolder() + L"screenshots\\";
    // A failure because the folder already exists is ignored, so every call returns the same path.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// This and DialogCount require a live DuiSystem instance.
int HandlerCount() { return DuiSystem::Instance()->GetHandlerCount(); }

int DialogCount() { return DuiSystem::Instance()->GetDialogCount(); }

}  // namespace repairpage
