// A window on a thread of its own that passes each message of one code sent to it on to another
// window, with a send of its own, and answers what that window answered. Given to a thread under
// test in place of the window its requests go to, it says when the first request has come: from then
// on the sender is held in its send until the other window's thread serves the request. A wait for
// any message sent to that thread cannot tell this: it also ends on messages from elsewhere (another
// program's broadcast, the desktop's activation) before the sender has even decided to send.
#pragma once

#include <windows.h>

#include <memory>

#include "Waits.h"
#include "platform/HandleOwners.h"

namespace mt_test {

class SendForwarder
{
public:
    SendForwarder(HWND hTo, UINT uMsg) : m_shared(std::make_shared<Shared>())
    {
        m_shared->hTo = hTo;
        m_shared->uMsg = uMsg;
        m_shared->arrived.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        m_shared->ready.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        auto* pStart = new std::shared_ptr<Shared>(m_shared);
        m_thread.Reset(::CreateThread(nullptr, 0, &SendForwarder::ThreadProc, pStart, 0, nullptr));
        if (!m_thread.IsValid())
            delete pStart;
        else
            ::WaitForSingleObject(m_shared->ready.Get(), kHangMs);
    }
    // Ends the thread once it has passed on what it holds; a thread still held by a window that never
    // answers is left with state of its own.
    ~SendForwarder()
    {
        if (HWND hWnd = Window())
            ::PostMessageW(hWnd, WM_QUIT, 0, 0);
        if (m_thread.IsValid())
            ::WaitForSingleObject(m_thread.Get(), kHangMs);
    }
    SendForwarder(const SendForwarder&) = delete;
    SendForwarder& operator=(const SendForwarder&) = delete;

    // The window to hand the thread under test; null when the forwarder could not start.
    HWND Window() const { return m_shared->hWnd; }
    // True once a message of the code has come (it may already have been answered).
    bool WaitFirst(DWORD dwBoundMs = kHangMs) const
    {
        return ::WaitForSingleObject(m_shared->arrived.Get(), dwBoundMs) == WAIT_OBJECT_0;
    }

private:
    struct Shared
    {
        HWND hTo = nullptr;
        UINT uMsg = 0;
        HWND hWnd = nullptr;
        CKernelHandle arrived;
        CKernelHandle ready;
    };

    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pShared = reinterpret_cast<Shared*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (!pShared || uMsg != pShared->uMsg)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        ::SetEvent(pShared->arrived.Get());
        return ::SendMessageW(pShared->hTo, uMsg, wParam, lParam);
    }

    static DWORD WINAPI ThreadProc(LPVOID pParam)
    {
        std::unique_ptr<std::shared_ptr<Shared>> start(static_cast<std::shared_ptr<Shared>*>(pParam));
        std::shared_ptr<Shared> shared = *start;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &SendForwarder::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"mt_test_send_forwarder";
        ::RegisterClassW(&wc);
        HWND hWnd = ::CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (hWnd)
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shared.get()));
        shared->hWnd = hWnd;
        ::SetEvent(shared->ready.Get());
        MSG msg;
        while (hWnd && ::GetMessageW(&msg, nullptr, 0, 0) > 0)
            ::DispatchMessageW(&msg);
        if (hWnd)
            ::DestroyWindow(hWnd);
        return 0;
    }

    std::shared_ptr<Shared> m_shared;
    CKernelHandle m_thread;
};

}  // namespace mt_test
