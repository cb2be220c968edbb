// Waits that end on the state a test checks, bounded only against a hang: a busy machine makes them
// slower, never wrong.
#pragma once

#include <windows.h>

namespace mt_test {

// Only a hang takes this long, even with every core of the machine busy with other work.
constexpr DWORD kHangMs = 60000;

// Polls the condition until it holds; false when the bound ran out first.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD dwBoundMs = kHangMs)
{
    for (DWORD dwStart = ::GetTickCount(); !condition(); ::Sleep(5))
        if (::GetTickCount() - dwStart >= dwBoundMs)
            return condition();
    return true;
}

// Dispatches this thread's messages until the handle is signalled or the bound runs out: a thread
// that sends to this one ends only while it is served. What follows checks the state it waited for.
inline void ServeUntilSignalled(HANDLE hWaited, DWORD dwBoundMs = kHangMs)
{
    const DWORD dwStart = ::GetTickCount();
    while (::MsgWaitForMultipleObjects(1, &hWaited, FALSE, dwBoundMs, QS_ALLINPUT) == WAIT_OBJECT_0 + 1 &&
           ::GetTickCount() - dwStart < dwBoundMs)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
}

}  // namespace mt_test
