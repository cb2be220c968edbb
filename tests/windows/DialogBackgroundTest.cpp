// The background of the top-level window as a user sees it: the choice between "bkimg", "crbk",
// the handler's skin answer and the skin's background picture (in that order); a picture smaller
// than the window fading out over 100 pixels at its right and bottom edges into its own average
// colour, which fills the rest of the window; a picture as large as the window copied as it is; and
// the translucency or colour key of the layered window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
// The banded pictures are red above their middle row and blue from it on: half and half.
const COLORREF kAverage = RGB(128, 0, 128);
const COLORREF kCrbk = RGB(0x1E, 0x90, 0xFF);
const COLORREF kHandlerColor = RGB(30, 160, 90);
const COLORREF kSkinColor = RGB(230, 200, 40);

COLORREF Mix(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c)
{
    char text[16];
    snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A client point, the colour a user sees there, and how far off it may be.
struct Probe
{
    int x, y;
    COLORREF color;
    int tolerance;
};

struct BackgroundCase
{
    const char* label;
    const wchar_t* attributes;  // of the 400 x 300 "dlg" element
    bool handlerAnswers;        // the first handler answers "colour kHandlerColor" for the user's skin
    std::vector<Probe> probes;
    DWORD layeredFlags;  // 0: the window is not layered
    BYTE alpha;
    COLORREF colorKey;
    // The skin's background is the banded "bk.bmp", decoded ahead before the window opens.
    bool skinDecodedAhead = false;
};

std::ostream& operator<<(std::ostream& os, const BackgroundCase& c) { return os << c.label; }

// "bk.bmp" is 200 x 150 in the 400 x 300 window: both fades are min(size - 2, 100) = 100, so the
// picture is copied as it is over (0, 0, 100, 50), fades towards its right edge from x = 100 and
// towards its bottom edge from y = 50, and the average colour fills everything beyond it.
const std::vector<Probe> kFadedPicture = {
    {50, 25, kRed, 0},                   // copied
    {99, 25, kRed, 0},                   // the last column before the right fade
    {150, 25, Mix(kRed, kAverage), 16},  // half way through the right fade
    {198, 25, kAverage, 12},             // at the picture's right edge
    {50, 148, kAverage, 12},             // at its bottom edge
    {300, 200, kAverage, 2},             // beyond the picture
    {390, 20, kAverage, 2},
};

class BackgroundTest : public ::testing::TestWithParam<BackgroundCase>
{
protected:
    static Framework::Options Options(const BackgroundCase& c)
    {
        Framework::Options options;
        options.dialogs[L"dlg_bk"] = std::wstring(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
                                     L"<dlg width=\"400\" height=\"300\" " + c.attributes +
                                     L"><base/><body/></dlg>";
        options.images[L"SKIN_PIC_BK"] = c.skinDecodedAhead ? L"bk.bmp" : L"skin.bmp";
        return options;
    }

    void SetUp() override
    {
        auto banded = [](int height) {
            return [height](int, int y) {
                return y < height / 2 ? kRed : kBlue;
            };
        };
        ASSERT_TRUE(WritePicture(fw.File(L"bk.bmp"), 200, 150, banded(150)));
        ASSERT_TRUE(WritePicture(fw.File(L"big.bmp"), 400, 300, banded(300)));
        ASSERT_TRUE(WritePicture(fw.File(L"skin.bmp"), 120, 80, kSkinColor));
    }

    Framework fw{Options(GetParam())};
};

TEST_P(BackgroundTest, ChoiceFadesAndLayering)
{
    const BackgroundCase& c = GetParam();
    auto* handler = new RecordingHandler;
    handler->onMessage = [&c](const RecordingHandler::Call& call) -> LRESULT {
        if (!c.handlerAnswers || call.name != L"skin.wnd")
            return 0;
        if (call.uMsg == 1)
            *reinterpret_cast<int*>(call.wParam) = 1;  // a colour
        else if (call.uMsg == 2)
            *reinterpret_cast<COLORREF*>(call.lParam) = kHandlerColor;
        return 1;
    };
    fw.Sys()->AddHandler(handler);  // the first handler: the one asked for the user's skin
    if (c.skinDecodedAhead)
    {
        fw.Sys()->PrefetchDialogImages({});
        ASSERT_TRUE(fw.Sys()->WaitBackgroundPrefetch(mt_test::kHangMs));
    }

    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_bk", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    HWND hWnd = dlg->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hWnd) != FALSE; }, mt_test::kHangMs));
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    RECT rc;
    GetWindowRect(hWnd, &rc);
    // The display shows a painted window a moment later: the probes are read once it does (or, for a
    // wrong picture, once only a hang could explain the wait).
    auto probesShown = [&] {
        ScreenShot shown(rc);
        for (const Probe& p : c.probes)
        {
            if (!Near(shown.At(rc.left + p.x, rc.top + p.y), p.color, p.tolerance))
                return false;
        }
        return true;
    };
    PumpUntil(probesShown, mt_test::kHangMs);
    ScreenShot shot(rc);
    ASSERT_TRUE(shot.Ok());
    for (const Probe& p : c.probes)
    {
        COLORREF seen = shot.At(rc.left + p.x, rc.top + p.y);
        EXPECT_TRUE(Near(seen, p.color, p.tolerance))
            << "at (" << p.x << ", " << p.y << "): " << Hex(seen) << ", wanted " << Hex(p.color);
    }

    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    bool layered = (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    EXPECT_EQ(layered, c.layeredFlags != 0);
    if (c.layeredFlags != 0)
    {
        ASSERT_TRUE(GetLayeredWindowAttributes(hWnd, &key, &alpha, &flags));
        EXPECT_EQ(c.layeredFlags, flags);
        if (flags & LWA_ALPHA)
        {
            EXPECT_EQ(c.alpha, alpha);
        }
        if (flags & LWA_COLORKEY)
        {
            EXPECT_EQ(Hex(c.colorKey), Hex(key));
        }
    }
    fw.Sys()->DestroyDialog(dlg);
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, BackgroundTest,
    ::testing::Values(
        // "bkimg" wins over "crbk", the handler and the skin.
        BackgroundCase{"bkimg_first", LR"(bkimg="bk.bmp" crbk="1E90FF")", true, kFadedPicture, 0, 0, 0},
        // A picture that covers the window (size at least the window's less 2) gets no fade.
        BackgroundCase{"bkimg_covering",
                       LR"(bkimg="big.bmp")",
                       false,
                       {{395, 20, kRed, 0}, {395, 295, kBlue, 0}, {20, 295, kBlue, 0}},
                       0,
                       0,
                       0},
        BackgroundCase{"crbk_second", LR"(crbk="1E90FF")", true, {{50, 25, kCrbk, 0}, {300, 200, kCrbk, 0}}, 0, 0, 0},
        BackgroundCase{"handler_third", L"", true, {{50, 25, kHandlerColor, 0}, {300, 200, kHandlerColor, 0}}, 0, 0, 0},
        BackgroundCase{"skin_picture_last", L"", false, {{50, 25, kSkinColor, 0}, {300, 200, kSkinColor, 0}}, 0, 0, 0},
        // Decoded (and composed) ahead for a window no larger than it, it still fades in this one.
        BackgroundCase{"skin_picture_decoded_ahead", L"", false, kFadedPicture, 0, 0, 0, true},
        BackgroundCase{"translucent", LR"(translucent="200")", false, {}, LWA_ALPHA, 200, 0},
        BackgroundCase{"color_key", LR"(crtransparent="FF00FF")", false, {}, LWA_COLORKEY, 255, RGB(255, 0, 255)}),
    [](const ::testing::TestParamInfo<BackgroundCase>& info) { return std::string(info.param.label); });

}  // namespace
