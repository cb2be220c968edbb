#include "standins/ZIRoravUdere/TrashCleanTask.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "standins/ZIRoravUdere/FolderDeletePool.h"
#include "standins/ZIRoravUdere/LongPath.h"
#include "standins/ZIRoravUdere/RootResolver.h"
#include "standins/ZIRoravUdere/SafeDeleter.h"
#include "standins/ZIRoravUdere/TrashScanner.h"

namespace {

// Copies at most `chars - 1` characters and the NUL, never ending inside a surrogate pair.
void CopyCut(WCHAR* dest, size_t chars, const wchar_t* text)
{
    size_t n = std::wcslen(text);
    if (n > chars - 1)
    {
        n = chars - 1;
        if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    }
    std::memcpy(dest, text, n * sizeof(WCHAR));
    dest[n] = 0;
}

template <class T>
T* AllocateRecords(size_t count)
{
    // At least one record, so that an empty list is not mistaken for a failure.
    return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

void Clear(TrashCleanEventData& data) { std::memset(&data, 0, sizeof data); }

// Threads that delete beside the task's own, which reports.
const unsigned kDeleteThreads = 4;

}  // namespace

CTrashCleanTask::CTrashCleanTask()
    : m_worker([this](const TrashJob& job) { Run(job); },
               // When a stop was asked for, beside the line of when the job saw it.
               [this](TrashJobKind kind, int serial) {
                   m_log.Trace("%s #%d 收到停止", kind == TrashJobKind::kScan ? "扫描" : "清理", serial);
               })
{
}

CTrashCleanTask::~CTrashCleanTask() { m_worker.Shutdown(); }

int CTrashCleanTask::Init(const WCHAR* rulePath, ILog* log, ITrashCleanCallback* callback)
{
    if (m_initialised)
    {
        m_log.Error("清理任务已初始化，忽略再次初始化");
        return 0;
    }
    m_log.Attach(log);
    if (!callback)
    {
        m_log.Error("清理任务：没有回调对象");
        return 0;
    }
    if (!m_rules.Load(rulePath, m_log)) return 0;
    m_callback = callback;
    m_initialised = true;
    return 1;
}

TrashCleanType* CTrashCleanTask::GetTypes(int* count)
{
    if (!m_initialised || !count) return nullptr;
    const std::vector<CleanCategoryRule>& categories = m_rules.Categories();
    TrashCleanType* records = AllocateRecords<TrashCleanType>(categories.size());
    if (!records) return nullptr;
    for (size_t i = 0; i < categories.size(); ++i)
    {
        records[i].categoryId = categories[i].id;
        CopyCut(records[i].title, kTrashTitleChars, categories[i].title.c_str());
    }
    *count = int(categories.size());
    return records;
}

TrashCleanItem* CTrashCleanTask::GetItems(int* count)
{
    if (!m_initialised || !count) return nullptr;
    const std::vector<CleanItemRule>& items = m_rules.Items();
    TrashCleanItem* records = AllocateRecords<TrashCleanItem>(items.size());
    if (!records) return nullptr;
    for (size_t i = 0; i < items.size(); ++i)
    {
        records[i].categoryId = items[i].categoryId;
        records[i].itemId = items[i].id;
        CopyCut(records[i].name, kTrashNameChars, items[i].name.c_str());
    }
    *count = int(items.size());
    return records;
}

void CTrashCleanTask::FreeArray(void* array) { std::free(array); }

int CTrashCleanTask::Start(TrashJobKind kind, std::atomic<int>& serials, int count, const INT32* itemIds)
{
    const char* what = kind == TrashJobKind::kScan ? "扫描" : "清理";
    int serial = ++serials;
    if (!m_initialised)
    {
        m_log.Error("%s #%d 未开始：任务未初始化", what, serial);
        return 0;
    }
    if (count < 0 || (count > 0 && !itemIds))
    {
        m_log.Error("%s #%d 未开始：项目数 %d，项目列表%s", what, serial, count, itemIds ? "有" : "为空");
        return 0;
    }
    TrashJob job{kind, serial, std::vector<INT32>(itemIds, itemIds + count)};
    m_worker.Post(std::move(job));
    return serial;
}

int CTrashCleanTask::StartScan(int count, const INT32* itemIds)
{
    return Start(TrashJobKind::kScan, m_scanSerials, count, itemIds);
}

int CTrashCleanTask::StartClean(int count, const INT32* itemIds)
{
    return Start(TrashJobKind::kClean, m_cleanSerials, count, itemIds);
}

void CTrashCleanTask::StopScan() { m_worker.Cancel(TrashJobKind::kScan); }

void CTrashCleanTask::StopClean() { m_worker.Cancel(TrashJobKind::kClean); }

void CTrashCleanTask::Notify(int type, TrashCleanEventData& data)
{
    if (m_callback) m_callback->OnMessage(type, &data);
}

void CTrashCleanTask::Run(const TrashJob& job)
{
    if (job.kind == TrashJobKind::kScan) RunScan(job);
    else RunClean(job);
}

void CTrashCleanTask::RunScan(const TrashJob& job)
{
    CRootResolver resolver;
    std::vector<const CleanItemRule*> planned;
    std::set<int> seen;
    for (INT32 id : job.ids)
    {
        const CleanItemRule* item = m_rules.FindItem(id);
        if (item && seen.insert(id).second) planned.push_back(item);
    }
    CTrashScanner scanner(resolver, m_log, m_worker.StopFlag());
    scanner.Plan(planned);

    size_t next = 0;
    std::set<int> reported;
    INT64 files = 0, bytes = 0;
    int skipped = 0;
    TrashCleanEventData data;
    for (size_t i = 0; i < job.ids.size(); ++i)
    {
        if (Stopping())
        {
            m_log.Trace("扫描 #%d 已停止：已扫描 %d 个项目", job.serial, int(i));
            return;
        }
        INT32 id = job.ids[i];
        const CleanItemRule* item = m_rules.FindItem(id);
        Clear(data);
        data.itemId = id;
        data.runSerial = job.serial;
        if (!item)
        {
            m_log.Warn("扫描：未知项目 %d", id);
        }
        else if (reported.insert(id).second)
        {
            data.categoryId = item->categoryId;
            ItemFindings findings;
            if (!scanner.Scan(next++, findings))
            {
                m_log.Trace("扫描 #%d 已停止：已扫描 %d 个项目", job.serial, int(i));
                return;
            }
            data.sizeBytes = findings.bytes;
            data.fileCount = findings.count;
            files += findings.count;
            bytes += findings.bytes;
            skipped += findings.skipped;
            m_findings[id] = std::move(findings);
        }
        else
        {
            data.categoryId = item->categoryId;  // repeated in this scan: counted once, zeros here
        }
        Notify(kTrashItemScanned, data);
    }
    // Once every item has reported, the closing notification is owed even to a stop that came in
    // meanwhile: the pages wait for it.
    Clear(data);
    data.runSerial = job.serial;
    Notify(kTrashScanFinished, data);
    m_log.Trace("扫描 #%d 完成：%d 个项目，%lld 个文件，%lld 字节，跳过 %d 处", job.serial, int(job.ids.size()),
                (long long)files, (long long)bytes, skipped);
}

bool CTrashCleanTask::WalkUnscanned(const CleanItemRule& item, ItemFindings& out)
{
    CRootResolver resolver;
    CTrashScanner scanner(resolver, m_log, m_worker.StopFlag());
    scanner.Plan({&item});
    return scanner.Scan(0, out);
}

void CTrashCleanTask::RunClean(const TrashJob& job)
{
    CleanTotals totals;
    std::set<int> seen;
    auto stopped = [&] {
        m_log.Trace("清理 #%d 已停止：删除 %lld 个文件，释放 %lld 字节，跳过 %d 个", job.serial, (long long)totals.files,
                    (long long)totals.bytes, totals.skipped);
    };
    for (INT32 id : job.ids)
    {
        if (Stopping()) return stopped();
        if (!seen.insert(id).second) continue;
        const CleanItemRule* item = m_rules.FindItem(id);
        if (!item)
        {
            m_log.Warn("清理：未知项目 %d", id);
            continue;
        }
        auto found = m_findings.find(id);
        if (found == m_findings.end())
        {
            ItemFindings walked;
            if (!WalkUnscanned(*item, walked)) return stopped();
            found = m_findings.emplace(id, std::move(walked)).first;
        }
        if (!CleanItem(job, *item, found->second, totals)) return stopped();
    }
    TrashCleanEventData data;
    Clear(data);
    data.sizeBytes = totals.bytes;
    data.fileCount = totals.files;
    data.runSerial = job.serial;
    data.skippedCount = totals.skipped;
    Notify(kTrashCleanFinished, data);
    m_log.Trace("清理 #%d 完成：删除 %lld 个文件，释放 %lld 字节，跳过 %d 个", job.serial, (long long)totals.files,
                (long long)totals.bytes, totals.skipped);
}

// Deletes every listed file of the item and reports each one gone, in list order; the files to
// try again go to `left`. True when a stop left some file untried.
bool CTrashCleanTask::DeleteListed(const TrashJob& job, const CleanItemRule& item, const ItemFindings& findings,
                                   CleanTotals& own, std::vector<FoundFile>& left)
{
    bool cut = false;
    TrashCleanEventData data;
    CFolderDeletePool pool(findings, m_worker.StopFlag(), kDeleteThreads);
    for (size_t i = 0; i < findings.files.size(); ++i)
    {
        const FoundFile& file = findings.files[i];
        const CFolderDeletePool::Result& result = pool.Take(i);
        if (!result.tried)
        {
            // A stop came before any thread reached it: listed still, for the next clean.
            cut = true;
            left.push_back(file);
            continue;
        }
        std::wstring path = findings.PathOf(file);
        if (result.outcome == CSafeDeleter::kDeleted)
        {
            ++own.files;
            own.bytes += file.size;
            Clear(data);
            data.categoryId = item.categoryId;
            data.itemId = item.id;
            data.sizeBytes = file.size;
            data.runSerial = job.serial;
            CopyCut(data.path, kTrashPathChars, longpath::StripPtr(path.c_str()));
            Notify(kTrashFileCleaned, data);
            continue;
        }
        ++own.skipped;
        m_log.Warn("清理：跳过 %s：%s（%s）", CEngineLogWriter::Ansi(path).c_str(), CSafeDeleter::Reason(result.outcome),
                   result.detail.c_str());
        // A file that is gone needs no second try; the others stay listed for the next clean.
        if (result.outcome != CSafeDeleter::kVanished) left.push_back(file);
    }
    return cut;
}

bool CTrashCleanTask::CleanItem(const TrashJob& job, const CleanItemRule& item, ItemFindings& findings,
                                CleanTotals& totals)
{
    const bool hadFiles = !findings.files.empty();
    CleanTotals own;
    std::vector<FoundFile> left;
    TrashCleanEventData data;
    // The pool is gone, its threads joined, before the list changes.
    const bool cut = DeleteListed(job, item, findings, own, left);
    findings.files = std::move(left);
    findings.Recount();
    totals.files += own.files;
    totals.bytes += own.bytes;
    totals.skipped += own.skipped;
    if (cut) return false;
    // An item whose files have all been handled reports, even to a stop that came meanwhile: the
    // page that stops on the last file still marks the row.
    if (hadFiles && findings.files.empty())
    {
        Clear(data);
        data.categoryId = item.categoryId;
        data.itemId = item.id;
        data.sizeBytes = own.bytes;
        data.fileCount = own.files;
        data.runSerial = job.serial;
        Notify(kTrashItemCleaned, data);
    }
    return true;
}
