// The clean-up pages' dispatch tables: which member each (control, message) reaches, and the one-click
// page's worker requests without a dialog or with a request that carries nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include "face/source/DuiHandlerDiannaoqingli.h"
#include "face/source/DuiHandlerDiannaoqingliyijianshaomiao.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/WorkerMessage.h"

namespace {

using Member = CDuiPageHandler::Member;
using Landing = CDuiHandlerDiannaoqingli;
using OneClick = CDuiHandlerDiannaoqingliyijianshaomiao;

// One expected row of a page's route table: the control name and message go to FindRoute, and
// expected is the member the found route must hold.
struct RouteCase
{
    const wchar_t* pszName;
    UINT uMsg;
    // Only the worker-event rows use this, to carry the request code; button and mouse rows pass
    // 0.
    WPARAM wParam;
    Member expected;  // null: no route
};

// Turns a handler of the page's own class into the base Member type, so each row can be compared
// with a route's pfnMember; it compiles only for handlers with this exact signature.
template <class T>
Member M(LRESULT (T::*pfn)(UINT, const CString&, UINT, WPARAM, LPARAM))
{
    return static_cast<Member>(pfn);
}

TEST(CleanPageRoutes, Landing)
{
    Landing page;
    // The feedback control is listed twice: it must answer the press, and its release must find
    // nothing.
    const RouteCase cases[] = {
        {L"DiannaoqingliYijianshaomiao", MSG_BUTTON_UP, 0, M(&Landing::OnStartOneClickScan)},
        {L"DiannaoqingliQinglilaji", MSG_BUTTON_UP, 0, M(&Landing::OnToggleCategory)},
        {L"DiannaoqingliQingliCookie", MSG_BUTTON_UP, 0, M(&Landing::OnToggleCategory)},
        {L"DiannaoqingliQingliCookieGouxuan", MSG_BUTTON_UP, 0, nullptr},         // the marks themselves do nothing
        {L"DiannaoqingliFankui", MSG_BUTTON_DOWN, 0, M(&Landing::OpenFeedback)},  // on the press, not the click
        {L"DiannaoqingliFankui", MSG_BUTTON_UP, 0, nullptr},
        {L"btnzhuyefanghu", MSG_BUTTON_UP, 0, M(&Landing::OpenHomePageProtection)},
        {L"DiannaoqingliGuanbi", MSG_BUTTON_UP, 0, M(&Landing::OnClose)},
        {L"QQ", MSG_MOUSE_MOVE, 0, M(&Landing::OnQQHover)},
        {L"QQ", MSG_MOUSE_LEAVE, 0, M(&Landing::OnQQLeave)},
        {L"anything", MSG_WORKER_EVENT, kRequestOneClickClean, nullptr},
    };
    // A row that finds no route is compared as null, so the rows that expect null also check that
    // nothing matches.
    for (const RouteCase& c : cases)
    {
        const CDuiPageHandler::Route* pRoute = page.FindRoute(c.pszName, c.uMsg, c.wParam);
        // The control name and message number label a failing row.
        EXPECT_EQ(pRoute ? pRoute->pfnMember : nullptr, c.expected) << CStringA(c.pszName).GetString() << " " << c.uMsg;
    }
}

TEST(CleanPageRoutes, OneClick)
{
    OneClick page;
    // The worker rows expect routes under an empty control name as well as under the tab name, so
    // these codes do not depend on which name comes with them.
    const RouteCase cases[] = {
        {L"qingli", MSG_BUTTON_UP, 0, M(&OneClick::OnRowClean)},
        {L"DiannaoqingliQuxiaoshaomiao", MSG_BUTTON_UP, 0, M(&OneClick::OnCancelScan)},
        {L"DiannaoqingliYijianqingli", MSG_BUTTON_UP, 0, M(&OneClick::OnCleanNow)},
        {L"txtDiannaoqingliChongxinshaomiao", MSG_BUTTON_UP, 0, M(&OneClick::OnRescan)},
        {L"DiannaoqingliChongxinshaomiao", MSG_BUTTON_UP, 0, M(&OneClick::OnRescan)},
        {L"DiannaoqingliYijiansaomiaoTreectrl", MSG_BUTTON_UP, 0, M(&OneClick::OnTreeClick)},
        {L"DiannaoqingliYijiansaomiaoTreectrl", MSG_CHECK_TOGGLED, 0, nullptr},  // each check toggled: only the release counts
        {L"DiannaoqingliGuanbi", MSG_BUTTON_UP, 0, M(&OneClick::OnClose)},       // the pump stops in the close's own step
        {L"tab.diannaoqingliyijianshaomiao", MSG_WORKER_EVENT, kTrashItemScanned, M(&OneClick::OnItemScannedRequest)},
        {L"", MSG_WORKER_EVENT, kRequestOneClickClean, M(&OneClick::OnStartRequest)},
        {L"", MSG_WORKER_EVENT, kTrashScanFinished, M(&OneClick::OnScanFinishedRequest)},
        {L"", MSG_WORKER_EVENT, kTrashItemCleaned, M(&OneClick::OnItemCleanedRequest)},
        {L"", MSG_WORKER_EVENT, kTrashFileCleaned, M(&OneClick::OnFileCleanedRequest)},
        {L"", MSG_WORKER_EVENT, kTrashCleanFinished, M(&OneClick::OnCleanFinishedRequest)},
        {L"", MSG_WORKER_EVENT, kTrashCounted, M(&OneClick::OnIgnoredRequest)},
        {L"", MSG_WORKER_EVENT, kTrashNotQueued4, M(&OneClick::OnIgnoredRequest)},
        {L"", MSG_WORKER_EVENT, kTrashResetBeforeClean, M(&OneClick::OnIgnoredRequest)},
        {L"", MSG_WORKER_EVENT, kTrashNotQueued7, M(&OneClick::OnIgnoredRequest)},
        {L"", MSG_WORKER_EVENT, kTrashResetBeforeScan, nullptr},  // no sender of this page has it
        {L"", MSG_WORKER_EVENT, kLeakRequestInstalled, nullptr},
        {L"QQ", MSG_BUTTON_UP, 0, M(&OneClick::OpenSupportChat)},
    };
    // The same check as the landing page's, run over the one-click page's rows.
    for (const RouteCase& c : cases)
    {
        const CDuiPageHandler::Route* pRoute = page.FindRoute(c.pszName, c.uMsg, c.wParam);
        EXPECT_EQ(pRoute ? pRoute->pfnMember : nullptr, c.expected) << CStringA(c.pszName).GetString() << " " << c.uMsg;
    }
}

// Requests that carry no record, and requests no page sends, are answered without touching anything;
// a page without a dialog or a task takes the engine's notifications all the same.
TEST(CleanPageRoutes, WorkerRequestsWithoutDataOrDialog)
{
    // A page with no dialog and no task behind it.
    OneClick page;
    // Two kinds of block: empty has no payload at all, and block points at a record with a run
    // serial of 1.
    WorkerMessageBlock empty = {};
    TrashCleanEventData data = {};
    data.runSerial = 1;
    WorkerMessageBlock block = {};
    block.payload = &data;
    // Each row is a request code, a block (none, an empty one or one with a record) and the
    // expected answer: 1 for codes the page routes and 0 for the two the route table has no route
    // for.
    const struct
    {
        int nCode;
        WorkerMessageBlock* pBlock;
        LRESULT expected;
    } cases[] = {
        {kTrashItemScanned, nullptr, 1},
        {kTrashItemScanned, &empty, 1},
        {kTrashScanFinished, &empty, 1},
        {kTrashFileCleaned, &empty, 1},
        {kTrashItemScanned, &block, 1},
        {kTrashItemCleaned, &block, 1},
        {kTrashFileCleaned, &block, 1},
        {kTrashCleanFinished, &block, 1},
        {kTrashScanFinished, &block, 1},
        {kTrashCounted, nullptr, 1},
        {kTrashNotQueued7, nullptr, 1},
        {kTrashResetBeforeScan, &block, 0},
        {kLeakRequestInstalled, &block, 0},
    };
    for (const auto& c : cases)
    {
        // The code travels in wParam and the block's address in lParam, so a missing block arrives
        // as 0.
        EXPECT_EQ(page.OnDuiMessage(0, L"tab.diannaoqingliyijianshaomiao", MSG_WORKER_EVENT, static_cast<WPARAM>(c.nCode),
                                    reinterpret_cast<LPARAM>(c.pBlock)),
                  c.expected)
            << c.nCode;
    }
    // Even a scanned-item request that carries a record leaves the count at zero.
    EXPECT_EQ(page.Session().ScannedCount(), 0);  // no scan of this page: nothing taken
    // With no scan done, the clean-now click still answers 1.
    EXPECT_EQ(page.OnDuiMessage(0, L"DiannaoqingliYijianqingli", MSG_BUTTON_UP, 0, 0), 1);
}

}  // namespace
