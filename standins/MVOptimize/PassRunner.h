// The threads of an engine: every pass (an enumeration or a scan) runs on a thread of its own with
// its own COM start-up. Stopping marks the running passes cancelled and returns at once; a cancelled
// pass reports nothing more. Closing also joins every thread, handling messages sent to the
// caller meanwhile, since a pass may be blocked in SendMessage to the very thread that closes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

namespace mvopt {

class PassToken
{
public:
    bool Cancelled() const { return m_cancelled->load(); }

private:
    friend class PassRunner;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};

class PassRunner
{
public:
    using Body = std::function<void(const PassToken&)>;

    PassRunner() = default;
    ~PassRunner() { Close(); }
    PassRunner(const PassRunner&) = delete;
    PassRunner& operator=(const PassRunner&) = delete;

    // false when closing or when no thread could be started.
    bool Start(Body body);
    void CancelAll();
    void Close();

private:
    struct Pass
    {
        CKernelHandle thread;
        DWORD threadId = 0;
        PassToken token;
    };
    void ReapFinished();

    CriticalSection m_lock;
    std::vector<Pass> m_passes;
    bool m_closing = false;
};

// Waits for `h` while dispatching messages sent to this thread by other threads.
void WaitHandlingSentMessages(HANDLE h);

}  // namespace mvopt
