#pragma once
// Image attribute values of the slider, the progress bar, the tab control, the select box and the
// rich edit: "skin:" and a name of the skin table, a file name (it has a "."), or a resource id of
// the program tried as "PNG", then "BMP".
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "platform/String.h"

// The value resolved to what the loaders take: a "skin:" value becomes its registered file (empty
// when the name is unknown); anything else is returned as written.
CString ResolveImageValue(const CString& strValue);

// Loads the image a value names; null when the value is empty or nothing loads.
std::unique_ptr<Gdiplus::Image> LoadControlImage(const CString& strValue, BOOL bUseEcm);
