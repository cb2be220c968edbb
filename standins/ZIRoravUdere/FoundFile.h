// What a scan found for one clean item: the folders it walked (as resolved) and every file that
// qualified, with what the walk saw of it. A clean deletes from this list and never looks wider.
// Names live in one pool and folders are shared, so a scan costs no allocation per file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct FoundFile
{
    UINT32 folder = 0;      // in ItemFindings::folders
    UINT32 nameOffset = 0;  // in ItemFindings::names
    UINT32 nameLength = 0;
    UINT32 rootIndex = 0;  // in ItemFindings::roots; the folder lies below that root
    INT64 size = 0;
    DWORD attributes = 0;
};

struct ItemFindings
{
    std::vector<std::wstring> roots;    // resolved, "\\?\" form; empty for a refused or missing root
    std::vector<std::wstring> folders;  // "\\?\" form
    std::wstring names;
    std::vector<FoundFile> files;
    INT64 bytes = 0;
    INT64 count = 0;
    int skipped = 0;  // folders refused or unreadable

    std::wstring PathOf(const FoundFile& file) const
    {
        std::wstring path = folders[file.folder];
        path += L'\\';
        path.append(names, file.nameOffset, file.nameLength);
        return path;
    }
    void Recount()
    {
        bytes = 0;
        for (const FoundFile& f : files) bytes += f.size;
        count = INT64(files.size());
    }
};
