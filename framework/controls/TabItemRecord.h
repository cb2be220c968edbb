#pragma once
// One tab of a tab control: what the strip draws and hit-tests for it and the page it switches to.
// Both tab controls keep these by value in display order; a copy shares the image and the page.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "platform/Geometry.h"
#include "platform/String.h"

class CDuiPanel;
class CPremultipliedImage;

struct TabItemRecord
{
    TabItemRecord();
    ~TabItemRecord();
    TabItemRecord(const TabItemRecord&) = default;
    TabItemRecord& operator=(const TabItemRecord&) = default;

    BOOL visible = TRUE;  // takes part in layout, painting and hit tests
    // The tab's own image. Shared by the copies of the record and freed with the last of them, so
    // the control that loaded it never frees an image a copy still draws.
    std::shared_ptr<Gdiplus::Image> image;
    // The image as one premultiplied copy, made at its first drawing and shared like the image: the
    // strip draws each tab's frame once per state, and GDI+ converts the whole image per draw.
    std::shared_ptr<CPremultipliedImage> imageCopy;
    int frameWidth = 0;  // one frame of the image (or of the control's strip)
    int frameHeight = 0;
    int frameCount = 1;   // frames side by side: normal, hot, current
    int imageIndex = -1;  // frame of the control's image strip, -1 none
    CRect rect;           // host-window coordinates; empty while hidden
    CString text;         // caption (the page's title)
    CString action;       // action value queued when the tab is clicked
    int id = 0;
    CString name;
    BOOL outlink = FALSE;       // choosing the tab only notifies
    CRect buttonRect;           // relative to the control's top-left corner
    int buttonState = 0;        // 0 normal, 1 hot, 2 pressed
    BOOL textClipped = FALSE;   // the caption did not fit when last drawn
    CDuiPanel* page = nullptr;  // owned by the control's child list
    int showIconNum = 0;        // product bar only: tab whose cell shows the selection
};
