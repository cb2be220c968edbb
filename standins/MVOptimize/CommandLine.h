// From a start command to the program it runs: quotes and arguments removed, variables expanded,
// bare names searched, '\' separators. Empty when no program can be made out.
#pragma once

#include "platform/String.h"

namespace mvopt {

CString ExpandVariables(const CString& text);
CString ProgramFromCommand(const CString& command);
bool FileExists(const CString& path);
// Case-insensitive: `path` lies inside `folder` (folder without a trailing backslash is fine).
bool IsUnderFolder(const CString& path, const CString& folder);

}  // namespace mvopt
