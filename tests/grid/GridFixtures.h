// What the grid and list tests share: a temporary program folder with generated images (a solid
// six-frame check strip, an image strip, small PNGs) and a resource index naming them, a test host
// with one control loaded from XML, probes that count their deletion, and colour helpers.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ProbeControl.h"
#include "TempDir.h"
#include "TestDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiGridCtrl.h"
#include "framework/controls/DuiListCtrl.h"

namespace grid_test {

// Colours of the generated images.
constexpr COLORREF kCheckColors[6] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                      RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
constexpr COLORREF kStripColors[4] = {RGB(10, 120, 10), RGB(120, 10, 10), RGB(10, 10, 120), RGB(120, 120, 10)};
constexpr COLORREF kIconColor = RGB(250, 120, 0);

inline COLORREF ToColorRef(Gdiplus::ARGB clr)
{
    return RGB((clr >> 16) & 0xFF, (clr >> 8) & 0xFF, clr & 0xFF);
}

// Channel distance of two colours.
inline int ColorDistance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// A folder that is the program folder (and resource root) while it lives, holding:
//   check.png   six 14 x 14 frames side by side in kCheckColors
//   check5.png  an image 5 pixels wide (less than one pixel per frame)
//   strip.png   four 16 x 16 frames in kStripColors
//   icon.png    20 x 20 in kIconColor
//   res.xml     skin names "chk" (check.png) and "ico" (icon.png), font "bigtitle" (20 px, bold)
class SkinFolder
{
public:
    SkinFolder();
    ~SkinFolder();
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    std::wstring File(const wchar_t* pszName) const { return m_dir.File(pszName); }
    // A PNG of w x h whose pixel (x, y) is colour(x, y).
    bool WritePng(const wchar_t* pszName, int w, int h, COLORREF (*colour)(int x, int y, int w)) const;

private:
    mt_test::TempDir m_dir;
};

// A probe that records its deletion, so a test can tell how often each one was deleted.
class CountedProbe : public mt_test::ProbeControl
{
public:
    CountedProbe(HWND hWnd, CDuiObject* pParent, UINT uID, const CRect& rc = CRect(),
                 COLORREF clr = RGB(0, 0, 255));
    ~CountedProbe() override;
    static std::map<const void*, int>& Deletions();
};

// Finds the first message the host recorded from uID with uMsg; null when none.
const mt_test::TestDialogHost::ControlMessage* FindMessage(const mt_test::TestDialogHost& host, UINT uID, UINT uMsg);
// The messages the host recorded from uID, in order.
std::vector<mt_test::TestDialogHost::ControlMessage> MessagesFrom(const mt_test::TestDialogHost& host, UINT uID);

// Pixels of the canvas in a rectangle that have roughly the colour.
int CountPixels(const mt_test::TestDialogHost& host, const CRect& rc, COLORREF clr, int nTolerance = 8);

}  // namespace grid_test
