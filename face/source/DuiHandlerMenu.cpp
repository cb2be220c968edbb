/*
 * Sends each of the four menu items' button-up clicks to its own handler. Settings and the speed
 * ball are started as programs; the ball state and the upgrade are both requests to the guard
 * program, passed as command-line switches. The about item runs a modal dialog with a new
 * CDuiHandlerGuanyu. A launch that fails is only logged. Every handler answers 1 except the about
 * one, which returns whatever the dialog runner answers.
 */
#include "face/source/DuiHandlerMenu.h"

#include "face/source/DuiHandlerGuanyu.h"
#include "face/source/PopupDialogRunner.h"
#include "face/source/ProgramLauncher.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/OxLog.h"

namespace {

const char kModule[] = "菜单";
const char kSource[] = "face\\source\\DuiHandlerMenu";

const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerMenu", kModule, kSource, CDuiPageHandler::DispatchForm::A, 0, nullptr, nullptr};

// The line numbers this handler's operation-log lines carry: fixed numbers, not the lines of this
// file, so the log reads the same whatever becomes of the source.
enum MenuLogLine : int
{
    kInitLine = 40,
    kBallOnFailedLine = 160,
    kBallOffFailedLine = 164,
    kUpgradeFailedLine = 199,
};

const wchar_t kSettingsProgram[] = L"MorvelAnquanTavrinShezhi\\MorvelAnquanTavrinShezhi.exe";
const wchar_t kGuardProgram[] = L"Pelvox.exe";

}  // namespace

CDuiHandlerMenu::CDuiHandlerMenu() : CDuiPageHandler(kTraits, nullptr) {}

CDuiHandlerMenu::CDuiHandlerMenu(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerMenu::~CDuiHandlerMenu() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerMenu::Routes() const
{
    static const Route kRoutes[] = {
        On(L"item_shezhi", MSG_BUTTON_UP, &CDuiHandlerMenu::OnSettings),
        On(L"item_guanyu", MSG_BUTTON_UP, &CDuiHandlerMenu::OnAbout),
        On(L"item_jiasuqiu", MSG_BUTTON_UP, &CDuiHandlerMenu::OnSpeedBall),
        On(L"item_gengxin", MSG_BUTTON_UP, &CDuiHandlerMenu::OnUpgrade),
    };
    // Built on the first call from the function-local array, and then shared by every handler
    // instance of this class.
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerMenu::OnInit()
{
    OpenOperationLog();
    // Logged with the fixed kInitLine, not the source line, after OpenOperationLog has run.
    Info(kModule, "[%s(%d)] 菜单界面初始化", kSource, kInitLine);
}

LRESULT CDuiHandlerMenu::OnSettings(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // A failed launch goes to the framework's log, not to the operation log that the other items
    // write to.
    if (!CProgramLauncher::Launch(kSettingsProgram))
        DuiSystem::WriteLog(DUILOG_INFO, L"Open MorvelAnquanTavrinShezhi.exe failed");
    return 1;
}

LRESULT CDuiHandlerMenu::OnAbout(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Each click makes a fresh about handler and hands it to the runner together with this page's
    // dialog.
    return CPopupDialogRunner::Run(L"dlg_guanyu", m_pDlg, new CDuiHandlerGuanyu());
}

LRESULT CDuiHandlerMenu::OnSpeedBall(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Logical not maps 0 to 1 and every non-zero state to 0. From the starting state 1, the first
    // click sends "-ball 0".
    int nNewState = !m_nSpeedBallState;
    CString strParameters;
    strParameters.Format(L"-ball %d", nNewState);
    // The state is stored only after a successful launch. After a failure, the next click asks for
    // the same state again.
    if (CProgramLauncher::Launch(kGuardProgram, strParameters))
    {
        m_nSpeedBallState = nNewState;
    }
    else if (nNewState == 1)
    {
        // The failure line names the state that was asked for: on here, off in the branch below.
        Info(kModule, "[%s(%d)] 打开加速球失败", kSource, kBallOnFailedLine);
    }
    else
    {
        Info(kModule, "[%s(%d)] 关闭加速球失败", kSource, kBallOffFailedLine);
    }
    return 1;
}

LRESULT CDuiHandlerMenu::OnUpgrade(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (!CProgramLauncher::Launch(kGuardProgram, L"-upgrade"))
        Info(kModule, "[%s(%d)] 发送更新消息失败", kSource, kUpgradeFailedLine);
    return 1;
}
