#pragma once
// Keeps a platform child window on the place of a windowless control. Panels scroll their content
// by drawing it shifted, never by moving their children, so a child window has to be moved by the
// scroll offsets of every enclosing panel itself, and cut to what those panels show: wholly
// scrolled out, it is hidden. Apply is cheap when nothing changed, so callers run it whenever the
// layout may have moved (a new rectangle, a paint, the animation tick).
#include <windows.h>

#include "platform/Geometry.h"

class CControlBase;

class CChildWindowPlacer
{
public:
    struct Place
    {
        CRect rcWindow;   // the window's rectangle in the host window's client coordinates
        CRect rcVisible;  // the part of it the enclosing panels show (empty: nothing)
    };

    // rcContent is in the coordinates of pControl's own rectangle.
    static Place Compute(const CControlBase* pControl, const CRect& rcContent);

    // Moves, cuts and shows or hides hWnd: shown when bShow is set, the control and its ancestors
    // are visible and some of it can be seen. Does nothing when the result equals the last one.
    void Apply(HWND hWnd, const CControlBase* pControl, const CRect& rcContent, BOOL bShow);
    // Forgets what was applied (a new window).
    void Reset();

private:
    HWND m_hWnd = nullptr;
    Place m_last;
    BOOL m_bShown = FALSE;
    BOOL m_bValid = FALSE;
};
