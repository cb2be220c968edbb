/*
 * Builds the repair page's two status lines and picks its command button from a
 * SysRepairStatusInput. Each function reads only its arguments, so the page can call them again
 * after any change. kStateButtons is indexed by page state, from kPageScanning (0) to
 * kPageRepaired (4).
 */
#include "face/source/SysRepairStatusText.h"

const wchar_t* const CSysRepairStatusText::kStateButtons[5] = {
    L"XitongxiufuTingzhi", L"XitongxiufuLijixiufu", L"XitongxiufuChongxinshaomiao", L"XitongxiufuQuxiao",
    L"XitongxiufuJixuxiufu"};

CString CSysRepairStatusText::CategoryText(int nCategory)
{
    switch (nCategory)
    {
    case 0:
        return L"正在扫描：主页设置、主页修复";
    case 1:
        return L"正在扫描：浏览器插件、ActiveX";
    case 2:
        return L"正在扫描：桌面快捷方式、开始菜单";
    case 3:
        return L"正在扫描：文件关联";
    case 4:
        return L"正在扫描：资源管理器组件";
    default:
        return CString();
    }
}

CString CSysRepairStatusText::CheckTip(const SysRepairStatusInput& in)
{
    switch (in.nPageState)
    {
    case kPageScanning:
    case kPageScanned:
        return L"系统修复";
    case kPageScanStopped:
        return L"扫描已终止";
    case kPageRepairing:
    case kPageRepaired:
        // The repairing tip differs from the scanning one only by its leading space.
        return L" 系统修复";
    default:
        return CString();
    }
}

CString CSysRepairStatusText::CheckResult(const SysRepairStatusInput& in)
{
    CString strText;
    switch (in.nPageState)
    {
    case kPageScanning:
        return CategoryText(in.nCategory);
    case kPageScanned:
        strText.Format(L"扫描完成，共发现%d个可选修复项目", in.nItemCount);
        return strText;
    case kPageScanStopped:
        strText.Format(L"扫描已终止，共发现%d个可选修复项目，建议重新扫描", in.nItemCount);
        return strText;
    case kPageRepairing:
        // The line is empty once every listed row is processed or when no next name is given:
        // nProcessed 3 with nItemCount 3 shows nothing.
        if (in.nProcessed >= in.nItemCount || in.strNextName.IsEmpty())
            return CString();
        strText.Format(L"正在检测并修复：%s", in.strNextName.GetString());
        return strText;
    case kPageRepaired:
        // For example, 5 processed with 3 succeeded gives "修复完成，成功修复3项，2项未能修复". With 3 processed
        // and 3 succeeded, no failed part is added.
        strText.Format(L"修复完成，成功修复%d项", in.nSucceeded);
        // The rows that failed say so themselves; the line does not let their count pass for done.
        if (in.nProcessed > in.nSucceeded)
        {
            CString strFailed;
            strFailed.Format(L"，%d项未能修复", in.nProcessed - in.nSucceeded);
            strText += strFailed;
        }
        return strText;
    default:
        return CString();
    }
}

const wchar_t* CSysRepairStatusText::StateButton(int nPageState)
{
    // A state outside 0 to 4, such as -1 or 5, yields null rather than reading past the table.
    return nPageState >= 0 && nPageState < 5 ? kStateButtons[nPageState] : nullptr;
}
