// The real program, copied into a folder of its own and started on the system repair page ("2"): it
// scans through the real back-end, lists the items and ends through the page's close button. The
// window is captured for the record.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "RepairPageFixture.h"
#include "TempDir.h"
#include "Waits.h"
#include "GdiplusSession.h"

namespace {

// Returns the test executable's folder with its trailing backslash by cutting the module path just
// after the last backslash, e.g. "C:\b\t.exe" gives "C:\b\"; with no backslash, npos + 1 wraps to
// 0 and the result is empty.
std::wstring BuildFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// SHFileOperationW takes lists that end in two null characters, so an extra L'\0' is pushed into
// each string and c_str() supplies the second one. The flags keep the copy silent and let it
// create the target folder. The result is not checked.
void CopyInto(const std::wstring& from, const std::wstring& to)
{
    std::wstring src = from;
    src.push_back(L'\0');
    std::wstring dest = to;
    dest.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_COPY;
    op.pFrom = src.c_str();
    op.pTo = dest.c_str();
    op.fFlags = FOF_NO_UI | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    SHFileOperationW(&op);
}

// Turns the text into the system ANSI code page so it can be searched for in the raw bytes of the
// log. The first call only measures the size and the second one fills the buffer; an empty input
// or a failed conversion gives an empty string.
std::string Ansi(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Finds the first visible top-level window of the process whose outer size is exactly 900 by 600.
// It returns null when there is none, for example before the window is shown.
HWND MainWindowOf(DWORD dwProcessId)
{
    struct Search
    {
        DWORD pid;
        HWND found;
    } search = {dwProcessId, nullptr};
    // The lambda captures nothing, so it converts to a plain enumeration callback. Its state
    // travels as a pointer to the stack struct in lParam, and returning FALSE stops the
    // enumeration at the match.
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hWnd, &pid);
            RECT rc = {};
            GetWindowRect(hWnd, &rc);
            if (pid == pSearch->pid && IsWindowVisible(hWnd) && rc.right - rc.left == 900 && rc.bottom - rc.top == 600)
            {
                pSearch->found = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

using GdiplusSession = mt_test::GdiplusSession;

TEST(RealProgram, ScansOnTheSystemRepairPageAndCloses)
{
    GdiplusSession gdiplus;
    mt_test::TempDir dir;
    const std::wstring bin = BuildFolder();
    WIN32_FIND_DATAW data;
    // Every DLL beside the test executable goes into the temporary folder, so the program finds
    // its libraries there.
    HANDLE hFind = FindFirstFileW((bin + L"*.dll").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
            CopyFileW((bin + data.cFileName).c_str(), dir.File(data.cFileName).c_str(), FALSE);
        while (FindNextFileW(hFind, &data));
        FindClose(hFind);
    }
    // Failed copies are silent; only the main executable is checked below.
    for (const wchar_t* pszName : {L"MorvelTavrin.exe", L"DIVode.exe", L"DIRidorer.exe", L"rpr.bin", L"Zhuye.xml",
                                   L"Config.xml"})
        CopyFileW((bin + pszName).c_str(), dir.File(pszName).c_str(), FALSE);
    // The skin folder is copied as a whole tree into the temporary folder.
    CopyInto(bin + L"DARuvuRA", dir.Path());
    ASSERT_NE(GetFileAttributesW(dir.File(L"MorvelTavrin.exe").c_str()), INVALID_FILE_ATTRIBUTES);

    // The path is quoted in case the temporary folder contains spaces. CreateProcessW may write
    // into the command-line buffer, so the string's own writable buffer is passed.
    std::wstring commandLine = L"\"" + dir.File(L"MorvelTavrin.exe") + L"\" 2";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(), &si,
                               &pi));

    // The log is read again in full every 250 ms until the finished text shows up, the process
    // exits, or kHangMs passes. The unsigned tick subtraction stays correct when the counter
    // wraps.
    const std::string scanned = Ansi(L"扫描完成，共发现");
    std::string log;
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < mt_test::kHangMs && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
    {
        log = mt_test::ReadFileBytes(dir.File(L"operate.log"));
        if (log.find(scanned) != std::string::npos)
            break;
        Sleep(250);
    }
    // Both texts are checked against the last read of the log, which is also the read that ended
    // the loop.
    EXPECT_NE(log.find(Ansi(L"系统修复界面初始化")), std::string::npos);
    EXPECT_NE(log.find(scanned), std::string::npos);
    // The page paces its scan over ten seconds; a busy machine only makes it longer.
    EXPECT_GE(GetTickCount() - dwStart, 10000u);

    HWND hMain = MainWindowOf(pi.dwProcessId);
    EXPECT_TRUE(hMain);
    if (hMain)
    {
        EXPECT_TRUE(repairpage::SaveScreenshot(hMain, repairpage::ScreenshotFolder() + L"e2e_xitongxiufu.png"));
        // "XitongxiufuGuanbi": the page's close button, at its place in the shipped skin. The
        // pointer stands there too, so the window's own mouse tracking agrees with the messages.
        POINT screen = {858, 62};
        // The cursor needs screen coordinates, while the lParam of mouse messages stays in client
        // coordinates, so only the cursor point is converted.
        ClientToScreen(hMain, &screen);
        SetCursorPos(screen.x, screen.y);
        LPARAM lParam = MAKELPARAM(858, 62);
        PostMessageW(hMain, WM_MOUSEMOVE, 0, lParam);
        PostMessageW(hMain, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        PostMessageW(hMain, WM_LBUTTONUP, 0, lParam);
    }
    // After the click, the process gets up to kHangMs to exit; if it is still running it is
    // killed, and its handles are closed either way.
    bool bEnded = WaitForSingleObject(pi.hProcess, mt_test::kHangMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(bEnded);
    if (!bEnded)
        TerminateProcess(pi.hProcess, 1);  // the child this test started
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace
