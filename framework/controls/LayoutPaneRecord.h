#pragma once
// One pane of a split layout: its initial size as a position item, its limits, its size once the
// user or a page fixed it, the panel that holds its content, and where its bar and thumb lie.
#include <windows.h>

#include "framework/ValueGrammar.h"
#include "platform/Geometry.h"

class CDuiPanel;

struct LayoutPaneRecord
{
    PosItem posInit;              // "div-pos"
    int nMinPos = 0;              // "min-pos", 0 for none
    int nMaxPos = 0;              // "max-pos", 0 for none
    int nPos = -1;                // -1 while the pane follows "div-pos"; then its size in pixels
    CDuiPanel* pPanel = nullptr;  // owned by the layout's child list
    CRect rcSplit;                // the bar after the pane, window coordinates
    CRect rcThumb;                // the thumb on that bar, window coordinates
    int nStart = 0;               // where the pane starts (y or x), set by the layout
};
