#pragma once
// The program's own libraries are loaded on their first call, not at its start (see
// app/CMakeLists.txt), so the loader no longer refuses a start without them: a library or export
// that is missing would surface at that call, maybe on a scan thread, as an unhandled exception.
// This check stands in for the loader's at the start, before any thread runs, from the same
// tables the delay-load helper reads, without loading anything.
#include <windows.h>

#include <delayimp.h>

#include <optional>
#include <string>
#include <vector>

class CDelayLoadCheck
{
public:
    // What a delay-loaded call would not find: the library itself (no export named), or one of
    // its exports.
    struct Missing
    {
        std::string strLibrary;
        std::string strExport;  // empty: the library is missing or cannot be read
    };

    // Each library the tables name is looked for where the loader looks first: the program
    // folder, then the system folder; the first file found must be an image for this machine
    // that exports every name its table lists. The first library or export that fails; none
    // when every one is there.
    static std::optional<Missing> Find(const std::vector<const ImgDelayDescr*>& tables,
                                       const std::wstring& strProgramFolder);

    // Logs the failure and tells the user in a message box (which waits for its button); returns
    // the start's exit code: ERROR_MOD_NOT_FOUND for a library, ERROR_PROC_NOT_FOUND for an export.
    static int Report(const Missing& missing);
};
