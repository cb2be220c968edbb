// The check-up's six findings taken straight from the engines, one scan after another, without the
// page: the trash scan of every clean item to its end, the run-item enumeration, the leak scan to its
// end, the system-repair scan of the five categories, the home-page lock query and the optimiser's
// whole-system scan. From the counts follows the score a check-up of the same machine must show.
#pragma once

#include <windows.h>

#include <string>

namespace checkup_e2e {

struct BareScanResult
{
    int junkItems = 0;       // clean items reported
    int junkNonEmpty = 0;    // of them holding bytes or files
    int bootItems = 0;       // run items delivered (skip flag clear)
    int bootProblems = 0;    // of them starting with the system
    int patches = 0;         // patches reported
    int patchesMissing = 0;  // of them missing
    int anomalies = 0;       // system-repair items with advice 1 to 4
    bool homePageLocked = true;
    int optimisable = 0;  // optimiser items of level 3 that can be optimised

    // Milliseconds per scan, in the order above.
    double msTrash = 0, msBoot = 0, msLeak = 0, msSystem = 0, msLock = 0, msOptimise = 0;
    double TotalMs() const { return msTrash + msBoot + msLeak + msSystem + msLock + msOptimise; }

    // 100 less: 1 per junk item with content, 1 per ten run items, 1 per ten missing patches, 2 per
    // anomaly, 2 for an unlocked home page, 2 per optimisable item; never below 0.
    int Score() const;
    // Every problem the check-up lists.
    int Found() const;
};

// Runs the six scans with the rule file and patch list of the program folder (ending in a
// backslash); false with the reason when an engine cannot be loaded or a scan does not end within
// its bound.
bool RunBareScans(const std::wstring& programFolder, BareScanResult& result, std::wstring& failure);

}  // namespace checkup_e2e
