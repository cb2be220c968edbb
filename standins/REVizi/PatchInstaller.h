// Runs one verified package. Under the process-wide install gate the patch's rule is read again (an
// installed patch is not run twice), the package's hash is checked once more through a handle that
// keeps writers out until the process exists, and the installer runs without elevation or a window.
// A stopped job stops waiting for the installer; the installer itself is never killed.
#pragma once

#include <windows.h>

#include <string>

#include "standins/REVizi/LeakLog.h"
#include "standins/REVizi/PatchEntry.h"

class PatchInstaller
{
public:
    enum Result
    {
        kInstalled,
        kAlreadyInstalled,
        kFailed,
        kCancelled
    };
    struct Outcome
    {
        Result result = kFailed;
        int stage = 0;  // for kFailed: kLeakStageVerify or kLeakStageInstall
        DWORD error = 0;
        bool needsReboot = false;
    };

    PatchInstaller(const std::wstring& workFolder, HANDLE cancel, const LeakLog& log)
        : m_work(workFolder),
          m_cancel(cancel),
          m_log(log) {}

    Outcome Install(const PatchEntry& entry, const std::wstring& package) const;

private:
    std::wstring m_work;
    HANDLE m_cancel;
    const LeakLog& m_log;
};
