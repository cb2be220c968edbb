/*
 * Maps result-row names to their kind through a four-character prefix table and gives each kind
 * its action, done and failed titles. It also formats sizes, stage tips and repair summaries.
 * ScoreBand::Of turns a score into the ring's colours: a solid colour at 0–40, 70 and 100, and an
 * alpha blend of two neighbouring colours in between.
 */
#include "face/source/CheckupTexts.h"

#include <cwchar>

namespace {

// One table row ties a four-character name prefix to its row kind and the three titles shown for
// that kind.
struct KindPrefix
{
    const wchar_t* pszPrefix;
    CCheckupTexts::RowKind kind;
    const wchar_t* pszAction;
    const wchar_t* pszDone;
    const wchar_t* pszFailed;
};

const KindPrefix kKinds[] = {
    {L"dnql", CCheckupTexts::RowKind::kJunk, L"清理", L"已清理", L"清理失败"},
    {L"kjjs", CCheckupTexts::RowKind::kBoot, L"禁止启动", L"已禁止启动", L"禁止启动失败"},
    {L"gwld", CCheckupTexts::RowKind::kLeak, L"修复", L"已修复", L"修复失败"},
    {L"xtxf", CCheckupTexts::RowKind::kSystem, L"修复", L"已修复", L"修复失败"},
    {L"yhjs", CCheckupTexts::RowKind::kOptimise, L"禁止启动", L"已禁止启动", L"禁止启动失败"},
    {L"zysd", CCheckupTexts::RowKind::kHomePage, L"锁定", L"已锁定", L"锁定失败"},
};

// The table is scanned in order, and nullptr is returned for a kind with no row (kOther), which
// the title getters pass on.
const KindPrefix* FindKind(CCheckupTexts::RowKind kind)
{
    for (const KindPrefix& entry : kKinds)
    {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

constexpr UINT32 kRed = 0xFF0000;
constexpr UINT32 kAmber = 0xFFB800;
constexpr UINT32 kGreen = 0x18C41E;
constexpr UINT32 kPaleRed = 0xFEF3F2;
constexpr UINT32 kPaleAmber = 0xFFFBED;
constexpr UINT32 kPaleGreen = 0xEDFBED;

// The alpha goes into the top byte, and only the low 24 bits of rgb are kept.
UINT32 WithAlpha(UINT32 rgb, UINT32 alpha) { return (alpha << 24) | (rgb & 0xFFFFFF); }

}  // namespace

CString CCheckupTexts::SizeText(INT64 nBytes)
{
    if (nBytes < 0)
        nBytes = 0;
    CString strText;
    // Sizes below 1048576 bytes are shown in KB: 1536 bytes gives "1.50KB", and 3145728 gives
    // "3.00MB".
    if (nBytes >= 1048576)
        strText.Format(L"%.2fMB", static_cast<double>(nBytes) / 1048576.0);
    else
        strText.Format(L"%.2fKB", static_cast<double>(nBytes) / 1024.0);
    return strText;
}

CCheckupTexts::RowKind CCheckupTexts::KindOfName(const CString& strName)
{
    // Only the first four characters are compared, and the first matching table row wins.
    if (strName.GetLength() < 4)
        return RowKind::kOther;
    for (const KindPrefix& entry : kKinds)
    {
        if (std::wcsncmp(strName.GetString(), entry.pszPrefix, 4) == 0)
            return entry.kind;
    }
    return RowKind::kOther;
}

int CCheckupTexts::RowNumber(const CString& strName)
{
    // The number is the one to ten digits after the prefix; the prefix itself is not checked. A
    // non-digit character, a value of 0 or a value above the INT32 maximum gives 0.
    if (strName.GetLength() <= 4 || strName.GetLength() > 4 + 10)
        return 0;
    INT64 nValue = 0;
    for (const wchar_t* p = strName.GetString() + 4; *p; ++p)
    {
        if (*p < L'0' || *p > L'9')
            return 0;
        nValue = nValue * 10 + (*p - L'0');
    }
    return nValue > 0 && nValue <= 0x7FFFFFFF ? static_cast<int>(nValue) : 0;
}

CString CCheckupTexts::RowName(const wchar_t* pszPrefix, int nNumber)
{
    CString strName;
    strName.Format(L"%s%d", pszPrefix, nNumber);
    return strName;
}

const wchar_t* CCheckupTexts::ActionTitle(RowKind kind)
{
    const KindPrefix* pEntry = FindKind(kind);
    return pEntry ? pEntry->pszAction : nullptr;
}

const wchar_t* CCheckupTexts::DoneTitle(RowKind kind)
{
    const KindPrefix* pEntry = FindKind(kind);
    return pEntry ? pEntry->pszDone : nullptr;
}

const wchar_t* CCheckupTexts::FailedTitle(RowKind kind)
{
    const KindPrefix* pEntry = FindKind(kind);
    return pEntry ? pEntry->pszFailed : nullptr;
}

CString CCheckupTexts::FailedRowText(const CString& strText, RowKind kind)
{
    const wchar_t* pszFailed = FailedTitle(kind);
    // Two spaces and the failed title are appended. A kind without titles leaves the text
    // unchanged.
    return pszFailed ? strText + L"  " + pszFailed : strText;
}

CString CCheckupTexts::RepairedTip(int nUnhandled)
{
    if (nUnhandled <= 0)
        return L"修复所有问题，电脑很安全";
    CString strTip;
    strTip.Format(L"修复结束，还有%d个问题未处理", nUnhandled);
    return strTip;
}

CString CCheckupTexts::RepairedResult(int nFixed, int nFailed)
{
    CString strResult;
    // The result stays empty when nothing failed.
    if (nFailed > 0)
        strResult.Format(L"已修复%d项，%d项修复失败", nFixed, nFailed);
    return strResult;
}

CString CCheckupTexts::StageTip(int nStage)
{
    static const wchar_t* const kTips[] = {
        L"正在进行体检：垃圾扫描…",
        L"正在进行体检：开机加速项…",
        L"正在进行体检：高危漏洞…",
        L"正在进行体检：系统异常…",
        L"正在进行体检：检查主页是否锁定…",
        L"正在进行体检：优化加速项…",
    };
    // Stages 1 to 6 index kTips[stage - 1], matching CCheckupRun's stage numbers. Any other number
    // gives an empty text.
    if (nStage < 1 || nStage > 6)
        return CString();
    return kTips[nStage - 1];
}

CString CCheckupTexts::FieldText(const wchar_t* pszField, size_t nChars)
{
    if (!pszField)
        return CString();
    size_t nLength = 0;
    // Stops at nChars or at the first NUL, so a fixed-size field without a terminator is never
    // read past its end.
    while (nLength < nChars && pszField[nLength])
        ++nLength;
    return CString(pszField, static_cast<int>(nLength));
}

ScoreBand ScoreBand::Of(int nScore)
{
    ScoreBand band;
    // A score outside 0..100 returns the band as it was default-constructed.
    if (nScore < 0 || nScore > 100)
        return band;
    if (nScore <= 40 || nScore == 70 || nScore == 100)
    {
        band.kind = Kind::kSolid;
        UINT32 rgb = nScore <= 40 ? kRed : (nScore == 70 ? kAmber : kGreen);
        UINT32 pale = nScore <= 40 ? kPaleRed : (nScore == 70 ? kPaleAmber : kPaleGreen);
        band.upper = WithAlpha(rgb, 0xFF);
        band.paleUpper = WithAlpha(pale, 0xFF);
        return band;
    }
    band.kind = Kind::kBlend;
    bool bLow = nScore < 70;
    // The alpha grows 8 per point above the band's base. Score 55 gives a = 120, so amber at 120
    // over red at 135, and score 99 gives a = 232 for green.
    UINT32 a = static_cast<UINT32>((nScore - (bLow ? 40 : 70)) * 8);
    band.upper = WithAlpha(bLow ? kAmber : kGreen, a);
    band.lower = WithAlpha(bLow ? kRed : kAmber, 255 - a);
    band.paleUpper = WithAlpha(bLow ? kPaleAmber : kPaleGreen, a);
    band.paleLower = WithAlpha(bLow ? kPaleRed : kPaleAmber, 255 - a);
    return band;
}
