#pragma once
// What the framework needs to know of the running Windows version. The table lookups are pure
// functions so that every version can be checked without running on it.
#include <windows.h>

#include "platform/String.h"

// Major version from GetVersionExW (extended structure, then the plain one); 0 when both fail.
int GetOsMajorVersion();
// Short name of the running version ("winxp", "win7", ...), empty when unknown.
CString GetOsName();

// Short name for a platform id and version; empty for anything not in the table.
CString OsNameForVersion(DWORD platformId, DWORD major, DWORD minor);
// Font face to use for a face written in a skin, given the major version and the language name.
CString FontFaceForSystem(const CString& face, int osMajor, const CString& languageName);
// "zh-tw", "zh-cn" or "en-us" for a language id.
CString LanguageNameForId(LANGID langId);
// TRUE when one comma-separated item of the list equals the name, ignoring case. Items are not
// trimmed: a blank after a comma belongs to the next item.
BOOL OsListContains(const CString& list, const CString& osName);
