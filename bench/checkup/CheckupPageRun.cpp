/*
 * Builds the program's main dialog with its main handler and pages, then times check-up runs on
 * it. For a run, TimedMainWindow swaps in TimedMainProc, which notes each worker request's arrival
 * and return into the shared globals and the current CheckupRunProfile. RunCheckup must set
 * g_start after the wrapper is in place and before sending request 24, because every recorded time
 * counts from g_start. The loop then serves messages until the page reports kChecked or
 * kRunBoundMs passes. ScoreDrawMs and SendFloorMs measure reference costs on the same window
 * afterwards.
 */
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

// Drains the queue without waiting, so it returns at once when nothing is queued.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The main window's procedure is wrapped for the run: each request is timed where the window takes
// it. Message hooks would see the same, but under Wine every hooked message goes through the server
// on top of its own round trip, a cost the program itself never pays.
Clock::time_point g_start;
// These globals are written only by TimedMainWindow and the two Note functions. g_nDepth counts
// requests whose handling is still on the stack, so a request served inside another is counted but
// not timed on its own.
Clock::time_point g_requestStart;
int g_nDepth = 0;
int g_nCode = 0;
CheckupRunProfile* g_pProfile = nullptr;
WNDPROC g_pfnMainProc = nullptr;
CDuiHandlerLijitijian* g_pPage = nullptr;
// When the page's handling of request 17 returned with the run checked: the end of A.
double g_endMs = -1;

// The code is masked to 0..63 to index the per-code arrays, so wParam 65 lands on slot 1. The
// switch uses the unmasked value. A codeFirstMs of zero is taken as not yet set. Code 12 marks the
// system stage's end only when its block is present and word3 is non-zero.
void NoteArrival(WPARAM wParam, LPARAM lParam)
{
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

// Time is added only when the outermost request returns, and it goes to the code of that outermost
// arrival, so nested time is counted once. The end of A is taken once: at the first return of
// request 17 that finds the page checked.
void NoteReturn(WPARAM wParam)
{
    if (g_nDepth > 0 && --g_nDepth == 0)
    {
        double ms = MsSince(g_requestStart);
        g_pProfile->requestMs += ms;
        g_pProfile->codeMs[g_nCode] += ms;
    }
    if (static_cast<int>(wParam) == 17 && g_endMs < 0 && g_pPage->GetState() == CDuiHandlerLijitijian::kChecked)
        g_endMs = MsSince(g_start);
}

// Other messages, and every message while no profile is set, go straight to the original
// procedure.
LRESULT CALLBACK TimedMainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_WORKER_REQUEST || !g_pProfile)
        return CallWindowProcW(g_pfnMainProc, hWnd, uMsg, wParam, lParam);
    NoteArrival(wParam, lParam);
    LRESULT result = CallWindowProcW(g_pfnMainProc, hWnd, uMsg, wParam, lParam);
    NoteReturn(wParam);
    return result;
}

// The wrapper for one run, taken off again only while it is still the outermost procedure.
class TimedMainWindow
{
public:
    // The globals are reset before the swap, because the first request may arrive during the send
    // that follows. SetWindowLongPtrW returns the previous procedure, which the wrapper then calls
    // through.
    TimedMainWindow(HWND hWnd, CDuiHandlerLijitijian* pPage, CheckupRunProfile& profile) : m_hWnd(hWnd)
    {
        g_pProfile = &profile;
        g_pPage = pPage;
        g_nDepth = 0;
        g_endMs = -1;
        g_pfnMainProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedMainProc)));
    }
    // If another procedure was installed on top of the wrapper, it is left in place so that it is
    // not cut off. A null profile then makes the wrapper pass everything through.
    ~TimedMainWindow()
    {
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &TimedMainProc)
            SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pfnMainProc));
        g_pProfile = nullptr;
    }
    TimedMainWindow(const TimedMainWindow&) = delete;
    TimedMainWindow& operator=(const TimedMainWindow&) = delete;

private:
    HWND m_hWnd;
};

}  // namespace

struct CheckupPageRun::Window
{
    CDlgBase* pDlg = nullptr;
    CControlBase* pPanel = nullptr;
    CDuiHandlerLijitijian* pPage = nullptr;
};

// The framework instance and page factories must exist before the dialog is built from XML. Half a
// second of pumping lets the start-up messages settle. If any step fails, pPage stays null and
// Ok() is false.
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

// The inner scope removes the wrapper before the page's state and score are read.
double CheckupPageRun::RunCheckup(int& score, int& found, CheckupRunProfile& profile)
{
    CDuiHandlerLijitijian* pPage = m_window->pPage;
    profile = CheckupRunProfile();
    HWND hMain = m_window->pDlg->GetSafeHwnd();
    double ms = -1;
    {
        TimedMainWindow timed(hMain, pPage, profile);
        Clock::time_point start = g_start = Clock::now();
        SendWorkerRequest(hMain, kRequestCheckup, nullptr, m_window->pPanel);
        // The program's own loop sleeps in GetMessage until something arrives; so does this one.
        // The engines' threads send their requests, which are served inside the peek; the wait's
        // limit only lets the bound be looked at.
        for (;;)
        {
            MSG msg;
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
            // The state is checked only after the queue is drained. The 50 ms wait limit makes
            // sure the bound is looked at even when no messages arrive.
            if (pPage->GetState() == CDuiHandlerLijitijian::kChecked || MsSince(start) > kRunBoundMs)
                break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        // This stays -1 if request 17 never returned with the page checked, even when the loop
        // ended on the state.
        ms = g_endMs;
    }
    if (pPage->GetState() != CDuiHandlerLijitijian::kChecked || ms < 0)
        return -1;
    score = pPage->Score().Score();
    found = pPage->Score().Found();
    return ms;
}

double CheckupPageRun::ScoreDrawMs()
{
    CDlgBase* pDlg = m_window->pDlg;
    std::vector<double> times;
    // With 51 samples, the median is index 25. Pump runs after the timer is read, so the repaint
    // it triggers is not counted.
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

// Messages sent from another thread are served only while this thread pumps. The wait returns
// WAIT_OBJECT_0 + 1 when input arrives and WAIT_OBJECT_0 when the thread ends. The loop stops on
// any result other than input.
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
