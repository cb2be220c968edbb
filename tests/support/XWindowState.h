// What the X server makes of a top-level window of this prefix, read from outside the way a window
// manager sees it: mapped and viewable, unmapped, or no X window at all. Under Wine every shown
// top-level window has an X window of its own, which the window's property
// "__wine_x11_whole_window" names; the host's xwininfo reports its map state.
#pragma once

#include <windows.h>

#include <string>

#include "HostCommand.h"

namespace mt_test {

enum class XMapState
{
    kViewable,    // mapped, and shown unless something covers it
    kUnmapped,    // hidden: nothing of it is on the display
    kUnviewable,  // mapped under an unmapped parent
    kNoWindow,    // destroyed, or never made
    kUnknown,     // xwininfo could not be run or said nothing readable
};

inline const char* XMapStateName(XMapState state)
{
    switch (state)
    {
    case XMapState::kViewable:
        return "viewable";
    case XMapState::kUnmapped:
        return "unmapped";
    case XMapState::kUnviewable:
        return "unviewable";
    case XMapState::kNoWindow:
        return "no X window";
    default:
        return "unknown";
    }
}

class XWindowState
{
public:
    // Takes the X window of hWnd now, while hWnd exists (any process's window).
    explicit XWindowState(HWND hWnd) : m_id(reinterpret_cast<ULONG_PTR>(::GetPropW(hWnd, L"__wine_x11_whole_window")))
    {
    }
    XWindowState(const XWindowState&) = delete;
    XWindowState& operator=(const XWindowState&) = delete;

    // The window had an X window and xwininfo can be run.
    bool Known() const { return m_id != 0 && m_xwininfo.Ready(); }

    // Asks the X server once. xwininfo fails for a window that is gone, which is an answer; any
    // other failure, or an answer that cannot be read, fails the test at once with what xwininfo
    // said, and gives kUnknown.
    XMapState State() const
    {
        if (!Known())
            return XMapState::kUnknown;
        wchar_t id[32];
        ::wsprintfW(id, L"0x%lx", static_cast<unsigned long>(m_id));
        const HostResult result = m_xwininfo.Run("/usr/bin/xwininfo", std::wstring(L"-id ") + id);
        const std::string& text = result.output;
        if (result.bEnded && result.nStatus == 0)
        {
            if (text.find("Map State: IsViewable") != std::string::npos)
                return XMapState::kViewable;
            if (text.find("Map State: IsUnMapped") != std::string::npos)
                return XMapState::kUnmapped;
            if (text.find("Map State: IsUnviewable") != std::string::npos)
                return XMapState::kUnviewable;
        }
        if (result.bEnded && IsGoneWindow(text))
            return XMapState::kNoWindow;
        ADD_FAILURE() << "xwininfo -id " << mt_test::Narrow(id)
                      << (result.bEnded ? " ended with status " + std::to_string(result.nStatus)
                                        : std::string(" did not start, or did not end"))
                      << ", saying:\n"
                      << text;
        return XMapState::kUnknown;
    }

private:
    // What xwininfo says of a window id the X server does not know (the window may go between its
    // requests, so any of them may be the one refused).
    static bool IsGoneWindow(const std::string& text)
    {
        for (const char* said : {"No such window", "BadWindow", "Bad Window", "BadDrawable", "Bad Drawable"})
            if (text.find(said) != std::string::npos)
                return true;
        return false;
    }

    ULONG_PTR m_id = 0;
    HostCommand m_xwininfo;
};

}  // namespace mt_test
