// A second start lets the running instance's process take the foreground before it hands its command
// line over: Windows requires that for SetForegroundWindow from a background process. Wine does not
// enforce it, so the calls are recorded where the program makes them, at the system boundary.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ImportHook.h"
#include "TempDir.h"
#include "Waits.h"
#include "app/InstanceHandover.h"
#include "interfaces/InterprocessMessage.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"

using mt_test::ImportHook;

namespace {

// Each hooked call appends here in order; the test clears it once both hooks are in place and then
// compares it whole.
std::vector<std::string> g_calls;
// Lets the replacement functions call through to the real user32 functions; they point at the
// test's local hooks and are valid only while those live.
ImportHook* g_allowHook = nullptr;
ImportHook* g_sendHook = nullptr;

// Records the process id it was given, then forwards to the real AllowSetForegroundWindow and
// returns its result.
BOOL WINAPI RecordingAllowSetForegroundWindow(DWORD dwProcessId)
{
    g_calls.push_back("allow " + std::to_string(dwProcessId));
    return reinterpret_cast<BOOL(WINAPI*)(DWORD)>(g_allowHook->Original())(dwProcessId);
}

LRESULT WINAPI RecordingSendMessageTimeoutW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                            UINT uTimeout, PDWORD_PTR pResult)
{
    // Only the registered interprocess message is recorded as a hand-over; every other
    // SendMessageTimeoutW call passes through unrecorded. Registering the same name returns the
    // same id, so the comparison holds on each call.
    if (uMsg == ::RegisterWindowMessageW(MT_INTERPROCESS_MESSAGE_NAME))
        g_calls.push_back("hand-over");
    using SendFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
    return reinterpret_cast<SendFn>(g_sendHook->Original())(hWnd, uMsg, wParam, lParam, fuFlags, uTimeout, pResult);
}

std::wstring ThisProgramsName()
{
    const std::wstring path = ModuleFileName().GetString();
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // returned.
    return path.substr(path.find_last_of(L'\\') + 1);
}

// The visible window a process shows; null while it shows none.
HWND VisibleWindowOf(DWORD dwProcessId)
{
    struct Search
    {
        DWORD dwProcessId;
        HWND hFound;
    } search = {dwProcessId, nullptr};
    ::EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            // Stops the enumeration at the first visible top-level window the process owns,
            // leaving it in hFound.
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            DWORD dwOwner = 0;
            ::GetWindowThreadProcessId(hWnd, &dwOwner);
            if (dwOwner != pSearch->dwProcessId || !::IsWindowVisible(hWnd))
                return TRUE;
            pSearch->hFound = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// Another process with a window on the screen, its image named as asked, until it is closed.
class ShownProgram
{
public:
    ShownProgram(const mt_test::TempDir& folder, const std::wstring& strName)
    {
        const std::wstring bin = ProgramFolder().GetString();
        // Copies the runtime libraries next to the probe, ignoring failures, before the probe
        // itself is copied under the requested name.
        for (const wchar_t* runtime : {L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libwinpthread-1.dll"})
            ::CopyFileW((bin + runtime).c_str(), folder.File(runtime).c_str(), FALSE);
        const std::wstring exe = folder.File(strName.c_str());
        // Any failure returns early with m_hWnd still null, so Shown() is false and the test's
        // assertion stops it.
        if (!::CopyFileW((bin + L"app_instance_probe.exe").c_str(), exe.c_str(), FALSE))
            return;
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        std::wstring commandLine = L"\"" + exe + L"\"";
        if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return;
        m_process.Reset(pi.hProcess);
        ::CloseHandle(pi.hThread);
        m_dwProcessId = pi.dwProcessId;
        // The result of WaitUntil is not checked: a window that never shows just leaves m_hWnd
        // null.
        mt_test::WaitUntil([this] { return (m_hWnd = VisibleWindowOf(m_dwProcessId)) != nullptr; });
    }
    ~ShownProgram()
    {
        // Closes the probe by message and then waits for its exit, bounded by kHangMs; the test
        // declares the folder first, so this runs before the folder is removed.
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        if (m_process.IsValid())
            ::WaitForSingleObject(m_process.Get(), mt_test::kHangMs);
    }
    ShownProgram(const ShownProgram&) = delete;
    ShownProgram& operator=(const ShownProgram&) = delete;

    bool Shown() const { return m_hWnd != nullptr; }
    DWORD ProcessId() const { return m_dwProcessId; }

private:
    CKernelHandle m_process;
    DWORD m_dwProcessId = 0;
    HWND m_hWnd = nullptr;
};

struct HandoverCase
{
    const char* name;
    bool bThisProgramsName;  // else another program's: no instance of this one runs
};

class SecondStart : public ::testing::TestWithParam<HandoverCase>
{
};

TEST_P(SecondStart, AllowsTheRunningInstanceTheForegroundBeforeItHandsOver)
{
    mt_test::TempDir folder;
    // With this program's own image name the probe counts as a running instance; with another name
    // there is none.
    ShownProgram shown(folder, GetParam().bThisProgramsName ? ThisProgramsName() : L"another_program.exe");
    ASSERT_TRUE(shown.Shown());
    ImportHook allow("user32.dll", "AllowSetForegroundWindow",
                     reinterpret_cast<void*>(&RecordingAllowSetForegroundWindow));
    ImportHook send("user32.dll", "SendMessageTimeoutW", reinterpret_cast<void*>(&RecordingSendMessageTimeoutW));
    ASSERT_TRUE(allow.Installed() && send.Installed());
    g_allowHook = &allow;
    g_sendHook = &send;
    g_calls.clear();

    EXPECT_TRUE(CInstanceHandover::HandOver(11160, L"InstanceHandoverTest", L"6"));

    // The hand-over is expected in both cases; an allow call naming the probe's process id must
    // come before it only when the probe carries this program's name.
    std::vector<std::string> expected = {"hand-over"};
    if (GetParam().bThisProgramsName)
        expected.insert(expected.begin(), "allow " + std::to_string(shown.ProcessId()));
    EXPECT_EQ(g_calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondStart,
                         ::testing::Values(HandoverCase{"running_instance", true},
                                           HandoverCase{"no_instance_only_another_program", false}),
                         [](const ::testing::TestParamInfo<HandoverCase>& info) { return std::string(info.param.name); });

}  // namespace
