// Runs a host (Unix) program from a test under Wine and waits for its end. Wine starts a host
// program without a process handle to wait on (and with a stray value where the thread handle
// should be) and without the standard handles it was given, so the program runs under a shell
// script that leaves its output and its exit status in files, the output renamed into place once
// the program has ended: the file's appearance is the end.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "HostPath.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

namespace mt_test {

// What a host program did.
struct HostResult
{
    bool bEnded = false;  // it was started and ended within the hang bound
    int nStatus = -1;     // its exit status, once it ended
    std::string output;   // what it wrote to its standard output and error
};

class HostCommand
{
public:
    HostCommand() : m_shell(HostPath("/bin/sh"))
    {
        m_script = UnixPath(m_dir.File(L"host.sh"));
        // The status goes to its file before the output is renamed into place.
        const std::string text = "#!/bin/sh\nreport=$1\nshift\n\"$@\" >\"$report.part\" 2>&1\n"
                                 "echo $? >\"$report.status\"\nmv \"$report.part\" \"$report\"\n";
        CKernelHandle file(::CreateFileW(m_dir.File(L"host.sh").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                         nullptr));
        DWORD written = 0;
        m_bReady = !m_shell.empty() && !m_script.empty() && file.IsValid() &&
                   ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                   written == text.size();
    }
    HostCommand(const HostCommand&) = delete;
    HostCommand& operator=(const HostCommand&) = delete;

    bool Ready() const { return m_bReady; }

    // Runs the host program (its Unix path) with the arguments (a command line's tail, split as
    // Windows splits one) and waits until it has ended; meanwhile `serve`, when given, runs between
    // short waits (a window test serves its thread's messages there). Not ended when it could not
    // be started or did not end within the hang bound. For a caller that reads a failing status
    // itself; every other caller asserts on Succeeds.
    HostResult Run(const std::string& program, const std::wstring& arguments,
                   const std::function<void()>& serve = {}) const
    {
        HostResult result;
        if (!m_bReady)
            return result;
        const std::wstring report = m_dir.File((L"out-" + std::to_wstring(++m_nRuns) + L".txt").c_str());
        const std::wstring status = report + L".status";
        const std::string unixReport = UnixPath(report);
        std::wstring command = L"\"" + m_shell + L"\" \"" + WideFromUtf8(m_script) + L"\" \"" +
                               WideFromUtf8(unixReport) + L"\" \"" + WideFromUtf8(program) + L"\" " + arguments;
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        if (unixReport.empty() ||
            !::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return result;
        // For a host program Wine gives no process handle, and the thread "handle" beside it is not
        // ours: closing it would close whatever handle of this process has that value.
        CKernelHandle process(pi.hProcess), thread(pi.hProcess ? pi.hThread : nullptr);
        result.bEnded = WaitUntil([&] {
            if (serve)
                serve();
            return ::GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES;
        });
        if (result.bEnded)
        {
            result.output = ReadFileBytes(report);
            const std::string text = ReadFileBytes(status);
            if (!text.empty())
                result.nStatus = std::atoi(text.c_str());
        }
        ::DeleteFileW(report.c_str());
        ::DeleteFileW(status.c_str());
        return result;
    }

    // Runs like Run and succeeds only when the program ended with status 0 (its output then goes to
    // *pOutput); otherwise the failure names the command, how it ended and what it wrote, for the
    // test to assert on at once.
    ::testing::AssertionResult Succeeds(const std::string& program, const std::wstring& arguments,
                                        std::string* pOutput = nullptr,
                                        const std::function<void()>& serve = {}) const
    {
        const HostResult result = Run(program, arguments, serve);
        if (pOutput)
            *pOutput = result.output;
        if (result.bEnded && result.nStatus == 0)
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << program << " " << Narrow(arguments);
        if (!m_bReady)
            failure << ": the host's shell cannot be run";
        else if (!result.bEnded)
            failure << ": did not start, or did not end";
        else
            failure << ": ended with status " << result.nStatus << ", saying:\n"
                    << result.output;
        return failure;
    }

private:
    TempDir m_dir;
    std::wstring m_shell;
    std::string m_script;
    bool m_bReady = false;
    mutable int m_nRuns = 0;
};

}  // namespace mt_test
