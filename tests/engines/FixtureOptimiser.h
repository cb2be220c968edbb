// Control surface of the fixture optimiser libraries: the test scripts what the engines report.
#pragma once

#include "interfaces/MVOptimize.h"

struct FixtureScript
{
    int runItemCount;
    const RunItemRecord* runItems;  // copied by FixtureConfigure
    int runCount;                   // what GetCount answers for every category
    int sysItemCount;
    const OptimiseItemRecord* sysItems;  // delivered by Scan; ScanCategory delivers none
    int maxEndDelayMs;                   // each pass waits a random time up to this before its end
    unsigned seed;
};

struct FixtureCounters
{
    LONG runGets, runFrees, sysGets, sysFrees;
    LONG passesStarted, endsReported, enumStarts, categoryScans;
    LONG runFreedInCall;  // run engines freed while a call into one still ran
    LONG passesFinished;  // pass bodies that have returned: none of them calls back any more
};

// Events that let a test hold an engine at a chosen point; each may be null. FixtureConfigure
// clears them.
struct FixtureGates
{
    HANDLE countEntered;    // set when a run engine's GetCount begins
    HANDLE countRelease;    // GetCount answers only once this is set (or after a long bound)
    HANDLE sysFreeEntered;  // set when DllFreeSysOptEng begins
};

extern "C" {
typedef void(__cdecl* PFN_FixtureConfigure)(const FixtureScript* script);
typedef void(__cdecl* PFN_FixtureReadCounters)(FixtureCounters* out);
typedef void(__cdecl* PFN_FixtureSetGates)(const FixtureGates* gates);
}
