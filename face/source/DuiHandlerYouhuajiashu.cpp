/*
 * Drives the optimisation landing page. A static table routes button presses by control name, and
 * each of the four category buttons flips its pair of marks. The one-click button, or a worker
 * request, copies which checked marks are visible into m_flags, switches the main tab to the scan
 * page and asks that page's handler to begin a scan. The handler is reached through the scan panel
 * control. If the panel or its handler cannot be found, or the handler refuses, a log line is the
 * only result. The global one-click flag is set in every case.
 */
#include "face/source/DuiHandlerYouhuajiashu.h"

#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerYouhuajiashuyijianshaomiao.h"
#include "framework/DlgBase.h"
#include "framework/ControlBaseFont.h"
#include "interfaces/OxLog.h"

namespace {

const char kModule[] = "优化加速";
const char kSource[] = "face\\source\\DuiHandlerYouhuajiashu";
// Tab index handed to SelectMainTab before the scan starts, so the scan page is shown even when
// the scan itself is refused.
const int kScanPage = 7;

// Shared by both constructors through delegation; the base class receives these traits together
// with the dialog.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerYouhuajiashu",
    kModule,
    kSource,
    CDuiPageHandler::DispatchForm::B,
    1,
    L"QQnumber_youhuajiashu2",
    nullptr,
};

}  // namespace

// The order fixes the flag index: entry i's checked mark decides m_flags[i] in OneClickScan, so
// the third entry feeds m_flags[2] and the scan page's third flag.
const CDuiHandlerYouhuajiashu::Category CDuiHandlerYouhuajiashu::kCategories[4] = {
    {L"YouhuajiashuKaijijiashu", L"YouhuajiashuKaijijiashuGouxuan", L"YouhuajiashuKaijijiashuWeigouxuan"},
    {L"YouhuajiashuXitongjiashu", L"YouhuajiashuXitongjiashuGouxuan", L"YouhuajiashuXitongjiashuWeigouxuan"},
    {L"YouhuajiashuWangluojiashu", L"YouhuajiashuWangluojiashuGouxuan", L"YouhuajiashuWangluojiashuWeigouxuan"},
    {L"YouhuajiashuYingpanjiashu", L"YouhuajiashuYingpanjiashuGouxuan", L"YouhuajiashuYingpanjiashuWeigouxuan"},
};

// Delegates with a null dialog, so both constructors share the same traits.
CDuiHandlerYouhuajiashu::CDuiHandlerYouhuajiashu() : CDuiHandlerYouhuajiashu(nullptr) {}

CDuiHandlerYouhuajiashu::CDuiHandlerYouhuajiashu(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerYouhuajiashu::~CDuiHandlerYouhuajiashu() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerYouhuajiashu::Routes() const
{
    using H = CDuiHandlerYouhuajiashu;
    // The four category buttons share one handler, which tells them apart by the control name it
    // receives; "QQ" appears three times because press, hover and leave each need a route.
    static const Route kRoutes[] = {
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &H::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &H::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &H::LaunchSoftwareManager),
        On(L"YouhuajiashuYijianshaomiao1", MSG_BUTTON_UP, &H::OnOneClickButton),
        On(L"YouhuajiashuKaijijiashu", MSG_BUTTON_UP, &H::OnCategoryButton),
        On(L"YouhuajiashuXitongjiashu", MSG_BUTTON_UP, &H::OnCategoryButton),
        On(L"YouhuajiashuWangluojiashu", MSG_BUTTON_UP, &H::OnCategoryButton),
        On(L"YouhuajiashuYingpanjiashu", MSG_BUTTON_UP, &H::OnCategoryButton),
        On(L"YouhuajiashuFankui", MSG_BUTTON_UP, &H::OpenFeedback),
        On(L"YouhuajiashuZuixiaohua", MSG_BUTTON_UP, &H::OnMinimize),
        On(L"YouhuajiashuGuanbi", MSG_BUTTON_UP, &H::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &H::OpenSupportChat),
        On(L"QQ", MSG_MOUSE_MOVE, &H::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &H::OnQQLeave),
        OnWorker(kRequestOneClickOptimise, &H::OnOneClickRequest),
    };
    // Built once on the first call and shared by every instance, since the routes hold member
    // pointers, not object state.
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerYouhuajiashu::OnInit()
{
    // Each text is set only if a control with that name exists and derives from CControlBaseFont;
    // otherwise it is skipped.
    if (auto* pTip = dynamic_cast<CControlBaseFont*>(FindDlgControl(L"YouhuajiashuCheckTip1")))
        pTip->SetTitle(L"优化加速");
    if (auto* pResult = dynamic_cast<CControlBaseFont*>(FindDlgControl(L"YouhuajiashuCheckResult1")))
        pResult->SetTitle(L"一键优化，全面提升电脑开机速度、系统速度、上网速度、硬盘速度");
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 优化加速初始化", kSource, __LINE__);
    ShowSupportQQ();
}

LRESULT CDuiHandlerYouhuajiashu::OnOneClickButton(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Info(kModule, "[%s(%d)] OnDuiMsgLButtonYouhuajiashuYijianshaomiao", kSource, __LINE__);
    OneClickScan();
    return 1;
}

// A worker request takes the same path as the button, so a scan started from elsewhere honours the
// same marks.
LRESULT CDuiHandlerYouhuajiashu::OnOneClickRequest(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    OneClickScan();
    return 1;
}

LRESULT CDuiHandlerYouhuajiashu::OnCategoryButton(UINT, const CString& strName, UINT, WPARAM, LPARAM)
{
    ToggleCategory(strName);
    return 1;
}

void CDuiHandlerYouhuajiashu::ToggleCategory(const CString& strButton)
{
    for (const Category& category : kCategories)
    {
        // A name that matches no entry changes nothing; the loop does not stop at a match, so a
        // duplicated button name would flip twice.
        if (strButton != category.pszButton)
            continue;
        for (const wchar_t* pszMark : {category.pszChecked, category.pszUnchecked})
        {
            // Both marks are flipped rather than set, so a pair that starts opposite stays
            // opposite; if one mark is missing, the other still flips alone.
            if (CControlBase* pMark = FindDlgControl(pszMark))
                pMark->SetVisible(!pMark->GetVisible());
        }
    }
}

void CDuiHandlerYouhuajiashu::OneClickScan()
{
    Info(kModule, "[%s(%d)] *********一键扫描开始", kSource, __LINE__);
    SelectMainTab(kScanPage);
    for (int i = 0; i < 4; ++i)
    {
        // A flag read in an earlier call survives when the mark cannot be found now.
        if (CControlBase* pMark = FindDlgControl(kCategories[i].pszChecked))
            m_flags[i] = pMark->GetVisible() ? 1 : 0;
    }
    // The scan page owns the scan: it starts afresh (or refuses while its acceleration or an earlier
    // scan is still running) and sets the client up.
    CControlBase* pPanel = FindDlgControl(CDuiHandlerYouhuajiashuyijianshaomiao::kPanel);
    // dynamic_cast yields null when the panel's handler is of another type, which is then treated
    // as a refused scan.
    auto* pScanPage = pPanel ? dynamic_cast<CDuiHandlerYouhuajiashuyijianshaomiao*>(pPanel->GetDuiHandler()) : nullptr;
    if (!pScanPage || !pScanPage->BeginScan(m_flags))
        Info(kModule, "[%s(%d)] 一键扫描未开始", kSource, __LINE__);
    ::InterlockedExchange(&g_bOneClickOptimiseStarted, 1);
}
