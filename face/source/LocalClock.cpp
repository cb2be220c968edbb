/*
 * Converts the local wall-clock time to whole seconds since 1970 and adds a process-wide shift,
 * read and written with interlocked calls so the 64-bit value is never torn.
 */
#include "face/source/LocalClock.h"

namespace {

// FILETIME of 1970-01-01 00:00, in 100-nanosecond steps since 1601.
const INT64 kUnixEpochFileTime = 116444736000000000LL;

volatile LONG64 g_nShift = 0;

}  // namespace

INT64 CLocalClock::Now()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    FILETIME ft;
    // A failed conversion returns 0, with no shift added.
    if (!::SystemTimeToFileTime(&st, &ft))
        return 0;
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    return (static_cast<INT64>(value.QuadPart) - kUnixEpochFileTime) / 10000000LL + GetShift();
}

void CLocalClock::SetShift(INT64 nSeconds) { ::InterlockedExchange64(&g_nShift, nSeconds); }

INT64 CLocalClock::GetShift() { return ::InterlockedCompareExchange64(&g_nShift, 0, 0); }
