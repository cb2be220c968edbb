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

}  // namespace mt_test
