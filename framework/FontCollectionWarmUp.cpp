#include "framework/FontCollectionWarmUp.h"

#include <gdiplus.h>

namespace {

// The enumeration takes a tenth of a second on a busy machine; a thread still at it after this long
// is stuck, and waiting longer would only hang the caller too.
const DWORD kEndBoundMs = 10000;

}  // namespace

FontCollectionWarmUp::~FontCollectionWarmUp() { Wait(kEndBoundMs); }

void FontCollectionWarmUp::Start(const std::wstring& strFace)
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    m_strFace = strFace;
    m_thread.Reset(::CreateThread(nullptr, 0, &FontCollectionWarmUp::Run, this, 0, nullptr));
}

bool FontCollectionWarmUp::Wait(DWORD dwMs)
{
    if (!m_thread.IsValid())
        return true;
    if (::WaitForSingleObject(m_thread.Get(), dwMs) != WAIT_OBJECT_0)
        return false;
    m_thread.Reset();
    return true;
}

DWORD WINAPI FontCollectionWarmUp::Run(LPVOID pSelf)
{
    auto* self = static_cast<FontCollectionWarmUp*>(pSelf);
    Gdiplus::FontFamily family(self->m_strFace.c_str());
    if (family.GetLastStatus() == Gdiplus::Ok)
    {
        Gdiplus::Font font(&family, 12.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    }
    return 0;
}
