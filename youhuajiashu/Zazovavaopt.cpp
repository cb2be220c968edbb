#include "youhuajiashu/Zazovavaopt.h"

#include <vector>

#include "interfaces/WorkerMessage.h"
#include "youhuajiashu/OptimiserLog.h"

CZazovavaopt::CZazovavaopt(CRunOptLoader* loader) : m_loader(loader ? loader : GetRunOptLoader(CString()))
{
    AttachEngines();
}

CZazovavaopt::~CZazovavaopt() { ReleaseEngines(); }

void CZazovavaopt::AttachEngines()
{
    if (!m_pRunEng) m_pRunEng = m_loader->GetRunEngine();
    if (!m_pSysEng) m_pSysEng = m_loader->GetSysEngine();
}

void CZazovavaopt::ReleaseEngines()
{
    IRunOptEng* run;
    ISysOptEng* sys;
    {
        CriticalSectionLock hold(m_lock);
        m_bStopped = true;
        run = m_pRunEng;
        sys = m_pSysEng;
        m_pRunEng = nullptr;
        m_pSysEng = nullptr;
    }
    if (run) run->Stop();
    if (sys) sys->Stop();
    // The system engine's passes call the run engine (the boot count of the header, the enumeration
    // started at the whole scan's end). Freeing their engine joins them, so it goes first and the
    // run engine stays valid for every call they make.
    m_loader->FreeSysEngine(sys);
    m_loader->FreeRunEngine(run);
}

void CZazovavaopt::StopEngines()
{
    // Marked first: a pass that reports while the engines stop already finds the scan stopped.
    IRunOptEng* run;
    ISysOptEng* sys;
    {
        CriticalSectionLock hold(m_lock);
        m_bStopped = true;
        run = m_pRunEng;
        sys = m_pSysEng;
    }
    if (run) run->Stop();
    if (sys) sys->Stop();
}

bool CZazovavaopt::Stopped()
{
    CriticalSectionLock hold(m_lock);
    return m_bStopped;
}
bool CZazovavaopt::IsScanPending()
{
    CriticalSectionLock hold(m_lock);
    return m_nPending > 0;
}
int CZazovavaopt::Pending()
{
    CriticalSectionLock hold(m_lock);
    return m_nPending;
}
int CZazovavaopt::Stage()
{
    CriticalSectionLock hold(m_lock);
    return m_nStage;
}
int CZazovavaopt::TotalGain()
{
    CriticalSectionLock hold(m_lock);
    return m_nTotalGain;
}

int CZazovavaopt::StartScan()
{
    if (!m_pSysEng) return 0;
    {
        CriticalSectionLock hold(m_lock);
        if (m_nPending > 0) return 0;
        m_nPending = 1;
        m_nStage = 0;
        m_bStopped = false;
    }
    if (!m_pSysEng->Scan(this))
    {
        PassNotStarted();
        return 0;
    }
    return 1;
}

void CZazovavaopt::SendEndRequest() { SendWorkerRequest(m_hWnd, kRequestOptimiseEnd, m_nFlags, m_pTarget); }

void CZazovavaopt::PassNotStarted()
{
    bool ended;
    {
        CriticalSectionLock hold(m_lock);
        ended = m_nPending > 0 && --m_nPending == 0 && !m_bStopped;
    }
    if (ended) SendEndRequest();
}

void CZazovavaopt::OnScanEnd()
{
    // Every later stage selected is started from this one end. The stage moves and the pending count
    // grows under the lock before any start call, so an end that arrives before the call returns
    // already finds the new state; the calls themselves run outside the lock.
    bool startEnum = false;
    std::vector<int> categories;
    bool ended = false;
    bool stopped;
    IRunOptEng* run;
    ISysOptEng* sys;
    {
        CriticalSectionLock hold(m_lock);
        stopped = m_bStopped;
        run = m_pRunEng;
        sys = m_pSysEng;
        if (m_nPending > 0 && stopped)
        {
            // A stopped scan starts nothing more and is not reported as finished.
            --m_nPending;
        }
        else if (m_nPending > 0)
        {
            --m_nPending;
            if (m_nStage == 0)
            {
                if (m_nFlags[kFlagBoot] && run)
                {
                    ++m_nPending;
                    startEnum = true;
                }
                m_nStage = 1;
            }
            for (int i = 1; i <= 3; ++i)
            {
                if (m_nStage != i) continue;
                if (m_nFlags[i] && sys)
                {
                    ++m_nPending;
                    categories.push_back(i);
                }
                m_nStage = i + 1;
            }
            ended = m_nPending == 0;
        }
    }
    OptimiserLog(kOptimiserModule, 150, L"[%s(%d)] 扫描结束");
    if (stopped) return;
    if (startEnum && !run->Enum(0, this)) PassNotStarted();
    for (int category : categories)
        if (!sys->ScanCategory(category, this)) PassNotStarted();
    if (ended) SendEndRequest();
}

int CZazovavaopt::OnRunItem(const RunItemRecord* item)
{
    if (!item || item->n[RunItemRecord::kSkip] || Stopped()) return 1;
    bool firstPass = Stage() == 0;
    if (m_nMode == 1)
    {
        if (item->n[RunItemRecord::kKind] != kRunKindStartup) return 1;
        RunItemRecord copy(*item);
        copy.n[RunItemRecord::kRow] = 0;
        SendWorkerRequest(m_hWnd, kRequestOptimiseRunItem, &copy, m_pTarget);
        if (!firstPass) Sleep(500);
    }
    else
    {
        RunItemRecord* copy = new RunItemRecord(*item);
        copy->n[RunItemRecord::kRow] = 0;
        HandOverWorkerRecord(m_hWnd, kRequestRunItem, copy, m_pTarget);
        if (!firstPass) Sleep(50);
    }
    return 1;
}

void CZazovavaopt::OnEnumStart(int) { OptimiserLog(kOptimiserModule, 185, L"[%s(%d)] 开始扫描..."); }

void CZazovavaopt::OnRestoreEnd() { OptimiserLog(kOptimiserModule, 205, L"[%s(%d)] 恢复完成"); }

int CZazovavaopt::OnSysOptItem(const OptimiseItemRecord* item)
{
    if (!item) return 1;
    // Taken with the stop mark: once the engines are released this pass finds none, and one taken
    // before stays valid for the whole call (ReleaseEngines joins this pass before the run engine
    // goes).
    IRunOptEng* run;
    {
        CriticalSectionLock hold(m_lock);
        if (m_bStopped) return 1;
        run = m_pRunEng;
    }
    if (item->n[OptimiseItemRecord::kId] == 1)
    {
        OptimiserLog(kOptimiserModule, 231, L"[%s(%d)] ************获取一级标题");
        OptimiseItemRecord header;
        for (int i = 0; i < 3; ++i) header.n[i] = item->n[i];
        header.n[OptimiseItemRecord::kId] = kBootHeaderId;
        header.n[OptimiseItemRecord::kParent] = 0;
        header.n[OptimiseItemRecord::kLevel] = 1;
        header.n[6] = item->n[6];
        header.n[7] = item->n[7];
        header.name = L"开机加速";
        CopyRecordText(header.description, item->description);
        int bootCount = run ? run->GetCount(kCategorySystem) : 0;
        {
            CriticalSectionLock hold(m_lock);
            m_nTotalGain += bootCount;
        }
        SendWorkerRequest(m_hWnd, kRequestOptimiseItem, &header, m_pTarget);
    }
    OptimiseItemRecord copy(*item);
    SendWorkerRequest(m_hWnd, kRequestOptimiseItem, &copy, m_pTarget);
    bool firstPass;
    {
        CriticalSectionLock hold(m_lock);
        firstPass = m_nStage == 0;
        if (firstPass) m_nTotalGain += item->n[OptimiseItemRecord::kGain];
    }
    if (!firstPass) Sleep(500);
    return 1;
}

void CZazovavaopt::OnScanStart()
{
    if (Stopped()) return;
    SendWorkerRequest(m_hWnd, kRequestOptimiseStart, m_nFlags, m_pTarget);
    OptimiserLog(kOptimiserModule, 197, L"[%s(%d)] 开始扫描...");
}

int CZazovavaopt::SetRunItemState(int enable, RunItemRecord* item)
{
    return m_pRunEng ? m_pRunEng->SetRunState(enable, item) : 0;
}

int CZazovavaopt::OptimiseItem(int itemId) { return m_pSysEng ? m_pSysEng->Optimise(itemId) : 0; }

int CZazovavaopt::StartEnum()
{
    if (!m_pRunEng) return 0;
    {
        CriticalSectionLock hold(m_lock);
        ++m_nPending;
    }
    int started = m_pRunEng->Enum(0, this);
    if (!started) PassNotStarted();
    return started;
}

int CZazovavaopt::DeleteRunItem(RunItemRecord* item) { return m_pRunEng ? m_pRunEng->Delete(item) : 0; }

int CZazovavaopt::CountRunItems(int category) { return m_pRunEng ? m_pRunEng->GetCount(category) : 0; }

int CZazovavaopt::ScanCategory(int category)
{
    if (!m_pSysEng) return 0;
    {
        CriticalSectionLock hold(m_lock);
        ++m_nPending;
    }
    int started = m_pSysEng->ScanCategory(category, this);
    if (!started) PassNotStarted();
    return started;
}

int CZazovavaopt::SysReserved2(int category) { return m_pSysEng ? m_pSysEng->Reserved2(category, this) : 0; }

int CZazovavaopt::SysReserved4(const WCHAR* text) { return m_pSysEng ? m_pSysEng->Reserved4(text) : 0; }
