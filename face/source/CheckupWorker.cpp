/*
 * Runs the check-up's system scan or repair run on one worker thread per worker object, and
 * reports each step to the window thread through Send. StartSystemScan and StartRepair copy the
 * setup, and any rows, into the worker before StartThread creates the thread, so the thread reads
 * only this object's copies. ThreadMain then calls RunScan or RunRepair according to m_kind. Every
 * step is paced by a timed wait on the stop and exit events. Engine calls go through the backend's
 * function pointers, which Real fills with the program's own calls.
 */
#include "face/source/CheckupWorker.h"

#include "face/source/CheckupOptimiserCalls.h"
#include "face/source/SysRepairWorker.h"
#include "interfaces/OxLog.h"
#include "sysrepair/SysRepair.h"
#include "youhuajiashu/ComScope.h"

namespace {

const char kSource[] = "face\\source\\DuiHandlerLijitijian";

// These wrappers give the engine's repair and scan calls the exact signatures that the backend's
// pointers take.
BOOL RealRepairSystem(const SysRepairItem& item) { return RepairSysItem(item); }

void RealScan(SysRepairItemList& items, int nCategory, const SysRepairSettings& settings)
{
    ScanSysItems(items, nCategory, settings);
}

// Only advice values 1 to 4 count as anomalies; an item with any other advice never goes out with
// a request.
bool IsAnomaly(const SysRepairItem& item) { return item.advice >= 1 && item.advice <= 4; }

}  // namespace

CheckupRepairBackend CheckupRepairBackend::Real()
{
    return CheckupRepairBackend{&CCheckupOptimiserCalls::OptimiseItem, &CCheckupOptimiserCalls::DisableBootItem,
                                &RealRepairSystem, &RealScan};
}

CCheckupWorker::~CCheckupWorker() { Stop(kStopBoundMs); }

BOOL CCheckupWorker::StartSystemScan(const Setup& setup)
{
    m_setup = setup;
    return StartThread(Kind::kScan);
}

BOOL CCheckupWorker::StartRepair(const Setup& setup, std::vector<CheckupRepairRow> rows, bool bSendFinished)
{
    m_setup = setup;
    m_rows = std::move(rows);
    m_bSendFinished = bSendFinished;
    return StartThread(Kind::kRepair);
}

BOOL CCheckupWorker::StartThread(Kind kind)
{
    // A worker runs one thread in its life. The handle is kept after the thread ends, so a second
    // start, even after the first run has finished, returns FALSE.
    if (m_thread.IsValid())
        return FALSE;
    m_kind = kind;
    // The event is manual-reset, so once set it stays set and every later GoOn and Pause sees it.
    if (!m_stopEvent.IsValid())
        m_stopEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_stopEvent.IsValid())
        return FALSE;
    m_thread.Reset(::CreateThread(nullptr, 0, &CCheckupWorker::ThreadMain, this, 0, nullptr));
    return m_thread.IsValid() ? TRUE : FALSE;
}

BOOL CCheckupWorker::Stop(DWORD dwBoundMs)
{
    if (m_stopEvent.IsValid())
        ::SetEvent(m_stopEvent.Get());
    // With no thread, Stop only sets the event and returns TRUE.
    if (!m_thread.IsValid())
        return TRUE;
    return CSysRepairWorker::WaitServicingSentMessages(m_thread.Get(), dwBoundMs);
}

BOOL CCheckupWorker::HasEnded() const
{
    // A worker that was never started counts as ended.
    return !m_thread.IsValid() || ::WaitForSingleObject(m_thread.Get(), 0) == WAIT_OBJECT_0;
}

bool CCheckupWorker::GoOn() const { return Pause(0); }

bool CCheckupWorker::Pause(DWORD dwMs) const
{
    HANDLE handles[2] = {m_stopEvent.Get(), m_setup.hExitEvent};
    // A null exit event cannot be passed to the wait, so then only the stop event is watched. Any
    // result other than a timeout ends the thread, including a set event or a failed wait.
    DWORD nCount = m_setup.hExitEvent ? 2 : 1;
    return ::WaitForMultipleObjects(nCount, handles, FALSE, dwMs) == WAIT_TIMEOUT;
}

LRESULT CCheckupWorker::Send(int nCode, void* pPayload, INT32 nWord3) const
{
    // Word 0 carries the run number, which lets the page drop requests of a run that is no longer
    // current. Word 3 marks the final scan request.
    WorkerRequestWords words = {static_cast<INT32>(m_setup.nRun), 0, 0, nWord3, 0};
    return m_setup.target.Send(nCode, pPayload, words);
}

DWORD WINAPI CCheckupWorker::ThreadMain(LPVOID pSelf)
{
    auto* self = static_cast<CCheckupWorker*>(pSelf);
    // The repair back-ends and the optimiser use COM on the calling thread.
    ComScope com(COINIT_APARTMENTTHREADED);
    if (self->m_kind == Kind::kScan)
        self->RunScan();
    else
        self->RunRepair();
    return 1;
}

void CCheckupWorker::ScanCategory(SysRepairItemList& items, int nCategory) const
{
    // An exception from the scan back-end is logged and swallowed here, so the remaining
    // categories and the paced requests still go on.
    try
    {
        if (m_setup.backend.pfnScan)
            m_setup.backend.pfnScan(items, nCategory, m_setup.settings);
    }
    catch (...)
    {
        Info("立即体检", "[%s(%d)] 系统异常扫描出错，类别%d", kSource, __LINE__, nCategory);
    }
}

bool CCheckupWorker::PauseScanning(SysRepairItemList& items, int nCategory) const
{
    LARGE_INTEGER frequency, start, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    // When the thread is already stopped, the scan is skipped and the pause below returns FALSE at
    // once.
    if (GoOn())
        ScanCategory(items, nCategory);
    ::QueryPerformanceCounter(&now);
    // Rounded down: what is left of the pause is never too short.
    const LONGLONG nSpentMs = (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
    const LONGLONG nPauseMs = static_cast<LONGLONG>(m_setup.dwPauseMs);
    // Example: a 100 ms pause and a 30 ms scan leave a 70 ms wait. A scan of 100 ms or more leaves
    // a zero wait, which only checks the events.
    return Pause(nSpentMs < nPauseMs ? static_cast<DWORD>(nPauseMs - nSpentMs) : 0);
}

void CCheckupWorker::RunScan()
{
    SysRepairItemList items;
    SysRepairItemList anomalies;
    bool bAnomaliesPending = false;
    // Each category after the first is scanned inside the pause that follows the last request of
    // the one before: the requests keep their order and their pauses, and the scans no longer add
    // to the stage's paced length.
    int nScanned = -1;
    // Five categories of four requests each give twenty progress requests, then the final one.
    // Category 0 is scanned before its first request; each later category is scanned inside the
    // pause after the fourth request of the one before.
    for (int nCategory = 0; nCategory < kScanCategories && GoOn(); ++nCategory)
    {
        // nScanned already equals nCategory when the previous pause scanned it. After an early
        // break (the window is gone) it does not, so the category is scanned here directly.
        if (nScanned < nCategory)
            ScanCategory(items, nCategory);
        nScanned = nCategory;
        // Anomalies are gathered once, after the last category's scan, over the items of all five
        // categories. They go out with the next request.
        if (nCategory == kScanCategories - 1)
        {
            for (const SysRepairItem& item : items)
            {
                if (IsAnomaly(item))
                    anomalies.push_back(item);
            }
            bAnomaliesPending = !anomalies.empty();
        }
        for (int nStep = 0; nStep < kScanStepsPerCategory && GoOn(); ++nStep)
        {
            // A main window that is gone gets no progress; the final request still goes.
            if (!::IsWindow(m_setup.target.hwnd))
                break;
            CheckupScanStep step;
            if (bAnomaliesPending)
            {
                step.pAnomalies = &anomalies;
                bAnomaliesPending = false;
            }
            Send(kRequestCheckupScanStep, &step);
            const bool bScanNext = nStep == kScanStepsPerCategory - 1 && nCategory + 1 < kScanCategories;
            if (bScanNext)
                nScanned = nCategory + 1;
            // A stop during any pause breaks the inner loop, and the outer condition then ends the
            // scan.
            if (!(bScanNext ? PauseScanning(items, nCategory + 1) : Pause(m_setup.dwPauseMs)))
                break;
        }
    }
    // A stopped scan sends no final request.
    if (!GoOn())
        return;
    CheckupScanStep last;
    // Anomalies not yet sent, because the window was gone, go out with the final request instead.
    if (bAnomaliesPending)
        last.pAnomalies = &anomalies;
    Send(kRequestCheckupScanStep, &last, 1);
}

void CCheckupWorker::RunRepair()
{
    // Rows are worked in the order they were copied in.
    for (CheckupRepairRow& row : m_rows)
    {
        if (!GoOn())
            return;
        // The pause comes before each row, so even the first engine call waits dwPauseMs.
        if (!Pause(m_setup.dwPauseMs))
            return;
        CString strStatus;
        int nResult = 0;
        switch (row.kind)
        {
        case CheckupRepairRow::Kind::kOptimise:
            strStatus = L"正在禁止启动优化加速项：" + row.strName;
            // The status string's buffer is the payload. It stays valid because the request is
            // synchronous and strStatus lives until the next row.
            Send(kRequestCheckupStatus, const_cast<wchar_t*>(strStatus.GetString()));
            if (!GoOn())
                return;
            // A missing back-end counts as a failure, with a result of 0.
            nResult = m_setup.backend.pfnOptimise ? m_setup.backend.pfnOptimise(row.nItemId) : 0;
            if (!nResult)
                Info("开机加速", "[%s(%d)] 开机加速禁止启动失败:%S", kSource, __LINE__, row.strName.GetString());
            break;
        case CheckupRepairRow::Kind::kBoot:
            strStatus = L"正在禁止启动开机加速项：" + row.strName;
            Send(kRequestCheckupStatus, const_cast<wchar_t*>(strStatus.GetString()));
            if (!GoOn())
                return;
            nResult = m_setup.backend.pfnDisableBoot ? m_setup.backend.pfnDisableBoot(&row.boot) : 0;
            if (!nResult)
                Info("开机加速", "[%s(%d)] 开机加速禁止启动失败:%S", kSource, __LINE__, row.strName.GetString());
            break;
        case CheckupRepairRow::Kind::kSystem:
            strStatus = L"正在修复：" + row.strName;
            Send(kRequestCheckupStatus, const_cast<wchar_t*>(strStatus.GetString()));
            if (!GoOn())
                return;
            nResult = m_setup.backend.pfnRepairSystem ? m_setup.backend.pfnRepairSystem(row.system) : 0;
            if (!nResult)
                Info("系统修复", "[%s(%d)] 系统修复出错,%S", kSource, __LINE__, row.strName.GetString());
            break;
        // Any other kind leaves nResult at 0, so the row is reported failed.
        default:
            break;
        }
        // Only a repair that succeeded counts and gives its point back; a failed row says so.
        if (GoOn())
            Send(nResult ? kRequestCheckupRowHandled : kRequestCheckupRowFailed, &row.nNodeId);
    }
    // The finished request goes only when it was asked for and every row was reached without a
    // stop.
    if (m_bSendFinished && GoOn())
        Send(kRequestCheckupFinished, nullptr);
}
