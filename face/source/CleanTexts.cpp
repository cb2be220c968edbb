/*
 * Turns the clean page's figures into its texts: byte counts become KB doubles, KB figures pick MB
 * or GB against fixed thresholds, and every number goes through Figure, so all print with two
 * decimals. The item and category summaries return the text together with its red part. The two
 * status texts switch on the state. Once cleaned, both call CleanedFigures and SkippedAny, so the
 * tip and the result always agree on the size, the file count and whether the clean reads as
 * complete.
 */
#include "face/source/CleanTexts.h"

namespace {

// GB starts at exactly 1,048,576 KB, so 1,048,575 KB stays in MB and prints as 1024.00MB.
bool InGb(double dKb) { return dKb >= CCleanTexts::kKbPerGb; }

// The figure in the unit it is shown in, with that unit ("GB" or "MB").
CString SizeWithUnit(double dKb, bool bGb)
{
    return CCleanTexts::Figure(bGb ? dKb / CCleanTexts::kKbPerGb : dKb / CCleanTexts::kKbPerMb) + (bGb ? L"GB" : L"MB");
}

// The state-3 figures: the selection, unless the engine reported less than that leaving the disk.
void CleanedFigures(const CleanStatusFigures& figures, double& dKb, INT64& nFiles)
{
    dKb = figures.dSelectedKb;
    nFiles = figures.nSelectedFiles;
    // Without an engine report, the selection stands as the cleaned amount.
    if (!figures.bCleanReported)
        return;
    double dFreedKb = CCleanTexts::ItemKb(figures.nFreedBytes);
    // Both figures are replaced together when either reported one is lower: selected 2048 KB and
    // 10 files, with 1,048,576 bytes freed and 10 files deleted, shows 1024 KB (1.00MB) and 10
    // files.
    if (dFreedKb < dKb || figures.nDeletedFiles < nFiles)
    {
        dKb = dFreedKb;
        nFiles = figures.nDeletedFiles;
    }
}

bool SkippedAny(const CleanStatusFigures& figures) { return figures.bCleanReported && figures.nSkippedFiles > 0; }

}  // namespace

// Zero or negative byte counts give 0; 1536 bytes give 1.5 KB.
double CCleanTexts::ItemKb(INT64 nBytes) { return nBytes > 0 ? static_cast<double>(nBytes) / 1024.0 : 0.0; }

bool CCleanTexts::IsKnownCategory(const CString& strTitle)
{
    // Each title must match the whole string exactly, including case.
    static const wchar_t* const kKnown[] = {L"系统垃圾", L"上网垃圾", L"系统不常用的文件", L"游戏垃圾"};
    for (const wchar_t* pszKnown : kKnown)
    {
        if (strTitle == pszKnown)
            return true;
    }
    return false;
}

// Zero, negative and NaN values all print as 0.00, because only a value above 0 reaches Format.
CString CCleanTexts::Figure(double dValue)
{
    CString strFigure;
    // Rounding a tiny negative residue would print "-0.00".
    strFigure.Format(L"%.2f", dValue > 0 ? dValue : 0.0);
    return strFigure;
}

CleanMarkedText CCleanTexts::ItemSummary(const CString& strTitle, INT64 nFiles, INT64 nBytes, int nFilesInUse)
{
    CleanMarkedText text;
    // Exactly 1,048,576 bytes already shows as 1.00MB, while 524,288 bytes shows as 512.00KB.
    if (nBytes >= kBytesPerMb)
        text.strMark = Figure(static_cast<double>(nBytes) / static_cast<double>(kBytesPerMb)) + L"MB";
    else
        text.strMark = Figure(ItemKb(nBytes)) + L"KB";
    // The in-use note is appended to the mark, so the red span covers both the size and the note,
    // and the text then embeds the whole mark.
    if (nFilesInUse > 0)
    {
        CString strInUse;
        strInUse.Format(L"  %d个文件被占用", nFilesInUse);
        text.strMark += strInUse;
    }
    text.strText.Format(L"%s：共%I64d项 %s", strTitle.GetString(), nFiles, text.strMark.GetString());
    return text;
}

CleanMarkedText CCleanTexts::CategorySummary(INT64 nFiles, double dSizeKb, double dSelectedKb)
{
    CleanMarkedText text;
    text.strMark = SizeWithUnit(dSelectedKb, InGb(dSelectedKb)) + L" ";
    CString strTotal = SizeWithUnit(dSizeKb, InGb(dSizeKb));
    text.strText.Format(L"共%I64d项，%s,已选中%s", nFiles, strTotal.GetString(), text.strMark.GetString());
    return text;
}

CString CCleanTexts::StatusTip(const CleanStatusFigures& figures)
{
    CString strTip;
    switch (figures.nState)
    {
    case 0:
        strTip = L"正在扫描";
        break;
    case 1:
    {
        bool bTotalGb = InGb(figures.dTotalKb);
        // The total picks its unit on its own, but the selection uses GB only when both figures
        // reach it: a total of 2,097,152 KB with 524,288 KB selected reads 2.00GB and 512.00MB.
        bool bSelectedGb = bTotalGb && InGb(figures.dSelectedKb);
        strTip.Format(L"共%s垃圾，已选中%s", SizeWithUnit(figures.dTotalKb, bTotalGb).GetString(),
                      SizeWithUnit(figures.dSelectedKb, bSelectedGb).GetString());
        break;
    }
    case 2:
    {
        // While cleaning, both figures share one unit, which is GB only when both reach 1,048,576
        // KB, so the same example reads 2048.00MB and 512.00MB.
        bool bGb = InGb(figures.dTotalKb) && InGb(figures.dSelectedKb);
        strTip.Format(L"共%s垃圾，已选中%s", SizeWithUnit(figures.dTotalKb, bGb).GetString(),
                      SizeWithUnit(figures.dSelectedKb, bGb).GetString());
        break;
    }
    default:
    {
        double dKb = 0;
        INT64 nFiles = 0;
        CleanedFigures(figures, dKb, nFiles);
        // Any skipped file switches the wording from complete to ended; the size is always given
        // in MB here, however large it is.
        strTip.Format(SkippedAny(figures) ? L"清理结束，共节省%sMB空间" : L"清理完成，共节省%sMB空间",
                      Figure(dKb / kKbPerMb).GetString());
        break;
    }
    }
    return strTip;
}

CString CCleanTexts::StatusResult(const CleanStatusFigures& figures)
{
    CString strResult;
    switch (figures.nState)
    {
    case 0:
        strResult.Format(L"正在扫描：%s",
                         figures.strScanningItem.IsEmpty() ? L"系统垃圾" : figures.strScanningItem.GetString());
        break;
    case 1:
    {
        // In the unit of the tip's selected figure.
        bool bSelectedGb = InGb(figures.dTotalKb) && InGb(figures.dSelectedKb);
        strResult.Format(L"已选%s，注册表0条", SizeWithUnit(figures.dSelectedKb, bSelectedGb).GetString());
        break;
    }
    case 2:
        strResult.Format(L"正在清理:%s", figures.strCurrentPath.GetString());
        break;
    default:
    {
        double dKb = 0;
        INT64 nFiles = 0;
        CleanedFigures(figures, dKb, nFiles);
        // Skipped files are named only when the engine has reported; the file count is the one
        // CleanedFigures chose.
        if (SkippedAny(figures))
            strResult.Format(L"本次清理掉%I64d个文件，%d个文件被占用，无法删除", nFiles, figures.nSkippedFiles);
        else
            strResult.Format(L"本次清理掉%I64d个文件，请保持清理习惯哦", nFiles);
        break;
    }
    }
    return strResult;
}
