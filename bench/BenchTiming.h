// The benchmarks' clock (the performance counter read in milliseconds), and the median of timings.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace bench {

// A performance counter reading (a stamp taken here or by a started program) in milliseconds.
inline double StampMs(LONGLONG stamp)
{
    static const LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    return static_cast<double>(stamp) * 1000.0 / static_cast<double>(freq.QuadPart);
}

inline double NowMs()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return StampMs(now.QuadPart);
}

// The median of the timings that were taken: a negative one marks a run that never reached its end
// and is left out. Negative when none was taken; of an even count, the mean of the middle two.
inline double MedianOfTaken(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
