/*
 * Runs one package under InstallGate. The patch's rule is read before the installer runs, to skip
 * a patch already present, and again after it exits, so that a zero exit code alone is not taken
 * as success. The package is re-verified through a read-only handle that denies write and delete
 * sharing and stays open across CreateProcessW. The wait then ends either on the process exit or
 * on the cancel event.
 */
#include "standins/REVizi/PatchInstaller.h"

#include <vector>

#include "interfaces/LeakRepair.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "standins/REVizi/InstallGate.h"
#include "standins/REVizi/PackageCheck.h"

namespace {

PatchInstaller::Outcome Make(PatchInstaller::Result result, int stage = 0, DWORD error = 0)
{
    PatchInstaller::Outcome out;
    out.result = result;
    out.stage = stage;
    out.error = error;
    return out;
}

const DWORD kExitRebootRequired = 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED

}  // namespace

PatchInstaller::Outcome PatchInstaller::Install(const PatchEntry& entry, const std::wstring& package) const
{
    InstallGate gate(m_cancel);
    // When the gate is not held, the result is reported as a stop rather than a failure.
    if (!gate.Held()) return Make(kCancelled);
    if (entry.rule.IsSatisfied()) return Make(kAlreadyInstalled);

    // Declared outside the block so that the process handles outlive the guard, which closes at
    // the block's end.
    CKernelHandle process, thread;
    {
        // Readers only, no writers and no delete, until CreateProcessW has opened the image.
        CKernelHandle guard(CreateFileW(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        DWORD error = guard.IsValid() ? PackageCheck::Verify(guard.Get(), entry) : GetLastError();
        if (error) return Make(kFailed, kLeakStageVerify, error);

        std::wstring commandLine = L"\"" + package + L"\"";
        // CreateProcessW may write into its command line, so it gets this writable, NUL-terminated
        // copy of the quoted path.
        std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
        mutableLine.push_back(L'\0');
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(package.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                            m_work.c_str(), &si, &pi))
            return Make(kFailed, kLeakStageInstall, GetLastError() ? GetLastError() : ERROR_GEN_FAILURE);
        process.Reset(pi.hProcess);
        thread.Reset(pi.hThread);
    }
    m_log.Trace(L"patch " + std::to_wstring(entry.id) + L": installer started");

    HANDLE waits[2] = {m_cancel, process.Get()};
    // With both handles signalled, WaitForMultipleObjects reports the lowest index, so a stop
    // wins. Any result other than the process exit, including WAIT_FAILED, is reported as
    // cancelled.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return Make(kCancelled);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.Get(), &code)) return Make(kFailed, kLeakStageInstall, GetLastError());
    bool succeeded = code == 0 || code == kExitRebootRequired;
    // A failing exit code is passed on unchanged as the error.
    if (!succeeded) return Make(kFailed, kLeakStageInstall, code);
    // The exit code alone proves nothing: the rule must now find the patch.
    if (!entry.rule.IsSatisfied()) return Make(kFailed, kLeakStageInstall, ERROR_INSTALL_FAILURE);
    Outcome out = Make(kInstalled);
    // A reboot is flagged when the list says so or when the installer exits with 3010.
    out.needsReboot = entry.reboot || code == kExitRebootRequired;
    return out;
}
