/*
 * Enumerates startup items, tasks and services through a run engine taken from the shared loader
 * and forwards each to the owner's window. StartScan adds the engine's item counts to the expected
 * count and clears the per-scan program set before the engine starts calling OnRunItem per item
 * and OnScanEnd once. The first startup item of each program also extracts its icon while the icon
 * library is held; OnScanEnd lets it go. m_lock guards the expected count, program set and library
 * handle shared by callers and callbacks.
 */
#include "youhuajiashu/ZazovavaRun.h"

#include "interfaces/WorkerMessage.h"
#include "youhuajiashu/OptimiserLog.h"
#include "youhuajiashu/RunItemIcon.h"

// A null loader falls back to the process-wide loader asked for with an empty folder.
CZazovavaRun::CZazovavaRun(CRunOptLoader* loader) : m_loader(loader ? loader : GetRunOptLoader(CString()))
{
    AttachEngine();
}

CZazovavaRun::~CZazovavaRun() { ReleaseEngine(); }

void CZazovavaRun::AttachEngine()
{
    // Only attaches when none is held, so repeated calls keep one engine.
    if (!m_pRunEng) m_pRunEng = m_loader->GetRunEngine();
}

void CZazovavaRun::ReleaseEngine()
{
    if (!m_pRunEng) return;
    // Stopped before it goes back to the library; nulling it makes later calls, such as the
    // destructor's, return at once.
    m_pRunEng->Stop();
    m_loader->FreeRunEngine(m_pRunEng);
    m_pRunEng = nullptr;
}

int CZazovavaRun::ExpectedCount()
{
    CriticalSectionLock hold(m_lock);
    return m_nExpected;
}

int CZazovavaRun::GetCount(int category) { return m_pRunEng ? m_pRunEng->GetCount(category) : 0; }

int CZazovavaRun::SetRunState(int enable, RunItemRecord* item)
{
    return m_pRunEng ? m_pRunEng->SetRunState(enable, item) : 0;
}

int CZazovavaRun::Delete(RunItemRecord* item) { return m_pRunEng ? m_pRunEng->Delete(item) : 0; }

void CZazovavaRun::StartScan()
{
    if (!m_pRunEng) return;
    // For example 5 startup items, 2 tasks and 3 services add 10.
    int count = GetCount(kRunKindStartup) + GetCount(kRunKindTask) + GetCount(kRunKindService);
    {
        CriticalSectionLock hold(m_lock);
        m_nExpected += count;
        m_iconPrograms.clear();
    }
    m_pRunEng->Enum(0, this);
}

int CZazovavaRun::OnRunItem(const RunItemRecord* item)
{
    if (!item || item->n[RunItemRecord::kSkip]) return 1;
    RunItemRecord* copy = new RunItemRecord(*item);
    copy->n[RunItemRecord::kRow] = 0;
    if (copy->n[RunItemRecord::kKind] == kRunKindStartup && FirstOfProgram(copy->s[RunItemRecord::kProgram]))
    {
        const CString& program = copy->s[RunItemRecord::kProgram];
        HoldIconLibrary();
        if (ExtractRunItemIcon(program) != 0)
        {
            CStringA narrow(program);
            OptimiserLog(kBootModule, 460, L"[%s(%d)] 获取图标出错，程序名称：%s", narrow);
        }
    }
    HandOverWorkerRecord(m_hWnd, kRequestRunItem, copy, m_pTarget);
    if (ExpectedCount() == 0) SendWorkerRequest(m_hWnd, kRequestRunEnd, nullptr, m_pTarget);
    return 1;
}

bool CZazovavaRun::FirstOfProgram(const CString& program)
{
    CString key = program;
    key.MakeLower();
    CriticalSectionLock hold(m_lock);
    // Lowercased, so "C:\App.exe" and "c:\app.exe" share one key; insert reports true only for the
    // first.
    return m_iconPrograms.insert(std::wstring(key.GetString(), key.GetLength())).second;
}

void CZazovavaRun::HoldIconLibrary()
{
    CriticalSectionLock hold(m_lock);
    if (!m_iconLibrary.IsLoaded()) m_iconLibrary.Reset(LoadIconLibrary());
}

void CZazovavaRun::ReleaseIconLibrary()
{
    CLibraryHandle library;
    {
        CriticalSectionLock hold(m_lock);
        // Detached under the lock; the local owner lets the library go after the lock is dropped.
        library.Reset(m_iconLibrary.Detach());
    }
}

void CZazovavaRun::OnScanEnd()
{
    ReleaseIconLibrary();
    SendWorkerRequest(m_hWnd, kRequestRunEnd, nullptr, m_pTarget);
    {
        CriticalSectionLock hold(m_lock);
        // Guarded so the count never falls below zero.
        if (m_nExpected > 0) --m_nExpected;
    }
    OptimiserLog(kOptimiserModule, 493, L"[%s(%d)] 扫描结束");
}

void CZazovavaRun::OnRestoreEnd() { OptimiserLog(kOptimiserModule, 506, L"[%s(%d)] 恢复完成"); }
