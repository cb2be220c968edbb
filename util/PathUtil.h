// The program folder and file names of narrow (ANSI code page) paths.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The folder of the running program, ending in a backslash; empty text if it cannot be read.
std::string GetExeDirectory();

// The path cut after its last backslash. A path without one gets one appended; a path already
// ending in one gets a second.
std::string DirectoryOfPath(const std::string& path);

// "/" read as "\"; the text after the last backslash, or the whole text when there is none.
std::string FileNameFromPath(const std::string& path);

// Fills a buffer of `size` characters and returns those written without the terminator; a result
// of `size` or more means the text was cut, 0 a failure (the GetModuleFileNameW contract).
using BufferReader = std::function<size_t(wchar_t* buffer, size_t size)>;

// Reads through `read`, doubling the buffer from `startSize` until the text fits; empty text on
// failure or when the text outgrows any path Windows can hold.
std::wstring ReadWithGrowingBuffer(const BufferReader& read, size_t startSize);
