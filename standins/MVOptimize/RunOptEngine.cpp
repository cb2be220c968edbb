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
    for (auto& source : m_sources) m_counts.emplace_back(new SourceCount(*source));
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
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (category == kCategoryAll || m_sources[i]->Kind() == category) count += m_counts[i]->Get();
    return count;
}

RunSource* RunOptEngine::SourceOf(const RunItemRecord& item, size_t& index)
{
    for (index = 0; index < m_sources.size(); ++index)
    {
        RunSource* source = m_sources[index].get();
        if (source->Code() == item.n[kRecSource] && source->Kind() == item.n[RunItemRecord::kKind]) return source;
    }
    return nullptr;
}

int RunOptEngine::SetRunState(int enable, RunItemRecord* item)
{
    if (!item || (enable != 0 && enable != 1)) return 0;
    size_t index = 0;
    RunSource* source = SourceOf(*item, index);
    if (!source) return 0;
    int done = source->SetState(enable, *item);
    // Also after a failure: part of a change may have been made.
    m_counts[index]->Forget();
    return done;
}

int RunOptEngine::Delete(RunItemRecord* item)
{
    if (!item) return 0;
    size_t index = 0;
    RunSource* source = SourceOf(*item, index);
    if (!source) return 0;
    int done = source->Delete(*item);
    m_counts[index]->Forget();
    return done;
}

}  // namespace mvopt
