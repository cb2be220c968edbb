#pragma once
// The clock of the check-up result: the local wall-clock time (what the user's clock shows) counted
// in seconds since 1970-01-01 00:00 as if it were UTC. The check-up writes it into "Config.xml" and
// the home page subtracts it from the same clock, so both sides agree whatever the time zone; the
// C runtime's time() counts true UTC and would be hours off outside UTC.
#include <windows.h>

class CLocalClock
{
public:
    static INT64 Now();
    // Moves the clock by that many seconds (tests); 0 puts it back.
    static void SetShift(INT64 nSeconds);
    static INT64 GetShift();
};
