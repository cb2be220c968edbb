#pragma once
#include "platform/String.h"

// Style bits of a font entry of the resource index.
enum DuiFontStyle
{
    DUI_FONT_BOLD = 1,
    DUI_FONT_ITALIC = 2,
    DUI_FONT_UNDERLINE = 4,
    DUI_FONT_STRIKEOUT = 8,
};

// One "font" entry of the resource index, as stored in the font table.
struct DuiFontInfo
{
    CString strName;
    CString strFont;     // face, already passed through DuiSystem::ChooseDefaultFont
    int nFontSize = 0;   // as written in the entry
    int nFontStyle = 0;  // DuiFontStyle bits
    CString strOS;       // the "os" list as written
};
