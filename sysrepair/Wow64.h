// What a 32-bit build needs to know about running under WOW64.
#pragma once

#include <windows.h>
#include <string>

// The kernel's IsWow64Process, looked up by name: FALSE when it is missing or says no.
BOOL IsWow64();

// The kernel's full name of an open key ("\REGISTRY\MACHINE\SOFTWARE\..."), "" when it cannot be
// asked. Two handles name the same key exactly when their names are equal.
std::wstring GetRegistryKeyName(HKEY key);
