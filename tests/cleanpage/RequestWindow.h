// A hidden window of the test's thread that plays the main window: it records every worker request
// the relays send it, and serves sent messages while the test waits.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "Waits.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/WorkerMessage.h"

namespace cleanpage_test {

struct Delivery
{
    int nCode;
    int nItemId;       // trash records: item id at 4; leak records: the first word
    int nSerial;       // trash records: the run serial at 24
    bool bBlockClean;  // every word of the block but payload and target is 0
    void* pTarget;
    DWORD dwThread;
};

// A hidden window of the test's thread that records every worker request.
class RequestWindow
{
public:
    RequestWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &RequestWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CleanPageRelayTestWindow";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                   nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RequestWindow() { ::DestroyWindow(m_hWnd); }

    HWND Hwnd() const { return m_hWnd; }
    std::vector<Delivery> deliveries;
    std::function<void(const Delivery&)> onRequest;  // runs inside the send

    // Serves sent messages until the handle is signalled or the time is up; true when signalled.
    static bool ServeUntil(HANDLE hWait, DWORD ms)
    {
        DWORD dwEnd = ::GetTickCount() + ms;
        for (;;)
        {
            DWORD dwNow = ::GetTickCount();
            DWORD dwLeft = static_cast<LONG>(dwEnd - dwNow) > 0 ? dwEnd - dwNow : 0;
            DWORD r = ::MsgWaitForMultipleObjects(hWait ? 1 : 0, hWait ? &hWait : nullptr, FALSE, dwLeft, QS_ALLINPUT);
            if (hWait && r == WAIT_OBJECT_0)
                return true;
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            if (r == WAIT_TIMEOUT || dwLeft == 0)
                return hWait && ::WaitForSingleObject(hWait, 0) == WAIT_OBJECT_0;
        }
    }

    // Serves sent messages until the condition holds; false when only a hang could have kept it.
    static bool ServeUntilTrue(const std::function<bool()>& done)
    {
        for (DWORD dwStart = ::GetTickCount(); !done();)
        {
            if (::GetTickCount() - dwStart >= mt_test::kHangMs)
                return done();
            ServeUntil(nullptr, 20);
        }
        return true;
    }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RequestWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg != WM_WORKER_REQUEST || !self)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
        Delivery d;
        d.nCode = static_cast<int>(wParam);
        const INT32* pWords = static_cast<const INT32*>(pBlock->payload);
        bool bLeak = d.nCode >= kLeakRepairFirstCode || d.nCode == 0;
        d.nItemId = pWords ? pWords[bLeak ? 0 : 1] : -1;
        d.nSerial = pWords && !bLeak ? pWords[6] : 0;
        d.bBlockClean = pBlock->word0 == 0 && pBlock->word1 == 0 && pBlock->word2 == 0 && pBlock->word3 == 0 &&
                        pBlock->word5 == 0;
        d.pTarget = pBlock->target;
        d.dwThread = ::GetCurrentThreadId();
        self->deliveries.push_back(d);
        if (self->onRequest)
            self->onRequest(d);
        return 1;
    }

    HWND m_hWnd = nullptr;
};

}  // namespace cleanpage_test
