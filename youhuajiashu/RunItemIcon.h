// Program icons of startup items, written as .ico files into the skin's icon folder.
#pragma once

#include "platform/String.h"

// "<folder>DARuvuRA\skins\ExeIcon\<file name up to its last dot>.ico"; folder ends in a backslash.
CString RunItemIconFile(const CString& programPath, const CString& programFolder);

// Calls icePub_getIconFromfile of "icePubDll.dll"; its result (0 on success), -1 when the library or
// the function is missing.
int GetIconFromFile(const char* programPath, const char* iconPath);
int GetIconFromFileWith(const wchar_t* library, const char* programPath, const char* iconPath);

// Writes the icon of `programPath` to RunItemIconFile(programPath, ProgramFolder()), creating the
// icon folder when missing. -2 when a path has no exact ANSI form, else GetIconFromFile's result.
int ExtractRunItemIcon(const CString& programPath);
