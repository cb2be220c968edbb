/*
 * Drives the computer-clean page. A route table maps control names and messages to handlers, the
 * six category buttons share one toggle, and each category keeps a flag in m_nFlags at the same
 * index as its row in kCategories. Toggling swaps the category's ticked and unticked images,
 * derives the flag from them and rewrites the selection-count tip. The one-click button switches
 * the main tab, marks the one-click clean as started in a shared global, refreshes every flag from
 * the ticked images and hands the flags to the one-click page.
 */
#include "face/source/DuiHandlerDiannaoqingli.h"

#include "shell/ShellGlobals.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "interfaces/OxLog.h"

namespace {

const char kModule[] = "电脑清理";
const char kSource[] = "face\\source\\DuiHandlerDiannaoqingli";

const CDuiPageHandler::PageTraits kTraits = {L"CDuiHandlerDiannaoqingli", kModule, kSource,
                                             CDuiPageHandler::DispatchForm::A, 0, L"QQnumber_diannaoqingli2",
                                             nullptr};

const wchar_t kSelectionTip[] = L"DiannaoqingliCheckTip1";
const wchar_t kOneClickPanel[] = L"tab.diannaoqingliyijianshaomiao";
const int kOneClickPage = 8;

}  // namespace

// Each row names the category's button, its ticked image and its unticked image; the row index is
// the flag index that every method here uses.
const CDuiHandlerDiannaoqingli::Category CDuiHandlerDiannaoqingli::kCategories[kCategoryCount] = {
    {L"DiannaoqingliQinglilaji", L"DiannaoqingliQinglilajiGouxuan", L"DiannaoqingliQinglilajiWeigouxuan"},
    {L"DiannaoqingliQinglihenji", L"DiannaoqingliQinglihenjiGouxuan", L"DiannaoqingliQinglihenjiWeigouxuan"},
    {L"DiannaoqingliQinglizhucebiao", L"DiannaoqingliQinglizhucebiaoGouxuan",
     L"DiannaoqingliQinglizhucebiaoWeigouxuan"},
    {L"DiannaoqingliQinglichajian", L"DiannaoqingliQinglichajianGouxuan", L"DiannaoqingliQinglichajianWeigouxuan"},
    {L"DiannaoqingliQingliruanjian", L"DiannaoqingliQingliruanjianGouxuan", L"DiannaoqingliQingliruanjianWeigouxuan"},
    {L"DiannaoqingliQingliCookie", L"DiannaoqingliQingliCookieGouxuan", L"DiannaoqingliQingliCookieWeigouxuan"},
};

CDuiHandlerDiannaoqingli::CDuiHandlerDiannaoqingli() : CDuiHandlerDiannaoqingli(nullptr) {}

CDuiHandlerDiannaoqingli::CDuiHandlerDiannaoqingli(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerDiannaoqingli::~CDuiHandlerDiannaoqingli() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerDiannaoqingli::Routes() const
{
    // Routes match on control name and message: all six category buttons reach OnToggleCategory,
    // which tells them apart by name, and the QQ control has separate routes for click, hover and
    // leave. The feedback route fires on button down, the others on button up.
    static const Route kRoutes[] = {
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::LaunchSoftwareManager),
        On(L"DiannaoqingliYijianshaomiao", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnStartOneClickScan),
        On(kCategories[0].pszButton, MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnToggleCategory),
        On(kCategories[1].pszButton, MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnToggleCategory),
        On(kCategories[2].pszButton, MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnToggleCategory),
        On(kCategories[3].pszButton, MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnToggleCategory),
        On(kCategories[4].pszButton, MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnToggleCategory),
        On(kCategories[5].pszButton, MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnToggleCategory),
        On(L"DiannaoqingliFankui", MSG_BUTTON_DOWN, &CDuiHandlerDiannaoqingli::OpenFeedback),
        On(L"DiannaoqingliZuixiaohua", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnMinimize),
        On(L"DiannaoqingliGuanbi", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &CDuiHandlerDiannaoqingli::OpenSupportChat),
        On(L"QQ", MSG_MOUSE_MOVE, &CDuiHandlerDiannaoqingli::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &CDuiHandlerDiannaoqingli::OnQQLeave),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerDiannaoqingli::OnInit()
{
    ShowSupportQQ();
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 电脑清理界面初始化", kSource, __LINE__);
}

LRESULT CDuiHandlerDiannaoqingli::OnToggleCategory(UINT, const CString& strName, UINT, WPARAM, LPARAM)
{
    // A name that matches no category button changes nothing and is still reported as handled.
    for (int i = 0; i < kCategoryCount; ++i)
    {
        if (strName == kCategories[i].pszButton)
        {
            ToggleCategory(i);
            break;
        }
    }
    return 1;
}

void CDuiHandlerDiannaoqingli::ToggleCategory(int nCategory)
{
    // nCategory must lie between 0 and kCategoryCount - 1; OnToggleCategory passes only an index
    // it has found.
    CControlBase* pTicked = FindDlgControl(kCategories[nCategory].pszTicked);
    CControlBase* pUnticked = FindDlgControl(kCategories[nCategory].pszUnticked);
    if (pTicked)
        pTicked->SetVisible(!pTicked->GetVisible());
    // For example, if the ticked image was shown and the unticked one hidden before the click, the
    // unticked image is now shown, so the flag becomes 0.
    if (pUnticked)
        pUnticked->SetVisible(!pUnticked->GetVisible());
    // The unticked image decides: the skin shows exactly one image of each pair. Without it the
    // ticked image does, and without either the flag simply flips.
    if (pUnticked)
        m_nFlags[nCategory] = pUnticked->GetVisible() ? 0 : 1;
    else if (pTicked)
        m_nFlags[nCategory] = pTicked->GetVisible() ? 1 : 0;
    else
        m_nFlags[nCategory] = m_nFlags[nCategory] ? 0 : 1;
    // The tip is rewritten after every toggle so that its count follows the flags.
    UpdateSelectionTip();
}

void CDuiHandlerDiannaoqingli::UpdateSelectionTip()
{
    int nTicked = 0;
    // Counts the nonzero flags: flags 1,0,1,1,0,0 give 已选择3项清理类型.
    for (int nFlag : m_nFlags)
        nTicked += nFlag ? 1 : 0;
    auto* pTip = dynamic_cast<CControlBaseFont*>(FindDlgControl(kSelectionTip));
    // Without the tip control, or when that control is not a font control, the flags still change
    // but no text is shown.
    if (!pTip)
        return;
    CString strTip;
    strTip.Format(L"已选择%d项清理类型", nTicked);
    pTip->SetTitle(strTip);
}

LRESULT CDuiHandlerDiannaoqingli::OnStartOneClickScan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Switching the tab, setting the shared flag and refreshing the flags all happen before the
    // request, which is the last step before returning.
    SelectMainTab(kOneClickPage);
    // From now on the main handler turns the clean-up tab into the one-click page.
    ::InterlockedExchange(&g_bOneClickCleanStarted, 1);
    // Flags are read again from the ticked images, so the request carries what is drawn; a
    // category without a ticked image keeps its earlier flag.
    for (int i = 0; i < kCategoryCount; ++i)
    {
        if (CControlBase* pTicked = FindDlgControl(kCategories[i].pszTicked))
            m_nFlags[i] = pTicked->GetVisible() ? 1 : 0;
    }
    // Returns once the one-click page has set up its engine and started its scan.
    SendPageRequest(kRequestOneClickClean, kOneClickPanel, m_nFlags);
    return 1;
}
