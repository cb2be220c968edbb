#pragma once
// Where a module lives: the one routine every layer uses to find the program folder (skins, logs,
// rule files, engines and companion programs are all joined to it).
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/String.h"

// Fills a buffer of `size` characters and returns those written without the terminator; a result
// of `size` or more means the text was cut, 0 a failure (the GetModuleFileNameW contract).
using BufferReader = std::function<size_t(wchar_t* buffer, size_t size)>;

// Reads through `read`, doubling the buffer from `startSize` until the text fits; empty text on
// failure or when the text outgrows any path Windows can hold.
std::wstring ReadWithGrowingBuffer(const BufferReader& read, size_t startSize);

// The full file name of a loaded module (null: the running program); empty when it cannot be read.
// The buffer grows, so a program installed under a path longer than MAX_PATH still finds its files.
CString ModuleFileName(HMODULE hModule = nullptr);

// The full name of a process's image as the system keeps it (the path the process was started by);
// empty when it cannot be read. The process handle needs PROCESS_QUERY_LIMITED_INFORMATION.
std::wstring ProcessImageName(HANDLE hProcess);

// The drive and directory of a loaded module (null: the running program), ending in a backslash.
// A "/" counts as a separator and a bare drive gives its root; empty when the name cannot be read or
// holds neither.
CString ModuleFolder(HMODULE hModule = nullptr);

// The full name of the running program: its process's image name, which keeps the path the program
// was started by and which the loader takes the program's libraries from. The program's module name
// can be a form that names no file from here (under Wine a start through the \\?\unix\ path of a
// host folder gives "unix\..." and the rest, a relative name), so it serves only when the image name
// cannot be read. Empty when neither can.
CString ProgramPath();

// The program folder, where its skin, rule files, logs, engines and companion programs lie: the
// drive and directory of ProgramPath(), ending in a backslash (ModuleFolder's rules).
CString ProgramFolder();
