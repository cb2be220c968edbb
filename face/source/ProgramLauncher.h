#pragma once
// Starts one of the suite's programs from the program folder through the shell: the path is the
// file and the arguments are the parameters of ShellExecuteExW, never one composed command line, so
// blanks and other characters in the program folder reach the shell as part of the name.
#include <windows.h>

#include "platform/String.h"

class CProgramLauncher
{
public:
    // The program folder + strRelative, opened with "open" and SW_SHOW, without the shell's error
    // boxes. TRUE when the shell reports success (a result above 32).
    static BOOL Launch(const CString& strRelative, const CString& strParameters = CString());
    // The full path Launch would open.
    static CString ProgramPath(const CString& strRelative);
};
