// The boot page's enumerator over a stand-in run engine that counts its scans (kept out of the
// window tests' own sources: the optimiser clients' headers and the framework's cannot meet).
#pragma once

#include <windows.h>

void InstallFakeBootRun();
void RemoveFakeBootRun();
int FakeBootScanCount();
HWND FakeBootWindow();
void* FakeBootTarget();
