// The four optimiser clients over stand-in engines that report their stops and frees (kept out of
// the tests' own sources: the clients' headers and the framework's cannot meet). The engines are
// named in the order the clients get them: R1 S2 (g_pOptimiseRunopt), R3 S4 (g_pCheckupRunopt),
// R5 (g_pBootRun), R6 (g_pCheckupRun); events read "<engine>.Stop", ".StopAll", ".Free", and
// ".Count" / ".Count.end" around a run engine's GetCount; ".FreedInCall" when an engine is freed
// while a call into it still runs.
#pragma once

#include <windows.h>

#include <string>

using EngineEventSink = void (*)(const std::string& event);

void InstallFakeOptimiserClients(EngineEventSink sink);
// From now on every run engine's GetCount waits for hRelease (bounded) before it answers; null lets
// them answer at once again.
void HoldFakeRunCounts(HANDLE hRelease);
