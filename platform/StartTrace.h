#pragma once
// Stamps a start-up stage for the start-up benchmark (see interfaces/StartTrace.h). Off, and next to
// free, unless the benchmark has named its shared section in the environment. Called on the window
// thread only (the entry is on it too).
#include "interfaces/StartTrace.h"

class CStartTrace
{
public:
    static void Mark(StartStage stage);
};
