#pragma once
// The figures and texts of the one-click clean page: the summary of an item row, of a category
// header and the two status texts of the page. Pure functions of the page's figures, so that every
// unit choice (KB, MB, GB) and every format is decided in one place.
//
// Sizes: an engine result carries 64-bit bytes. Each item's size becomes one KB figure, bytes / 1024
// as a double, divided before anything is narrowed; totals and selections are sums of those same
// figures, so a selection can never exceed its total and unticking everything gives exactly 0.
#include <windows.h>

#include "platform/String.h"

// The page's figures at one moment, as the status texts need them.
struct CleanStatusFigures
{
    int nState = 0;          // 0 scanning, 1 scanned, 2 cleaning, 3 cleaned
    double dTotalKb = 0;     // sum over every shown result
    double dSelectedKb = 0;  // sum over the selected results
    INT64 nSelectedFiles = 0;
    CString strScanningItem;  // name of the item being scanned; empty: none known
    CString strCurrentPath;   // the last file cleaned
    // What the engine reported at the end of the latest clean (type 6), when it has.
    bool bCleanReported = false;
    INT64 nFreedBytes = 0;
    INT64 nDeletedFiles = 0;
    int nSkippedFiles = 0;  // files the clean could not remove (held open by a program)
};

// A text and the part of it that is drawn in red (searched from the start of the text).
struct CleanMarkedText
{
    CString strText;
    CString strMark;
};

class CCleanTexts
{
public:
    static constexpr double kKbPerMb = 1024.0;
    static constexpr double kKbPerGb = 1048576.0;
    static constexpr INT64 kBytesPerMb = 1048576;

    // One item's size in KB, not truncated.
    static double ItemKb(INT64 nBytes);
    // "系统垃圾", "上网垃圾", "系统不常用的文件" or "游戏垃圾": these start ticked.
    static bool IsKnownCategory(const CString& strTitle);

    // "<title>：共<n>项 <size>" with the size in MB from 1,048,576 bytes on, else in KB; the size red.
    // With files in use left by the row's own clean, "  <n>个文件被占用" follows, red with the size.
    static CleanMarkedText ItemSummary(const CString& strTitle, INT64 nFiles, INT64 nBytes, int nFilesInUse = 0);
    // "共<n>项，<total>,已选中<selected> ", each figure in GB from 1,048,576 KB on, else in MB; the
    // selected figure (with its blank, so an equal total followed by a comma is not it) red.
    static CleanMarkedText CategorySummary(INT64 nFiles, double dSizeKb, double dSelectedKb);

    // "DiannaoqingliYijiansaomiaoCheckTip" and "DiannaoqingliYijiansaomiaoCheckResult" by state. A
    // clean that could not remove every file does not read as complete: it ended, and the result
    // names the files in use.
    static CString StatusTip(const CleanStatusFigures& figures);
    static CString StatusResult(const CleanStatusFigures& figures);

    // "%.2f" of the figure, never "-0.00".
    static CString Figure(double dValue);
};
