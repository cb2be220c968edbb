#include "standins/ZIRoravUdere/TaskWorker.h"

#include <algorithm>

CTaskWorker::CTaskWorker(Runner runner, StopNotice notice) : m_runner(std::move(runner)),
                                                             m_notice(std::move(notice))
{
    m_thread = std::thread([this] { Loop(); });
}

CTaskWorker::~CTaskWorker() { Shutdown(); }

void CTaskWorker::Post(TrashJob job)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_quit) return;
    TrashJobKind kind = job.kind;
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [kind](const TrashJob& pending) { return pending.kind == kind; }),
                    m_pending.end());
    m_pending.push_back(std::move(job));
    m_changed.notify_all();
}

void CTaskWorker::Cancel(TrashJobKind kind)
{
    std::unique_lock<std::mutex> hold(m_mutex);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [kind](const TrashJob& pending) { return pending.kind == kind; }),
                    m_pending.end());
    if (!m_busy || m_busyKind != kind) return;
    // Taken first: the job may end, and another begin, while the notice is told.
    const unsigned long long ticket = m_busyTicket;
    RaiseStop(hold);
    // From inside one of its own callbacks the job cannot be awaited; it ends after the callback.
    if (std::this_thread::get_id() == m_thread.get_id()) return;
    m_changed.wait(hold, [&] { return !(m_busy && m_busyTicket == ticket); });
}

void CTaskWorker::Shutdown()
{
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_quit = true;
        m_pending.clear();
        m_changed.notify_all();
        if (m_busy && !m_stop.load()) RaiseStop(hold);
    }
    if (m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id()) m_thread.join();
}

void CTaskWorker::RaiseStop(std::unique_lock<std::mutex>& hold)
{
    m_stop.store(true);
    if (!m_notice) return;
    const TrashJobKind kind = m_busyKind;
    const int serial = m_busySerial;
    hold.unlock();
    m_notice(kind, serial);
    hold.lock();
}

void CTaskWorker::Loop()
{
    std::unique_lock<std::mutex> hold(m_mutex);
    while (true)
    {
        m_changed.wait(hold, [&] { return m_quit || !m_pending.empty(); });
        if (m_quit) break;
        TrashJob job = std::move(m_pending.front());
        m_pending.pop_front();
        m_busy = true;
        m_busyKind = job.kind;
        m_busySerial = job.serial;
        m_busyTicket = ++m_tickets;
        m_stop.store(false);
        hold.unlock();
        try
        {
            m_runner(job);
        }
        catch (...)
        {
            // A job that ran out of memory ends like a stopped one; the task stays usable.
        }
        hold.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
