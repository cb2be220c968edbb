/*
 * Worker threads claim slices through the atomic m_next, write each file's Result and close the
 * slice under the lock. Take, on the task's thread, walks the slices in order and waits on the
 * condition variable until the slice holding the asked file is closed or no worker is left. With
 * no worker running, Take deletes an unclaimed slice itself through m_inline. The destructor sets
 * m_quit, and Halted makes each worker stop before its next file.
 */
#include "standins/ZIRoravUdere/FolderDeletePool.h"

#include <new>
#include <system_error>

#include "standins/ZIRoravUdere/FolderSlices.h"

CFolderDeletePool::CFolderDeletePool(const ItemFindings& findings, const std::atomic<bool>& stop, unsigned threads)
    : m_findings(findings),
      m_stop(stop),
      m_results(findings.files.size())
{
    // With fewer than two slices no thread is started, and Take runs the only slice on the
    // caller's thread.
    for (const FolderSlice& slice : SliceByFolder(findings.files)) m_slices.push_back(Slice{slice.begin, slice.end});
    if (m_slices.size() < 2) return;
    if (threads > m_slices.size()) threads = unsigned(m_slices.size());
    for (unsigned t = 0; t < threads; ++t)
    {
        {
            CriticalSectionLock hold(m_lock);
            // m_running is raised before the thread exists, so Take never sees zero while a worker
            // is still starting; a failed start takes the count back.
            ++m_running;
        }
        try
        {
            m_threads.emplace_back([this] { Work(); });
        }
        catch (const std::system_error&)
        {
            // Fewer threads, or none: the caller deletes what no thread takes.
            CriticalSectionLock hold(m_lock);
            --m_running;
            break;
        }
    }
}

CFolderDeletePool::~CFolderDeletePool()
{
    m_quit.store(true);
    for (std::thread& thread : m_threads) thread.join();
}

bool CFolderDeletePool::Halted() const
{
    return m_stop.load(std::memory_order_relaxed) || m_quit.load(std::memory_order_relaxed);
}

void CFolderDeletePool::Close(size_t slice)
{
    CriticalSectionLock hold(m_lock);
    m_slices[slice].closed = true;
    WakeAllConditionVariable(&m_changed);
}

void CFolderDeletePool::RunSlice(size_t slice, CSafeDeleter& deleter)
{
    const Slice& s = m_slices[slice];
    const FoundFile& first = m_findings.files[s.begin];
    std::string folderDetail;
    CSafeDeleter::Outcome folderOutcome = deleter.OpenFolder(m_findings.folders[first.folder],
                                                             m_findings.roots[first.rootIndex], folderDetail);
    for (size_t i = s.begin; i < s.end && !Halted(); ++i)
    {
        Result& result = m_results[i];
        const FoundFile& file = m_findings.files[i];
        // When the folder check did not succeed, every file of the slice gets the folder's outcome
        // and detail instead of a delete.
        if (folderOutcome != CSafeDeleter::kDeleted)
        {
            result.outcome = folderOutcome;
            result.detail = folderDetail;
        }
        else
        {
            result.outcome = deleter.Delete(m_findings.names.c_str() + file.nameOffset, file.nameLength,
                                            file.attributes, result.detail);
        }
        result.tried = true;
    }
    deleter.CloseFolder();
}

void CFolderDeletePool::Work()
{
    CSafeDeleter deleter;
    while (!Halted())
    {
        size_t slice = m_next.fetch_add(1);
        // fetch_add keeps raising m_next past the slice count, and each worker ends on its first
        // index out of range.
        if (slice >= m_slices.size()) break;
        try
        {
            RunSlice(slice, deleter);
        }
        catch (const std::bad_alloc&)
        {
            // The slice's files not reached stay untried, as after a stop.
        }
        // The slice is closed even after a bad_alloc, so Take never waits for outcomes that will
        // not come.
        Close(slice);
    }
    CriticalSectionLock hold(m_lock);
    --m_running;
    WakeAllConditionVariable(&m_changed);
}

const CFolderDeletePool::Result& CFolderDeletePool::Take(size_t index)
{
    while (m_slices[m_current].end <= index) ++m_current;
    const size_t slice = m_current;
    {
        // Take waits while the slice is open and some worker still runs; every Close and every
        // worker's exit wakes it.
        CriticalSectionLock hold(m_lock);
        while (!m_slices[slice].closed && m_running > 0) SleepConditionVariableCS(&m_changed, m_lock.Native(), INFINITE);
        if (m_slices[slice].closed) return m_results[index];
    }
    // No thread runs (none was started, or all have ended): a slice none of them took is the
    // caller's, unless a stop came.
    if (slice >= m_next.load() && !Halted())
    {
        m_next.store(slice + 1);
        RunSlice(slice, m_inline);
        Close(slice);
    }
    return m_results[index];
}
