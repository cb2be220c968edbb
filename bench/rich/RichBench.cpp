// A 1 MB UTF-16 file loaded into a shown rich edit and painted once, against the same text put into
// bare text services (a minimal host) with one draw. Five runs each, side by side in one process;
// the medians and their ratio are printed. The rich edit's side must stay within 1.15 of the bare
// one: its host only asks for a repaint on a view change, it never paints there and then.
#include <windows.h>
#include <ole2.h>
#include <richedit.h>
#include <textserv.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiRichEdit.h"
#include "framework/controls/TxtWinHost.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"
#include "platform/HandleOwners.h"

namespace {

const int kRuns = 5;
// Five samples per side, so Median picks the third of each sorted set.
const RECT kArea = {0, 0, 600, 400};

using bench::NowMs;

// Takes the samples by value so that sorting leaves the caller's vector in run order; returns the
// element at size/2, index 2 of 5. A failed run's -1 sorts lowest like any other time.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The least a text host can be: fixed formats and rectangle, nothing drawn or shown by itself.
class MinimalHost : public ITextHost
{
public:
    MinimalHost()
    {
        // The mask names size, face, colour and charset; yHeight is in twips (180 is 9 points),
        // and the zeroed crTextColor gives black.
        cf.cbSize = sizeof(cf);
        cf.dwMask = CFM_SIZE | CFM_FACE | CFM_COLOR | CFM_CHARSET;
        cf.yHeight = 180;
        cf.bCharSet = DEFAULT_CHARSET;
        lstrcpyW(cf.szFaceName, L"宋体");
        pf.cbSize = sizeof(pf);
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = PFA_LEFT;
    }
    // Hands out itself for IUnknown and the host interface only; AddRef and Release count nothing,
    // so the host lives on BareRun's stack and the services must be released before it goes out of
    // scope.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == kIID_ITextHost)
        {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Every DC request takes the screen DC, and TxReleaseDC gives it back to the screen.
    HDC TxGetDC() override { return GetDC(nullptr); }
    INT TxReleaseDC(HDC hdc) override { return ReleaseDC(nullptr, hdc); }
    WINBOOL TxShowScrollBar(INT, WINBOOL) override { return TRUE; }
    WINBOOL TxEnableScrollBar(INT, INT) override { return TRUE; }
    WINBOOL TxSetScrollRange(INT, LONG, INT, WINBOOL) override { return TRUE; }
    WINBOOL TxSetScrollPos(INT, INT, WINBOOL) override { return TRUE; }
    // Invalidations and view changes are dropped, so nothing is drawn except by BareRun's own
    // TxDraw.
    void TxInvalidateRect(LPCRECT, WINBOOL) override {}
    void TxViewChange(WINBOOL) override {}
    WINBOOL TxCreateCaret(HBITMAP, INT, INT) override { return FALSE; }
    WINBOOL TxShowCaret(WINBOOL) override { return FALSE; }
    WINBOOL TxSetCaretPos(INT, INT) override { return FALSE; }
    WINBOOL TxSetTimer(UINT, UINT) override { return FALSE; }
    void TxKillTimer(UINT) override {}
    void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
    void TxSetCapture(WINBOOL) override {}
    void TxSetFocus() override {}
    void TxSetCursor(HCURSOR, WINBOOL) override {}
    WINBOOL TxScreenToClient(LPPOINT) override { return FALSE; }
    WINBOOL TxClientToScreen(LPPOINT) override { return FALSE; }
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    HRESULT TxGetClientRect(LPRECT prc) override
    {
        *prc = kArea;
        return S_OK;
    }
    HRESULT TxGetViewInset(LPRECT prc) override
    {
        SetRectEmpty(prc);
        return S_OK;
    }
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override
    {
        *ppCF = reinterpret_cast<const CHARFORMATW*>(&cf);
        return S_OK;
    }
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override
    {
        *ppPF = reinterpret_cast<const PARAFORMAT*>(&pf);
        return S_OK;
    }
    COLORREF TxGetSysColor(int nIndex) override { return GetSysColor(nIndex); }
    HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) override
    {
        *pstyle = TXTBACK_TRANSPARENT;
        return S_OK;
    }
    HRESULT TxGetMaxLength(DWORD* plength) override
    {
        *plength = 0x7FFFFFFF;
        return S_OK;
    }
    HRESULT TxGetScrollBars(DWORD* pdw) override
    {
        *pdw = 0;
        return S_OK;
    }
    HRESULT TxGetPasswordChar(TCHAR* pch) override
    {
        *pch = 0;
        return S_OK;
    }
    HRESULT TxGetAcceleratorPos(LONG* pcp) override
    {
        *pcp = -1;
        return S_OK;
    }
    HRESULT TxGetExtent(LPSIZEL lpExtent) override
    {
        // The extent is in HIMETRIC: pixels at 96 per inch times 2540 per inch, so 600 gives 15875
        // and 400 gives 10583 after MulDiv rounds.
        lpExtent->cx = MulDiv(kArea.right, 2540, 96);
        lpExtent->cy = MulDiv(kArea.bottom, 2540, 96);
        return S_OK;
    }
    HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override
    {
        *pdwBits = (TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP) & dwMask;
        return S_OK;
    }
    HRESULT TxNotify(DWORD, void*) override { return S_OK; }
    HIMC TxImmGetContext() override { return nullptr; }
    void TxImmReleaseContext(HIMC) override {}
    HRESULT TxGetSelectionBarWidth(LONG* p) override
    {
        *p = 0;
        return S_OK;
    }

    CHARFORMAT2W cf = {};
    PARAFORMAT2 pf = {};
};

// Times one insert of the whole text plus one draw into hDC; creation, activation and release stay
// outside the clock. Returns -1 when the services cannot be made.
double BareRun(const std::wstring& text, HDC hDC)
{
    MinimalHost host;
    IUnknown* pUnknown = nullptr;
    // Looked up in the module that LoadTextServicesLibrary loaded, so wmain must load it before
    // any run.
    PCreateTextServices pfnCreate = reinterpret_cast<PCreateTextServices>(
        reinterpret_cast<void*>(GetProcAddress(GetTextServicesModule(), "CreateTextServices")));
    if (!pfnCreate || FAILED(pfnCreate(nullptr, &host, &pUnknown)))
        return -1;
    ITextServices* pServices = nullptr;
    pUnknown->QueryInterface(kIID_ITextServices, reinterpret_cast<void**>(&pServices));
    // The QueryInterface result holds its own reference, so the creation reference is dropped at
    // once.
    pUnknown->Release();
    if (!pServices)
        return -1;
    // Activated before the insert, so the draw below renders the active view.
    pServices->OnTxInPlaceActivate(&kArea);
    LRESULT lResult = 0;
    double start = NowMs();
    // On the empty services EM_REPLACESEL inserts the whole string at the caret; wParam FALSE
    // keeps it out of the undo stack.
    pServices->TxSendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()), &lResult);
    RECTL rcBounds = {kArea.left, kArea.top, kArea.right, kArea.bottom};
    RECT rcUpdate = kArea;
    pServices->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr, &rcBounds, nullptr, &rcUpdate, nullptr, 0,
                      TXTVIEW_ACTIVE);
    double elapsed = NowMs() - start;
    pServices->OnTxInPlaceDeactivate();
    pServices->Release();
    return elapsed;
}

double ControlRun(const std::wstring& path)
{
    // A fresh dialog host each run, so every load starts from an empty edit; maxchar 2000000
    // leaves room for all 524288 characters.
    mt_test::TestDialogHost host(true, CRect(0, 0, 640, 440));
    auto* pEdit = dynamic_cast<CDuiRichEdit*>(
        host.AddFromXml(L"<richedit multiline=\"1\" wordwrap=\"1\" maxchar=\"2000000\" pos=\"0,0,608,408\"/>"));
    if (!pEdit || !pEdit->GetHost())
        return -1;
    // The first paint of the empty control happens before the clock starts, so only the load and
    // the repaint it needs are timed.
    host.Paint();
    double start = NowMs();
    // The timed span includes reading the file from disk, which the bare side does not do.
    pEdit->LoadFile(CString(path.c_str()));
    host.Paint();
    return NowMs() - start;
}

}  // namespace

int wmain()
{
    OleInitialize(nullptr);
    DuiSystem::Instance();
    mt_test::TempDir dir;
    std::wstring text;
    // 524288 UTF-16 units make the 1 MB file.
    text.reserve(524288);
    const std::wstring line = L"电脑清理 一键扫描 系统修复 text services benchmark line 0123456789 ";
    // Whole lines with CRLF are added while they fit, then 'x' pads to exactly 524288, so both
    // sides get text of the same length.
    while (text.size() + line.size() + 2 <= 524288)
        text += line + L"\r\n";
    text.resize(524288, L'x');
    std::wstring path = dir.File(L"big.txt");
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD dwWritten = 0;
    // The raw code units are written with no byte-order mark.
    WriteFile(hFile, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &dwWritten, nullptr);
    CloseHandle(hFile);

    if (!LoadTextServicesLibrary())
    {
        std::printf("no text services\n");
        return 1;
    }
    CWindowDCHandle screen(nullptr);
    // The bare side draws into an off-screen bitmap of kArea's size, reused by every run.
    HDC hMem = CreateCompatibleDC(screen);
    HBITMAP hBitmap = CreateCompatibleBitmap(screen, kArea.right, kArea.bottom);
    HGDIOBJ hOld = SelectObject(hMem, hBitmap);

    std::vector<double> control, bare;
    // Each round runs the control side and then the bare side, so a change of machine load falls
    // on both alike.
    for (int run = 0; run < kRuns; ++run)
    {
        control.push_back(ControlRun(path));
        bare.push_back(BareRun(text, hMem));
        std::printf("run %d: rich edit %.1f ms, bare text services %.1f ms\n", run + 1, control.back(), bare.back());
    }
    double medianControl = Median(control);
    double medianBare = Median(bare);
    std::printf("median: rich edit LoadFile+paint %.1f ms, bare EM_REPLACESEL+TxDraw %.1f ms, ratio %.3f (target <= 1.15)\n",
                medianControl, medianBare, medianBare > 0 ? medianControl / medianBare : 0.0);
    bench::ResultAtMost("rich_bench", "rich edit LoadFile and paint / bare text services",
                        medianBare > 0 ? medianControl / medianBare : -1, 1.15);

    // The original bitmap goes back into the DC first, because a bitmap still selected into a DC
    // is not to be deleted.
    SelectObject(hMem, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    // Shutdown runs in the reverse order of startup: the framework instance, then OLE.
    DuiSystem::ReleaseInstance();
    OleUninitialize();
    return 0;
}
