/*
 * Provides what the window tests share: writing files and picture files, a test control and a
 * recording handler, a Framework that writes a skin index and dialog files into a temp folder
 * before building DuiSystem over it, deadline-bound message pumping, timer-scheduled callbacks,
 * and pixel capture from window and screen DCs. Every pump goes through
 * CWnd::WalkPreTranslateTree, as the modal loops do, so callbacks queued by RunLater and RunWhen
 * fire from whichever loop is pumping this thread. The Framework constructor sets the exe path
 * before it creates the DuiSystem instance, and its destructor undoes both in reverse order.
 */
#include "WindowsFixture.h"

#include <gtest/gtest.h>

#include "Waits.h"

#include <commctrl.h>
#include <gdiplus.h>

#include <cwchar>
#include <memory>

#include "framework/DlgBase.h"
#include "framework/DuiFactory.h"
#include "framework/ValueGrammar.h"
#include "platform/Wnd.h"

namespace mt_windows {

std::string Utf8(const std::wstring& w)
{
    // The first call, with no output buffer, returns the byte count needed; n is 0 for an empty
    // string or on failure, so the result is then empty.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // Starting at index 3 skips a drive root such as "C:\"; for "C:\a\b\f.txt" it creates "C:\a"
    // and then "C:\a\b". A directory that already exists makes CreateDirectoryW fail, and that
    // result is ignored.
    for (size_t i = 3; i < path.size(); ++i)
    {
        if (path[i] == L'\\')
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other opens out until the
    // handle is closed.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    // Success needs both the call and a complete write.
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

namespace {

// Finds the CLSID of the GDI+ encoder for a MIME type. The buffer is sized in bytes from
// GetImageEncodersSize, because it holds the ImageCodecInfo array together with the strings that
// array points to.
bool EncoderFor(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<BYTE> buf(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
    {
        if (wcscmp(codecs[i].MimeType, mime) == 0)
        {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

bool WritePicture(const std::wstring& path, int width, int height, COLORREF color)
{
    // A solid picture is the per-pixel form with a callback that ignores its coordinates.
    return WritePicture(path, width, height, [color](int, int) { return color; });
}

bool WritePicture(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& colorAt)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // GDI+ is started and shut down within each call.
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool ok = false;
    {
        Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                COLORREF color = colorAt(x, y);
                // COLORREF is laid out as 0x00BBGGRR, so the channels are split with the GetXValue
                // macros; alpha is always 255.
                bitmap.SetPixel(x, y, Gdiplus::Color(255, GetRValue(color), GetGValue(color), GetBValue(color)));
            }
        }
        // The extension check ignores case, so "x.PNG" gets PNG; any other extension, or none,
        // gets the BMP encoder.
        bool png = path.size() > 4 && _wcsicmp(path.c_str() + path.size() - 4, L".png") == 0;
        CLSID clsid;
        if (EncoderFor(png ? L"image/png" : L"image/bmp", &clsid))
        {
            for (size_t i = 3; i < path.size(); ++i)
            {
                if (path[i] == L'\\')
                    CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
            }
            // ok stays false when no encoder matches or the save fails.
            ok = bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return ok;
}

// ---- test control --------------------------------------------------------------------------------

std::function<void(const TestControl*)> TestControl::destroyed;

TestControl::TestControl(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

TestControl::~TestControl()
{
    if (destroyed)
        destroyed(this);
}

BOOL TestControl::IsClass(LPCWSTR lpszName) const
{
    // A null name gives FALSE.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT TestControl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base sees each attribute first, so only names it rejects with E_FAIL reach the test
    // attributes, and a base attribute with the same name wins; 1 marks the attribute as handled.
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"color")
    {
        m_clrFill = ParseHexColorRef(strValue);
        return 1;
    }
    if (strName == L"tick-ms")
    {
        m_dwTickMs = static_cast<DWORD>(_wtoi(strValue));
        return 1;
    }
    if (strName == L"tick-paint")
    {
        m_bTickPaint = strValue == L"1";
        // Resetting to -1 keeps a tick from before this setting from counting as waiting for a
        // repaint.
        m_nRendersAtAsk = -1;
        return 1;
    }
    if (strName == L"skin-color")
    {
        m_bSkinColor = true;
        m_skinColor = static_cast<UINT32>(ParseHexColor(strValue));
        return 1;
    }
    return E_FAIL;
}

void TestControl::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // renders counts only the times the cache is redrawn; otherwise the cached picture is copied
    // unchanged.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        ++renders;
        // The cache DC starts at 0,0, not at m_rc's origin; the DC_BRUSH stock brush paints in the
        // colour SetDCBrushColor set.
        RECT rc = {0, 0, nWidth, nHeight};
        ::SetDCBrushColor(GetCacheDC(), m_clrFill);
        ::FillRect(GetCacheDC(), &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
    CopyCacheToDest(hDC);
}

BOOL TestControl::OnLButtonDown(UINT, CPoint point)
{
    // Every press is counted, including one outside the rectangle in swatch mode, which then sends
    // nothing.
    ++presses;
    if (m_bSkinColor)
    {
        if (!m_rc.PtInRect(point))
            return FALSE;
        // The record a swatch box sends: kind 1 (colour), ARGB colour, no image index.
        struct
        {
            INT32 nKind;
            UINT32 crColor;
            INT32 nIndex;
        } choice = {1, m_skinColor, 0};
        // The record's address goes as lParam, and the record lives only until this function
        // returns.
        SendToParent(MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&choice));
        return TRUE;
    }
    SendToParent(MSG_BUTTON_DOWN, 0, 0);
    return TRUE;
}

BOOL TestControl::OnLButtonUp(UINT, CPoint point)
{
    ++releases;
    // Every release is counted, but the parent hears only of one inside the rectangle.
    if (m_rc.PtInRect(point))
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

BOOL TestControl::OnTimerTick()
{
    ++ticks;
    tickThread = GetCurrentThreadId();
    // If a tick set m_nRendersAtAsk to 5 and renders is still 5 now, no render has happened since
    // that repaint was asked for. The initial -1 never matches, since renders starts at 0.
    if (m_bTickPaint && m_nRendersAtAsk == renders)
        ++ticksAheadOfPaint;
    // Sleeping blocks this thread for the whole tick, as a slow tick would.
    if (m_dwTickMs)
        Sleep(m_dwTickMs);
    if (m_bTickPaint)
    {
        // Flipping the low 24 bits alternates between the colour and its inverse, e.g. blue
        // 0x00FF0000 becomes yellow 0x0000FFFF.
        m_clrFill ^= 0x00FFFFFF;
        m_nRendersAtAsk = renders;
        RepaintViaParent(TRUE);
    }
    return FALSE;
}

BOOL TestControl::ChangeFocus(BOOL bFocus)
{
    if (bFocus)
        ++focusGained;
    return TRUE;
}

// ---- recording handler ---------------------------------------------------------------------------

LRESULT RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The name is copied into a wstring so the record outlives the CString; the thread id shows
    // where the handler ran.
    Call call{uID, std::wstring(strName.GetString()), uMsg, wParam, lParam, GetCurrentThreadId()};
    calls.push_back(call);
    // With no onMessage set, the result is 0.
    return onMessage ? onMessage(call) : 0;
}

// ---- framework over a generated skin -------------------------------------------------------------

namespace {

// Only these four characters are escaped, which is enough for the double-quoted attribute values
// built below; "a<b" becomes "a&lt;b".
std::wstring XmlEscape(const std::wstring& s)
{
    std::wstring out;
    for (wchar_t c : s)
    {
        switch (c)
        {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// m_dir is declared before m_folder, so it is constructed first and Path() is ready here. The
// subfolder must end in a backslash, or empty, because file paths are appended to m_folder
// directly.
Framework::Framework(const Options& options) : m_folder(m_dir.Path() + options.subfolder)
{
    CreateDirectoryW(m_folder.c_str(), nullptr);
    // The exe path has to be set before DuiSystem is constructed below.
    DuiSystem::SetExePath(CString(m_folder.c_str()));
    std::wstring index = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    for (const auto& cfg : options.config)
        index += L"<res type=\"cfg\" name=\"" + XmlEscape(cfg.first) + L"\" value=\"" + XmlEscape(cfg.second) + L"\"/>\n";
    for (const auto& str : options.strings)
        index += L"<res type=\"str\" name=\"" + XmlEscape(str.first) + L"\" value=\"" + XmlEscape(str.second) + L"\"/>\n";
    for (const auto& img : options.images)
        index += L"<res type=\"img\" name=\"" + XmlEscape(img.first) + L"\" file=\"" + XmlEscape(img.second) + L"\"/>\n";
    for (const auto& dlg : options.dialogs)
    {
        // The dialog name is escaped in the index but used raw in the file path.
        index += L"<res type=\"xml\" name=\"" + XmlEscape(dlg.first) + L"\" file=\"" + XmlEscape(dlg.first) + L".xml\"/>\n";
        // WriteFileBytes creates the xml subdirectories. Write failures are not checked here.
        WriteFileBytes(m_folder + L"DARuvuRA\\xml\\" + dlg.first + L".xml", Utf8(dlg.second));
    }
    index += L"</root>\n";
    WriteFileBytes(m_folder + L"DARuvuRA\\xml\\resource.xml", Utf8(index));
    // The new instance is not kept here; it is reached through DuiSystem::Instance() and freed by
    // ReleaseInstance in the destructor.
    new DuiSystem(GetModuleHandleW(nullptr), 0, CString(), 11160, 102, CString());
    DuiSystem::Instance()->AddControlFactory(NewControlFactoryEntry<TestControl>());
}

Framework::~Framework()
{
    // Teardown runs in reverse order of construction: the instance first, then the exe path.
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
}

// ---- message pumping -------------------------------------------------------------------------------

namespace {

std::map<UINT_PTR, std::function<void()>>& Scheduled()
{
    // A function-local static is built on first use, so its initialisation order does not depend
    // on other globals; it maps timer ids to callbacks.
    static std::map<UINT_PTR, std::function<void()>> scheduled;
    return scheduled;
}

void CALLBACK RunScheduled(HWND, UINT, UINT_PTR id, DWORD)
{
    // Killing the timer first makes each scheduled callback fire only once.
    KillTimer(nullptr, id);
    auto it = Scheduled().find(id);
    if (it == Scheduled().end())
        return;
    // The callback is moved out and erased before it runs, so it can schedule more work (as
    // PollThenRun does) without touching its own entry.
    std::function<void()> fn = std::move(it->second);
    Scheduled().erase(it);
    fn();
}

// Handles at most one message, and returns false when the queue is empty or a quit arrives.
bool PumpOne()
{
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT)
    {
        // Not ours to eat: leave it for the test to see.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    // A message that a pre-translate handler takes is not dispatched.
    if (!CWnd::WalkPreTranslateTree(&msg))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace

void Pump(DWORD dwMilliseconds)
{
    PumpUntil([] { return false; }, dwMilliseconds);
}

bool PumpUntil(const std::function<bool()>& condition, DWORD dwTimeoutMs)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        if (condition())
            return true;
        // Unsigned subtraction keeps elapsed correct across a GetTickCount wrap.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= dwTimeoutMs)
            return condition();
        if (!PumpOne())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(10, dwTimeoutMs - elapsed), QS_ALLINPUT);
    }
}

namespace {

const UINT kMarkerMessage = WM_APP + 0x3A1;

// A message-only window of the calling thread that notes the last marker it was handed.
class MarkerWindow
{
public:
    MarkerWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &MarkerWindow::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"mt_windows_marker";
        RegisterClassW(&wc);
        // HWND_MESSAGE makes a message-only window, which owns no screen area. A RegisterClassW
        // failure is ignored.
        m_hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~MarkerWindow()
    {
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }
    MarkerWindow(const MarkerWindow&) = delete;
    MarkerWindow& operator=(const MarkerWindow&) = delete;

    bool Post(LPARAM nMarker) const { return m_hWnd && PostMessageW(m_hWnd, kMarkerMessage, 0, nMarker); }
    // Static because the static Proc writes it.
    static LPARAM s_nHandled;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == kMarkerMessage)
        {
            s_nHandled = lParam;
            return 0;
        }
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
};

LPARAM MarkerWindow::s_nHandled = 0;

}  // namespace

bool PumpPosted()
{
    // Created on the first call, so the window belongs to the thread of that call, and only that
    // thread's pumping handles its markers.
    static MarkerWindow marker;
    // The counter never repeats, so a marker from an earlier call cannot satisfy a later wait.
    static LPARAM s_nPosted = 0;
    // Twice: what those messages posted while they were handled (a key's character, a close) lies
    // ahead of the second marker.
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        const LPARAM nMarker = ++s_nPosted;
        // Fails if the post fails or the marker is not handled within mt_test::kHangMs.
        if (!marker.Post(nMarker) ||
            !PumpUntil([nMarker] { return MarkerWindow::s_nHandled == nMarker; }, mt_test::kHangMs))
            return false;
    }
    return true;
}

namespace {

// Watches the pointer input reaching the system for a move to one point while it lives. The
// display's reports of the pointer's moves come in the order of the moves, so once the report of
// the last move has come, every earlier one has come too.
class PointerReport
{
public:
    explicit PointerReport(POINT ptScreen)
    {
        // The state is static, so only one PointerReport should be alive at a time.
        s_pt = ptScreen;
        s_bSeen = false;
        // A low-level mouse hook runs on the installing thread as it pumps, so moves are noted
        // only while this thread pumps.
        m_hHook = SetWindowsHookExW(WH_MOUSE_LL, &PointerReport::Proc, GetModuleHandleW(nullptr), 0);
    }
    ~PointerReport()
    {
        if (m_hHook)
            UnhookWindowsHookEx(m_hHook);
    }
    PointerReport(const PointerReport&) = delete;
    PointerReport& operator=(const PointerReport&) = delete;

    bool Watching() const { return m_hHook != nullptr; }
    static bool Seen() { return s_bSeen; }

private:
    static LRESULT CALLBACK Proc(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pInfo = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        // Only a move to exactly the watched point counts.
        if (nCode == HC_ACTION && wParam == WM_MOUSEMOVE && pInfo->pt.x == s_pt.x && pInfo->pt.y == s_pt.y)
            s_bSeen = true;
        return CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    HHOOK m_hHook = nullptr;
    static POINT s_pt;
    static bool s_bSeen;
};

POINT PointerReport::s_pt = {0, 0};
bool PointerReport::s_bSeen = false;

}  // namespace

bool RestPointerAt(HWND hWnd, POINT ptClient)
{
    POINT ptScreen = ptClient;
    ClientToScreen(hWnd, &ptScreen);
    POINT ptNow = {};
    // SetCursorPos to the current position produces no move report, so waiting for one would only
    // time out.
    if (GetCursorPos(&ptNow) && ptNow.x == ptScreen.x && ptNow.y == ptScreen.y)
        return PumpPosted();  // no move: nothing will be reported
    PointerReport report(ptScreen);
    if (!report.Watching() || !SetCursorPos(ptScreen.x, ptScreen.y))
        return false;
    // Done once the move was reported and no mouse input is left in this thread's queue (the high
    // word of GetQueueStatus).
    return PumpUntil([] { return PointerReport::Seen() && HIWORD(GetQueueStatus(QS_MOUSE)) == 0; }, mt_test::kHangMs);
}

bool PumpUntilSettled(CDlgBase* pDlg)
{
    return PumpUntil([pDlg] { return Shown(pDlg) && !pDlg->IsPaintPending(); }, mt_test::kHangMs);
}

bool PumpUntilSettled(HWND hWnd)
{
    // GetUpdateRect returns nonzero while part of the window still needs painting.
    return PumpUntil([hWnd] { return IsWindowVisible(hWnd) && !GetUpdateRect(hWnd, nullptr, FALSE); },
                     mt_test::kHangMs);
}

void RunLater(DWORD dwDelayMs, std::function<void()> fn)
{
    UINT_PTR id = SetTimer(nullptr, 0, dwDelayMs, &RunScheduled);
    // The map entry is added after SetTimer, and RunScheduled can only run once this thread pumps,
    // so the entry exists by then.
    Scheduled()[id] = std::move(fn);
}

namespace {

constexpr DWORD kConditionPollMs = 15;

// Runs fn at once if the condition holds. Otherwise it reports a failure after mt_test::kHangMs
// counted from RunWhen's call, then stops polling without running fn.
void PollThenRun(std::function<bool()> condition, std::function<void()> fn, DWORD dwStart)
{
    if (condition())
    {
        fn();
        return;
    }
    if (GetTickCount() - dwStart >= mt_test::kHangMs)
    {
        ADD_FAILURE() << "the state a scheduled action waits for never came";
        return;
    }
    // The functors are moved into the next poll, so exactly one copy stays scheduled.
    RunLater(kConditionPollMs, [condition = std::move(condition), fn = std::move(fn), dwStart]() mutable {
        PollThenRun(std::move(condition), std::move(fn), dwStart);
    });
}

}  // namespace

void RunWhen(std::function<bool()> condition, std::function<void()> fn)
{
    // The start time is taken once, so the bound covers the whole wait, not each poll.
    const DWORD dwStart = GetTickCount();
    RunLater(kConditionPollMs, [condition = std::move(condition), fn = std::move(fn), dwStart]() mutable {
        PollThenRun(std::move(condition), std::move(fn), dwStart);
    });
}

// Null-safe; a destroyed window or a hidden one gives false.
bool Shown(CDlgBase* pDlg) { return pDlg && pDlg->IsWindow() && IsWindowVisible(pDlg->GetSafeHwnd()); }

// ---- screen pixels ------------------------------------------------------------------------------------

namespace {

// The pixels of a rectangle of a window's DC (null: the screen's), top row first.
std::vector<DWORD> Capture(HWND hWnd, int x, int y, int w, int h)
{
    std::vector<DWORD> pixels;
    if (w <= 0 || h <= 0)
        return pixels;
    HDC source = GetDC(hWnd);
    HDC mem = CreateCompatibleDC(source);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 is the top row.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    // CAPTUREBLT includes layered windows in a screen capture.
    BitBlt(mem, 0, 0, w, h, source, x, y, SRCCOPY | CAPTUREBLT);
    // Flushes pending GDI drawing before the DIB bits are read directly.
    GdiFlush();
    const DWORD* p = static_cast<const DWORD*>(bits);
    // Each 32-bit pixel reads as 0x00RRGGBB.
    pixels.assign(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(hWnd, source);
    return pixels;
}

// The screen shows the window's client area as the window has painted it.
bool ScreenShowsWindow(HWND hWnd)
{
    RECT rc = {};
    GetClientRect(hWnd, &rc);
    POINT origin = {0, 0};
    ClientToScreen(hWnd, &origin);
    // The window DC has its client origin at 0,0, while the screen capture starts at that origin
    // converted to screen coordinates.
    const std::vector<DWORD> painted = Capture(hWnd, 0, 0, rc.right, rc.bottom);
    if (painted.empty())
        return false;
    const std::vector<DWORD> shown = Capture(nullptr, origin.x, origin.y, rc.right, rc.bottom);
    // Only the low 24 bits are compared; the top byte is ignored.
    for (size_t i = 0; i < painted.size(); ++i)
        if ((painted[i] & 0xFFFFFF) != (shown[i] & 0xFFFFFF))
            return false;
    return true;
}

}  // namespace

bool PumpUntilOnScreen(HWND hWnd)
{
    // The cheaper checks come first, so the two captures run only once the window is visible and
    // fully painted.
    return PumpUntil([hWnd] { return IsWindowVisible(hWnd) && !GetUpdateRect(hWnd, nullptr, FALSE) &&
                                     ScreenShowsWindow(hWnd); },
                     mt_test::kHangMs);
}

ScreenShot::ScreenShot(const RECT& rc) : m_rc(rc),
                                         m_pixels(Capture(nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top))
{
}

COLORREF ScreenShot::At(int x, int y) const
{
    int w = m_rc.right - m_rc.left;
    int col = x - m_rc.left, row = y - m_rc.top;
    // A point outside the shot, or a shot that failed, gives CLR_INVALID; with left 100, x 105 is
    // column 5.
    if (m_pixels.empty() || col < 0 || row < 0 || col >= w || row >= m_rc.bottom - m_rc.top)
        return CLR_INVALID;
    DWORD v = m_pixels[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
    // Reorders 0x00RRGGBB into the 0x00BBGGRR of COLORREF.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

namespace {

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM lParam)
{
    // first is the visible-only flag; second is the running count.
    auto* state = reinterpret_cast<std::pair<bool, int>*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() && (!state->first || IsWindowVisible(hwnd)))
        ++state->second;
    return TRUE;
}

}  // namespace

int CountProcessWindows(bool bVisibleOnly)
{
    std::pair<bool, int> state(bVisibleOnly, 0);
    // EnumWindows visits top-level windows only.
    EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&state));
    return state.second;
}

HWND ToolTipOf(HWND hOwner)
{
    struct Search
    {
        HWND hOwner;
        HWND hFound;
    } search = {hOwner, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            // The 64-character buffer truncates longer class names.
            wchar_t szClass[64] = {};
            ::GetClassNameW(hWnd, szClass, 64);
            // Class names compare without case, as the window manager compares them.
            if (_wcsicmp(szClass, TOOLTIPS_CLASSW) == 0 && ::GetWindow(hWnd, GW_OWNER) == pSearch->hOwner)
            {
                pSearch->hFound = hWnd;
                // Returning FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

std::wstring ToolText(HWND hTip, HWND hOwner)
{
    std::vector<wchar_t> buffer(4096, L'\0');
    TTTOOLINFOW ti = {};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = hOwner;
    // Queries the tool with id 1 on the owner window.
    ti.uId = 1;
    ti.lpszText = buffer.data();
    ::SendMessageW(hTip, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&ti));
    // Builds the string up to the first null, so it is empty when the tip returned no text.
    return buffer.data();
}

}  // namespace mt_windows
