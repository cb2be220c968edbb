// Reads the first icon group of a program file's resources and writes it as an .ico file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace icepub {

enum IconResult
{
    kIconOk = 0,
    kIconBadArgument = 1,
    kIconNoProgram = 2,
    kIconNotLoadable = 3,
    kIconNoIcon = 4,
    kIconBadResource = 5,
    kIconWriteFailed = 6,
};

struct IconImage
{
    BYTE width, height, colors;
    WORD planes, bitCount;
    std::vector<BYTE> data;  // a DIB: header, colour table, XOR and AND masks
};

// The DIB images of the program's first icon group.
IconResult ReadProgramIcon(const std::wstring& programPath, std::vector<IconImage>& images);
// Writes the images as an .ico through a temporary file of the same folder renamed over the target.
IconResult WriteIconFile(const std::wstring& iconPath, const std::vector<IconImage>& images);

}  // namespace icepub
