// A message-only window that stands in for the main window: it records every worker request it
// receives, copying the payload, and frees request 21's record as the real receiver does.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "interfaces/MVOptimize.h"

struct CapturedRequest
{
    int code = 0;
    bool blockClean = true;  // the words the request does not use are zero
    bool targetOk = true;
    bool hasPayload = false;
    RunItemRecord run;
    OptimiseItemRecord item;
    INT32 flags[4] = {0, 0, 0, 0};
};

class RequestCapture
{
public:
    RequestCapture();
    ~RequestCapture();
    RequestCapture(const RequestCapture&) = delete;
    RequestCapture& operator=(const RequestCapture&) = delete;

    HWND Window() const { return m_hwnd; }
    void* Target() { return &m_targetTag; }
    // Dispatches messages until `done` holds or the time runs out; returns done().
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Dispatches messages until a marker posted now comes back: every request sent or message posted
    // to this thread before the call has been handled. False only on a hang.
    bool PumpPosted();
    int Count(int code) const;

    std::vector<CapturedRequest> requests;
    // Runs on the window's thread for every request, after it is recorded.
    std::function<void(const CapturedRequest&)> onRequest;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    void Receive(int code, void* block);

    HWND m_hwnd = nullptr;
    int m_targetTag = 0;
    bool m_bMarkerBack = false;
};
