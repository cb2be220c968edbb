#pragma once
// Opens the folder of a run item's path in the shell. The folder is handed to the shell as the file
// to open, wide and whole, and only when it is an existing directory: the path comes from the
// registry and from task and service definitions, so it is never made into a command line.
#include <windows.h>
#include <shellapi.h>

#include "platform/String.h"

class CItemFolderOpener
{
public:
    // The shell's ShellExecuteExW; tests put a recorder in its place.
    using Launch = BOOL(WINAPI*)(SHELLEXECUTEINFOW* pInfo);

    enum class Result
    {
        kOpened,
        kNoFolder,  // the path holds no backslash
        kNotADirectory,
        kShellFailed,
    };

    // The path up to, not including, its last backslash; empty without one. A bare drive ("C:")
    // keeps its backslash, so it names the drive's root rather than its current folder.
    static CString FolderOf(const CString& strPath);
    static Result Open(const CString& strPath, Launch pfnLaunch);
};
