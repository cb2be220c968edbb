/*
 * Turns a stored check-up record and the current time into what the home page displays: Compute
 * chooses between the score view and the question view, clamps the numbers, and builds the score
 * text, its position and the age sentence through ScorePos and AgeSentence; InitialRecord gives
 * the values the reader starts from.
 */
#include "face/source/HomeResultView.h"

#include <algorithm>

const wchar_t HomeResultView::kTipsText[] = L"电脑存在安全问题，请立即体检并修复";

CheckupResultRecord HomeResultView::InitialRecord()
{
    CheckupResultRecord record;
    record.firstCheckPending = 1;
    record.lastCheckTime = 0;
    record.score = 0;
    record.problemCount = 0;
    // The sentinel marks a record the reader never filled in, which Compute shows as the question
    // view.
    record.unhandledCount = kUnreadCount;
    record.supportQQ = 0;
    return record;
}

const wchar_t* HomeResultView::ScorePos(int nScore)
{
    // One, two and three digits sit further left as they grow, so the number stays centred.
    if (nScore < 10)
        return L"120,190,280,245";
    if (nScore < 100)
        return L"100,190,280,245";
    return L"80,190,280,245";
}

CString HomeResultView::AgeSentence(INT64 nAge, int nFound, int nUnhandled)
{
    if (nAge < 0)
        nAge = 0;
    INT64 nDays = nAge / 86400;
    INT64 nHours = nAge / 3600 - nDays * 24;
    // Each unit is the remainder below the next larger one: 90061 seconds gives 1 day, 1 hour and
    // 1 minute, and only the largest nonzero unit is named.
    INT64 nMinutes = nAge / 60 - (nAge / 3600) * 60;
    CString strText;
    if (nDays != 0)
        strText.Format(L"上次体检时间是%d天前，共发现%d个问题，还有%d个问题未处理",
                       static_cast<int>(std::min<INT64>(nDays, INT_MAX)), nFound, nUnhandled);
    else if (nHours != 0)
        strText.Format(L"上次体检时间是%d小时前，共发现%d个问题，还有%d个问题未处理", static_cast<int>(nHours), nFound,
                       nUnhandled);
    else if (nMinutes != 0)
        strText.Format(L"上次体检时间是%d分钟前，共发现%d个问题，还有%d个问题未处理", static_cast<int>(nMinutes),
                       nFound, nUnhandled);
    else
        strText.Format(L"您的电脑刚刚体检完，共发现%d个问题，还有%d个问题未处理", nFound, nUnhandled);
    return strText;
}

HomeResultView HomeResultView::Compute(const CheckupResultRecord& record, INT64 nNow)
{
    HomeResultView view;
    view.bScore = record.firstCheckPending == 0 && record.lastCheckTime >= kEarliestCheckTime &&
                  record.unhandledCount != kUnreadCount;
    if (!view.bScore)
        return view;
    view.nScore = std::clamp(record.score, 0, 100);
    view.strScore.Format(L"%d", view.nScore);
    view.strScorePos = ScorePos(view.nScore);
    int nFound = std::max(record.problemCount, 0);
    // The unhandled count is held between 0 and the problems found: 5 found with 9 unhandled shows
    // 5.
    int nUnhandled = std::clamp(record.unhandledCount, 0, nFound);
    view.strSentence = AgeSentence(nNow - static_cast<INT64>(record.lastCheckTime), nFound, nUnhandled);
    return view;
}
