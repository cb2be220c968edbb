#pragma once
// The check-up's figures between two messages: the score, the problems found and fixed, the ring's
// progress and the repair percentage, with the rules that move them. Every figure the page shows or
// writes comes from here, so the rules live in one place the tests can reach without a window.
//
// The score starts at 100 and never goes below 0 (a machine with many findings would otherwise end
// with a negative score on the home page). Repairs give points back one at a time but stop at 99:
// only a finished one-click repair that fixed everything reaches 100 again.
//
// Every point lost is booked to the result group it was found in, so the deductions the groups
// show add up to the points the score lost (the floor books only what was really taken off).
#include <windows.h>

#include "shell/Common.h"

// The four group rows of the result tree, in their order.
enum class CheckupGroup
{
    kSpeed,   // junk and boot items
    kLeak,    // high-risk patches
    kSystem,  // system anomalies
    kAdvice,  // optimisation items and the home-page lock
};

class CCheckupScore
{
public:
    static constexpr int kFullScore = 100;
    // Boot items and missing patches cost one point per this many.
    static constexpr int kPerTen = 10;
    static constexpr int kGroups = 4;

    // A new run: score 100, every count and both per-ten counters 0.
    void Reset();

    // One point (or n) off, floored at 0, booked to the group.
    void Deduct(CheckupGroup group, int nPoints = 1);
    // The points the group's findings took off the score in this run.
    int Lost(CheckupGroup group) const { return m_nLost[static_cast<int>(group)]; }
    // One more problem found.
    void AddFound() { ++m_nFound; }

    // A scanned junk item: a problem when it holds bytes or files (a negative size counts as none).
    // True when it was counted.
    bool OnJunkItem(INT64 nBytes, INT64 nFiles);
    // A boot item, flagged or not; every tenth costs a point. True when it cost one.
    bool OnBootItem();
    // A missing patch; every tenth costs a point. True when it cost one.
    bool OnMissingPatch();

    // A repaired problem: fixed + 1, a point back while the score stays below 100.
    void GiveBack();
    // A repaired problem that gives no point back (a patch installed, a row repaired on its own):
    // it is no longer left, so it counts as fixed all the same.
    void CountFixed() { ++m_nFixed; }
    // Problems found and not (yet) repaired.
    int Unhandled() const { return m_nFound > m_nFixed ? m_nFound - m_nFixed : 0; }
    // The end of a one-click repair: everything found was fixed, so the score is whole again.
    void FinishRepair();

    void SetProgress(int nProgress);
    int Score() const { return m_nScore; }
    int Found() const { return m_nFound; }
    int Fixed() const { return m_nFixed; }
    int Progress() const { return m_nProgress; }
    // fixed x 100 / found, within 0..100 (0 while nothing was found).
    int RepairPercent() const;

    // The ring while checking. Junk: reported x 10 / examined (0 with nothing examined), at most 10.
    static int JunkProgress(int nReported, int nExamined);
    // Boot items: 10 + 20 x i / n, at most 30; a total of 0 or below the items received stays within.
    static int BootProgress(int nReceived, int nTotal);
    // Patches: 30 + found x 20 / total, 50 when the total is 0 or below the found patches.
    static int LeakProgress(int nFound, int nTotal);

    // The record the home page reads, as of now: time in seconds since 1970, the support number as
    // the store's text (0 unless it is a decimal number that fits).
    CheckupResultRecord ResultRecord(INT32 nNow, const CString& strSupportQQ) const;
    static INT32 SupportNumber(const CString& strText);

private:
    int m_nScore = kFullScore;
    int m_nFound = 0;
    int m_nFixed = 0;
    int m_nProgress = 0;
    int m_nBootSinceDeduction = 0;
    int m_nPatchesSinceDeduction = 0;
    int m_nLost[kGroups] = {0, 0, 0, 0};
};
