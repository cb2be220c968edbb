// The program folder and file names of narrow (ANSI code page) paths.
#pragma once

#include <string>

// The program folder, from the program's full name as ProgramPath reads it, ending in a backslash;
// empty text if it cannot be read.
std::string GetExeDirectory();

// The path cut after its last backslash. A path without one gets one appended; a path already
// ending in one gets a second.
std::string DirectoryOfPath(const std::string& path);

// "/" read as "\"; the text after the last backslash, or the whole text when there is none.
std::string FileNameFromPath(const std::string& path);
