// What a scan found for one clean item: the folders it walked (as resolved) and every file that
// qualified, with what the walk saw of it. A clean deletes from this list and never looks wider.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct FoundFile {
    std::wstring path;  // "\\?\" form, below roots[rootIndex]
    INT64 size = 0;
    DWORD attributes = 0;
    UINT32 rootIndex = 0;
};

struct ItemFindings {
    std::vector<std::wstring> roots;
    std::vector<FoundFile> files;
    INT64 bytes = 0;
    INT64 count = 0;
    int skipped = 0;  // folders refused or unreadable

    void Recount() {
        bytes = 0;
        for (const FoundFile& f : files) bytes += f.size;
        count = INT64(files.size());
    }
};
