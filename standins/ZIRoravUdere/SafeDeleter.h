// Deletes one found file, and only that file. The file is opened with no sharing, for DELETE,
// without following a link (FILE_FLAG_OPEN_REPARSE_POINT); the handle's resolved path must be the
// path the scan listed and lie below the item's resolved root, because a link that lists as a plain
// file would otherwise hand its target outside to the delete. The delete itself is the handle's
// disposition, so nothing can be swapped in between the check and the delete.
#pragma once

#include <string>

#include <windows.h>

class CSafeDeleter {
public:
    enum Outcome { kDeleted, kInUse, kVanished, kDenied, kElsewhere, kFailed };

    // `path` ("\\?\" form) and `attributes` as the scan saw them; `root`: the resolved root the file
    // was found under. `detail` (ANSI) completes the reason of a refusal or failure.
    static Outcome Delete(const std::wstring& path, DWORD attributes, const std::wstring& root, std::string& detail);
    static const char* Reason(Outcome outcome);
};
