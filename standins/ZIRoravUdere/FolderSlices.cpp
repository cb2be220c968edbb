/*
 * Cuts each run of equal folder indexes into slices of at most kSliceFiles: 70 consecutive files
 * of one folder give slices of 32, 32 and 6.
 */
#include "standins/ZIRoravUdere/FolderSlices.h"

std::vector<FolderSlice> SliceByFolder(const std::vector<FoundFile>& files)
{
    std::vector<FolderSlice> slices;
    for (size_t i = 0; i < files.size();)
    {
        size_t end = i + 1;
        while (end < files.size() && end - i < kSliceFiles && files[end].folder == files[i].folder) ++end;
        slices.push_back(FolderSlice{i, end});
        i = end;
    }
    return slices;
}
