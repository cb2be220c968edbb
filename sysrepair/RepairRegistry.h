// Registry routines of the system-repair engine. Reads open keys for reading only; writes ask for
// what they write. The last argument selects the 64-bit view.
#pragma once

#include <windows.h>
#include <cstddef>
#include <string>
#include <string_view>

#include "sysrepair/SysRepairItem.h"

inline REGSAM ViewAccess(bool view64) { return view64 ? KEY_WOW64_64KEY : 0; }

// The statuses of a file, key or value that is not there: a repair that deletes it has nothing
// left to do.
inline bool IsAbsent(LONG status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// Text of registry data: REG_SZ and REG_EXPAND_SZ up to the first NUL within the returned length
// (an odd last byte is dropped); data of any other type gives "".
std::wstring RegistryDataToText(DWORD type, const BYTE* data, DWORD bytes);

// One value of an open key, read whole and converted as above. ERROR_SUCCESS for a string value,
// ERROR_UNSUPPORTED_TYPE (text "") for another type, else the registry status.
LONG ReadValueText(HKEY key, const wchar_t* name, std::wstring& text);

// Writes the text's characters as REG_SZ without a counted terminator.
LONG WriteValueText(HKEY key, const wchar_t* name, std::wstring_view text);

// Reads a string value into a record field (cut as the fields are cut).
LONG ReadRegString(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t (&out)[kRepairTextChars], bool view64);
LONG ReadRegStringTo(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t* out, std::size_t outChars,
                     bool view64);
LONG WriteRegString(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text, bool view64);
LONG WriteRegDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD value, bool view64);
// 0 when the child was created or opened under the parent, -1 on any failure.
int CreateRegSubkey(HKEY root, const wchar_t* parent, const wchar_t* child, bool view64);
// Deletes the value an Explorer item names under HKEY_LOCAL_MACHINE; TRUE when it was deleted or
// is not there (nor its key).
BOOL DeleteRegItemValue(const RegistryRepairRecord& item);
