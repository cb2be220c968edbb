// The clean-up pages' dispatch tables: which member each (control, message) reaches, and the one-click
// page's worker requests without a dialog or with a request that carries nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include "face/source/DuiHandlerDiannaoqingli.h"
#include "face/source/DuiHandlerDiannaoqingliyijianshaomiao.h"
#include "interfaces/WorkerMessage.h"

namespace {

using Member = CDuiPageHandler::Member;
using Landing = CDuiHandlerDiannaoqingli;
using OneClick = CDuiHandlerDiannaoqingliyijianshaomiao;

struct RouteCase
{
    const wchar_t* pszName;
    UINT uMsg;
    WPARAM wParam;
    Member expected;  // null: no route
};

template <class T>
Member M(LRESULT (T::*pfn)(UINT, const CString&, UINT, WPARAM, LPARAM))
{
    return static_cast<Member>(pfn);
}

TEST(CleanPageRoutes, Landing)
{
    Landing page;
    const RouteCase cases[] = {
        {L"DiannaoqingliYijianshaomiao", 2, 0, M(&Landing::OnStartOneClickScan)},
        {L"DiannaoqingliQinglilaji", 2, 0, M(&Landing::OnToggleCategory)},
        {L"DiannaoqingliQingliCookie", 2, 0, M(&Landing::OnToggleCategory)},
        {L"DiannaoqingliQingliCookieGouxuan", 2, 0, nullptr},       // the marks themselves do nothing
        {L"DiannaoqingliFankui", 1, 0, M(&Landing::OpenFeedback)},  // on the press, not the click
        {L"DiannaoqingliFankui", 2, 0, nullptr},
        {L"btnzhuyefanghu", 2, 0, M(&Landing::OpenHomePageProtection)},
        {L"DiannaoqingliGuanbi", 2, 0, M(&Landing::OnClose)},
        {L"QQ", 7, 0, M(&Landing::OnQQHover)},
        {L"QQ", 8, 0, M(&Landing::OnQQLeave)},
        {L"anything", 16, 10, nullptr},
    };
    for (const RouteCase& c : cases)
    {
        const CDuiPageHandler::Route* pRoute = page.FindRoute(c.pszName, c.uMsg, c.wParam);
        EXPECT_EQ(pRoute ? pRoute->pfnMember : nullptr, c.expected) << CStringA(c.pszName).GetString() << " " << c.uMsg;
    }
}

TEST(CleanPageRoutes, OneClick)
{
    OneClick page;
    const RouteCase cases[] = {
        {L"qingli", 2, 0, M(&OneClick::OnRowClean)},
        {L"DiannaoqingliQuxiaoshaomiao", 2, 0, M(&OneClick::OnCancelScan)},
        {L"DiannaoqingliYijianqingli", 2, 0, M(&OneClick::OnCleanNow)},
        {L"txtDiannaoqingliChongxinshaomiao", 2, 0, M(&OneClick::OnRescan)},
        {L"DiannaoqingliChongxinshaomiao", 2, 0, M(&OneClick::OnRescan)},
        {L"DiannaoqingliYijiansaomiaoTreectrl", 2, 0, M(&OneClick::OnTreeClick)},
        {L"DiannaoqingliYijiansaomiaoTreectrl", 4, 0, nullptr},     // each check toggled: only the release counts
        {L"DiannaoqingliGuanbi", 2, 0, M(&OneClick::OnClosePage)},  // the pump stops first
        {L"tab.diannaoqingliyijianshaomiao", 16, 3, M(&OneClick::OnWorkerEvent)},
        {L"", 16, 10, M(&OneClick::OnWorkerEvent)},
        {L"QQ", 2, 0, M(&OneClick::OpenSupportChat)},
    };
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
    OneClick page;
    WorkerMessageBlock empty = {};
    TrashCleanEventData data = {};
    data.runSerial = 1;
    WorkerMessageBlock block = {};
    block.payload = &data;
    const struct
    {
        int nCode;
        WorkerMessageBlock* pBlock;
        LRESULT expected;
    } cases[] = {
        {3, nullptr, 1},
        {3, &empty, 1},
        {1, &empty, 1},
        {9, &empty, 1},
        {3, &block, 1},
        {8, &block, 1},
        {9, &block, 1},
        {6, &block, 1},
        {1, &block, 1},
        {2, nullptr, 1},
        {7, nullptr, 1},
        {0, &block, 0},
        {36, &block, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(page.OnDuiMessage(0, L"tab.diannaoqingliyijianshaomiao", 16, static_cast<WPARAM>(c.nCode),
                                    reinterpret_cast<LPARAM>(c.pBlock)),
                  c.expected)
            << c.nCode;
    }
    EXPECT_EQ(page.Session().ScannedCount(), 0);  // no scan of this page: nothing taken
    EXPECT_EQ(page.OnDuiMessage(0, L"DiannaoqingliYijianqingli", 2, 0, 0), 1);
}

}  // namespace
