/*
 * Static helpers that keep no state: they pick the list file from the native processor
 * architecture, read fixed-size engine fields up to their NUL, and build a patch row's title,
 * size, status text and colour. They also build the two status lines from a LeakStatusFigures
 * snapshot and compute an overflow-guarded percentage. The page fills the figures and draws the
 * returned strings; a repair with failures takes the check-up's wording through CCheckupTexts.
 */
#include "face/source/LeakRepairTexts.h"

#include "face/source/CheckupTexts.h"

namespace {

// 1,048,576 bytes, the point where SizeText and ResultText switch from KB to MB.
constexpr INT64 kMegabyte = 1048576;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

const wchar_t* CLeakRepairTexts::ListFileForArchitecture(WORD wProcessorArchitecture)
{
    // Both 64-bit architectures share one list; ARM and any unknown value fall to the x86 list.
    if (wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 || wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64)
        return L"REVizi_X64.xml";
    return L"REVizi_X86.xml";
}

const wchar_t* CLeakRepairTexts::ListFileForThisMachine()
{
    SYSTEM_INFO info = {};
    ::GetNativeSystemInfo(&info);
    return ListFileForArchitecture(info.wProcessorArchitecture);
}

CString CLeakRepairTexts::FieldText(const WCHAR* pszField, int nChars)
{
    // Null, zero or negative sizes give an empty string; otherwise the scan stops at the first NUL
    // or after nChars, so a field that fills its whole buffer is still read whole.
    if (!pszField || nChars <= 0)
        return CString();
    int n = 0;
    while (n < nChars && pszField[n])
        ++n;
    return CString(pszField, n);
}

CString CLeakRepairTexts::KbText(const WCHAR* pszKb, int nKbChars, const WCHAR* pszTitle, int nTitleChars)
{
    CString strText;
    strText.Format(L"KB%s-%s", FieldText(pszKb, nKbChars).GetString(), FieldText(pszTitle, nTitleChars).GetString());
    if (strText.GetLength() <= kKbTextChars)
        return strText;
    // Example: "KB123456-" plus a 40-character title makes 49 characters; 32 are kept, or 31 when
    // the 32nd is a high surrogate, and "..." then gives 35 or 34.
    int nKeep = kKbTextChars;
    if (IsHighSurrogate(strText[nKeep - 1]))
        --nKeep;
    return strText.Left(nKeep) + L"...";
}

CString CLeakRepairTexts::SizeText(INT64 nBytes)
{
    CString strText;
    // Rounding is left to %.2f, so 1,048,575 bytes, just under the switch, prints as "1024.00KB".
    if (nBytes >= kMegabyte)
        strText.Format(L"%.2fMB", static_cast<double>(nBytes) / kMegabyte);
    else
        strText.Format(L"%.2fKB", static_cast<double>(nBytes) / 1024);
    return strText;
}

CString CLeakRepairTexts::GroupCountText(int nCount)
{
    CString strText;
    strText.Format(L"%d个", nCount);
    return strText;
}

CString CLeakRepairTexts::RowStatusText(int nHandled, int nPercent)
{
    CString strText;
    switch (nHandled)
    {
    // Only state 1 reads nPercent; values outside 1 to 4, negatives included, fall to the
    // not-repaired text.
    case 1:
        strText.Format(L"下载%d%%", nPercent);
        break;
    case 2:
        strText = L"正在安装";
        break;
    case 3:
        strText = L"已修复";
        break;
    case kRowFailed:
        strText = CCheckupTexts::FailedTitle(CCheckupTexts::RowKind::kLeak);
        break;
    default:
        strText = L"未修复";
        break;
    }
    return strText;
}

UINT32 CLeakRepairTexts::RowStatusColor(int nHandled)
{
    if (nHandled == kRowFailed)
        return kRed;
    // Any value outside 1 to 4, negatives included, is grey.
    return nHandled >= 1 && nHandled <= 3 ? kGreen : kGrey;
}

CString CLeakRepairTexts::TipText(const LeakStatusFigures& figures)
{
    CString strText;
    // States 0 and 2 and any unknown value share the default title; state 3 switches to the
    // check-up's tip as soon as one patch has failed.
    switch (figures.nState)
    {
    case 1:
        strText.Format(L"发现%d个高危漏洞，请立即修复", figures.nHighRiskCount);
        break;
    case 3:
        if (figures.nFailedCount > 0)
            strText = CCheckupTexts::RepairedTip(figures.nFailedCount);
        else
            strText.Format(L" 修复完成，共帮您修复了%d个漏洞", figures.nRepairTotal);
        break;
    default:
        strText = L"漏洞修复";
        break;
    }
    return strText;
}

CString CLeakRepairTexts::ResultText(const LeakStatusFigures& figures)
{
    CString strText;
    switch (figures.nState)
    {
    case 0:
        strText.Format(L"正在扫描系统漏洞：%s", figures.strCurrentName.GetString());
        break;
    // Example: with 2 MB of high-risk patches and 512,000 bytes selected the line reads "0.49MB";
    // with no high-risk bytes the same selection reads "500.00KB".
    case 1:
        // The unit follows what the scan found to be high risk, not the current selection.
        if (figures.nHighRiskSize >= kMegabyte)
            strText.Format(L"共选择%d个补丁，共需下载%.2fMB", figures.nSelectedCount,
                           static_cast<double>(figures.nSelectedSize) / kMegabyte);
        else
            strText.Format(L"共选择%d个补丁，共需下载%.2fKB", figures.nSelectedCount,
                           static_cast<double>(figures.nSelectedSize) / 1024);
        break;
    case 2:
        // While downloads run the line counts downloads; once all are down it counts installs
        // instead. Unknown states leave the line empty.
        if (figures.bAllDownloaded)
            strText.Format(L"安装所需的%d个漏洞全部下载完成，正在安装第%d个补丁…", figures.nRepairTotal,
                           figures.nInstalledCount);
        else
            strText.Format(L"正在下载第%d个补丁（共%d个）", figures.nDownloadedCount, figures.nRepairTotal);
        break;
    case 3:
        if (figures.nFailedCount > 0)
            strText = CCheckupTexts::RepairedResult(figures.nInstalledCount, figures.nFailedCount);
        else
            strText = L"如需补丁马上生效，请立即重启电脑";
        break;
    default:
        break;
    }
    return strText;
}

int CLeakRepairTexts::Percent(UINT64 nPart, UINT64 nWhole)
{
    if (nWhole == 0)
        return 0;
    // Below 2^57 the product cannot wrap; beyond, divide first (the loss is far below a percent).
    UINT64 nPercent = nPart < (1ull << 57) ? nPart * 100 / nWhole : nPart / nWhole * 100;
    // Example: 3 of 8 gives 300 / 8 = 37, truncated. A part larger than the whole can pass
    // INT_MAX, and the result is then clamped to it.
    return nPercent > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(nPercent);
}
