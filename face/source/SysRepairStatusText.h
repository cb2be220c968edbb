#pragma once
// The two status lines of the system repair page ("XitongxiufuCheckTip" and
// "XitongxiufuCheckResult") and the button each page state shows, as pure functions of the page's
// values.
#include "platform/String.h"

enum SysRepairPageState
{
    kPageScanning = 0,
    kPageScanned = 1,
    kPageScanStopped = 2,
    kPageRepairing = 3,
    kPageRepaired = 4,
};

struct SysRepairStatusInput
{
    int nPageState = kPageScanning;
    int nCategory = 0;    // category of the running scan
    int nItemCount = 0;   // items listed
    int nProcessed = 0;   // marked rows the run has processed
    int nSucceeded = 0;   // of those, repaired
    CString strNextName;  // shown name of the item whose index is nProcessed (empty: none)
};

class CSysRepairStatusText
{
public:
    static CString CheckTip(const SysRepairStatusInput& in);
    static CString CheckResult(const SysRepairStatusInput& in);
    static CString CategoryText(int nCategory);
    // The one command button of a page state ("XitongxiufuTingzhi", ...); null for another state.
    static const wchar_t* StateButton(int nPageState);
    // Every command button, in the order they are switched off.
    static const wchar_t* const kStateButtons[5];
};
