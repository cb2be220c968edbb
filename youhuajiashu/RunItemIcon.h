// Program icons of startup items, written as .ico files into the skin's icon folder.
#pragma once

#include <windows.h>

#include "platform/String.h"

// "<folder>DARuvuRA\skins\ExeIcon\<file name up to its last dot>.ico"; folder ends in a backslash.
// The client that writes the icon and the page that shows it both name it here. Empty (no icon of
// its own: the page shows the fallback, nothing is extracted) unless the program path is a plain
// full path: a backslash, a file name with a base and an extension of letters and digits only, no
// '/', ':' after the drive, quotes, arguments or characters a file name cannot hold, and an icon
// path that fits MAX_PATH. Nothing outside the icon folder can be named.
CString RunItemIconFile(const CString& programPath, const CString& programFolder);

// Calls icePub_getIconFromfile of "icePubDll.dll"; its result (0 on success), -1 when the library or
// the function is missing.
int GetIconFromFile(const char* programPath, const char* iconPath);
// Loads the icon library for a caller that extracts many icons in a row: while the caller holds
// it, GetIconFromFile's own load and free only count, instead of mapping and unmapping the library
// for every icon. Null when it is missing.
HMODULE LoadIconLibrary();
int GetIconFromFileWith(const wchar_t* library, const char* programPath, const char* iconPath);

// Writes the icon of `programPath` to RunItemIconFile(programPath, ProgramFolder()), creating the
// icon folder when missing. -3 when the path names no icon file, -2 when a path has no exact ANSI
// form, else GetIconFromFile's result.
int ExtractRunItemIcon(const CString& programPath);
