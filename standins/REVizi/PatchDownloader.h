// Fetches one package from its local source into the temporary folder and verifies it. The copy
// never grows past the listed size; size and SHA-256 are then checked on the closed file.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "standins/REVizi/LeakLog.h"
#include "standins/REVizi/PartFile.h"
#include "standins/REVizi/PatchEntry.h"

class PatchDownloader
{
public:
    struct Outcome
    {
        int stage = 0;  // 0 done, else kLeakStageDownload or kLeakStageVerify
        DWORD error = 0;
        bool cancelled = false;  // the job was stopped: report nothing
    };
    // Gets the bytes copied so far; false stops the copy as cancelled.
    typedef std::function<bool(UINT32 done)> ProgressFn;

    PatchDownloader(const std::wstring& baseFolder, const std::wstring& tempFolder, HANDLE cancel, const LeakLog& log)
        : m_base(baseFolder),
          m_temp(tempFolder),
          m_cancel(cancel),
          m_log(log) {}

    // On success `package` owns the verified file; on any failure nothing is left behind.
    Outcome Fetch(const PatchEntry& entry, const ProgressFn& progress, PartFile* package) const;

private:
    Outcome Copy(HANDLE source, const PatchEntry& entry, const ProgressFn& progress, PartFile* package) const;
    bool Cancelled() const { return WaitForSingleObject(m_cancel, 0) == WAIT_OBJECT_0; }

    std::wstring m_base;
    std::wstring m_temp;
    HANDLE m_cancel;
    const LeakLog& m_log;
};
