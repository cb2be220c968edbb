#pragma once
// One row of the list control, kept by value and copied when the list grows or a row is inserted in
// the middle. Images are shared by the copies of the record that loaded them and freed with the
// last of them.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "platform/Geometry.h"
#include "platform/String.h"

struct ListRowRecord
{
    ListRowRecord() = default;

    CRect rc;  // (0, index x row height, list width less the bar, next top)
    CString id;
    CString title;
    CString content;      // second line
    CString time;         // right-aligned before the links
    int check = -1;       // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;        // where the box was last drawn; empty when none was
    int imageIndex = -1;  // frame of the list's image strip at the left, -1 none
    std::shared_ptr<Gdiplus::Image> image;
    CSize sizeImage;
    int rightImageIndex = -1;
    std::shared_ptr<Gdiplus::Image> rightImage;
    CSize sizeRightImage;
    BOOL hasTextColor = FALSE;
    Gdiplus::ARGB clrText = 0xFF000000;
    CString link1;
    CString linkAction1;
    CRect rcLink1;  // where link 1 was last drawn (content coordinates)
    CString link2;  // drawn at the far right
    CString linkAction2;
    CRect rcLink2;
    int hotLink = -1;  // 0 link 1, 1 link 2, -1 none
    BOOL titleCut = FALSE;
    BOOL contentCut = FALSE;
};
