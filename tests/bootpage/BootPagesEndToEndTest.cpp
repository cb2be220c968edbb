// End to end on Xvfb: the shipped main dialog and pages over our optimiser and icon libraries, with
// Run values (one under a path with blanks), a scheduled task and a service seeded in the test
// prefix. The boot page lists them with their icons, and its switches and menu change the system;
// the landing page's scan and the acceleration apply the optimiser's tweaks. Screenshots go to
// "bootpage_shots\" beside the test.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "PageHarness.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "face/source/DuiHandlerKaijijiashu.h"
#include "face/source/DuiHandlerYouhuajiashu.h"
#include "face/source/DuiHandlerYouhuajiashuyijianshaomiao.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "tests/engines/PrefixFixtures.h"

namespace {

// The registry values our optimiser's tweaks write, as they were, put back at the end.
class TweakSnapshot
{
public:
    // Records each value as it stands: present or not, its type and its bytes. The first query
    // asks for the size only, and the second fills a buffer of that size. A value whose key cannot
    // be opened is recorded as absent.
    TweakSnapshot()
    {
        const Value values[] = {
            {HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"MenuShowDelay"},
            {HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"AutoEndTasks"},
            {HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WaitToKillAppTimeout"},
            {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control", L"WaitToKillServiceTimeout"},
            {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
             L"DisablePagingExecutive"},
            {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"DefaultTTL"},
            {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"Tcp1323Opts"},
            {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
             L"MaxConnectionsPerServer"},
            {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisableLastAccessUpdate"},
            {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisable8dot3NameCreation"},
        };
        // Each Value is copied from the table, filled, and then stored, so the table itself stays
        // unchanged.
        for (Value v : values)
        {
            HKEY hKey = nullptr;
            // KEY_WOW64_64KEY reads the 64-bit view of the registry, the same view that the
            // destructor writes.
            if (RegOpenKeyExW(v.root, v.key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &hKey) == ERROR_SUCCESS)
            {
                DWORD size = 0;
                v.present = RegQueryValueExW(hKey, v.name, nullptr, &v.type, nullptr, &size) == ERROR_SUCCESS;
                v.data.resize(size);
                if (v.present && size)
                    RegQueryValueExW(hKey, v.name, nullptr, &v.type, v.data.data(), &size);
                RegCloseKey(hKey);
            }
            m_values.push_back(v);
        }
    }
    // Puts back the stored bytes of present values and deletes values that were absent, including
    // values whose key could not be opened at the start. Keys that cannot be opened for writing
    // now are skipped.
    ~TweakSnapshot()
    {
        for (const Value& v : m_values)
        {
            HKEY hKey = nullptr;
            if (RegOpenKeyExW(v.root, v.key, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
                continue;
            if (v.present)
                RegSetValueExW(hKey, v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
            else
                RegDeleteValueW(hKey, v.name);
            RegCloseKey(hKey);
        }
    }

private:
    struct Value
    {
        HKEY root;
        const wchar_t* key;
        const wchar_t* name;
        bool present = false;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    std::vector<Value> m_values;
};

// Files the test makes the program write, removed at the end.
class FilesToRemove
{
public:
    // Each path is deleted in turn. A delete that fails, for instance because the file was never
    // written, is ignored.
    ~FilesToRemove()
    {
        for (const std::wstring& f : files)
            DeleteFileW(f.c_str());
    }
    std::vector<std::wstring> files;
};

// Values our library keeps for disabled Run entries, removed at the end.
class DisabledRunCleanup
{
public:
    explicit DisabledRunCleanup(std::vector<std::wstring> names) : m_names(std::move(names)) {}
    // When the DisabledRun key does not exist, there is nothing to remove and the destructor
    // returns at once.
    ~DisabledRunCleanup()
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\MVSoft\\MVOptimize\\DisabledRun", 0, KEY_SET_VALUE,
                          &hKey) != ERROR_SUCCESS)
            return;
        for (const std::wstring& n : m_names)
            RegDeleteValueW(hKey, n.c_str());
        RegCloseKey(hKey);
    }

private:
    std::vector<std::wstring> m_names;
};

// The first call gives the number of encoders and the total byte size. The second fills one buffer
// holding the codec records together with the strings they point to. Returns false when nothing is
// found or when no encoder has the PNG MIME type.
bool PngEncoder(CLSID& clsid)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (!size || Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
    {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
        {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// What the screen shows of the window, into "bootpage_shots\<name>.png".
void Shot(HWND hWnd, const wchar_t* pszName)
{
    RECT rc;
    // Copies the screen under the window rectangle, frame included, so anything lying over the
    // window is captured too.
    GetWindowRect(hWnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    // The bitmap is selected out of the memory DC before GDI+ builds an image from it.
    SelectObject(mem, old);
    std::wstring folder = std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"bootpage_shots";
    CreateDirectoryW(folder.c_str(), nullptr);
    CLSID png;
    {
        Gdiplus::Bitmap image(bitmap, nullptr);
        if (PngEncoder(png))
            image.Save((folder + L"\\" + pszName + L".png").c_str(), &png, nullptr);
    }
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// Looks rows up by the title in column 0, because the real library decides the item numbers.
// Returns -1 for a missing title or a null grid.
int RowTitled(CDuiGridCtrlMorvel* pGrid, const wchar_t* pszTitle)
{
    for (int i = 0; pGrid && i < pGrid->GetRowCount(); ++i)
    {
        GridItemRecord* pItem = pGrid->GetItem(i, 0);
        if (pItem && pItem->title == pszTitle)
            return i;
    }
    return -1;
}

CControlBase* CellButton(CDuiGridCtrlMorvel* pGrid, int nRow, size_t nIndex)
{
    GridItemRecord* pCell = pGrid ? pGrid->GetItem(nRow, 4) : nullptr;
    return pCell && pCell->controls.size() > nIndex ? pCell->controls[nIndex] : nullptr;
}

CString StateCell(CDuiGridCtrlMorvel* pGrid, const wchar_t* pszTitle)
{
    int nRow = RowTitled(pGrid, pszTitle);
    GridItemRecord* pItem = nRow >= 0 ? pGrid->GetItem(nRow, 3) : nullptr;
    return pItem ? pItem->title : CString(L"<none>");
}

bool ChooseMenuItem(CControlBase* pButton, const wchar_t* pszItem, HWND hShotOf)
{
    for (CDlgPopup* pPopup : CDlgPopup::FindOwnedBy(pButton))
    {
        CControlBase* pItem = pPopup->FindControlByName(pszItem);
        if (!pItem || !pPopup->IsOpened())
            continue;
        HWND hMenu = pPopup->GetDialogHwnd();
        // Waits, up to kHangMs, until the popup is shown and fully painted so that the screenshot
        // shows the menu. The wait's result is ignored, and the click goes ahead anyway.
        mt_windows::PumpUntil([&] { return IsWindowVisible(hMenu) && !GetUpdateRect(hMenu, nullptr, FALSE); },
                              mt_test::kHangMs);
        Shot(hShotOf, L"2_row_menu");
        CRect rc = pItem->GetRect();
        LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        // Sent: the item has its click before this goes on, however busy the machine is.
        SendMessageW(hMenu, WM_MOUSEMOVE, 0, at);
        SendMessageW(hMenu, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(hMenu, WM_LBUTTONUP, 0, at);
        mt_windows::PumpPosted();
        return true;
    }
    return false;
}

// COM on this thread for the task seed, in the apartment the framework uses.
class ComStart
{
public:
    // Apartment-threaded COM, the apartment the framework uses. S_FALSE, returned when COM is
    // already started, also counts as success and must be balanced.
    ComStart() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComStart()
    {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }

private:
    HRESULT m_hr;
};

TEST(BootPagesEndToEnd, ListChangeAndAccelerateThroughOurLibraries)
{
    ComStart com;
    const CString bin = DuiSystem::GetModuleFolder(nullptr);
    // One program path has a blank, and the Run value quotes it and adds an argument. The page
    // must still find the file and derive "one prog.ico" from it.
    ProgramFileSeed one(bin + L"bootpage e2e\\one prog.exe");
    ProgramFileSeed two(bin + L"bootpage e2e\\twoprog.exe");
    RunValueSeed runOne(HKEY_CURRENT_USER, 0, L"BpE2E One", L"\"" + one.path + L"\" /min");
    RunValueSeed runTwo(HKEY_CURRENT_USER, 0, L"BpE2ETwo", two.path);
    TaskSeed task(L"BpE2ETask", ExecTaskXml(two.path, L"/task"));
    ServiceSeed service(L"BpE2ESvc", L"BpE2E Service", L"\"" + two.path + L"\" -svc", SERVICE_AUTO_START);
    ASSERT_TRUE(task.ok);
    ASSERT_TRUE(service.ok);
    // The names match the two Run values, the entries the library may keep for them when they are
    // disabled.
    DisabledRunCleanup disabled({L"BpE2E One", L"BpE2ETwo"});
    FilesToRemove icons;
    const std::wstring iconFolder = std::wstring(bin.GetString()) + L"DARuvuRA\\skins\\ExeIcon\\";
    icons.files = {iconFolder + L"one prog.ico", iconFolder + L"twoprog.ico"};
    // Constructed last, before the harness, so it is destroyed before the seeds and after the
    // dialog closes. The registry is restored once nothing else writes it.
    TweakSnapshot tweaks;

    PageHarness h(PageHarness::Library::kReal);
    h.Open(L"6");
    CDuiHandlerKaijijiashu* boot = h.BootPage();
    ASSERT_NE(boot, nullptr);
    CDuiGridCtrlMorvel* pStart = h.Grid(L"gridctrl_qidongxiang");
    CDuiGridCtrlMorvel* pTasks = h.Grid(L"gridctrl_jihuarenwu");
    CDuiGridCtrlMorvel* pServices = h.Grid(L"gridctrl_yingyongruanjianfuwu");
    // The real library delivers items asynchronously, so every check waits until the page reports
    // the list complete.
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return boot->IsListComplete(); }, mt_test::kHangMs));
    h.Paint();

    // ---- the tabs fill, startup items with their own icons ------------------------------------------
    ASSERT_GE(RowTitled(pStart, L"BpE2E One"), 0);
    ASSERT_GE(RowTitled(pStart, L"BpE2ETwo"), 0);
    ASSERT_GE(RowTitled(pTasks, L"BpE2ETask"), 0);
    ASSERT_GE(RowTitled(pServices, L"BpE2E Service"), 0);
    for (const std::wstring& icon : icons.files)
        EXPECT_NE(GetFileAttributesW(icon.c_str()), INVALID_FILE_ATTRIBUTES);
    // Pointer equality proves that the row uses the cached picture decoded from the icon file the
    // program wrote. The task row falls back to dui1.ico.
    EXPECT_EQ(pStart->GetRow(RowTitled(pStart, L"BpE2E One"))->image.get(),
              boot->Pictures().Get((iconFolder + L"one prog.ico").c_str()).get());
    EXPECT_TRUE(boot->Pictures().Get((iconFolder + L"one prog.ico").c_str()));
    EXPECT_EQ(pTasks->GetRow(RowTitled(pTasks, L"BpE2ETask"))->image.get(),
              boot->Pictures().Get((iconFolder + L"dui1.ico").c_str()).get());
    Shot(h.Window(), L"1_boot_page");

    // ---- disable and restore change the system -----------------------------------------------------
    h.Click(CellButton(pStart, RowTitled(pStart, L"BpE2ETwo"), 0));
    // Disabling must take the value out of the real Run key, and restoring must put it back.
    EXPECT_FALSE(runTwo.InRunKey());
    EXPECT_EQ(StateCell(pStart, L"BpE2ETwo"), CString(L"已禁用"));
    h.Click(CellButton(pStart, RowTitled(pStart, L"BpE2ETwo"), 0));
    EXPECT_TRUE(runTwo.InRunKey());
    EXPECT_EQ(StateCell(pStart, L"BpE2ETwo"), CString(L"已开启"));

    // The task switch acts through the Task Scheduler: task.Enabled() reads 0 after one click and
    // 1 after the second.
    h.Click(h.Control(L"kaijijiashuTab1"));
    h.Click(CellButton(pTasks, RowTitled(pTasks, L"BpE2ETask"), 0));
    EXPECT_EQ(task.Enabled(), 0);
    h.Click(CellButton(pTasks, RowTitled(pTasks, L"BpE2ETask"), 0));
    EXPECT_EQ(task.Enabled(), 1);

    h.Click(h.Control(L"kaijijiashuTab3"));
    h.Click(CellButton(pServices, RowTitled(pServices, L"BpE2E Service"), 0));
    // Our library takes a service's start away by starting it on demand.
    EXPECT_EQ(service.StartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StateCell(pServices, L"BpE2E Service"), CString(L"已禁用"));
    h.Click(CellButton(pServices, RowTitled(pServices, L"BpE2E Service"), 0));
    EXPECT_EQ(service.StartType(), static_cast<DWORD>(SERVICE_AUTO_START));

    // ---- delete from the row menu ------------------------------------------------------------------
    h.Click(h.Control(L"kaijijiashuTab0"));
    CControlBase* pMenu = CellButton(pStart, RowTitled(pStart, L"BpE2E One"), 1);
    h.Click(pMenu);
    ASSERT_TRUE(ChooseMenuItem(pMenu, L"item_shanchuciqidongxiang", h.Window()));
    EXPECT_FALSE(runOne.InRunKey());
    EXPECT_EQ(RowTitled(pStart, L"BpE2E One"), -1);
    h.Paint();
    Shot(h.Window(), L"3_after_delete");

    // ---- landing, scan, accelerate -----------------------------------------------------------------
    h.SelectPage(3);
    // The boot category is left out: the seeded startup items stay as they are.
    h.Click(h.Control(L"YouhuajiashuKaijijiashu"));
    // Clicking the boot category hides its tick, which leaves boot items out of the scan.
    EXPECT_FALSE(h.Control(L"YouhuajiashuKaijijiashuGouxuan")->GetVisible());
    Shot(h.Window(), L"4_landing");
    h.Click(h.Control(L"YouhuajiashuYijianshaomiao1"));
    CDuiHandlerYouhuajiashuyijianshaomiao* scan = h.ScanPage();
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return scan->Model().m_nState == COptimiseScanModel::kScanned; }, mt_test::kHangMs));
    h.Paint();
    Shot(h.Window(), L"5_scanned");
    // found is kept so that the rescan can be compared with it after the acceleration.
    const int found = scan->Model().m_nOptimisableCount;
    ASSERT_GT(found, 0) << "the prefix leaves some tweak to apply";
    // Item 0 of the scan's boot items is null: with the category left out, the scan lists no boot
    // items.
    EXPECT_EQ(scan->Model().FindBootItem(0), nullptr);

    h.Click(h.Control(L"YouhuajiashuYijianjiashu"));
    ASSERT_TRUE(
        mt_windows::PumpUntil([&] { return scan->Model().m_nState == COptimiseScanModel::kAccelerated; }, mt_test::kHangMs));
    h.Paint();
    Shot(h.Window(), L"6_accelerated");
    const int applied = scan->Model().m_nAcceleratedCount;
    EXPECT_GT(applied, 0);
    CString tip;
    // The completion tip must carry the same count that the model reports applied.
    tip.Format(L"优化完成，已加速%d项", applied);
    EXPECT_EQ(h.Title(L"YouhuajiashuCheckTip"), tip);

    // A new scan finds what was applied already optimal.
    h.Click(h.Control(L"YouhuajiashuChongxinshaomiao"));
    ASSERT_TRUE(mt_windows::PumpUntil([&] { return scan->Model().m_nState == COptimiseScanModel::kScanned; }, mt_test::kHangMs));
    // Only the tweaks not applied remain. For example, 5 found and 3 applied leave 2 on the
    // rescan.
    EXPECT_EQ(scan->Model().m_nOptimisableCount, found - applied);
    h.Paint();
    Shot(h.Window(), L"7_rescanned");
}

}  // namespace
