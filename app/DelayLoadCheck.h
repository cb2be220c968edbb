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
    // What a delay-loaded call would not find, and why.
    struct Missing
    {
        enum Cause
        {
            kNotFound,    // in none of the folders, or no image for this machine there
            kUnreadable,  // found at strPath, but it cannot be opened there
            kNoExport,    // the library lacks strExport
        };
        std::string strLibrary;
        std::string strExport;
        Cause cause = kNotFound;
        std::wstring strPath;
    };

    // Each library the tables name is looked for in the folders, in their order; the first file
    // found must be an image for this machine that can be opened and exports every name its table
    // lists. A folder that cannot be looked into is passed over. The first library or export that
    // fails; none when every one is there.
    static std::optional<Missing> Find(const std::vector<const ImgDelayDescr*>& tables,
                                       const std::vector<std::wstring>& folders);

    // The folders the loader searches for a library loaded by its name, in its order (the
    // standard search with safe search on, Windows' default): the program folder, the system
    // folder, the 16-bit system folder, the Windows folder, the current folder, then PATH. Each
    // ends in a backslash.
    static std::vector<std::wstring> LoaderFolders();

    // Logs the failure and tells the user in a message box (which waits for its button); returns
    // the start's exit code: ERROR_PROC_NOT_FOUND for an export, ERROR_MOD_NOT_FOUND otherwise.
    static int Report(const Missing& missing);
};
