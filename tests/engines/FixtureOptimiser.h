// Control surface of the fixture optimiser libraries: the test scripts what the engines report.
#pragma once

#include "interfaces/MVOptimize.h"

struct FixtureScript {
    int runItemCount;
    const RunItemRecord* runItems;  // copied by FixtureConfigure
    int runCount;                   // what GetCount answers for every category
    int sysItemCount;
    const OptimiseItemRecord* sysItems;  // delivered by Scan; ScanCategory delivers none
    int maxEndDelayMs;                   // each pass waits a random time up to this before its end
    unsigned seed;
};

struct FixtureCounters {
    LONG runGets, runFrees, sysGets, sysFrees;
    LONG passesStarted, endsReported, enumStarts, categoryScans;
};

extern "C" {
typedef void(__cdecl* PFN_FixtureConfigure)(const FixtureScript* script);
typedef void(__cdecl* PFN_FixtureReadCounters)(FixtureCounters* out);
}
