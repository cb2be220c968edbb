// Open and close cycles leave nothing behind: after ten warm-up cycles, two hundred cycles of a
// modal dialog with its shadow, the skin picker, a plain popup and a resize, and fifty re-creations
// of the notification dialog, the process has as many windows as before and at most three more GDI
// objects. The GDI count is the live-handle probe of the shared test support (the system's own
// count is a stub here), checked first to see twenty extra DCs.
#include <gtest/gtest.h>

#include <vector>

#include "GdiObjectCounter.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "platform/Wnd.h"

using namespace mt_windows;

namespace {

Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_main"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" resize="1" frame="frame.png" framesize="4"><base>
<testctl name="button.skin" pos="300,5,340,25"/>
</base><body>
<testctl name="body.one" pos="10,10,110,60"/>
<div name="panel" pos="10,70,390,290"><testctl name="inner" pos="10,10,100,50"/></div>
</body></dlg>)";
    options.dialogs[L"dlg_modal"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" shadow-size="5" bkimg="bk.png"><base/><body>
<testctl name="a" pos="10,10,60,60"/>
</body></dlg>)";
    options.dialogs[L"dlg_imageshadow"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="260" height="160" img-shadow="shadow.png" shadow-wlt="10" shadow-hlt="10" shadow-wrb="12" shadow-hrb="12"><base/><body/></dlg>)";
    options.dialogs[L"dlg_skin"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<popup width="200" height="100"><testctl name="skin.box.image" pos="10,40,190,90"/></popup>)";
    options.dialogs[L"dlg_notifymsg"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="80"><base/><body><testctl name="notify.text" pos="5,5,195,75"/></body></dlg>)";
    return options;
}

class LeakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WritePicture(fw.File(L"frame.png"), 40, 40, RGB(90, 90, 90)));
        ASSERT_TRUE(WritePicture(fw.File(L"bk.png"), 200, 120, RGB(10, 120, 200)));
        ASSERT_TRUE(WritePicture(fw.File(L"shadow.png"), 40, 40, RGB(30, 30, 30)));
        main = fw.Sys()->CreateDialogFromXml(L"dlg_main", nullptr, CString(), FALSE);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(PumpUntilSettled(main));
    }

    void Modal(const wchar_t* name)
    {
        RunWhen([this, name] { return Shown(fw.Sys()->FindDialog(name)); },
                [this, name] { PostMessageW(fw.Sys()->FindDialog(name)->GetSafeHwnd(), WM_USER + 5, 2, 0); });
        fw.Sys()->ShowDialogFromXml(name, main);
    }

    void Cycle(int i)
    {
        Modal(i % 2 ? L"dlg_modal" : L"dlg_imageshadow");

        main->OpenSkinPicker();
        Pump(5);
        HWND hPicker = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                if (dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(hWnd)))
                {
                    *reinterpret_cast<HWND*>(lParam) = hWnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&hPicker));
        if (hPicker)
            SendMessageW(hPicker, WM_CLOSE, 0, 0);

        auto* popup = new CDlgPopup;
        popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="120" height="60">
<testctl name="p" pos="5,5,60,40"/></popup>)");
        main->OpenPopup(popup, CRect(20, 40, 140, 100), WM_APP + 3, TRUE);
        Pump(5);
        main->ClosePopup();

        int grow = (i % 2) * 20;
        SetWindowPos(main->GetSafeHwnd(), nullptr, 0, 0, 400 + grow, 300 + grow, SWP_NOMOVE | SWP_NOZORDER);
        Pump(5);
    }

    Framework fw{Options()};
    CDlgBase* main = nullptr;
};

TEST(GdiCounterTest, SeesTwentyExtraDCs)
{
    int before = mt_test::CountLiveGdiObjects();
    std::vector<HDC> dcs;
    for (int i = 0; i < 20; ++i)
        dcs.push_back(CreateCompatibleDC(nullptr));
    int during = mt_test::CountLiveGdiObjects();
    for (HDC dc : dcs)
        DeleteDC(dc);
    EXPECT_GE(during - before, 20);
    EXPECT_LE(mt_test::CountLiveGdiObjects(), before);
}

TEST_F(LeakTest, CyclesLeaveNoGdiObjectsAndNoWindows)
{
    fw.Sys()->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    for (int i = 0; i < 10; ++i)
        Cycle(i);
    // What the cycles left to do (closing windows post their last steps) is done before the count.
    ASSERT_TRUE(PumpPosted());
    ASSERT_TRUE(PumpUntilSettled(main));
    const int gdiBefore = mt_test::CountLiveGdiObjects();
    const int windowsBefore = CountProcessWindows(false);
    const int boundBefore = CWnd::GetBoundWindowCount();

    for (int i = 0; i < 200; ++i)
        Cycle(i);
    for (int i = 0; i < 50; ++i)
    {
        fw.Sys()->PrepareNotifyDialog(L"dlg_notifymsg", CString());
        Pump(2);
    }
    // Windows and their objects go as the closing steps are handled: the counts come back to where
    // they were, unless something leaks.
    PumpUntil(
        [&] {
            return mt_test::CountLiveGdiObjects() - gdiBefore <= 3 && CountProcessWindows(false) == windowsBefore &&
                   CWnd::GetBoundWindowCount() == boundBefore;
        },
        mt_test::kHangMs);

    const int gdiAfter = mt_test::CountLiveGdiObjects();
    EXPECT_LE(gdiAfter - gdiBefore, 3) << gdiBefore << " -> " << gdiAfter;
    EXPECT_EQ(CountProcessWindows(false), windowsBefore);
    EXPECT_EQ(CWnd::GetBoundWindowCount(), boundBefore);
    EXPECT_EQ(fw.Sys()->GetDialogCount(), 2);
}

}  // namespace
