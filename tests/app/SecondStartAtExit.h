// A second start of the real program while the first is in its exit, made certain: the test attaches
// to the first as its debugger and lets every event of it go on until the first's exit has begun (its
// exiting event, which the program's other starts look at, is set). The next event the program
// reports (at the latest its exit thread's start) is held, and the whole process with it, while the
// second start comes and says that it waits for the first to end; then the first goes on, detached.
// Shared by the end-to-end tests that close the program from a page with work running.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ProgramCopy.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

namespace mt_app {

// The event a running instance sets as its exit begins (the skin's "appMutex" and "_Exiting").
inline const wchar_t* ExitingEventName() { return L"Global\\MorvelTavrinMainInstance_Exiting"; }

class ProgramHeldInItsExit
{
public:
    // Attaches to the running program as its debugger; detaching later leaves it running.
    explicit ProgramHeldInItsExit(DWORD dwPid) : m_dwPid(dwPid)
    {
        m_bAttached = AttachWithoutABreakIn(dwPid);
        if (m_bAttached)
            ::DebugSetProcessKillOnExit(FALSE);
    }
    ~ProgramHeldInItsExit() { Release(); }
    ProgramHeldInItsExit(const ProgramHeldInItsExit&) = delete;
    ProgramHeldInItsExit& operator=(const ProgramHeldInItsExit&) = delete;

    bool Attached() const { return m_bAttached; }

    // Lets the program's events go on until one comes once the exiting event is set, and holds that
    // one. False when the program ended first, or on a hang.
    bool HoldOnceExiting(HANDLE hExiting)
    {
        const DWORD dwStart = ::GetTickCount();
        while (m_bAttached && ::GetTickCount() - dwStart < mt_test::kHangMs)
        {
            DEBUG_EVENT event = {};
            if (!::WaitForDebugEvent(&event, 100))
                continue;
            CloseFileOf(event);
            // The process stands still while an event is reported: what the event says holds now.
            if (event.dwDebugEventCode != EXIT_PROCESS_DEBUG_EVENT && ::WaitForSingleObject(hExiting, 0) == WAIT_OBJECT_0)
            {
                m_held = event;
                m_bHeld = true;
                return true;
            }
            Continue(event);
            if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
                return false;
        }
        return false;
    }

    // The held event goes on and the program is detached.
    void Release()
    {
        if (m_bHeld)
            Continue(m_held);
        m_bHeld = false;
        if (m_bAttached)
            ::DebugActiveProcessStop(m_dwPid);
        m_bAttached = false;
    }

private:
    // Attaches as DebugActiveProcess does, less its break-in. Wine makes the break-in's thread in the
    // program through a request that a thread of the program must serve, and DebugActiveProcess
    // waits for it; a program that reports an event in the meantime (a thread's end, a library's
    // load) stands still until its debugger answers, and that debugger is still waiting inside
    // DebugActiveProcess: the attach never returns. The events the attach reports itself (the
    // process, its threads and libraries) are all the hold needs.
    static bool AttachWithoutABreakIn(DWORD dwPid)
    {
        using ConnectFn = LONG(NTAPI*)();
        using DebugObjectFn = HANDLE(NTAPI*)();
        using AttachFn = LONG(NTAPI*)(HANDLE, HANDLE);
        const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
        auto pfnConnect = reinterpret_cast<ConnectFn>(reinterpret_cast<void*>(::GetProcAddress(hNtdll, "DbgUiConnectToDbg")));
        auto pfnDebugObject =
            reinterpret_cast<DebugObjectFn>(reinterpret_cast<void*>(::GetProcAddress(hNtdll, "DbgUiGetThreadDebugObject")));
        auto pfnAttach = reinterpret_cast<AttachFn>(reinterpret_cast<void*>(::GetProcAddress(hNtdll, "NtDebugActiveProcess")));
        if (!pfnConnect || !pfnDebugObject || !pfnAttach || pfnConnect() < 0)
            return false;
        CKernelHandle process(::OpenProcess(PROCESS_ALL_ACCESS, FALSE, dwPid));
        return process.IsValid() && pfnAttach(process.Get(), pfnDebugObject()) >= 0;
    }

    static void CloseFileOf(const DEBUG_EVENT& event)
    {
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
            ::CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
            ::CloseHandle(event.u.LoadDll.hFile);
    }
    // An exception goes back to the program's own handlers, as without a debugger (the attach makes
    // no break of its own).
    static void Continue(const DEBUG_EVENT& event)
    {
        const DWORD dwStatus = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT ? DBG_EXCEPTION_NOT_HANDLED : DBG_CONTINUE;
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, dwStatus);
    }

    DWORD m_dwPid;
    bool m_bAttached = false;
    bool m_bHeld = false;
    DEBUG_EVENT m_held = {};
};

// The lines of a log that hold the text.
inline std::vector<std::string> LogLinesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
    {
        const size_t begin = log.rfind('\n', at);
        const size_t end = log.find('\n', at);
        lines.push_back(log.substr(begin == std::string::npos ? 0 : begin + 1,
                                   (end == std::string::npos ? log.size() : end) - (begin == std::string::npos ? 0 : begin + 1)));
    }
    return lines;
}

// Both logs name the writing thread as "[id]".
inline bool WrittenBy(const std::string& line, DWORD dwThreadId)
{
    return line.find("[" + std::to_string(dwThreadId) + "]") != std::string::npos;
}

// The visible 900 x 600 main windows of the program's processes.
inline std::vector<HWND> MainWindowsOf(const std::wstring& exe)
{
    std::vector<HWND> windows;
    for (HWND hWnd : VisibleWindowsOf(exe))
    {
        RECT rc;
        ::GetWindowRect(hWnd, &rc);
        if (rc.right - rc.left == 900 && rc.bottom - rc.top == 600)
            windows.push_back(hWnd);
    }
    return windows;
}

// The second start and what the test saw of it.
struct SecondStart
{
    CKernelHandle process;
    DWORD dwPid = 0;
    DWORD dwMainThread = 0;
    std::string failure;  // the step that went wrong; empty when all went as it should
};

// With the first instance (its process, a handle that can be waited on) running and about to be
// closed by `close`: attaches to it, closes it, holds it in its exit, starts the program again with
// `command`, waits until that start says it waits for the first's end, lets the first go on and
// waits for its end. The logs are the program folder's.
template <typename Close>
SecondStart StartAgainDuringTheExit(const std::wstring& exe, HANDLE hFirst, const std::wstring& command, Close close)
{
    SecondStart second;
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    CKernelHandle exiting(::OpenEventW(SYNCHRONIZE, FALSE, ExitingEventName()));
    if (!exiting.IsValid())
    {
        second.failure = "the running instance has no exiting event";
        return second;
    }
    ProgramHeldInItsExit held(::GetProcessId(hFirst));
    if (!held.Attached())
    {
        second.failure = "cannot attach to the first instance";
        return second;
    }
    close();
    if (!held.HoldOnceExiting(exiting.Get()))
    {
        second.failure = "the first instance's exit did not begin, or it ended at once";
        return second;
    }
    second.process.Reset(StartProgram(exe, command, &second.dwPid, &second.dwMainThread));
    if (!second.process.IsValid())
    {
        second.failure = "the second start did not start";
        return second;
    }
    const bool bWaits = mt_test::WaitUntil([&] {
        for (const std::string& line :
             LogLinesWith(mt_test::ReadFileBytes(folder + L"ZerIvurid.log"), "the running instance is exiting"))
        {
            if (WrittenBy(line, second.dwMainThread))
                return true;
        }
        return false;
    });
    held.Release();
    if (!bWaits)
        second.failure = "the second start did not wait for the first";
    else if (::WaitForSingleObject(hFirst, mt_test::kHangMs) != WAIT_OBJECT_0)
        second.failure = "the first instance did not end";
    return second;
}

// What the user and the logs see once the second start has waited for the first's end: one main
// window, the second's, showing up; the second ran its own command and the first ran none of it (no
// hand-over reached it); the first's exit waited out no bound. The second's window, or null.
inline HWND ExpectTheSecondAloneCameUp(const std::wstring& exe, const SecondStart& second, DWORD dwFirstMainThread,
                                       const std::string& command)
{
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    HWND hMain = nullptr;
    EXPECT_TRUE(mt_test::WaitUntil([&] {
        const std::vector<HWND> windows = MainWindowsOf(exe);
        DWORD dwPid = 0;
        if (windows.size() == 1)
            ::GetWindowThreadProcessId(windows[0], &dwPid);
        hMain = dwPid == second.dwPid ? windows[0] : nullptr;
        return hMain != nullptr;
    })) << "main windows: "
        << MainWindowsOf(exe).size();
    EXPECT_EQ(::WaitForSingleObject(second.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    const std::string framework = mt_test::ReadFileBytes(folder + L"ZerIvurid.log");
    const std::vector<std::string> goesOn = LogLinesWith(framework, "this start goes on in its place");
    EXPECT_EQ(goesOn.size(), 1u) << framework;
    for (const std::string& line : goesOn)
        EXPECT_TRUE(WrittenBy(line, second.dwMainThread)) << line;

    // The window shows before its handler has run the start command.
    const std::string commandLine = "start command: " + command + "\r";
    EXPECT_TRUE(mt_test::WaitUntil(
        [&] { return !LogLinesWith(mt_test::ReadFileBytes(folder + L"operate.log"), commandLine).empty(); }));
    const std::string log = mt_test::ReadFileBytes(folder + L"operate.log");
    const std::vector<std::string> commands = LogLinesWith(log, commandLine);
    EXPECT_EQ(commands.size(), 1u) << log;
    for (const std::string& line : commands)
        EXPECT_TRUE(WrittenBy(line, second.dwMainThread)) << line;
    size_t nFirstsCommands = 0;
    for (const std::string& line : LogLinesWith(log, "start command: "))
        nFirstsCommands += WrittenBy(line, dwFirstMainThread) ? 1 : 0;
    EXPECT_EQ(nFirstsCommands, 1u) << "the first instance's own start command, and no other";
    EXPECT_TRUE(LogLinesWith(log, "OnDuiMsgInterprocess").empty()) << log;
    EXPECT_TRUE(LogLinesWith(log, "忽略转交的命令行").empty()) << log;
    EXPECT_TRUE(LogLinesWith(log, "退出时线程未结束").empty()) << log;
    return hMain;
}

}  // namespace mt_app
