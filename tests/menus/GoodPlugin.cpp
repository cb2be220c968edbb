// Fixture plug-in: a panel that fills its rectangle with RGB(12, 34, 56) and writes every call it
// gets, with the calling thread, one line each to the file named by MT_PLUGIN_LOG (appending), so a
// test can see what the host called, in which order, with which arguments and on which thread. The
// object and the DLL also log their end ("Release 0", "DLL_PROCESS_DETACH").
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "interfaces/DuiPlugin.h"

namespace {

// Writes one line per call as "<thread id> <message>\n". The file is opened, appended to and
// closed within each call, and no handle is kept between lines. If MT_PLUGIN_LOG is not set,
// GetEnvironmentVariableW returns 0 and nothing is written.
void LogLine(const char* format, ...)
{
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"MT_PLUGIN_LOG", path, MAX_PATH) == 0)
        return;
    char text[1024];
    // The thread-id prefix is at most 10 digits plus a space, so n stays small and vsnprintf gets
    // the rest of the 1024 bytes, truncating a longer message.
    int n = std::snprintf(text, sizeof(text), "%lu ", GetCurrentThreadId());
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, sizeof(text) - static_cast<size_t>(n), format, args);
    va_end(args);
    std::string line(text);
    line += "\n";
    // OPEN_ALWAYS creates the file on the first line, and FILE_APPEND_DATA puts each write at its
    // end. The read and write sharing let other handles to the same file, such as the test's
    // reader, stay open meanwhile.
    HANDLE h = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(h);
}

// The first call measures the UTF-8 byte count and the second fills a string of that size. The
// explicit length means no terminating null is counted or written. An empty string gives n = 0 and
// an empty result.
std::string Utf8(const CString& s)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), &out[0], n, nullptr, nullptr);
    return out;
}

// Its reference count starts at 1, which is the reference CreateObject hands to the host.
// QueryInterface hands out no interface, so only AddRef and Release change the count.
class GoodPanel : public IDuiPluginPanel
{
public:
    // The out pointer is cleared before failing, so a caller that ignores the result still reads
    // null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    // The count is logged after the decrement, so the last release writes "Release 0" just before
    // the object deletes itself.
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        LogLine("Release %ld", refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    // Each host query is guarded, so a null host logs empty app, registry and path and a null host
    // hwnd. The rectangle is kept for DrawControl.
    BOOL STDMETHODCALLTYPE Init(UINT nIDTemplate, HWND hWnd, CString strName, CRect rc,
                                IDuiHostWnd* pHost) override
    {
        m_rc = rc;
        m_pHost = pHost;
        CString strApp = pHost ? pHost->GetAppName() : CString();
        CString strRegistry = pHost ? pHost->GetAppRegistry() : CString();
        CString strPath = pHost ? pHost->GetAppPath() : CString();
        HWND hHost = pHost ? pHost->GetHwnd() : nullptr;
        LogLine("Init template=%u hwnd=%p name=%s rect=%ld,%ld,%ld,%ld app=%s registry=%s path=%s hosthwnd=%p",
                nIDTemplate, static_cast<void*>(hWnd), Utf8(strName).c_str(), rc.left, rc.top, rc.right,
                rc.bottom, Utf8(strApp).c_str(), Utf8(strRegistry).c_str(), Utf8(strPath).c_str(),
                static_cast<void*>(hHost));
        return TRUE;
    }
    // Replaces the rectangle DrawControl fills.
    void STDMETHODCALLTYPE SetRect(CRect rc) override
    {
        m_rc = rc;
        LogLine("SetRect %ld,%ld,%ld,%ld", rc.left, rc.top, rc.right, rc.bottom);
    }
    void STDMETHODCALLTYPE SetVisible(BOOL bIsVisible) override { LogLine("SetVisible %d", bIsVisible); }
    void STDMETHODCALLTYPE SetDisable(BOOL bIsDisable) override { LogLine("SetDisable %d", bIsDisable); }
    BOOL STDMETHODCALLTYPE SetFocus(BOOL bFocus) override
    {
        LogLine("SetFocus %d", bFocus);
        return TRUE;
    }
    // Ignores the rectangle passed in and fills m_rc, the last one from Init or SetRect. The stock
    // DC brush takes the colour just set on this DC.
    void STDMETHODCALLTYPE DrawControl(HDC hDC, CRect) override
    {
        SetDCBrushColor(hDC, RGB(12, 34, 56));
        FillRect(hDC, &m_rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        LogLine("DrawControl");
    }
    BOOL STDMETHODCALLTYPE OnTimer(UINT uTimerID, CString strTimerName) override
    {
        LogLine("OnTimer %u [%s]", uTimerID, Utf8(strTimerName).c_str());
        return FALSE;
    }
    LRESULT STDMETHODCALLTYPE OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // WPARAM and LPARAM are widened to 64-bit types so %llu and %lld match them in both 32-
        // and 64-bit builds. The fixed result 7 is what the host gets back.
        LogLine("OnControlMessage %u %u %llu %lld", uID, uMsg, static_cast<unsigned long long>(wParam),
                static_cast<long long>(lParam));
        return 7;
    }
    BOOL STDMETHODCALLTYPE AdjustPoint(CPoint&) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT, CPoint) override { return TRUE; }
    BOOL STDMETHODCALLTYPE OnMouseMove(UINT, CPoint point) override { return Point("OnMouseMove", point); }
    BOOL STDMETHODCALLTYPE OnLButtonDown(UINT, CPoint point) override { return Point("OnLButtonDown", point); }
    BOOL STDMETHODCALLTYPE OnLButtonUp(UINT, CPoint point) override { return Point("OnLButtonUp", point); }
    BOOL STDMETHODCALLTYPE OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override
    {
        LogLine("OnScroll %d %u %ld,%ld", bVertical, nFlags, point.x, point.y);
        return TRUE;
    }
    BOOL STDMETHODCALLTYPE OnKeyDown(UINT nChar, UINT, UINT) override
    {
        LogLine("OnKeyDown %u", nChar);
        return TRUE;
    }
    BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT, CPoint point) override { return Point("OnLButtonDblClk", point); }
    void STDMETHODCALLTYPE SetUpdate(BOOL, COLORREF) override {}
    BOOL STDMETHODCALLTYPE OnRButtonDown(UINT, CPoint point) override { return Point("OnRButtonDown", point); }
    BOOL STDMETHODCALLTYPE OnRButtonUp(UINT, CPoint point) override { return Point("OnRButtonUp", point); }
    BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT, CPoint point) override { return Point("OnRButtonDblClk", point); }

private:
    // Shared by every logged mouse handler. It writes "<name> x,y" and reports the event as
    // handled.
    BOOL Point(const char* name, const CPoint& point)
    {
        LogLine("%s %ld,%ld", name, point.x, point.y);
        return TRUE;
    }

    LONG m_refs = 1;
    CRect m_rc;
    IDuiHostWnd* m_pHost = nullptr;
};

}  // namespace

// Logs every call, including refused ones. Only DUI_PLUGIN_PANEL_INTERFACE yields a panel. A null
// or other name sets *pnResult to -1 if given and returns null. On success pnResult is left as it
// was.
extern "C" void* __cdecl CreateObject(LPCWSTR lpszInterfaceName, int* pnResult, void*)
{
    LogLine("CreateObject");
    if (!lpszInterfaceName || lstrcmpW(lpszInterfaceName, DUI_PLUGIN_PANEL_INTERFACE) != 0)
    {
        if (pnResult)
            *pnResult = -1;
        return nullptr;
    }
    return static_cast<IDuiPluginPanel*>(new GoodPanel);
}

// Logs only process detach and returns TRUE for every reason.
BOOL WINAPI DllMain(HINSTANCE, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_DETACH)
        LogLine("DLL_PROCESS_DETACH");
    return TRUE;
}
