// The program's main dialog with its main handler and every page, the check-up page among them,
// over the optimiser clients the start-up makes; one check-up run at a time, timed. Apart from the
// seeds: the page's headers and the engines' test fixtures cannot share a translation unit.
#pragma once

#include <windows.h>

#include <memory>

// Where one run spent its time: when each stage's end was handled, counted from request 24, and how
// many requests and repaints the window thread served.
struct CheckupRunProfile
{
    double junkEndMs = -1, bootEndMs = -1, leakEndMs = -1, systemEndMs = -1, optimiseEndMs = -1;
    int requests = 0;        // worker requests to the main window
    int runItems = 0;        // of them 21
    int paints = 0;          // WM_PAINT served
    double requestMs = 0;    // inside the page's handling of the requests
    double paintMs = 0;      // inside the repaints
    int codeCount[64] = {};  // requests by code
    double codeMs[64] = {};  // time inside them by code
    // When the first and the last request of a code arrived.
    double codeFirstMs[64] = {};
    double codeLastMs[64] = {};
};

class CheckupPageRun
{
public:
    static const DWORD kRunBoundMs = 300000;

    CheckupPageRun();
    ~CheckupPageRun();
    CheckupPageRun(const CheckupPageRun&) = delete;
    CheckupPageRun& operator=(const CheckupPageRun&) = delete;

    bool Ok() const;
    // Request 24 as the home page's button sends it, then the window thread's loop until the page
    // has handled the optimisation stage's end (state 1); milliseconds, or -1 past the bound.
    double RunCheckup(int& score, int& found, CheckupRunProfile& profile);

    // What one drawing of a two-digit score costs the window thread when nothing has changed: the
    // three digit pictures found and hidden, two of them loaded again from their files, placed and
    // shown; the median of many, in milliseconds.
    double ScoreDrawMs();
    // The floor of any page fed one request at a time: n messages that do nothing, sent from another
    // thread to the main window while this thread serves them; milliseconds.
    double SendFloorMs(int n);

private:
    struct Window;
    std::unique_ptr<Window> m_window;
};
