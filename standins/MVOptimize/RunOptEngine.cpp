#include "standins/MVOptimize/RunOptEngine.h"

#include <set>

#include "standins/MVOptimize/RunValueSource.h"
#include "standins/MVOptimize/ServiceSource.h"
#include "standins/MVOptimize/StartupFolderSource.h"
#include "standins/MVOptimize/TaskSource.h"

namespace mvopt {

RunOptEngine::RunOptEngine()
{
    m_sources.emplace_back(new RunValueSource);
    m_sources.emplace_back(new StartupFolderSource);
    m_sources.emplace_back(new TaskSource);
    m_sources.emplace_back(new ServiceSource);
}

int RunOptEngine::Enum(int, IEnumRunCallBack* callback)
{
    if (!callback) return 0;
    return m_passes.Start([this, callback](const PassToken& token) { RunEnum(callback, token); }) ? 1 : 0;
}

void RunOptEngine::RunEnum(IEnumRunCallBack* callback, const PassToken& token)
{
    // A started pass ends exactly once, a stopped one too: its owner counts the passes it started
    // and may start no new scan while one of them is still out.
    if (!token.Cancelled()) ListItems(callback, token);
    callback->OnScanEnd();
}

void RunOptEngine::ListItems(IEnumRunCallBack* callback, const PassToken& token)
{
    callback->OnEnumStart(0);
    std::set<INT32> ids;
    for (auto& source : m_sources)
    {
        bool go = source->List(true, [&](RunItemRecord& item) {
            if (token.Cancelled()) return false;
            // Ids stay unique within a listing even when two places hash alike.
            while (!ids.insert(item.n[RunItemRecord::kId]).second || item.n[RunItemRecord::kId] == kBootHeaderId)
                item.n[RunItemRecord::kId] = 0x10000 + (item.n[RunItemRecord::kId] - 0x10000 + 1) % 0x3FFF0000;
            callback->OnRunItem(&item);
            return !token.Cancelled();
        });
        if (!go) return;
    }
}

int RunOptEngine::GetCount(int category)
{
    int count = 0;
    for (auto& source : m_sources)
    {
        if (category != kCategoryAll && source->Kind() != category) continue;
        source->List(false, [&](RunItemRecord& item) {
            if (!item.n[RunItemRecord::kSkip]) ++count;
            return true;
        });
    }
    return count;
}

RunSource* RunOptEngine::SourceOf(const RunItemRecord& item)
{
    for (auto& source : m_sources)
        if (source->Code() == item.n[kRecSource] && source->Kind() == item.n[RunItemRecord::kKind]) return source.get();
    return nullptr;
}

int RunOptEngine::SetRunState(int enable, RunItemRecord* item)
{
    if (!item || (enable != 0 && enable != 1)) return 0;
    RunSource* source = SourceOf(*item);
    return source ? source->SetState(enable, *item) : 0;
}

int RunOptEngine::Delete(RunItemRecord* item)
{
    if (!item) return 0;
    RunSource* source = SourceOf(*item);
    return source ? source->Delete(*item) : 0;
}

}  // namespace mvopt
