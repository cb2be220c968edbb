#include "standins/MVOptimize/SourceCount.h"

namespace mvopt {

bool SourceCount::Current(unsigned generation) const
{
    if (!m_bKnown || m_nKnownGeneration != generation || m_watch.Fired()) return false;
    return m_watch.Complete() || GetTickCount64() - m_listedAt < kAgeBoundMs;
}

int SourceCount::Get()
{
    CriticalSectionLock hold(m_lock);
    const unsigned generation = m_generation;
    if (Current(generation)) return m_nCount;
    // Armed before the listing: a change while it runs fires and the next call lists again.
    m_watch.Clear();
    m_source.Watch(m_watch);
    const ULONGLONG started = GetTickCount64();
    int count = 0;
    m_source.List(false, [&](RunItemRecord& item) {
        if (!item.n[RunItemRecord::kSkip]) ++count;
        return true;
    });
    m_bKnown = true;
    m_nKnownGeneration = generation;
    m_nCount = count;
    m_listedAt = started;
    return count;
}

}  // namespace mvopt
