#pragma once
// One item of a combo box, copied by value into and out of the item list.
#include <windows.h>
#include <gdiplus.h>

#include "platform/String.h"

struct ComboItemRecord
{
    int nImageIndex = 0;   // resource id of the row image when no file is given
    CString strImageFile;  // row image file, or empty
    CString strName;       // shown in the list and, once chosen, in the box
    CString strDesc;       // second text of the row
    CString strValue;      // what the combo box takes when the row is chosen
    Gdiplus::ARGB clrText = 0xFF000000;
    Gdiplus::ARGB clrDesc = 0xFF000000;
};
