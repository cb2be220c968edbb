// What the window tests of the system repair page and the protection dialog share: a program folder
// with the shipped skin and a "Zhuye.xml" of the test, the real "dlg_main" with only the system
// repair page bound to it, the probe seam of the protection dialog, guards of the registry values
// the browser-lock library writes, input posted as a user's, and screenshots.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "RepairTestSupport.h"
#include "TempDir.h"
#include "face/source/SysRepairWorker.h"
#include "platform/Geometry.h"

class CDlgBase;
class CControlBase;
class CDuiGridCtrlMorvel;
class CDuiHandlerXitongxiufu;
class CDuiHandlerZhuyefanghu;

namespace repairpage {

extern const char kDefaultHomePages[];

// The program folder: skin copied from the build, Zhuye.xml, and DuiSystem over it.
class Program
{
public:
    explicit Program(const std::string& strZhuyeXml = kDefaultHomePages);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::wstring File(const std::wstring& rel) const { return m_folder + rel; }

private:
    mt_test::TempDir m_dir;
    std::wstring m_folder;
};

// Points the dialog's driver probe at a file of its own for its lifetime.
class DriverSeam
{
public:
    DriverSeam();
    ~DriverSeam();
    DriverSeam(const DriverSeam&) = delete;
    DriverSeam& operator=(const DriverSeam&) = delete;

private:
    mt_test::TempDir m_dir;
};

// The lock record and every value the library writes, put back at the end.
class LockRegistry
{
public:
    LockRegistry();
    ~LockRegistry();
    std::wstring StartPage() const;
    std::wstring HttpCommand() const;  // HKCU's own, empty when none

private:
    ValueGuard m_start;
    ValueGuard m_default;
    KeyCleanup m_record;
    KeyCleanup m_http;
    KeyCleanup m_https;
};

// "dlg_main" with the system repair page registered on "tab.xitongxiufu" and shown.
class MainWindow
{
public:
    MainWindow(const SysRepairBackend& backend, DWORD dwScanPauseMs, DWORD dwFixPauseMs);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    CDlgBase* Dlg() const { return m_pDlg; }
    HWND Hwnd() const;
    CDuiHandlerXitongxiufu* Page() const { return m_pPage; }
    CDuiGridCtrlMorvel* Grid() const;
    CControlBase* Control(const wchar_t* pszName) const;
    std::wstring Title(const wchar_t* pszName) const;
    bool Visible(const wchar_t* pszName) const;
    // Request 11, as the main handler sends it on the first visit.
    void StartScan() const;
    // Waits (pumping) until the page reaches the state; false only on a hang.
    bool WaitForState(int nState) const;
    // Waits (pumping) until no thread of the page runs, then handles what their requests posted:
    // what a check that a stopped or ended run applies nothing more waits for. False only on a hang.
    bool WaitForThreadsToEnd() const;

    // Rows: their count, check, user state, and the shown column-3 controls by name.
    int Rows() const;
    int Check(int nRow) const;
    int UserState(int nRow) const;
    std::vector<std::wstring> ShownControls(int nRow) const;
    CControlBase* RowControl(int nRow, const wchar_t* pszName) const;
    int RowOf(const std::wstring& strName) const;

private:
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerXitongxiufu* m_pPage = nullptr;
};

// The protection dialog while its modal loop runs (null otherwise), and its handler.
CDlgBase* OpenDialog(const wchar_t* pszName);
CDuiHandlerZhuyefanghu* ProtectionHandler();
CControlBase* DialogControl(CDlgBase* pDlg, const wchar_t* pszName);
std::wstring DialogTitle(CDlgBase* pDlg, const wchar_t* pszName);

// Input, posted to the window as a user's would arrive.
void PostMove(HWND hWnd, CPoint ptClient);
void PostClick(HWND hWnd, CPoint ptClient);
void ClickControl(CControlBase* pControl);
void PostKey(HWND hWnd, UINT nKey);

// Writes the window's pixels as shown on the screen into a PNG file; false on failure.
bool SaveScreenshot(HWND hWnd, const std::wstring& path);
// The folder screenshots go to (created): "screenshots\" beside the test program.
std::wstring ScreenshotFolder();

int HandlerCount();
int DialogCount();

}  // namespace repairpage
