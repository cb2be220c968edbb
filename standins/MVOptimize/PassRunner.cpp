#include "standins/MVOptimize/PassRunner.h"

#include <objbase.h>
#include <process.h>

namespace mvopt {

namespace {

struct ThreadStart
{
    PassRunner::Body body;
    PassToken token;
};

unsigned __stdcall PassThread(void* arg)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    start->body(start->token);
    if (SUCCEEDED(hr)) CoUninitialize();
    return 0;
}

}  // namespace

void WaitHandlingSentMessages(HANDLE h)
{
    for (;;)
    {
        DWORD r = MsgWaitForMultipleObjectsEx(1, &h, INFINITE, QS_SENDMESSAGE, 0);
        if (r == WAIT_OBJECT_0 + 1)
        {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        return;
    }
}

void PassRunner::ReapFinished()
{
    for (size_t i = 0; i < m_passes.size();)
    {
        if (WaitForSingleObject(m_passes[i].thread.Get(), 0) == WAIT_OBJECT_0)
            m_passes.erase(m_passes.begin() + i);
        else
            ++i;
    }
}

bool PassRunner::Start(Body body)
{
    CriticalSectionLock hold(m_lock);
    if (m_closing) return false;
    ReapFinished();
    Pass pass;
    auto* start = new ThreadStart{std::move(body), pass.token};
    unsigned id = 0;
    // Suspended until recorded, so a pass that ends at once is still joined by Close.
    HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, &PassThread, start, CREATE_SUSPENDED, &id);
    if (!h)
    {
        delete start;
        return false;
    }
    pass.thread.Reset(h);
    pass.threadId = id;
    m_passes.push_back(std::move(pass));
    ResumeThread(h);
    return true;
}

void PassRunner::CancelAll()
{
    CriticalSectionLock hold(m_lock);
    for (Pass& p : m_passes) p.token.m_cancelled->store(true);
}

void PassRunner::Close()
{
    {
        CriticalSectionLock hold(m_lock);
        m_closing = true;
    }
    CancelAll();
    for (;;)
    {
        Pass pass;
        {
            CriticalSectionLock hold(m_lock);
            if (m_passes.empty()) return;
            pass = std::move(m_passes.back());
            m_passes.pop_back();
        }
        // A pass cannot wait for itself; it ends on its own once it returns.
        if (pass.threadId != GetCurrentThreadId()) WaitHandlingSentMessages(pass.thread.Get());
    }
}

}  // namespace mvopt
