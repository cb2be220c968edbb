// Crash dumps in a child process: each kind of crash gives one "<guid>.dmp" in the dump folder, the
// message box names it, and the process ends once the box is dismissed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "TempDir.h"
#include "Waits.h"

namespace {

struct ChildWindows
{
    DWORD pid;
    HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<ChildWindows*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(hWnd, cls, 64);
    if (pid == search->pid && wcscmp(cls, L"#32770") == 0 && IsWindowVisible(hWnd))
    {
        search->box = hWnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectText(HWND hWnd, LPARAM lParam)
{
    wchar_t text[512] = {};
    GetWindowTextW(hWnd, text, 512);
    *reinterpret_cast<std::wstring*>(lParam) += std::wstring(text) + L"\n";
    return TRUE;
}

struct CrashOutcome
{
    std::wstring boxText;
    std::vector<std::wstring> dumps;  // file names in the folder ending ".dmp"
    DWORD exitCode = 0;
    bool ended = false;
};

// The child goes when this program does, even when the test's time limit ends it: a crash box left
// on the screen would cover other tests' windows.
class KillOnCloseJob
{
public:
    KillOnCloseJob() : m_job(CreateJobObjectW(nullptr, nullptr))
    {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (m_job)
            SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    ~KillOnCloseJob()
    {
        if (m_job)
            CloseHandle(m_job);
    }
    KillOnCloseJob(const KillOnCloseJob&) = delete;
    KillOnCloseJob& operator=(const KillOnCloseJob&) = delete;
    void Take(HANDLE hProcess) const
    {
        if (m_job)
            AssignProcessToJobObject(m_job, hProcess);
    }

private:
    HANDLE m_job;
};

CrashOutcome RunProbe(const std::wstring& mode, const std::wstring& folder, const std::wstring& listFolder)
{
    CrashOutcome out;
    std::wstring cmd = L"app_crash_probe.exe " + mode + L" \"" + folder + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    KillOnCloseJob job;
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return out;
    job.Take(pi.hProcess);
    ResumeThread(pi.hThread);
    ChildWindows search{pi.dwProcessId};
    // The dump is written before the box shows. Under Wine every read of the process's own memory
    // stops the process for the server, so on a busy machine a dump takes minutes; a child that
    // ended without a box will never show one.
    mt_test::WaitUntil(
        [&] {
            EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
            return search.box || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
        },
        15 * mt_test::kHangMs);
    if (search.box)
    {
        EnumChildWindows(search.box, CollectText, reinterpret_cast<LPARAM>(&out.boxText));
        PostMessageW(search.box, WM_COMMAND, IDOK, 0);
    }
    out.ended = WaitForSingleObject(pi.hProcess, mt_test::kHangMs) == WAIT_OBJECT_0;
    if (!out.ended)
        TerminateProcess(pi.hProcess, 1);
    GetExitCodeProcess(pi.hProcess, &out.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((listFolder + L"*.dmp").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        do
            out.dumps.push_back(fd.cFileName);
        while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return out;
}

bool IsLowerGuid(const std::wstring& s)
{
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i)
    {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != L'-' : !(iswdigit(s[i]) || (s[i] >= L'a' && s[i] <= L'f')))
            return false;
    }
    return true;
}

struct CrashCase
{
    const char* name;
    const wchar_t* mode;
    DWORD exitCode;
};

class CrashDump : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(CrashDump, OneDumpNamedInTheBox)
{
    mt_test::TempDir dir;
    std::wstring folder = dir.Path().substr(0, dir.Path().size() - 1);
    CrashOutcome out = RunProbe(GetParam().mode, folder, dir.Path());
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.exitCode, GetParam().exitCode);
    ASSERT_EQ(out.dumps.size(), 1u);
    std::wstring id = out.dumps[0].substr(0, out.dumps[0].size() - 4);
    EXPECT_TRUE(IsLowerGuid(id)) << mt_test::Narrow(id);
    EXPECT_NE(out.boxText.find(L"程序发生崩溃，DUMP文件为：" + id), std::wstring::npos) << mt_test::Narrow(out.boxText);
    std::string bytes = mt_test::ReadFileBytes(dir.Path() + out.dumps[0]);
    EXPECT_EQ(bytes.substr(0, 4), "MDMP");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashDump,
                         ::testing::Values(CrashCase{"access_violation", L"access", 0xC0000005},
                                           CrashCase{"stack_overflow", L"overflow", 0xC00000FD},
                                           CrashCase{"pure_call", L"purecall", 0xC0000025},
                                           CrashCase{"invalid_parameter", L"invalid", 0xC000000D},
                                           CrashCase{"two_threads", L"twothreads", 0xC0000005}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST(CrashDumpFailure, UnwritableFolderSaysSo)
{
    mt_test::TempDir dir;
    CrashOutcome out = RunProbe(L"access", dir.Path() + L"missing\\deeper", dir.Path());
    ASSERT_TRUE(out.ended);
    EXPECT_NE(out.boxText.find(L"程序发生崩溃，dump 失败"), std::wstring::npos) << mt_test::Narrow(out.boxText);
    EXPECT_TRUE(out.dumps.empty());
}

}  // namespace
