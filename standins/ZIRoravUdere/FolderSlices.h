// The found files of one item cut into slices for the threads that work through them: the files of
// one folder that the scan listed together, at most kSliceFiles of them. A large folder is thus
// split so that its files go on several threads; each part opens and checks the folder again,
// which costs little against the files it works on.
#pragma once

#include <cstddef>
#include <vector>

#include "standins/ZIRoravUdere/FoundFile.h"

struct FolderSlice
{
    size_t begin;
    size_t end;
};

const size_t kSliceFiles = 32;

std::vector<FolderSlice> SliceByFolder(const std::vector<FoundFile>& files);
