#pragma once
// The one routine that opens a target with the shell: the "link:" action and the link button both
// go through it. The target is always the file argument of ShellExecuteW with the verb "open", no
// parameters and no directory, never text pasted into a command line, so characters such as
// & | " % ^ and blanks reach the shell as part of one name.
//
// Tests replace the routine to record what would be opened.
#include <windows.h>

#include "platform/String.h"

using DuiShellOpenRoutine = HINSTANCE (*)(const CString& strTarget);

// Opens the target (nothing for an empty one); the shell's result is returned, not examined.
HINSTANCE DuiShellOpen(const CString& strTarget);
// Installs a replacement (null restores the shell) and returns the routine it replaced.
DuiShellOpenRoutine SetDuiShellOpenRoutine(DuiShellOpenRoutine pfnRoutine);
