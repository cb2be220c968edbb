// What the slider, image-string, select-box, rich-edit and ActiveX tests share: the control tests'
// skin folder and log capture, with the framework up before the folder, COM started the way a test
// thread must start it, and the keyboard state set for a key test.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <initializer_list>
#include <string>

#include "framework/DuiSystem.h"
#include "tests/controls_model/SkinFiles.h"

namespace rich_test {

using ctl_test::LogCapture;
using ctl_test::MakeBmp;
using ctl_test::WriteBytes;

// The rich controls look up their skin through the framework, which is therefore up before them.
class SkinFolder : public ctl_test::SkinFolder
{
public:
    SkinFolder() { DuiSystem::Instance(); }
};

inline std::wstring GuidText(const GUID& guid)
{
    wchar_t sz[40] = {};
    StringFromGUID2(guid, sz, 40);
    return sz;
}

// The log line of a control site whose object could not be made.
inline std::wstring CreateFailureLine(const CLSID& clsid)
{
    return L"CoCreateInstance " + GuidText(clsid) + L" failed";
}

// OLE on the calling thread for the object's lifetime (clipboard and in-place activation need it).
class OleScope
{
public:
    OleScope() : m_hr(OleInitialize(nullptr)) {}
    ~OleScope()
    {
        if (SUCCEEDED(m_hr))
            OleUninitialize();
    }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
    bool Ok() const { return SUCCEEDED(m_hr); }

private:
    HRESULT m_hr;
};

// The thread's keyboard state with the given keys held (and Caps Lock toggled when asked); the old
// state comes back with the object.
class KeyboardState
{
public:
    KeyboardState(std::initializer_list<int> held, bool bCapsLock = false)
    {
        GetKeyboardState(m_saved);
        BYTE state[256] = {};
        for (int key : held)
            state[key] = 0x80;
        if (bCapsLock)
            state[VK_CAPITAL] = 0x01;
        SetKeyboardState(state);
    }
    ~KeyboardState() { SetKeyboardState(m_saved); }
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

private:
    BYTE m_saved[256];
};

inline bool IsRed(COLORREF c)
{
    return GetRValue(c) > 180 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

inline bool IsGreen(COLORREF c)
{
    return c == RGB(0, 255, 0);
}

}  // namespace rich_test
