#pragma once
// The boot page's program icons, read straight from their .ico files. Under Wine the general image
// codec takes about 3 ms for each of these small files (most of it setting up its icon decoder), on
// the window thread that every enumerated item waits behind. Most files the run-item client writes
// start with a 32-bit bitmap that carries its own alpha, whose pixels are the picture as they
// stand: those are copied into a bitmap here, and every other file is left to the general codec.
#include <windows.h>
#include <gdiplus.h>

#include <cstddef>

#include "platform/String.h"

class CIconFileDecoder
{
public:
    // The first image of the icon file at a full path, as a 32-bit ARGB bitmap the caller owns; null
    // when the file is missing, damaged or of any other kind (the caller then decodes it the
    // general way, which also finds relative paths and skin-archive items).
    static Gdiplus::Bitmap* Decode(const CString& strPath);
    // The same from the file's bytes.
    static Gdiplus::Bitmap* DecodeBytes(const BYTE* pData, size_t nSize);
};
