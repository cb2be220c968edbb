// What the tab, progress and product control tests share: the generated images written out as files
// into a temporary program folder (with the framework's program folder pointed at it), XML files
// beside them, the framework log opened on a file there, and pixel helpers.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiTabCtrlBase.h"

// Rectangles print as their four edges in failure messages.
inline void PrintTo(const CRect& rc, std::ostream* os)
{
    *os << "(" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << ")";
}

namespace tabs_test {

// Resource ids of the images that make_tab_fixtures.py embeds.
enum FixtureId
{
    kTab3 = 301,       // red, green, blue frames of 40 x 20
    kTab1 = 302,       // one yellow frame
    kTab2 = 303,       // cyan, magenta
    kHover = 304,      // orange, purple frames of 60 x 30
    kTabButton = 305,  // four 10 x 10 frames
    kSeparator = 306,  // white 4 x 20
    kStrip = 307,      // dark red, dark green, dark blue frames of 40 x 20
    kButton4 = 308,    // red, blue, green, grey frames of 20 x 20
    kPicture = 309,    // 10 x 10 of RGB(0, 128, 255)
    kProgressBack = 310,
    kProgressFore = 311,
    kProgressStrip = 312,
    kHalfTab = 313,    // red, green, blue frames of 40 x 20, alpha 128
    kHalfHover = 314,  // black, white frames of 40 x 20, alpha 128
    kYellowBmp = 320,  // a "BMP" resource only
};

// Writes every fixture image as a file into the folder (ending in a backslash).
void WriteFixtureImages(const std::wstring& strFolder);

// The program folder of one test: every fixture image as a file, plus the XML files a test writes.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // Writes the text as UTF-8 under the name; returns the full path.
    std::wstring WriteText(const wchar_t* pszName, const std::wstring& strText) const;
    std::wstring Path() const { return m_dir.Path(); }
    // Opens the framework log on "framework.log" here at the given threshold.
    void OpenLog(int nThreshold) const;
    // The log's lines whose message contains the text.
    std::vector<std::wstring> LogLines(const wchar_t* pszContaining) const;

private:
    mt_test::TempDir m_dir;
};

// RGB of a pixel of the host's canvas.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb PixelAt(const mt_test::TestDialogHost& host, int x, int y);
std::ostream& operator<<(std::ostream& os, const Rgb& rgb);

// Index of each page that is visible, in order.
std::vector<int> ShownPages(CDuiTabCtrlBase& tabs);

std::string Narrow(const std::wstring& s);

}  // namespace tabs_test
