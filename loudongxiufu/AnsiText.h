// Wide text to the narrow text the engines' interfaces take.
#pragma once

#include "platform/String.h"

// Wide text to narrow text in the calling thread's ANSI code page. Fails (returns false) when a
// character has no exact equivalent there, so a path is never silently turned into another one.
bool ToAnsiExact(const wchar_t* text, CStringA& out);
