// How a test executable ends once its verdict is printed.
#pragma once

#include <windows.h>

#include <cstdio>

namespace mt_test {

// Ends the process at once with the suite's result. What a test executable checks is over when
// the verdict is out; its own teardown (static destructors, every DLL's detach) is not under test
// and, with a thread of a finished test still winding down, has been seen to hang under Wine
// after every test passed. The program's own exit is tested where it is the subject (the exit
// routine and the end-to-end tests).
inline int EndTestProcess(int nResult)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(nResult));
    return nResult;
}

}  // namespace mt_test
