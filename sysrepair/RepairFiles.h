// File routines of the system-repair engine.
#pragma once

#include <windows.h>
#include <string>

#include "sysrepair/SysRepairItem.h"

// Deletes the link file a shortcut item names; TRUE when it was deleted or is not there, FALSE
// when it stays (held open, read-only, access denied) or the item names none.
BOOL DeleteShortcutFile(const ShortcutRepairRecord& item);
// FALSE when the path does not exist; else TRUE when it is what was asked for (folder or file).
BOOL TestPath(const wchar_t* path, bool wantFolder);
// TRUE when the path names an existing file or folder.
bool PathPresent(const wchar_t* path);
// TRUE when the path names an existing file that is not a folder.
bool FilePresent(const wchar_t* path);
// Opens a file with the verb "Open" in its own folder; a link is followed to its target, and
// anything but an ".exe" target ends the call.
BOOL OpenItem(const wchar_t* path);
// Sets "Start Page" and "Default_Page_URL" of the current user's browser to the text.
BOOL WriteStartPage(const wchar_t* url);
