/*
 * Keeps a run's score, the problems found and fixed, and the ring progress, and turns them into
 * the record the home page reads. Deduct is the only path that lowers the score, so the zero floor
 * and the per-group bookkeeping hold for every rule that calls it. Boot items and missing patches
 * count up to ten before Deduct takes a point. GiveBack and FinishRepair move the score back up
 * during a repair, and the static progress helpers map stage counts onto the ring's bands of 0–10,
 * 10–30 and 30–50.
 */
#include "face/source/CheckupScore.h"

#include <algorithm>

// Assigning a default-constructed object resets every member to its initialiser, including the
// group totals and both per-ten counters.
void CCheckupScore::Reset() { *this = CCheckupScore(); }

void CCheckupScore::Deduct(CheckupGroup group, int nPoints)
{
    if (nPoints <= 0)
        return;
    // Taking at most the current score gives the floor and books only what was really removed: at
    // score 3, Deduct of 5 takes 3 and adds 3 to the group.
    const int nTaken = std::min(nPoints, m_nScore);
    m_nScore -= nTaken;
    m_nLost[static_cast<int>(group)] += nTaken;
}

bool CCheckupScore::OnJunkItem(INT64 nBytes, INT64 nFiles)
{
    if (nBytes <= 0 && nFiles <= 0)
        return false;
    AddFound();
    Deduct(CheckupGroup::kSpeed);
    return true;
}

bool CCheckupScore::OnBootItem()
{
    // The counter is incremented before the test, so calls 1 to 9 return false and the tenth
    // reaches 10, resets it and costs a point.
    if (++m_nBootSinceDeduction < kPerTen)
        return false;
    m_nBootSinceDeduction = 0;
    Deduct(CheckupGroup::kSpeed);
    return true;
}

bool CCheckupScore::OnMissingPatch()
{
    if (++m_nPatchesSinceDeduction < kPerTen)
        return false;
    m_nPatchesSinceDeduction = 0;
    Deduct(CheckupGroup::kLeak);
    return true;
}

void CCheckupScore::GiveBack()
{
    ++m_nFixed;
    // At 98 the score becomes 99, and at 99 it stays, because only FinishRepair may restore 100.
    // The fixed count rises either way.
    if (m_nScore + 1 < kFullScore)
        ++m_nScore;
}

void CCheckupScore::FinishRepair()
{
    if (m_nFound <= m_nFixed)
        m_nScore = kFullScore;
}

void CCheckupScore::SetProgress(int nProgress) { m_nProgress = std::min(std::max(nProgress, 0), 100); }

int CCheckupScore::RepairPercent() const
{
    if (m_nFound <= 0 || m_nFixed <= 0)
        return 0;
    // The product is computed in 64 bits to avoid overflow. For example, 3 fixed of 4 found gives
    // 75, and a fixed count above found is capped at 100.
    INT64 nPercent = static_cast<INT64>(m_nFixed) * 100 / m_nFound;
    return static_cast<int>(std::min<INT64>(nPercent, 100));
}

int CCheckupScore::JunkProgress(int nReported, int nExamined)
{
    if (nExamined <= 0 || nReported <= 0)
        return 0;
    // For example, 5 reported of 20 examined gives 50 / 20 = 2.
    return static_cast<int>(std::min<INT64>(static_cast<INT64>(nReported) * 10 / nExamined, 10));
}

int CCheckupScore::BootProgress(int nReceived, int nTotal)
{
    if (nReceived <= 0)
        return 10;
    if (nTotal <= 0 || nTotal < nReceived)
        return 30;
    // For example, 7 received of 14 gives 10 + 140 / 14 = 20.
    return static_cast<int>(std::min<INT64>(10 + static_cast<INT64>(nReceived) * 20 / nTotal, 30));
}

int CCheckupScore::LeakProgress(int nFound, int nTotal)
{
    if (nTotal <= 0 || nTotal < nFound)
        return 50;
    if (nFound <= 0)
        return 30;
    // For example, 3 of 12 gives 30 + 60 / 12 = 35, and found equal to total gives 50.
    return static_cast<int>(30 + static_cast<INT64>(nFound) * 20 / nTotal);
}

INT32 CCheckupScore::SupportNumber(const CString& strText)
{
    CString strTrimmed = strText;
    strTrimmed.Trim();
    // Ten digits at most keep the loop's value well inside INT64, and a sign or any other
    // non-digit character returns 0.
    if (strTrimmed.IsEmpty() || strTrimmed.GetLength() > 10)
        return 0;
    INT64 nValue = 0;
    for (int i = 0; i < strTrimmed.GetLength(); ++i)
    {
        wchar_t ch = strTrimmed.GetString()[i];
        if (ch < L'0' || ch > L'9')
            return 0;
        nValue = nValue * 10 + (ch - L'0');
    }
    return nValue <= 0x7FFFFFFF ? static_cast<INT32>(nValue) : 0;
}

CheckupResultRecord CCheckupScore::ResultRecord(INT32 nNow, const CString& strSupportQQ) const
{
    CheckupResultRecord record = {};
    record.firstCheckPending = 0;
    record.lastCheckTime = nNow;
    record.score = std::min(std::max(m_nScore, 0), kFullScore);
    record.problemCount = std::max(m_nFound, 0);
    record.unhandledCount = std::max(m_nFound - m_nFixed, 0);
    record.supportQQ = SupportNumber(strSupportQQ);
    return record;
}
