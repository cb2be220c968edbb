// The process's exit counts as begun while an ExitBegun lives: the exit event is set, and reset
// again when it goes. The exit routine itself does not run, so nothing is stopped or freed; what a
// page refuses or stops because the exit has begun can be seen in a process that goes on.
#pragma once

#include <windows.h>

#include "shell/ExitRoutine.h"

namespace mt_test {

class ExitBegun
{
public:
    ExitBegun() { ::SetEvent(GetAppExitEvent()); }
    ~ExitBegun() { ::ResetEvent(GetAppExitEvent()); }
    ExitBegun(const ExitBegun&) = delete;
    ExitBegun& operator=(const ExitBegun&) = delete;
};

}  // namespace mt_test
