// Deletes the files of one item's findings on a few threads of its own, a slice at a time: the
// files of one folder that the scan listed together, at most a slice's worth, each slice through
// its own checked folder handle (CSafeDeleter), so every file passes the same checks as on one
// thread. Each delete waits on the file system (the Wine server serves one call at a time), and
// the other threads' files go on meanwhile. Only the task's thread reports: it takes the outcomes
// in list order, so its records come in the order one thread would give them. A stop lets every
// thread finish the file it is on; the files no thread reached are marked untried.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/CriticalSection.h"
#include "standins/ZIRoravUdere/FoundFile.h"
#include "standins/ZIRoravUdere/SafeDeleter.h"

class CFolderDeletePool
{
public:
    struct Result
    {
        bool tried = false;  // false: a stop came first, the file is as the scan left it
        CSafeDeleter::Outcome outcome = CSafeDeleter::kFailed;
        std::string detail;
    };

    // With `threads` 0, or a single slice, the caller deletes each slice itself when it first asks
    // for one of its files. `findings` and `stop` outlive the pool.
    CFolderDeletePool(const ItemFindings& findings, const std::atomic<bool>& stop, unsigned threads);
    // Stops the threads after their current file and joins them.
    ~CFolderDeletePool();
    CFolderDeletePool(const CFolderDeletePool&) = delete;
    CFolderDeletePool& operator=(const CFolderDeletePool&) = delete;

    // The outcome of the file at `index` in the findings, once its slice is done; the task's thread
    // asks for the files in ascending order.
    const Result& Take(size_t index);
    size_t Threads() const { return m_threads.size(); }

private:
    struct Slice
    {
        size_t begin;
        size_t end;
        bool closed = false;  // its files have their outcomes, or will get none
    };

    void Work();
    void RunSlice(size_t slice, CSafeDeleter& deleter);
    bool Halted() const;
    void Close(size_t slice);

    const ItemFindings& m_findings;
    const std::atomic<bool>& m_stop;
    std::atomic<bool> m_quit{false};
    std::vector<Slice> m_slices;
    std::vector<Result> m_results;  // by file; a slice's are written only by the thread running it
    size_t m_current = 0;           // the slice of the last file taken
    std::atomic<size_t> m_next{0};  // the next slice a thread takes
    CriticalSection m_lock;         // guards `closed` and m_running
    CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
    size_t m_running = 0;
    CSafeDeleter m_inline;               // the caller's, when no thread runs
    std::vector<std::thread> m_threads;  // last: they use everything above
};
