// The summary every benchmark prints, one line per aim, which scripts/run-benchmarks.sh collects into
// one table:  RESULT <benchmark>|<what it compares>|<ratio>|<aim>|<met or missed>
// The line is for the table only: a benchmark that ran exits 0 whatever its ratios. A row printed for
// reference only has "-" as its aim and "info" in place of met or missed, and is never counted.
#pragma once

#include <cstdio>

namespace bench {

inline bool Result(const char* benchmark, const char* compares, double ratio, const char* aim, bool met)
{
    std::printf("RESULT %s|%s|%.3g|%s|%s\n", benchmark, compares, ratio, aim, met ? "met" : "missed");
    std::fflush(stdout);
    return met;
}

// A ratio shown beside the others to explain them, with no aim of its own.
inline void ResultInfo(const char* benchmark, const char* compares, double ratio)
{
    std::printf("RESULT %s|%s|%.3g|-|info\n", benchmark, compares, ratio);
    std::fflush(stdout);
}

inline bool ResultAtMost(const char* benchmark, const char* compares, double ratio, double limit)
{
    char aim[32];
    std::snprintf(aim, sizeof aim, "<= %.3g", limit);
    return Result(benchmark, compares, ratio, aim, ratio >= 0 && ratio <= limit);
}

inline bool ResultAtLeast(const char* benchmark, const char* compares, double ratio, double limit)
{
    char aim[32];
    std::snprintf(aim, sizeof aim, ">= %.3g", limit);
    return Result(benchmark, compares, ratio, aim, ratio >= limit);
}

}  // namespace bench
