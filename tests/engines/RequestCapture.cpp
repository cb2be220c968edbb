/*
 * Stands in for a window that receives worker requests, using a hidden message-only window on the
 * creating thread. Its procedure handles a private marker message, which sets a flag, and
 * WM_WORKER_REQUEST, which Receive copies into a CapturedRequest appended to requests before
 * onRequest runs. The constructor stores the object pointer in the window's user data so that the
 * static procedure can reach its instance. Requests arrive only while that thread pumps messages,
 * which PumpUntil and PumpPosted do.
 */
#include "RequestCapture.h"

#include "Waits.h"
#include "interfaces/WorkerMessage.h"

namespace {
const wchar_t kClass[] = L"EnginesRequestCapture";
const UINT kMarker = WM_APP + 0x3A3;
}  // namespace

RequestCapture::RequestCapture()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    // HWND_MESSAGE makes this a message-only window: it is never shown and gets no broadcasts, but
    // it still receives messages that are sent or posted to it.
    m_hwnd = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Messages that arrive before this line find null user data, which is why both branches in
    // Proc check the pointer.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, (LONG_PTR)this);
}

RequestCapture::~RequestCapture()
{
    if (m_hwnd) DestroyWindow(m_hwnd);
}

LRESULT CALLBACK RequestCapture::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == kMarker)
    {
        if (auto* self = reinterpret_cast<RequestCapture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            self->m_bMarkerBack = true;
        return 0;
    }
    if (msg == WM_WORKER_REQUEST)
    {
        auto* self = reinterpret_cast<RequestCapture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Answered as the main window does: 1 once a page has the request (and request 21's record).
        if (!self || !lp) return 0;
        self->Receive((int)wp, reinterpret_cast<void*>(lp));
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RequestCapture::Receive(int code, void* raw)
{
    auto* block = static_cast<WorkerMessageBlock*>(raw);
    CapturedRequest r;
    r.code = code;
    r.blockClean = !block->word0 && !block->word1 && !block->word2 && !block->word3 && !block->word5;
    // Target() is the address of this instance's m_targetTag, so a block addressed to a different
    // capture fails this test.
    r.targetOk = block->target == Target();
    r.hasPayload = block->payload != nullptr;
    if (block->payload)
    {
        switch (code)
        {
        // This record is copied and left with the sender, unlike request 21's record below.
        case kRequestOptimiseRunItem: r.run = *static_cast<RunItemRecord*>(block->payload); break;
        case kRequestRunItem:
        {
            auto* item = static_cast<RunItemRecord*>(block->payload);
            r.run = *item;
            delete item;  // the receiver owns request 21's record
            break;
        }
        case kRequestOptimiseItem: r.item = *static_cast<OptimiseItemRecord*>(block->payload); break;
        case kRequestOptimiseStart:
        case kRequestOptimiseEnd:
            // The start and end requests carry four INT32 values, which are read in place from the
            // payload.
            for (int i = 0; i < 4; ++i) r.flags[i] = static_cast<INT32*>(block->payload)[i];
            break;
        default: break;
        }
    }
    requests.push_back(r);
    // The reference from back() is valid only until the next push_back, so a callback that keeps
    // the request must copy it.
    if (onRequest) onRequest(requests.back());
}

bool RequestCapture::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        // Unsigned subtraction still gives the right elapsed time when the tick count wraps past
        // zero.
        DWORD elapsed = GetTickCount() - start;
        // done() is checked one last time, so a condition that became true at the deadline still
        // counts as success.
        if (elapsed >= timeoutMs) return done();
        // Each wait lasts at most 20 ms. With 50 ms left it waits 20 ms; with 7 ms left it waits 7
        // ms. MWMO_INPUTAVAILABLE makes it return at once if input is already queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs - elapsed > 20 ? 20 : timeoutMs - elapsed, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return true;
}

int RequestCapture::Count(int code) const
{
    int n = 0;
    for (const auto& r : requests) n += r.code == code;
    return n;
}

bool RequestCapture::PumpPosted()
{
    m_bMarkerBack = false;
    // The marker goes in behind everything already posted, so once it is handled, everything
    // posted earlier has been dispatched.
    if (!PostMessageW(m_hwnd, kMarker, 0, 0)) return false;
    return PumpUntil([this] { return m_bMarkerBack; }, mt_test::kHangMs);
}
