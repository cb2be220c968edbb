// What a folder's listing tells of a file without opening it: enough to see that a file read before
// was written, replaced or changed in size since, as long as its times are older than the read.
#pragma once

struct FileStamp
{
    unsigned long long fileId = 0;
    long long lastWrite = 0;   // FILETIME units, as the listing gives them
    long long lastChange = 0;  // the file's metadata change time: moves with any write, rename or time set
    long long size = 0;
    bool known = false;  // false when the listing did not give them all: nothing can be concluded

    bool operator==(const FileStamp& other) const
    {
        return known && other.known && fileId == other.fileId && lastWrite == other.lastWrite &&
               lastChange == other.lastChange && size == other.size;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
