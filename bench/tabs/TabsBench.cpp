// The product page bar in a 900 x 600 dialog whose first two pages hold 300 controls each, timed in
// one run (medians of 50): (a) a warm paint of the whole dialog, (b) one paint of a slide step, (c)
// the strip's paint after a hover change, (d) the strip's paint after its state copies were marked
// stale; then ten slides driven by the dialog's own 30 ms tick, with their ticks, composed frames and
// wall time. Run it on a display (Xvfb): DISPLAY=:n wine64 bench_tabs.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"
#include "pagecontrols/PageControlFactories.h"

namespace {

// Each of the cases (a) to (d) collects this many timings. With 50 of them, Median returns sorted
// element 25, the upper of the two middle values.
const int kSamples = 50;
const int kWidth = 900;
const int kHeight = 600;
// This is the same width as tab-width="120" in DialogXml. rcStrip spans x 0 to 120 over the full
// height, so cases (c) and (d) invalidate the strip alone.
const int kStripWidth = 120;
// This mirrors animate-count="10" in DialogXml. The slide aim derives from it: 1.3 x 10 x 30 ms =
// 390 ms.
const int kAnimateCount = 10;

// Every control gets one call per animation tick of its dialog.
class TickProbe : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"tickprobe";
    TickProbe(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}
    // Only the exact tag matches, and a null name never does. The dialog XML's <tickprobe> element
    // uses the same tag.
    BOOL IsClass(LPCWSTR lpszName) const override { return lpszName && wcscmp(lpszName, kClassTag) == 0; }
    LPCWSTR GetClassName() const override { return kClassTag; }
    // The count is static, so it is shared by all instances. RunBench reads it before and after
    // each slide and takes the difference as that slide's ticks.
    BOOL OnTimerTick() override
    {
        ++ticks;
        return FALSE;
    }
    static int ticks;
};
int TickProbe::ticks = 0;

// A hook procedure gets no context pointer, so PaintHook leaves the window and the bar here for
// CountPaints to read.
HWND g_hPaintTarget = nullptr;
const CDuiTabCtrlBase* g_pSlidingBar = nullptr;
int g_nPaints = 0;

// Counts the paints that compose a slide frame: those taken while the bar's slide runs.
LRESULT CALLBACK CountPaints(int nCode, WPARAM wParam, LPARAM lParam)
{
    const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
    // With WH_GETMESSAGE, wParam is PM_REMOVE only when the message leaves the queue. A WM_PAINT
    // that is peeked and left is therefore not counted twice. The IsSliding test drops the plain
    // paint that follows a slide's last step.
    if (nCode == HC_ACTION && wParam == PM_REMOVE && pMsg->message == WM_PAINT && pMsg->hwnd == g_hPaintTarget &&
        g_pSlidingBar && g_pSlidingBar->IsSliding())
        ++g_nPaints;
    // The message is passed on so that any other hook on this thread still sees it.
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

class PaintHook
{
public:
    // The globals are set before the hook is installed, so the first message it sees already has
    // them. The hook is bound to the current thread only, whose queue PumpFor drains.
    PaintHook(HWND hWnd, const CDuiTabCtrlBase* pBar)
    {
        g_hPaintTarget = hWnd;
        g_pSlidingBar = pBar;
        m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, CountPaints, nullptr, ::GetCurrentThreadId());
    }
    ~PaintHook()
    {
        if (m_hHook)
            ::UnhookWindowsHookEx(m_hHook);
        // With the bar pointer cleared, CountPaints counts nothing after the hook's scope ends.
        g_pSlidingBar = nullptr;
    }
    // Copying is deleted so the hook is removed exactly once.
    PaintHook(const PaintHook&) = delete;
    PaintHook& operator=(const PaintHook&) = delete;

private:
    HHOOK m_hHook = nullptr;
};

using bench::NowMs;

// The vector is taken by value, so sorting does not reorder the caller's samples. An empty set
// yields 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// This runs the message loop for up to dwMs milliseconds, or until `done` returns true.
void PumpFor(DWORD dwMs, const std::function<bool()>& done = nullptr)
{
    DWORD dwEnd = ::GetTickCount() + dwMs;
    // The difference is cast to a signed value so that wrap-around of the tick count still ends
    // the loop. For example, dwEnd 0x10 and a tick of 0xFFFFFFF0 give 0x20 = 32 ms left.
    while (static_cast<LONG>(dwEnd - ::GetTickCount()) > 0)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // `done` is asked only after the queue is drained, so the messages that end a slide are
        // dispatched first.
        if (done && done())
            return;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The text is sized in UTF-8 first, then converted into a buffer of that size. Success requires
// every byte to be written, and CREATE_ALWAYS replaces any earlier file.
bool WriteUtf8(const std::wstring& strPath, const std::wstring& strText)
{
    int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0,
                                       nullptr, nullptr);
    std::string utf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &utf8[0], nBytes, nullptr,
                          nullptr);
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    BOOL bOk = ::WriteFile(hFile, utf8.data(), static_cast<DWORD>(utf8.size()), &dwWritten, nullptr);
    ::CloseHandle(hFile);
    return bOk && dwWritten == utf8.size();
}

// A page of 300 filled rectangles in 20 columns and 15 rows.
std::wstring CrowdedPage(int nSeed)
{
    std::wstring xml;
    for (int i = 0; i < 300; ++i)
    {
        // The pitch is 38 px with 34 px squares, leaving 4 px gaps. For i = 299, column 19 and row
        // 14 give x = 732 and y = 542. Its far corner (766, 576) stays inside the 780 x 600 page
        // beside the strip.
        int x = (i % 20) * 38 + 10;
        int y = (i / 20) * 38 + 10;
        wchar_t szRect[160];
        // The seed shifts the red and blue channels, so the two crowded pages differ in colour.
        wsprintfW(szRect, L"<rect pos=\"%d,%d,%d,%d\" color=\"%d,%d,%d\"/>", x, y, x + 34, y + 34,
                  (i * 7 + nSeed * 40) % 256, (i * 13) % 256, (i * 29 + nSeed * 90) % 256);
        xml += szRect;
    }
    return xml;
}

std::wstring DialogXml()
{
    // The 1 x 1 probe is there only to receive the dialog's ticks. The bar fills the body, and its
    // tab-width and animate-count match kStripWidth and kAnimateCount.
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"900\" height=\"600\"><base/><body>"
                       L"<tickprobe name=\"probe\" pos=\"0,0,1,1\"/>"
                       L"<tabctrlmorvel name=\"tabctrl.vertical\" pos=\"0,0,-0,-0\" tab-type=\"vertical\" "
                       L"tab-width=\"120\" item-height=\"40\" animate=\"1\" animate-count=\"10\" crtext=\"0,0,0\">";
    // There are nine pages. Page 0 starts active and pages 7 and 8 are hidden. Only pages 0 and 1
    // get the 300 rectangles, and every page starts at x = 120, beside the strip.
    for (int i = 0; i < 9; ++i)
    {
        xml += L"<tab name=\"tab." + std::to_wstring(i) + L"\" title=\"页面 " + std::to_wstring(i) +
               L"\" pos=\"120,0,-0,-0\"" + (i == 0 ? L" active=\"true\"" : L"") +
               (i >= 7 ? L" visible=\"0\"" : L"") + L">";
        if (i < 2)
            xml += CrowdedPage(i);
        xml += L"</tab>";
    }
    return xml + L"</tabctrlmorvel></body></dlg>";
}

std::wstring MakeProgramFolder()
{
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    // The process id in the name keeps concurrent runs from sharing a folder.
    std::wstring strFolder = std::wstring(szTemp) + L"bench_tabs_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(strFolder.c_str(), nullptr);
    ::CreateDirectoryW((strFolder + L"DARuvuRA").c_str(), nullptr);
    ::CreateDirectoryW((strFolder + L"DARuvuRA\\xml").c_str(), nullptr);
    WriteUtf8(strFolder + L"DARuvuRA\\xml\\dlg_bench.xml", DialogXml());
    // The index registers the dialog under the name dlg_bench, which RunBench passes to
    // CreateDialogFromXml. The return values of both writes are not checked.
    WriteUtf8(strFolder + L"DARuvuRA\\xml\\resource.xml",
              L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><res type=\"xml\" name=\"dlg_bench\" "
              L"file=\"dlg_bench.xml\"/></root>\n");
    return strFolder;
}

// Removal runs innermost first: files, then folders. RemoveDirectoryW removes only empty folders.
void RemoveProgramFolder(const std::wstring& strFolder)
{
    ::DeleteFileW((strFolder + L"DARuvuRA\\xml\\dlg_bench.xml").c_str());
    ::DeleteFileW((strFolder + L"DARuvuRA\\xml\\resource.xml").c_str());
    ::RemoveDirectoryW((strFolder + L"DARuvuRA\\xml").c_str());
    ::RemoveDirectoryW((strFolder + L"DARuvuRA").c_str());
    ::RemoveDirectoryW(strFolder.c_str());
}

// RDW_UPDATENOW makes the paint happen inside the call. GdiFlush pushes out batched GDI work so
// its cost lands in the timing. A null rect covers the whole window.
double TimedRedraw(HWND hWnd, const RECT* pRect)
{
    double t0 = NowMs();
    ::RedrawWindow(hWnd, pRect, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::GdiFlush();
    return NowMs() - t0;
}

const char* Verdict(bool bMet)
{
    return bMet ? "met" : "MISSED";
}

int RunBench()
{
    CDlgBase* pDlg = DuiSystem::Instance()->CreateDialogFromXml(L"dlg_bench", nullptr, CString(), FALSE);
    if (!pDlg)
    {
        std::printf("the dialog could not be created\n");
        return 1;
    }
    HWND hWnd = pDlg->GetSafeHwnd();
    // The concrete bar type is needed for its slide and strip calls. The result is null when the
    // name is missing or the control is of another type.
    auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(pDlg->FindControl(L"tabctrl.vertical"));
    if (!pBar)
    {
        std::printf("no page bar\n");
        return 1;
    }
    // This lets the dialog show and finish its first paints before anything is timed.
    PumpFor(300);
    RECT rcStrip = {0, 0, kStripWidth, kHeight};

    // A first slide both ways renders every control of both pages once.
    for (int nTarget : {1, 0})
    {
        pBar->SelectTab(nTarget);
        // Each warm-up slide may take up to 2 s. The wait stops early once it ends.
        PumpFor(2000, [&] { return !pBar->IsSliding(); });
    }
    PumpFor(100);

    // (a) warm paint of the whole dialog.
    std::vector<double> warm;
    for (int i = 0; i < kSamples; ++i)
        warm.push_back(TimedRedraw(hWnd, nullptr));

    // (b) one paint of a slide step: the step is taken here, not on the tick, so that only paints are
    // timed; the step that ends a slide (a plain paint) is not counted.
    std::vector<double> slide;
    int nTarget = 1;
    // The loop starts a new slide whenever the previous one has finished, alternating between
    // pages 1 and 0. The 50 samples therefore span several slides.
    while (static_cast<int>(slide.size()) < kSamples)
    {
        if (!pBar->IsSliding())
        {
            pBar->SelectTab(nTarget);
            nTarget = 1 - nTarget;
        }
        pBar->OnTimerTick();
        if (!pBar->IsSliding())
            continue;
        slide.push_back(TimedRedraw(hWnd, nullptr));
    }
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    // (c) the strip after a hover change, (d) the strip after its copies were marked stale.
    std::vector<double> hover;
    int nRendersBefore = pBar->GetStripRenderCount();
    for (int i = 0; i < kSamples; ++i)
    {
        // With item-height 40, row 2 spans 80 to 120 and row 3 spans 120 to 160. The pointer
        // alternates between y 100 and y 140, so each sample moves the hover to another item.
        pBar->OnMouseMove(0, CPoint(60, (i % 2 ? 2 : 3) * 40 + 20));
        hover.push_back(TimedRedraw(hWnd, &rcStrip));
    }
    // The number of strip renders the hover samples caused is printed beside (c).
    int nHoverRenders = pBar->GetStripRenderCount() - nRendersBefore;
    std::vector<double> render;
    nRendersBefore = pBar->GetStripRenderCount();
    for (int i = 0; i < kSamples; ++i)
    {
        // Stale copies alone would wait for a paint that composes the strip: ask for one, as a
        // change of the strip does.
        pBar->SetUpdate(FALSE);
        pBar->RepaintViaParent(FALSE);
        render.push_back(TimedRedraw(hWnd, &rcStrip));
    }
    int nFullRenders = pBar->GetStripRenderCount() - nRendersBefore;
    // A point outside the bar clears the hover before the slides are timed.
    pBar->OnMouseMove(0, CPoint(-1, -1));
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(100);

    // Ten slides on the dialog's own tick.
    int nTicks = 0;
    int nFrames = 0;
    double dSlowest = 0.0;
    std::vector<double> wall;
    {
        // The hook lives only for this block, so it is gone before the results are printed.
        PaintHook hook(hWnd, pBar);
        for (int i = 0; i < 10; ++i)
        {
            // A 60 ms pause before each slide lets pending ticks and paints of the last one finish
            // outside the count.
            PumpFor(60);
            int nTicksBefore = TickProbe::ticks;
            g_nPaints = 0;
            double t0 = NowMs();
            pBar->SelectTab(pBar->GetCurrentTab() == 0 ? 1 : 0);
            PumpFor(3000, [&] { return !pBar->IsSliding(); });
            double dWall = NowMs() - t0;
            // After the slide, the loop drains until the window has no update region left, bounded
            // at 200 ms, so the next slide starts with nothing pending.
            PumpFor(200, [&] { return ::GetUpdateRect(hWnd, nullptr, FALSE) == FALSE; });
            nTicks += TickProbe::ticks - nTicksBefore;
            nFrames += g_nPaints;
            wall.push_back(dWall);
            dSlowest = std::max(dSlowest, dWall);
        }
    }

    double a = Median(warm), b = Median(slide), c = Median(hover), d = Median(render);
    // For example, 95 frames over 100 ticks gives 0.95, which meets the aim. With no ticks the
    // ratio is 0.
    double dFramesPerTick = nTicks > 0 ? static_cast<double>(nFrames) / nTicks : 0.0;
    double dSlideAim = 1.3 * kAnimateCount * 30.0;
    std::printf("Product page bar, 900 x 600 dialog, pages of 300 controls; medians of %d\n\n", kSamples);
    std::printf("%-44s %10s   %s\n", "case", "ms", "aim");
    std::printf("%-44s %10.3f\n", "(a) warm paint of the dialog", a);
    // Case (b) must stay within three warm paints and also under 30 ms, the tick's period.
    std::printf("%-44s %10.3f   <= 3 x (a) = %.3f and < 30: %s\n", "(b) paint of one slide step", b, 3 * a,
                Verdict(b <= 3 * a && b < 30.0));
    std::printf("%-44s %10.3f   <= 0.25 x (d) = %.3f: %s (strip renders: %d)\n", "(c) strip paint after a hover change",
                c, 0.25 * d, Verdict(c <= 0.25 * d), nHoverRenders);
    std::printf("%-44s %10.3f   (strip renders: %d)\n", "(d) strip paint with the copies rendered", d, nFullRenders);
    std::printf("\nten slides on the dialog's tick (animate-count %d)\n", kAnimateCount);
    std::printf("%-44s %10d\n", "ticks", nTicks);
    std::printf("%-44s %10d\n", "composed frames (paints)", nFrames);
    std::printf("%-44s %10.2f   0.9 to 1.0: %s\n", "frames per tick", dFramesPerTick,
                Verdict(dFramesPerTick >= 0.9 && dFramesPerTick <= 1.0));
    std::printf("%-44s %10.1f\n", "median slide, ms", Median(wall));
    std::printf("%-44s", "each slide, ms");
    for (double dSlide : wall)
        std::printf(" %.0f", dSlide);
    std::printf("\n");
    std::printf("%-44s %10.1f   <= %.0f: %s\n", "slowest slide, ms", dSlowest, dSlideAim,
                Verdict(dSlowest <= dSlideAim));
    // The ratio is passed as -1 when the warm paint measured 0.
    bench::Result("bench_tabs", "(b) slide step paint / (a) warm paint (and < 30 ms)", a > 0 ? b / a : -1, "<= 3",
                  b <= 3 * a && b < 30.0);
    bench::ResultAtMost("bench_tabs", "(c) strip paint after a hover / (d) with the copies rendered", d > 0 ? c / d : -1,
                        0.25);
    bench::Result("bench_tabs", "composed frames per tick of a slide", dFramesPerTick, "0.9 to 1.0",
                  dFramesPerTick >= 0.9 && dFramesPerTick <= 1.0);
    // The slowest slide is divided by 10 x 30 = 300 ms. For example, 360 ms gives 1.2.
    bench::ResultAtMost("bench_tabs", "slowest slide / its ticks (10 x 30 ms)", dSlowest / (kAnimateCount * 30.0), 1.3);
    // The dialog is destroyed here, before wmain releases the system instance.
    DuiSystem::Instance()->DestroyDialog(pDlg);
    return 0;
}

}  // namespace

int wmain()
{
    std::wstring strFolder = MakeProgramFolder();
    // The exe path points at the generated folder before the system is created. It is cleared, and
    // the folder removed, only after ReleaseInstance.
    DuiSystem::SetExePath(CString(strFolder.c_str()));
    // The new system is not kept in a variable. Afterwards it is reached through
    // DuiSystem::Instance and freed by ReleaseInstance.
    RegisterPageControlFactories(*new DuiSystem(::GetModuleHandleW(nullptr), 0, CString(), 11160, 102, CString()));
    // This factory is what lets the dialog XML's <tickprobe> element be built.
    DuiSystem::Instance()->AddControlFactory(NewControlFactoryEntry<TickProbe>());
    int nResult = RunBench();
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    RemoveProgramFolder(strFolder);
    return nResult;
}
