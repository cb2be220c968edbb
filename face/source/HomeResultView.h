#pragma once
// What the home page shows for a check-up record at a given time: the score view (score picture,
// the score placed by its number of digits, the warning line and a sentence telling how long ago the
// check-up ran and what it found) or the question view (no check-up to show).
//
// The record comes from "Config.xml", which anyone can edit: the score is held to 0..100, counts
// below 0 read as 0, no more problems are left than were found, a time in the future reads as "just
// now", and a time before 2000 (an unset or mangled value) shows no score at all.
#include <windows.h>

#include <climits>

#include "shell/Common.h"
#include "platform/String.h"

struct HomeResultView
{
    // The reader stops at the first key it cannot read; this value in the unhandled count tells
    // that it never got that far.
    static constexpr INT32 kUnreadCount = INT32_MIN;
    // 2000-01-01 00:00: earlier times are not a check-up this program wrote.
    static constexpr INT32 kEarliestCheckTime = 946684800;
    static const wchar_t kTipsText[];

    bool bScore = false;  // false: the question view
    int nScore = 0;       // 0..100
    CString strScore;     // "%d"
    CString strScorePos;  // "pos" of the score text
    CString strSentence;  // age and counts

    // The record the reader fills: a pending first check-up, nothing else known.
    static CheckupResultRecord InitialRecord();
    static HomeResultView Compute(const CheckupResultRecord& record, INT64 nNow);
    // The sentence for an age in seconds (negative reads as 0) and the two counts.
    static CString AgeSentence(INT64 nAge, int nFound, int nUnhandled);
    static const wchar_t* ScorePos(int nScore);
};
