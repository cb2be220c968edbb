#pragma once
// What the check-up page writes and reads back without a window: sizes, the kinds and numbers of
// its row names, the floating controls' titles, the stage tips and the colours of a score.
#include <windows.h>

#include "platform/String.h"

class CCheckupTexts
{
public:
    // Kinds of a result row, by the four letters its name begins with.
    enum class RowKind
    {
        kOther,
        kJunk,      // "dnql"
        kBoot,      // "kjjs"
        kLeak,      // "gwld"
        kSystem,    // "xtxf"
        kOptimise,  // "yhjs"
        kHomePage,  // "zysd"
    };

    // "%.2fMB" from 1,048,576 bytes up, else "%.2fKB"; a negative size reads as 0.
    static CString SizeText(INT64 nBytes);
    static RowKind KindOfName(const CString& strName);
    // The number after the four letters: decimal digits only, above 0 and within 32 bits; 0 for
    // anything else (a group row "...000" reads as 0 as well).
    static int RowNumber(const CString& strName);
    // Row name of a kind and number ("dnql" + 5).
    static CString RowName(const wchar_t* pszPrefix, int nNumber);

    // "清理", "禁止启动", "锁定", "修复" by kind; null for another kind (the title stays).
    static const wchar_t* ActionTitle(RowKind kind);
    // "已清理", "已禁止启动", "已锁定", "已修复" by kind; null for another kind.
    static const wchar_t* DoneTitle(RowKind kind);
    // "清理失败", "禁止启动失败", "锁定失败", "修复失败" by kind; null for another kind.
    static const wchar_t* FailedTitle(RowKind kind);
    // A row's text with its kind's failure after it (the text as it is for another kind).
    static CString FailedRowText(const CString& strText, RowKind kind);
    // The tip after a one-click repair: all is well only when nothing found is left.
    static CString RepairedTip(int nUnhandled);
    // The result line under it: what was repaired and what failed (empty when nothing failed).
    static CString RepairedResult(int nFixed, int nFailed);
    // The tip of a stage while checking (empty outside 1..6).
    static CString StageTip(int nStage);

    // A text of a fixed-size engine field, cut at its first NUL or at the field's end.
    static CString FieldText(const wchar_t* pszField, size_t nChars);
};

// The colours of a score (ARGB): red up to 40, amber at 70, green at 100, cross-faded between.
struct ScoreBand
{
    enum class Kind
    {
        kNone,   // outside 0..100: nothing changes
        kSolid,  // one colour
        kBlend,  // upper over lower
    };
    Kind kind = Kind::kNone;
    UINT32 upper = 0;      // the solid colour, or the new colour with alpha a
    UINT32 lower = 0;      // the old colour with alpha 255 - a (blends only)
    UINT32 paleUpper = 0;  // the fills' companions
    UINT32 paleLower = 0;

    static ScoreBand Of(int nScore);
};
