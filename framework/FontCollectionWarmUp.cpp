/*
 * Runs the font warm-up at most once per object on a worker thread, which Wait then bounds.
 */
#include "framework/FontCollectionWarmUp.h"

#include <gdiplus.h>

void FontCollectionWarmUp::Start(const std::wstring& strFace)
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    // The face is captured by value, so the thread never reads the caller's string after Start
    // returns.
    m_thread.Start([strFace] {
        Gdiplus::FontFamily family(strFace.c_str());
        if (family.GetLastStatus() == Gdiplus::Ok)
        {
            Gdiplus::Font font(&family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        }
    });
}

bool FontCollectionWarmUp::Wait(DWORD dwMs) { return m_thread.Wait(dwMs); }
