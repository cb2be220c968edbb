// One task of the trash-clean engine: the rule file it was initialised with, the findings of its
// scans, and its worker thread. Scans report one type 3 per id passed and a closing type 1; cleans
// delete what the last scan of each item found and report types 9, 8 and a closing 6.
#pragma once

#include <atomic>
#include <map>

#include "interfaces/TrashClean.h"
#include "standins/ZIRoravUdere/CleanRules.h"
#include "standins/ZIRoravUdere/EngineLogWriter.h"
#include "standins/ZIRoravUdere/FoundFile.h"
#include "standins/ZIRoravUdere/TaskWorker.h"

class CTrashCleanTask final : public ITrashCleanTask
{
public:
    CTrashCleanTask();
    ~CTrashCleanTask();

    // Only parses the rule file: it runs on the caller's window thread.
    int Init(const WCHAR* rulePath, ILog* log, ITrashCleanCallback* callback) override;
    TrashCleanItem* GetItems(int* count) override;
    TrashCleanType* GetTypes(int* count) override;
    void FreeArray(void* array) override;
    int StartScan(int count, const INT32* itemIds) override;
    void StopScan() override;
    int StartClean(int count, const INT32* itemIds) override;
    void StopClean() override;

private:
    int Start(TrashJobKind kind, std::atomic<int>& serials, int count, const INT32* itemIds);
    void Run(const TrashJob& job);
    void RunScan(const TrashJob& job);
    void RunClean(const TrashJob& job);
    struct CleanTotals
    {
        INT64 files = 0;
        INT64 bytes = 0;
        int skipped = 0;
    };
    // Deletes the files listed for one item; false when a stop cut it short.
    bool CleanItem(const TrashJob& job, const CleanItemRule& item, ItemFindings& findings, CleanTotals& totals);
    bool DeleteListed(const TrashJob& job, const CleanItemRule& item, const ItemFindings& findings, CleanTotals& own,
                      std::vector<FoundFile>& left);
    // Walks an item no scan has reached yet; false when stopped.
    bool WalkUnscanned(const CleanItemRule& item, ItemFindings& out);
    void Notify(int type, TrashCleanEventData& data);
    bool Stopping() const { return m_worker.StopFlag().load(std::memory_order_relaxed); }

    CEngineLogWriter m_log;
    ITrashCleanCallback* m_callback = nullptr;
    CCleanRules m_rules;
    bool m_initialised = false;
    std::atomic<int> m_scanSerials{0};
    std::atomic<int> m_cleanSerials{0};
    std::map<int, ItemFindings> m_findings;  // by item id; the worker thread's alone
    CTaskWorker m_worker;                    // last: its thread uses everything above
};
