// The operation-log library (OxLog.dll), imported by name at load time.
// All text is narrow, in the ANSI code page. "%s" takes a narrow string, "%S" a wide one.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Announces the log file for a module. A null path, or one that cannot be opened, leaves the
// module unannounced; its lines then go to the most recently announced file (operate.log beside
// the library before any).
void __cdecl InitLog(const char* path, const char* module, int reserved);
void __cdecl Trace(const char* module, const char* format, ...);
void __cdecl Warn(const char* module, const char* format, ...);
void __cdecl Info(const char* module, const char* format, ...);
void __cdecl Error(const char* module, const char* format, ...);

#ifdef __cplusplus
}
#endif
