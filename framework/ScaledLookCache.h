#pragma once
// Skin looks scaled to a size, kept per process. A text box's frame or a button's look is a skin
// image stretched in nine parts to the control's size, and GDI+ resamples every part again at each
// drawing: about 5 ms for the feedback dialog's text box and as much for its button's four looks,
// each time the dialog opened. The nine parts are drawn once, onto a transparent premultiplied
// surface, and afterwards that surface is blended where they would have been drawn; GDI+ itself ends
// each part with the same blend of the same resampled pixels, so the picture does not change.
//
// GDI+ computes where each destination pixel samples the image from the pixel's device position,
// and the rounding of that sum depends on where the destination lies: a look is made at the very
// place it is drawn (its surface reaches from the device origin to the destination's far corner) and
// kept for that place. A control stays where its dialog file puts it, so a dialog opened again
// draws the looks of its first opening.
//
// A look belongs to the image object it was made from: it is made again for another image, and an
// image that has gone takes its looks with it. Window thread only (GDI+ images are not shared
// between threads).
#include <windows.h>
#include <gdiplus.h>

#include <list>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

class ScaledLookCache
{
public:
    // The source rectangle of the image and the borders of its nine parts, as DrawNineGridImageBorders
    // takes them.
    struct NineGrid
    {
        int nSrcX, nSrcY, nSrcWidth, nSrcHeight;
        int nLeft, nTop, nRight, nBottom;
    };

    // Looks whose surfaces have at most this many pixels in all are kept; the least recently drawn go
    // first.
    explicit ScaledLookCache(size_t nMaxPixels = kDefaultMaxPixels);
    ~ScaledLookCache();
    ScaledLookCache(const ScaledLookCache&) = delete;
    ScaledLookCache& operator=(const ScaledLookCache&) = delete;

    // Draws the image's nine parts stretched into rcDest of hDC, as DrawNineGridImageBorders onto a
    // GDI+ graphics of hDC would. A look that cannot be kept (a destination narrower or lower than
    // its borders, larger than the cache, or a surface GDI refuses) is drawn through GDI+ directly.
    // FALSE when nothing was drawn (no image, no DC, an empty destination).
    BOOL DrawNineGrid(HDC hDC, const std::shared_ptr<Gdiplus::Image>& pImage, const RECT& rcDest, const NineGrid& grid);

    void Clear();
    size_t GetCount() const { return m_looks.size(); }
    size_t GetPixels() const { return m_nPixels; }

    static constexpr size_t kDefaultMaxPixels = 4u * 1024u * 1024u;

private:
    struct Look
    {
        std::weak_ptr<Gdiplus::Image> image;
        const Gdiplus::Image* pImage = nullptr;  // compared only
        NineGrid grid = {};
        RECT rcDest = {};
        CBitmap bitmap;  // premultiplied, rcDest.right x rcDest.bottom; in m_dc while it is blended
    };
    using LookList = std::list<Look>;

    static size_t PixelsOf(const RECT& rcDest);
    LookList::iterator Find(const Gdiplus::Image* pImage, const NineGrid& grid, const RECT& rcDest);
    LookList::iterator Make(const std::shared_ptr<Gdiplus::Image>& pImage, const NineGrid& grid, const RECT& rcDest);
    // Drops looks of images that have gone, then the least recently drawn until nPixels more fit.
    void MakeRoom(size_t nPixels);
    void Drop(LookList::iterator it);
    // The look's bitmap in m_dc (null when the DC cannot be made).
    HDC Select(Look& look);

    size_t m_nMaxPixels;
    size_t m_nPixels = 0;
    LookList m_looks;  // most recently drawn first
    CMemoryDC m_dc;
    const Look* m_pSelected = nullptr;
};
