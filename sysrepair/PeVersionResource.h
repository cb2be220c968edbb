// The version resource of a PE file read straight from the file, without mapping it: under Wine a
// data mapping costs several times a few plain reads. Only a file whose layout leaves no doubt is
// answered here (one version resource, one language, its bytes wholly inside the file); for any
// other file the answer is "not read", and the caller asks the loader as before.
#pragma once

#include <windows.h>
#include <vector>

// TRUE with the resource's bytes in `block`; FALSE when the file is not such a file (nothing can be
// concluded from it: not even that the file has no version resource).
bool ReadPeVersionResource(const wchar_t* path, std::vector<BYTE>& block);
// The same through a handle open for reading (the caller's other readers share it: reads here take
// their own offsets and leave the file pointer wherever they end).
bool ReadPeVersionResource(HANDLE file, std::vector<BYTE>& block);
