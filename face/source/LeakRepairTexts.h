#pragma once
// What the vulnerability repair page writes and computes from its figures, without any control: the
// patch list for this machine, the texts of a patch row, of the group counts and of the two status
// lines, the row status colours and the percentages. Every function is pure, so the page draws
// exactly what these answer.
#include <windows.h>

#include "platform/String.h"

// The figures the two status lines are made from.
struct LeakStatusFigures
{
    int nState = 0;          // 0 scanning, 1 scanned, 2 repairing, 3 repaired
    CString strCurrentName;  // title of the last patch received
    int nHighRiskCount = 0;
    int nSelectedCount = 0;
    INT64 nSelectedSize = 0;  // bytes of the ticked patches
    INT64 nHighRiskSize = 0;  // bytes of the high-risk patches the scan found
    int nRepairTotal = 0;
    int nDownloadedCount = 0;
    int nInstalledCount = 0;
    int nFailedCount = 0;  // patches of the repair the engine reported failed
    bool bAllDownloaded = false;
};

class CLeakRepairTexts
{
public:
    // Row status colours, ARGB.
    static constexpr UINT32 kGrey = 0xFFC0C0C0;
    static constexpr UINT32 kGreen = 0xFF00CC00;
    static constexpr UINT32 kRed = 0xFFFF0000;
    // The handled state of a patch row whose repair the engine reported failed (after 0 not
    // repaired, 1 downloading, 2 installing, 3 repaired).
    static constexpr int kRowFailed = 4;
    // A patch row's title beyond this many characters is cut and "..." follows.
    static constexpr int kKbTextChars = 32;

    // The engine's patch list for a native processor architecture: AMD64 (9) and IA64 (6) take
    // "REVizi_X64.xml", everything else "REVizi_X86.xml".
    static const wchar_t* ListFileForArchitecture(WORD wProcessorArchitecture);
    // The same for this machine, from GetNativeSystemInfo (a 32-bit program on a 64-bit system
    // still gets the 64-bit list).
    static const wchar_t* ListFileForThisMachine();

    // "KB%s-%s" from the KB number and the title, each read up to its field's size (an engine text
    // without its NUL is never overread); longer than 32 characters: the first 32 and "...". A cut
    // never splits a surrogate pair.
    static CString KbText(const WCHAR* pszKb, int nKbChars, const WCHAR* pszTitle, int nTitleChars);
    // A fixed-size engine text up to its NUL or its end.
    static CString FieldText(const WCHAR* pszField, int nChars);
    // "%.2fMB" from 1,048,576 bytes on, else "%.2fKB".
    static CString SizeText(INT64 nBytes);
    // "%d个".
    static CString GroupCountText(int nCount);
    // A patch row's status by its handled state: 0 "未修复", 1 "下载%d%%", 2 "正在安装", 3 "已修复",
    // 4 the check-up's own failure of a patch row ("修复失败").
    static CString RowStatusText(int nHandled, int nPercent);
    // Grey for a row not repaired, green once its repair started, red for a failed one.
    static UINT32 RowStatusColor(int nHandled);
    // "LoudongxiufuCheckTip" and "LoudongxiufuCheckResult" for the figures. A repair that ended with
    // failures reads as the check-up's does: what is left, then what was repaired and what failed.
    static CString TipText(const LeakStatusFigures& figures);
    static CString ResultText(const LeakStatusFigures& figures);

    // part × 100 / whole in 64 bits (a download of several hundred megabytes does not wrap); 0 for
    // a whole of 0.
    static int Percent(UINT64 nPart, UINT64 nWhole);
};
