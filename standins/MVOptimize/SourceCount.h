// One source's count of the items its clients show (those without the skip flag), kept between
// calls and listed again only when what it was counted from may have changed: the engine changed
// the source itself, a change notification on a key or folder the source reads has fired, or, for
// a source whose places could not all be watched (a 32-bit process's scheduled tasks), the count
// has grown older than a short bound. A page that asks for several counts in one go thus lists the
// machine once.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/CriticalSection.h"
#include "standins/MVOptimize/ChangeWatch.h"
#include "standins/MVOptimize/RunSource.h"

namespace mvopt {

class SourceCount
{
public:
    // How long a count of a source without notifications is believed.
    static const ULONGLONG kAgeBoundMs = 2000;

    explicit SourceCount(RunSource& source) : m_source(source) {}
    SourceCount(const SourceCount&) = delete;
    SourceCount& operator=(const SourceCount&) = delete;

    int Get();
    // The engine has changed (or tried to change) an item of the source. Safe on any thread, also
    // while a count is being listed: that count is then not kept.
    void Forget() { ++m_generation; }

private:
    bool Current(unsigned generation) const;

    RunSource& m_source;
    CriticalSection m_lock;  // one listing at a time; guards everything below
    ChangeWatch m_watch;
    std::atomic<unsigned> m_generation{0};
    bool m_bKnown = false;
    unsigned m_nKnownGeneration = 0;
    int m_nCount = 0;
    ULONGLONG m_listedAt = 0;
};

}  // namespace mvopt
