// The folder of the running program, ending in a backslash; the rule database ships there.
#pragma once

#include <string>

std::wstring GetProgramFolder();
