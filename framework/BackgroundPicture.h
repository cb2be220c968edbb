#pragma once
// A window's background made from a decoded picture: the picture laid over its own average colour
// (which also fills what lies beyond the picture) in a bitmap compatible with the screen, its right
// and bottom edges faded out over the given widths. Finding the average takes a pass over every
// pixel, so the skin's own background is composed on the thread that decodes it, and the first
// window only selects the result.
#include <windows.h>

#include "platform/Bitmap.h"

class BackgroundPicture
{
public:
    BackgroundPicture() = default;
    BackgroundPicture(BackgroundPicture&&) = default;
    BackgroundPicture& operator=(BackgroundPicture&&) = default;
    BackgroundPicture(const BackgroundPicture&) = delete;
    BackgroundPicture& operator=(const BackgroundPicture&) = delete;

    // Takes the decoded picture (bitmap is left empty); forgets any composition made before.
    void SetPicture(CBitmap& bitmap, const SIZE& size);
    bool HasPicture() const { return !m_picture.IsNull(); }
    const SIZE& Size() const { return m_size; }
    CBitmap& Picture() { return m_picture; }

    // Composes the background with these fades; crFallback fills when the average colour cannot be
    // had. The composed bitmap is kept even when the picture could not be laid over the fill.
    void Compose(int nFadeWidth, int nFadeHeight, COLORREF crFallback);
    // Composed with these fades and filled with the picture's own average colour: what a window
    // would compose from this picture itself, whatever its fallback colour.
    bool IsComposedFor(int nFadeWidth, int nFadeHeight) const;
    COLORREF FillColour() const { return m_crFill; }
    // Hands the composed bitmap over (selected into no DC).
    HBITMAP DetachComposed() { return m_composed.Detach(); }

    // A second bitmap of the composed one's size and kind, every page of it already written: what a
    // window of the picture's size paints into. The first write into a fresh bitmap of a window's size
    // costs the window thread more than composing its whole first paint; made on the thread that
    // composes ahead, that cost is paid there. Nothing when nothing was composed.
    void PrepareSpare();
    // Hands the spare over (selected into no DC); null when there is none.
    HBITMAP DetachSpare() { return m_spare.Detach(); }

private:
    void LayPicture(HDC hdcDest, int nFadeWidth, int nFadeHeight);

    CBitmap m_picture;
    SIZE m_size = {0, 0};
    CBitmap m_composed;
    CBitmap m_spare;
    COLORREF m_crFill = 0;
    bool m_bComposed = false;
    bool m_bOwnAverage = false;
    int m_nFadeWidth = 0;
    int m_nFadeHeight = 0;
};
