// The one thread of a task and its jobs. One job runs at a time; a start of the other kind waits
// for the running job, a start of the same kind replaces a pending one. A stop drops the pending job
// of its kind and, when that kind is running, raises the stop flag, tells the stop notice, and
// returns only once the job has ended, so none of its callbacks can follow.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

enum class TrashJobKind
{
    kScan,
    kClean
};

struct TrashJob
{
    TrashJobKind kind;
    int serial;
    std::vector<INT32> ids;
};

class CTaskWorker
{
public:
    using Runner = std::function<void(const TrashJob&)>;
    // Told, on the stopping thread and outside the worker's lock, of each stop raised for a running
    // job, before the stop waits for that job's end.
    using StopNotice = std::function<void(TrashJobKind kind, int serial)>;

    explicit CTaskWorker(Runner runner, StopNotice notice = nullptr);
    ~CTaskWorker();
    CTaskWorker(const CTaskWorker&) = delete;
    CTaskWorker& operator=(const CTaskWorker&) = delete;

    void Post(TrashJob job);
    void Cancel(TrashJobKind kind);
    // Drops every pending job, stops the running one and joins the thread.
    void Shutdown();
    // Raised for the running job; the job checks it between files.
    const std::atomic<bool>& StopFlag() const { return m_stop; }

private:
    void Loop();

    // Raises the stop for the running job under the held lock and tells the notice with the lock let
    // go (and taken again).
    void RaiseStop(std::unique_lock<std::mutex>& hold);

    Runner m_runner;
    StopNotice m_notice;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TrashJob> m_pending;
    bool m_busy = false;
    TrashJobKind m_busyKind = TrashJobKind::kScan;
    int m_busySerial = 0;
    unsigned long long m_busyTicket = 0;
    unsigned long long m_tickets = 0;
    bool m_quit = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;  // last: started once everything above exists
};
