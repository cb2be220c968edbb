// The system repair page with 2,000 synthetic items in the shipped "dlg_main", side by side in one
// run (median of 5):
//   (a) one rebuild of the grid from a new list on the window thread (AddRepairRow: every row with
//       its cells and its five cell controls);
//   (b) one category's hand-over from the scan thread: request 11, the thread's scan and its 20
//       requests 12, each asking for a rebuild, without pauses, until the 20th has been applied.
// Target: (b) within 2 x (a). The page rebuilds only when the list handed over changed; the other
// steps put the rows back into their built look.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "face/source/DuiHandlerXitongxiufu.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "bench/BenchResult.h"
#include "bench/TempSweep.h"
#include "pagecontrols/PageControlFactories.h"

namespace {

// Category 0's scan hands over every one of these items, so both (a) and (b) should end with this
// many grid rows, as nRowsA and nRowsB print.
const int kItems = 2000;
// With five rounds, Median below returns the third of the five sorted times.
const int kRounds = 5;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy and sorts it. For an odd count it returns the middle value, and for an even count
// the upper of the two middle ones. It needs at least one value.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each item takes its category and advice from i % 4, so item 6 gets the third category and
// kAdviceRepair. Every item has type kRepairBrowser.
SysRepairItemList SyntheticItems()
{
    SysRepairItemList items;
    const wchar_t* const kClasses[] = {L"浏览器组件", L"开始菜单", L"文件关联", L"资源管理器组件"};
    const int kAdvice[] = {kAdviceDelete, kAdviceDelete, kAdviceRepair, kAdviceDisable};
    for (int i = 0; i < kItems; ++i)
    {
        SysRepairItem item;
        swprintf(item.name, kRepairTextChars, L"bench item %04d with a name of some length", i);
        wcscpy(item.category, kClasses[i % 4]);
        item.advice = kAdvice[i % 4];
        item.type = kRepairBrowser;
        items.push_back(item);
    }
    return items;
}

const SysRepairItemList& Items()
{
    // Function-local static: the list is built on the first call, and the scan and the snapshot
    // share that one list afterwards.
    static const SysRepairItemList s_items = SyntheticItems();
    return s_items;
}

// Category 0 finds every item; the others find nothing new.
void BenchScan(SysRepairItemList& found, int nCategory, const SysRepairSettings&)
{
    // Appends rather than replaces, so whatever found already held stays in front of the items.
    if (nCategory == 0)
        found.insert(found.end(), Items().begin(), Items().end());
}

// Every backend action reports success.
BOOL BenchRepair(const SysRepairItem&) { return TRUE; }

// Drains the queue without blocking. The wait loop below pairs it with MsgWaitForMultipleObjects
// so the thread sleeps up to 5 ms between drains.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// SHFileOperationW takes double-null-terminated path lists, hence the extra L'\0' pushed after
// each string. The copy runs with no UI and no confirmation.
void CopySkin(const std::wstring& to)
{
    std::wstring from = std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"DARuvuRA";
    from.push_back(L'\0');
    std::wstring dest = to;
    dest.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = dest.c_str();
    op.fFlags = FOF_NO_UI | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    SHFileOperationW(&op);
}

// "dlg_main" with a fresh system repair page; the window and the page go with the object.
class Page
{
public:
    // Order matters: the dialog and its window come first, then the handler with the bench backend
    // and zero pauses is registered on the page panel before OnInit. The window is shown, tab 2 is
    // selected, and pending messages are drained so timing starts on a settled page.
    Page()
    {
        DuiSystem* pSystem = DuiSystem::Instance();
        m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
        m_pDlg->Create(DuiSystem::GetDefaultTemplateId(), nullptr);
        m_pPage = new CDuiHandlerXitongxiufu(m_pDlg);
        m_pPage->SetBackend(SysRepairBackend{&BenchScan, &BenchRepair, &BenchRepair, &BenchRepair});
        m_pPage->SetPauses(0, 0);
        pSystem->RegisterHandler(m_pDlg, m_pPage, CDuiHandlerXitongxiufu::kPagePanel, FALSE);
        m_pPage->OnInit();
        ShowWindow(m_pDlg->GetSafeHwnd(), SW_SHOW);
        if (auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(m_pDlg->FindControl(L"tabctrl.vertical")))
            pBar->SelectTab(2);
        Pump();
    }
    // Removes the handler before destroying the dialog, then pumps so the teardown's messages are
    // handled before the next Page is made.
    ~Page()
    {
        DuiSystem* pSystem = DuiSystem::Instance();
        pSystem->RemoveHandler(m_pPage);
        pSystem->DestroyDialog(m_pDlg);
        Pump();
    }
    CDuiHandlerXitongxiufu* Handler() const { return m_pPage; }
    CDlgBase* Dlg() const { return m_pDlg; }

private:
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerXitongxiufu* m_pPage = nullptr;
};

}  // namespace

int wmain()
{
    // Outside the swept child, this process only returns what RunChildAndSweepTemp returns; the
    // work below runs in the child.
    if (!bench::InSweptChild())
        return bench::RunChildAndSweepTemp();
    wchar_t szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    // The trailing backslash makes CopySkin copy into the folder; it is stripped again before the
    // folder is deleted.
    std::wstring folder = std::wstring(szTemp) + L"mt_repairpage_bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    CopySkin(folder);
    DuiSystem::SetExePath(CString(folder.c_str()));
    RegisterPageControlFactories(*new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L""));

    // One shared snapshot serves every round of (a).
    auto snapshot = std::make_shared<const SysRepairItemList>(Items());
    std::vector<double> rebuild, handover, firstStep;
    int nRowsA = 0, nRowsB = 0, nStepsB = 0;
    for (int nRound = 0; nRound < kRounds; ++nRound)
    {
        {
            // Each measurement gets its own fresh Page, so no round starts from a grid that
            // earlier rows have filled.
            Page page;
            Clock::time_point start = Clock::now();
            page.Handler()->ShowItems(snapshot);
            rebuild.push_back(Ms(Clock::now() - start));
            auto* pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(page.Dlg()->FindControl(CDuiHandlerXitongxiufu::kGridName));
            nRowsA = pGrid ? pGrid->GetRowCount() : 0;
        }
        {
            Page page;
            int nSteps = 0;
            Clock::time_point first, done;
            // Counts applied steps. first and done record the clock at the 1st and 20th step,
            // which bound the times pushed below.
            page.Handler()->SetStepObserver([&](int) {
                ++nSteps;
                if (nSteps == 1)
                    first = Clock::now();
                if (nSteps == 20)
                    done = Clock::now();
            });
            Clock::time_point start = Clock::now();
            // The scan runs on the scan thread, and its step requests come back through this
            // thread's queue, so this thread must keep pumping.
            SendWorkerRequest(page.Dlg()->GetSafeHwnd(), kRequestSysRepairScan, nullptr,
                              page.Dlg()->FindControl(CDuiHandlerXitongxiufu::kPagePanel));
            // The loop has no exit other than the 20th observed step.
            while (nSteps < 20)
            {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
                Pump();
            }
            handover.push_back(Ms(done - start));
            firstStep.push_back(Ms(first - start));
            auto* pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(page.Dlg()->FindControl(CDuiHandlerXitongxiufu::kGridName));
            nRowsB = pGrid ? pGrid->GetRowCount() : 0;
            nStepsB = nSteps;
        }
    }
    // For example, a = 100 ms and b = 180 ms give a ratio of 1.80, within the limit of 2.
    double a = Median(rebuild), b = Median(handover);
    std::printf("system repair grid, %d items, median of %d\n", kItems, kRounds);
    std::printf("  (a) one rebuild on the window thread:            %9.1f ms (%d rows)\n", a, nRowsA);
    std::printf("  (b) one category's hand-over, 20 requests 12:    %9.1f ms (%d rows, %d requests seen)\n", b, nRowsB,
                nStepsB);
    std::printf("      of which up to the first request applied:    %9.1f ms\n", Median(firstStep));
    std::printf("  ratio b / a: %.2f (target <= 2)\n", b / a);
    bench::ResultAtMost("bench_repairpage", "(b) category hand-over / (a) one rebuild", b / a, 2);

    // The system is released and the exe path cleared before the folder they used is deleted.
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    // Drops the trailing backslash so FO_DELETE names the folder itself, then adds the list's
    // second null.
    std::wstring remove = folder.substr(0, folder.size() - 1);
    remove.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = remove.c_str();
    op.fFlags = FOF_NO_UI | FOF_NOCONFIRMATION;
    SHFileOperationW(&op);
    return 0;
}
