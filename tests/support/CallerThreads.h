// The threads that have called a test's callback. Once every one of them has ended, nothing more can
// come from the work they were doing: a test that checks that something did NOT follow waits for
// that instead of pausing.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "Waits.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

namespace mt_test {

class CallerThreads
{
public:
    // Called from the callback: remembers the calling thread the first time it calls.
    void Note()
    {
        DWORD self = ::GetCurrentThreadId();
        CriticalSectionLock hold(m_lock);
        if (std::find(m_ids.begin(), m_ids.end(), self) != m_ids.end())
            return;
        m_ids.push_back(self);
        m_threads.emplace_back(::OpenThread(SYNCHRONIZE, FALSE, self));
    }
    // True once every thread noted so far has ended (a thread that could not be opened never has).
    bool AllEnded()
    {
        CriticalSectionLock hold(m_lock);
        for (const CKernelHandle& thread : m_threads)
            if (!thread.IsValid() || ::WaitForSingleObject(thread.Get(), 0) != WAIT_OBJECT_0)
                return false;
        return true;
    }
    bool WaitAllEnded(DWORD dwBoundMs = kHangMs)
    {
        return WaitUntil([&] { return AllEnded(); }, dwBoundMs);
    }
    size_t Count()
    {
        CriticalSectionLock hold(m_lock);
        return m_ids.size();
    }

private:
    CriticalSection m_lock;
    std::vector<DWORD> m_ids;
    std::vector<CKernelHandle> m_threads;
};

}  // namespace mt_test
