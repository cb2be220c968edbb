// Worker requests: how a thread that is not the window thread hands something to a page.
// The sender fills a WorkerMessageBlock on its stack (zeroed first), names the page control that
// owns the request and sends WM_WORKER_REQUEST to the main window with the request code as wParam
// and the block as lParam. SendMessage waits until the page has handled it, so the block and a
// borrowed payload may live on the sender's stack. The main window answers 1 when it handed the
// request to its target, 0 when it dropped it (no block or no target); a failed send gives 0 too.
#pragma once

#include <stddef.h>
#include <windows.h>

#define WM_WORKER_REQUEST (WM_USER + 6)

// The target is the page control (a framework object) that the window routes the request to; this
// boundary does not need its type, so it travels as an opaque pointer.
struct WorkerMessageBlock
{
    INT32 word0;    // free for the sender
    INT32 word1;    // free for the sender
    INT32 word2;    // free for the sender
    INT32 word3;    // free for the sender
    void* payload;  // the request's record, or null
    INT32 word5;    // free for the sender
    void* target;   // page control that gets the request
};

#if defined(__i386__)
static_assert(sizeof(WorkerMessageBlock) == 28, "seven 32-bit words");
static_assert(offsetof(WorkerMessageBlock, payload) == 16, "payload is word 4");
static_assert(offsetof(WorkerMessageBlock, word5) == 20, "word 5");
static_assert(offsetof(WorkerMessageBlock, target) == 24, "target is word 6");
#else
static_assert(offsetof(WorkerMessageBlock, payload) == 16, "payload follows four words");
static_assert(offsetof(WorkerMessageBlock, target) == 32, "target is the last field");
static_assert(sizeof(WorkerMessageBlock) == 40, "natural layout");
#endif

// Request codes, one enum per sender, each with the payload it carries. The engines' relays send the
// engines' own notification types as their codes (TrashCleanNotification in TrashClean.h,
// LeakRelayRequest in LeakRepair.h).

// The clean-up landing page starts the one-click scan-and-clean page.
enum CleanLandingRequest
{
    kRequestOneClickClean = 10,  // six INT32 category flags, borrowed (the receiver does not read them)
};

// The shell (main handler, start command, home page) starts a page's work; no payload.
enum ShellRequest
{
    kRequestSysRepairScan = 11,     // first visit of the system repair tab
    kRequestOneClickOptimise = 20,  // start command with tab 3
    kRequestCheckup = 24,           // home page's check-up button or start command with tab 5
    kRequestLeakScan = 27,          // first visit of the vulnerability tab
};

// The system repair page's scan and fix threads: no payload, the step in words 0 to 3.
enum SysRepairThreadRequest
{
    kRequestSysRepairScanStep = 12,
    kRequestSysRepairFixStep = 13,
};

// The optimiser library's clients (the optimise and the run-item enumeration clients).
enum OptimiserClientRequest
{
    kRequestOptimiseRunItem = 14,  // RunItemRecord, borrowed
    kRequestOptimiseItem = 15,     // OptimiseItemRecord, borrowed
    kRequestOptimiseStart = 16,    // four INT32 category flags, borrowed
    kRequestOptimiseEnd = 17,      // four INT32 category flags, borrowed
    kRequestRunItem = 21,          // new RunItemRecord: the receiver deletes it
    kRequestRunEnd = 22,           // no payload
};

// The one-click optimisation scan page, posted to itself.
enum OptimiseScanPageRequest
{
    kRequestIgnoreRow = 18,  // heap block without payload, freed by the receiver: drop the row under the mouse
};

// The one-click optimisation scan page's accelerate thread.
enum AccelerateThreadRequest
{
    kRequestAccelerated = 19,  // the engine's result, handed over; row numbers in words 0 to 3 and 5
};

// The check-up page and its threads, to the check-up page.
enum CheckupRequest
{
    kRequestCheckupScanStep = 12,  // CheckupScanStep, borrowed; word 0 the run, word 3 1 on the last
    kRequestCheckupRowDone = 25,   // INT32 node id, borrowed: the row's done label
    kRequestCheckupFinished = 26,  // no payload; word 0 the run: the one-click repair has ended
    // The repair thread hands its display changes over with these (after the pages' codes 1 to 36);
    // word 0 of the block carries the check-up's run number.
    kRequestCheckupStatus = 37,      // wide text of the status line, borrowed
    kRequestCheckupRowFailed = 38,   // INT32 node id, borrowed: the row's repair failed
    kRequestCheckupRowHandled = 39,  // INT32 node id, borrowed: the row is repaired
};

// Sends one request with a zeroed block; returns the window's result. Nothing is sent (0) when the
// window or the target is null: a request without a target has no page to go to.
inline LRESULT SendWorkerRequest(HWND hwnd, int code, void* payload, void* target)
{
    if (!hwnd || !target) return 0;
    WorkerMessageBlock block;
    ZeroMemory(&block, sizeof(block));
    block.payload = payload;
    block.target = target;
    return SendMessageW(hwnd, WM_WORKER_REQUEST, (WPARAM)code, (LPARAM)&block);
}

// Sends a request whose record the receiver frees (request 21). The record becomes the page's only
// when the window answers that it handed the request on; when nothing took it (no window or target,
// the window gone, the block dropped) it is still the sender's, and is freed here.
template <class Record>
void HandOverWorkerRecord(HWND hwnd, int code, Record* record, void* target)
{
    if (!SendWorkerRequest(hwnd, code, record, target)) delete record;
}

// The same with the small values some requests carry in words 0 to 3 and 5 (progress and row
// numbers of the repair and accelerate threads).
struct WorkerRequestWords
{
    INT32 word0, word1, word2, word3, word5;
};
inline LRESULT SendWorkerRequest(HWND hwnd, int code, void* payload, void* target, const WorkerRequestWords& words)
{
    if (!hwnd || !target) return 0;
    WorkerMessageBlock block;
    ZeroMemory(&block, sizeof(block));
    block.word0 = words.word0;
    block.word1 = words.word1;
    block.word2 = words.word2;
    block.word3 = words.word3;
    block.payload = payload;
    block.word5 = words.word5;
    block.target = target;
    return SendMessageW(hwnd, WM_WORKER_REQUEST, (WPARAM)code, (LPARAM)&block);
}

// Where a thread's requests go: the main window and the page control, both found on the window
// thread before the thread starts (a worker thread never looks a control up itself).
struct WorkerRequestTarget
{
    HWND hwnd;
    void* target;
    LRESULT Send(int code, void* payload = nullptr) const { return SendWorkerRequest(hwnd, code, payload, target); }
    LRESULT Send(int code, void* payload, const WorkerRequestWords& words) const
    {
        return SendWorkerRequest(hwnd, code, payload, target, words);
    }
};
