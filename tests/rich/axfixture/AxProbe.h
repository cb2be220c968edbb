// The boundary of the fixture ActiveX control (rich_axfixture.dll), an in-process server the rich
// tests register in their prefix: its class ids and ProgIDs, and the probe interface through which a
// test reads what the control saw of its site and makes it ask its site or fire browser events.
#pragma once

#include <windows.h>
#include <ocidl.h>

namespace mt_ax {

// Windowless-capable: activates windowless when the site allows it, draws through IViewObject.
inline const CLSID kClsidWindowless = {0xB8ADCEE9, 0x4730, 0x47D1, {0x9E, 0x14, 0x9D, 0x5F, 0xF5, 0x4A, 0xEA, 0x09}};
// Windowed only: makes its own child window in the site's window.
inline const CLSID kClsidWindowed = {0x72A150F0, 0x1994, 0x48C4, {0xA4, 0xD9, 0xA8, 0x66, 0xC0, 0xD8, 0x0C, 0xB4}};
// Invisible at run time, wants its client site before InitNew.
inline const CLSID kClsidInvisible = {0xF5EE3FCB, 0xE755, 0x45BF, {0xB2, 0xE8, 0xE2, 0xC4, 0xAE, 0xE7, 0x29, 0x10}};
// The probe interface.
inline const IID kIidProbe = {0x189420D5, 0x583A, 0x4BC7, {0xA1, 0x5E, 0x53, 0xD5, 0x6D, 0x9C, 0x6F, 0xDF}};

inline const wchar_t kProgIdWindowless[] = L"MtRichFixture.Windowless";
inline const wchar_t kProgIdWindowed[] = L"MtRichFixture.Windowed";
inline const wchar_t kProgIdInvisible[] = L"MtRichFixture.Invisible";
inline const wchar_t kModuleName[] = L"rich_axfixture.dll";
// The class of the windowed control's own window.
inline const wchar_t kOwnWindowClass[] = L"MtAxFixtureWnd";

// What the probe can make the control ask its site (or the frame and the enumerator it got).
enum Question : int
{
    kAskGetWindow = 1,  // IOleInPlaceSite::GetWindow; detail = the window
    kAskGetDC,          // IOleInPlaceSiteWindowless::GetDC (released again)
    kAskGetCapture,
    kAskSetCapture,  // SetCapture(TRUE)
    kAskGetFocus,
    kAskSetFocus,  // SetFocus(TRUE)
    kAskInvalidateRect,
    kAskWindowContext,       // GetWindowContext again; detail = the accelerator table
    kAskWindowContextNoDoc,  // GetWindowContext with a null document pointer
    kAskFrameWindow,         // the first frame's GetWindow; detail = the window
    kAskFrameBorderSpace,    // the first frame's RequestBorderSpace
    kAskEnumerate,           // EnumObjects, then Next (null count), Next, Reset, Next; detail = bits:
                             // 1 first step gave this control, 2 second S_FALSE, 4 after Reset again
    kAskExtendedControl,     // IOleControlSite::GetExtendedControl
    kAskShowObject,          // IOleClientSite::ShowObject
    kAskHostInfoFlags,       // IDocHostUIHandler::GetHostInfo; detail = dwFlags
    kAskContextMenu,         // IDocHostUIHandler::ShowContextMenu
};

// Rectangles the control was given, in the coordinates it got them.
struct Rects
{
    RECT rcVerb;     // DoVerb's position
    RECT rcContext;  // GetWindowContext's position
    RECT rcObject;   // the last SetObjectRects position
};
static_assert(sizeof(Rects) == 48, "three rectangles");

struct IProbe : public IUnknown
{
    // The calls the control received, "Name;" each, in order.
    virtual HRESULT STDMETHODCALLTYPE GetCallLog(BSTR* pbstrLog) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRects(Rects* pRects) = 0;
    // The windowed control's own window, null before activation or after deactivation.
    virtual HWND STDMETHODCALLTYPE GetOwnWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE AskSite(int nQuestion, LONG_PTR* pDetail) = 0;
    // Invokes every connected DWebBrowserEvents2 sink; the last sink's answer, or
    // CONNECT_E_NOCONNECTION without one.
    virtual HRESULT STDMETHODCALLTYPE Fire(DISPID dispid, DISPPARAMS* pParams) = 0;
    // How often IViewObject::Draw ran.
    virtual LONG STDMETHODCALLTYPE GetDrawCount() = 0;
};

using DllCanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

}  // namespace mt_ax
