#pragma once
// The picture a window's paints are composed in, kept between paints, with what of it no longer
// holds; and the window's invalidations that are held back so that requests from other threads
// cause at most one paint per frame.
//
// The picture is remade (and wholly stale) when the client size changes. A paint takes the stale
// parts, composes only those and copies the rest as it is, so a paint that only uncovers the window
// costs one copy. Stale areas far apart stay apart (a list's bar on the right and a count text at
// the top are two small parts, not the large rectangle around both); areas that overlap or that
// together fill their common rectangle become one. Everything runs on the window thread; hWnd is the
// window that receives the deferral timer (kTimerId), whose WM_TIMER calls Flush.
#include <windows.h>

#include <vector>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/MemoryDC.h"

class CKeptPicture
{
public:
    // Window timer that hands held-back invalidations to the system.
    static constexpr UINT_PTR kTimerId = 0x4D54;
    // Requests from other threads come at most once per this many milliseconds.
    static constexpr DWORD kFrameMs = 16;

    // The picture's DC for a client area of that size, compatible with hDC; remade when the size
    // differs. Null when it cannot be made.
    HDC Prepare(HDC hDC, const CSize& size);
    // Offers a bitmap made ahead (compatible with the screen, selected into no DC) for the next
    // picture of that size: Prepare takes it instead of making one. Kept until then; a later offer
    // replaces it, and a picture of another size leaves it unused.
    void OfferSpare(HBITMAP hBitmap, const CSize& size);
    BOOL HasSpare() const { return !m_spare.IsNull(); }
    // Drops the picture (the DC first: it puts its original bitmap back).
    void Release();
    CSize GetSize() const { return m_size; }

    // Parts kept apart at most; one more joins the part it grows least.
    static constexpr size_t kMaxStaleParts = 4;

    // rcArea no longer holds (empty: nothing).
    void MarkStale(const CRect& rcArea);
    // The stale parts inside rcClient, which do not overlap, into vecCompose; FALSE when there are
    // none. Either way nothing is stale afterwards, so that a control asking for another paint while
    // it is drawn stays stale for that paint.
    BOOL TakeStale(const CRect& rcClient, std::vector<CRect>& vecCompose);

    // Holds rcArea back when it comes from another thread (InSendMessage) within a frame of the
    // last paint, starting hWnd's timer for the rest of the frame. FALSE when the caller is to
    // invalidate now (also when the timer cannot be set).
    BOOL Defer(HWND hWnd, const CRect& rcArea);
    // Stops the timer and invalidates what was held back (hWnd may be null: then it is only dropped).
    void Flush(HWND hWnd);
    // The window goes away: the timer goes with it and nothing held back remains.
    void ForgetDeferred(HWND hWnd);
    BOOL HasDeferred() const { return !m_rcDeferred.IsRectEmpty(); }
    // A paint has just been done: the frame starts now.
    void Painted() { m_dwLastPaint = ::GetTickCount(); }

private:
    CBitmap m_bitmap;  // declared before the DC that selects it
    CMemoryDC m_memDC;
    CSize m_size;
    CBitmap m_spare;
    CSize m_sizeSpare;
    std::vector<CRect> m_vecStale;
    CRect m_rcDeferred;
    DWORD m_dwLastPaint = 0;
    bool m_bTimer = false;
};
