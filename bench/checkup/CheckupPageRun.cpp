#include "CheckupPageRun.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/DuiHandlerMain.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerLijitijian.h"
#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/PageControlFactories.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The window thread's hook sees each message before the window does.
Clock::time_point g_start;
Clock::time_point g_requestStart;
int g_nDepth = 0;
int g_nCode = 0;
CheckupRunProfile* g_pProfile = nullptr;
HWND g_hMain = nullptr;

void Note(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!g_pProfile)
        return;
    if (uMsg != WM_WORKER_REQUEST)
        return;
    ++g_pProfile->requests;
    if (g_nDepth++ == 0)
    {
        g_requestStart = Clock::now();
        g_nCode = static_cast<int>(wParam) & 63;
        ++g_pProfile->codeCount[g_nCode];
    }
    double now = MsSince(g_start);
    const int nCode = static_cast<int>(wParam) & 63;
    if (g_pProfile->codeFirstMs[nCode] == 0)
        g_pProfile->codeFirstMs[nCode] = now;
    g_pProfile->codeLastMs[nCode] = now;
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    switch (static_cast<int>(wParam))
    {
    case 1: g_pProfile->junkEndMs = now; break;
    case 21: ++g_pProfile->runItems; break;
    case 22: g_pProfile->bootEndMs = now; break;
    case 30: g_pProfile->leakEndMs = now; break;
    case 12:
        if (pBlock && pBlock->word3)
            g_pProfile->systemEndMs = now;
        break;
    case 17: g_pProfile->optimiseEndMs = now; break;
    default: break;
    }
}

LRESULT CALLBACK CallHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        const auto* p = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (p->hwnd == g_hMain)
            Note(p->message, p->wParam, p->lParam);
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

LRESULT CALLBACK ReturnHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION && g_pProfile)
    {
        const auto* p = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (p->hwnd == g_hMain && p->message == WM_WORKER_REQUEST && g_nDepth > 0 && --g_nDepth == 0)
        {
            double ms = MsSince(g_requestStart);
            g_pProfile->requestMs += ms;
            g_pProfile->codeMs[g_nCode] += ms;
        }
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

struct CheckupPageRun::Window
{
    CDlgBase* pDlg = nullptr;
    CControlBase* pPanel = nullptr;
    CDuiHandlerLijitijian* pPage = nullptr;
};

CheckupPageRun::CheckupPageRun() : m_window(new Window)
{
    ClearStartupFlags();
    CreateOptimiserClients();
    new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    CDlgBase* pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!pDlg)
        return;
    auto* pMain = new CDuiHandlerMain();
    pMain->SetDialog(pDlg);
    pMain->SetStartCommand(L"");
    pSystem->RegisterHandler(pDlg, pMain, CString(), FALSE);
    pDlg->Create();
    ShowWindow(pDlg->GetSafeHwnd(), SW_SHOW);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 500; Sleep(10))
        Pump();
    m_window->pDlg = pDlg;
    m_window->pPanel = pDlg->FindControl(L"tab.lijitijian");
    if (m_window->pPanel)
        m_window->pPage = dynamic_cast<CDuiHandlerLijitijian*>(m_window->pPanel->GetDuiHandler());
}

CheckupPageRun::~CheckupPageRun()
{
    if (DuiSystem::HasInstance())
        DuiSystem::ReleaseInstance();
    StopAndFreeOptimiserClients();
    ClearStartupFlags();
}

bool CheckupPageRun::Ok() const { return m_window->pPage != nullptr; }

double CheckupPageRun::RunCheckup(int& score, int& found, CheckupRunProfile& profile)
{
    CDuiHandlerLijitijian* pPage = m_window->pPage;
    profile = CheckupRunProfile();
    g_pProfile = &profile;
    g_hMain = m_window->pDlg->GetSafeHwnd();
    HHOOK hHook = SetWindowsHookExW(WH_CALLWNDPROC, &CallHook, nullptr, GetCurrentThreadId());
    HHOOK hReturn = SetWindowsHookExW(WH_CALLWNDPROCRET, &ReturnHook, nullptr, GetCurrentThreadId());
    g_nDepth = 0;
    Clock::time_point start = g_start = Clock::now();
    SendWorkerRequest(g_hMain, kRequestCheckup, nullptr, m_window->pPanel);
    while (pPage->GetState() != CDuiHandlerLijitijian::kChecked && MsSince(start) <= kRunBoundMs)
    {
        // Paint messages are what the pump takes; the requests of the engines' threads arrive
        // as sent messages, served inside the wait and the peek.
        MSG msg;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            Clock::time_point before = Clock::now();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (msg.message == WM_PAINT)
            {
                ++profile.paints;
                profile.paintMs += MsSince(before);
            }
        }
    }
    double ms = MsSince(start);
    if (hHook)
        UnhookWindowsHookEx(hHook);
    if (hReturn)
        UnhookWindowsHookEx(hReturn);
    g_pProfile = nullptr;
    if (pPage->GetState() != CDuiHandlerLijitijian::kChecked)
        return -1;
    score = pPage->Score().Score();
    found = pPage->Score().Found();
    return ms;
}

double CheckupPageRun::ScoreDrawMs()
{
    CDlgBase* pDlg = m_window->pDlg;
    std::vector<double> times;
    for (int i = 0; i < 51; ++i)
    {
        Clock::time_point start = Clock::now();
        CControlBase* pDigits[3] = {pDlg->FindControl(L"fenshubaiwei"), pDlg->FindControl(L"fenshushiwei"),
                                    pDlg->FindControl(L"fenshugewei")};
        if (!pDigits[0] || !pDigits[1] || !pDigits[2])
            return -1;
        for (CControlBase* pDigit : pDigits)
            pDigit->SetVisible(FALSE);
        for (int d = 1; d < 3; ++d)
        {
            pDigits[d]->SetAttribute(L"image", L".\\DARuvuRA\\skins\\morveltavrin\\0.png", FALSE);
            pDigits[d]->SetRect(pDigits[d]->GetRect());
            pDigits[d]->SetVisible(TRUE);
        }
        times.push_back(MsSince(start));
        Pump();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

namespace {

struct SendJob
{
    HWND hWnd;
    int n;
};

DWORD WINAPI SendNothing(LPVOID pArg)
{
    const auto* pJob = static_cast<const SendJob*>(pArg);
    for (int i = 0; i < pJob->n; ++i)
        SendMessageW(pJob->hWnd, WM_NULL, 0, 0);
    return 0;
}

}  // namespace

double CheckupPageRun::SendFloorMs(int n)
{
    SendJob job = {m_window->pDlg->GetSafeHwnd(), n};
    Clock::time_point start = Clock::now();
    HANDLE hThread = CreateThread(nullptr, 0, &SendNothing, &job, 0, nullptr);
    if (!hThread)
        return -1;
    while (MsgWaitForMultipleObjects(1, &hThread, FALSE, kRunBoundMs, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        Pump();
    double ms = MsSince(start);
    CloseHandle(hThread);
    return ms;
}
