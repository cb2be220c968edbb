// The browser, Flash and media-player hosts against what this system has: the engine-less browser
// object and the partial media-player object are created, navigate, take an address and hide
// without a crash or a hang; Flash is not there and fails cleanly.
#include <gtest/gtest.h>

#include <string>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiFlashCtrl.h"
#include "framework/controls/DuiMediaPlayer.h"
#include "framework/controls/DuiWebBrowserCtrl.h"

using mt_test::TestDialogHost;
using rich_test::CreateFailureLine;
using rich_test::LogCapture;
using rich_test::SkinFolder;

namespace {

TEST(WrappersPresent, BrowserObjectNavigatesAndHides)
{
    SkinFolder folder;
    LogCapture log(folder);
    TestDialogHost host(true, CRect(0, 0, 400, 300));
    // A "clsid" of its own is replaced by the browser's at creation.
    auto* pBrowser = dynamic_cast<CDuiWebBrowserCtrl*>(host.AddFromXml(
        L"<webbrowser clsid=\"{00000000-0000-0000-0000-000000000001}\" show-scroll=\"0\" url=\"about:blank\" "
        L"pos=\"0,0,300,200\"/>"));
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(0, log.Count(CreateFailureLine(kCLSID_WebBrowser)));
    ASSERT_NE(nullptr, pBrowser->GetOleObject());
    pBrowser->Navigate(L"about:blank");
    pBrowser->SetAttribute(L"url", L"http://127.0.0.1:9/", TRUE);
    pBrowser->Stop();
    pBrowser->IsBusy();
    pBrowser->GetLocationURL();
    pBrowser->SetVisible(FALSE);
    pBrowser->SetVisible(TRUE);
    host.Paint();
    host.RemoveControl(pBrowser);
}

TEST(WrappersPresent, MediaPlayerTakesAnAddressAndHidesItsInterfaceOnly)
{
    SkinFolder folder;
    LogCapture log(folder);
    TestDialogHost host(true, CRect(0, 0, 400, 300));
    auto* pPlayer = dynamic_cast<CDuiMediaPlayer*>(host.AddFromXml(L"<mediaplayer pos=\"0,0,300,200\"/>"));
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_EQ(0, log.Count(CreateFailureLine(kCLSID_WindowsMediaPlayer)));
    ASSERT_NE(nullptr, pPlayer->GetOleObject());
    pPlayer->Navigate(L"song.mp3");
    EXPECT_EQ(std::wstring(L"song.mp3"), std::wstring(pPlayer->GetUrl().GetString()));
    HWND hWnd = pPlayer->GetOwnWindow();
    pPlayer->SetVisible(FALSE);
    if (hWnd && pPlayer->GetPlayer())
    {
        EXPECT_TRUE(IsWindowVisible(hWnd));
    }
    pPlayer->SetVisible(TRUE);
    // A second creation lets the first player go.
    pPlayer->CreateControl();
    host.RemoveControl(pPlayer);
}

TEST(WrappersPresent, FlashIsMissingAndFailsCleanly)
{
    SkinFolder folder;
    LogCapture log(folder);
    TestDialogHost host(true, CRect(0, 0, 400, 300));
    auto* pFlash = dynamic_cast<CDuiFlashCtrl*>(
        host.AddFromXml(L"<flash transparent=\"true\" url=\"skin:movie\" pos=\"0,0,300,200\"/>"));
    ASSERT_NE(pFlash, nullptr);
    EXPECT_TRUE(pFlash->IsTransparent());
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_ShockwaveFlash)));
    EXPECT_EQ(nullptr, pFlash->GetFlash());
    EXPECT_EQ(S_FALSE, pFlash->Navigate(L"a.swf"));
    pFlash->SetVisible(FALSE);
    host.Paint();
    pFlash->SetRect(CRect(0, 0, 50, 50));
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_ShockwaveFlash)));
}

}  // namespace
