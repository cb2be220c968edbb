// Boundary of the icon library icePubDll.dll, loaded at run time by its bare name.
#pragma once

extern "C" {
// Writes the first icon of the program file `programPath` as an .ico file at `iconPath`. Both paths
// are narrow text in the ANSI code page. Returns 0 on success.
typedef int(__cdecl* PFN_icePub_getIconFromfile)(const char* programPath, const char* iconPath);
}
