// The program folder: the drive and directory of the running executable, ending in a backslash.
// The back-ends need it without the window framework, so they read it from the process itself.
#pragma once

#include "platform/String.h"

CString ProgramFolder();

// Wide text to narrow text in the calling thread's ANSI code page. Fails (returns false) when a
// character has no exact equivalent there, so a path is never silently turned into another one.
bool ToAnsiExact(const wchar_t* text, CStringA& out);
