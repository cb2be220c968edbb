#pragma once
// Reading a whole file into memory at once.
#include <windows.h>

#include <memory>

// Reads the whole file into a new buffer and returns its size; 0 and an empty buffer when the file
// cannot be opened or read, is empty, or is 2 GB or larger.
DWORD ReadWholeFile(const wchar_t* pszPath, std::unique_ptr<BYTE[]>& data);
