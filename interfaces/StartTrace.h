// Start-up stage times: the visible instance stamps the performance counter at each stage of its
// start into a section that the start-up benchmark shares with it. The benchmark creates the
// section and names it in the environment variable below; without the variable the program only
// reads its environment once and stamps nothing. The counter is one clock for every process of the
// machine, so the stamps compare with the benchmark's own.
#pragma once

#include <stddef.h>
#include <windows.h>

#define MT_START_TRACE_VARIABLE L"MT_START_TRACE"

// In the order the start passes them.
enum StartStage
{
    kStartEntry = 0,         // the program's main function is entered: imports loaded, statics built
    kStartFramework = 1,     // the framework stands: resource index, skin tables, log, task thread
    kStartTray = 2,          // the tray program's start is armed (it starts after the first frame)
    kStartCompanions = 3,    // the engine clients exist
    kStartMainDialog = 4,    // the main dialog object exists (its window does not yet)
    kStartNotifyDialog = 5,  // the hidden notification dialog exists
    kStartMainControls = 6,  // the main window has loaded its dialog file, built its controls, shown
    kStartPages = 7,         // every page handler is created, bound and initialised
    kStartCommandRun = 8,    // the start command has run; the window paints next
    kStartStageCount = 9,
};

// One stamp per stage; 0 while the stage has not been passed.
struct StartTraceRecord
{
    LONGLONG stamps[16];
};

static_assert(kStartStageCount <= 16, "every stage has a slot");
static_assert(sizeof(StartTraceRecord) == 128, "sixteen 64-bit stamps, the same for 32 and 64 bits");
static_assert(offsetof(StartTraceRecord, stamps) == 0, "the stamps start the record");
