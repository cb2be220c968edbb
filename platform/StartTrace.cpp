#include "platform/StartTrace.h"

#include "platform/HandleOwners.h"

namespace {

StartTraceRecord* OpenRecord()
{
    wchar_t szName[128];
    DWORD n = ::GetEnvironmentVariableW(MT_START_TRACE_VARIABLE, szName, ARRAYSIZE(szName));
    if (n == 0 || n >= ARRAYSIZE(szName))
        return nullptr;
    CKernelHandle mapping(::OpenFileMappingW(FILE_MAP_WRITE, FALSE, szName));
    if (!mapping.IsValid())
        return nullptr;
    // The view keeps the section and stays to the end of the process: the benchmark reads the
    // stamps from its side whenever it likes.
    return static_cast<StartTraceRecord*>(
        ::MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(StartTraceRecord)));
}

}  // namespace

void CStartTrace::Mark(StartStage stage)
{
    // Plain values, not an object: a bare program that stamps its entry must not pull in the C++
    // runtime for a guarded static. Only the window thread stamps, so no lock.
    static bool s_bLooked = false;
    static StartTraceRecord* s_pRecord = nullptr;
    if (!s_bLooked)
    {
        s_bLooked = true;
        s_pRecord = OpenRecord();
    }
    if (!s_pRecord || stage < 0 || stage >= kStartStageCount)
        return;
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    s_pRecord->stamps[stage] = now.QuadPart;
}
