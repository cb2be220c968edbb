// Runs a host (Unix) program from a test under Wine and waits for its end. Wine starts a host
// program without a process handle to wait on (and with a stray value where the thread handle
// should be) and without the standard handles it was given, so the program runs under a shell
// script that leaves its output in a file, renamed into place once the program has ended: the
// file's appearance is the end.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "HostPath.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

namespace mt_test {

class HostCommand
{
public:
    HostCommand() : m_shell(HostPath("/bin/sh"))
    {
        m_script = UnixPath(m_dir.File(L"host.sh"));
        const std::string text = "#!/bin/sh\nreport=$1\nshift\n\"$@\" >\"$report.part\" 2>&1\nmv \"$report.part\" \"$report\"\n";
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
    // short waits (a window test serves its thread's messages there). The program's output goes to
    // *pOutput. False when it could not be started, or did not end within the hang bound.
    bool Run(const std::string& program, const std::wstring& arguments, std::string* pOutput = nullptr,
             const std::function<void()>& serve = {}) const
    {
        if (!m_bReady)
            return false;
        const std::wstring report = m_dir.File((L"out-" + std::to_wstring(++m_nRuns) + L".txt").c_str());
        const std::string unixReport = UnixPath(report);
        std::wstring command = L"\"" + m_shell + L"\" \"" + WideFromUtf8(m_script) + L"\" \"" + WideFromUtf8(unixReport) + L"\" \"" +
                               WideFromUtf8(program) + L"\" " + arguments;
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        if (unixReport.empty() ||
            !::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        // For a host program Wine gives no process handle, and the thread "handle" beside it is not
        // ours: closing it would close whatever handle of this process has that value.
        CKernelHandle process(pi.hProcess), thread(pi.hProcess ? pi.hThread : nullptr);
        const bool bEnded = WaitUntil([&] {
            if (serve)
                serve();
            return ::GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES;
        });
        if (bEnded && pOutput)
            *pOutput = ReadFileBytes(report);
        ::DeleteFileW(report.c_str());
        return bEnded;
    }

private:
    TempDir m_dir;
    std::wstring m_shell;
    std::string m_script;
    bool m_bReady = false;
    mutable int m_nRuns = 0;
};

}  // namespace mt_test
