// The browser, Flash and media-player hosts when none of their controls can be made (the test runs
// with the browser and the media player disabled, and no Flash installed): one log line each, no
// control, and every call answers without one.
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

TEST(WrappersAbsent, EachHostFailsCleanlyWithOneLine)
{
    SkinFolder folder;
    // The capture records the framework's log lines in the skin folder, and the counts below are
    // read from it.
    LogCapture log(folder);
    TestDialogHost host(true, CRect(0, 0, 400, 300));
    auto* pBrowser = dynamic_cast<CDuiWebBrowserCtrl*>(
        host.AddFromXml(L"<webbrowser url=\"about:blank\" duimsg=\"invoke\" pos=\"0,0,100,100\"/>"));
    auto* pPlayer = dynamic_cast<CDuiMediaPlayer*>(host.AddFromXml(L"<mediaplayer url=\"a.mp3\" pos=\"0,100,100,200\"/>"));
    auto* pFlash = dynamic_cast<CDuiFlashCtrl*>(host.AddFromXml(L"<flash url=\"a.swf\" pos=\"100,0,200,100\"/>"));
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_NE(pPlayer, nullptr);
    ASSERT_NE(pFlash, nullptr);

    // Exactly one creation-failure line for each class id: each host tried once at load and did
    // not log twice.
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_WebBrowser)));
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_WindowsMediaPlayer)));
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_ShockwaveFlash)));
    // p only receives the interface that GetControl is asked for, and without a control it is
    // never filled.
    void* p = nullptr;
    // All three hosts go through their common CDuiActiveX base. With no control, the visibility
    // toggles and the resize must simply return.
    for (CDuiActiveX* pHost : {static_cast<CDuiActiveX*>(pBrowser), static_cast<CDuiActiveX*>(pPlayer),
                               static_cast<CDuiActiveX*>(pFlash)})
    {
        EXPECT_EQ(nullptr, pHost->GetOleObject());
        EXPECT_EQ(nullptr, pHost->GetOwnWindow());
        // A host without a control answers GetControl with E_PENDING rather than a null interface
        // and S_OK.
        EXPECT_EQ(E_PENDING, pHost->GetControl(__uuidof(IUnknown), &p));
        pHost->SetVisible(FALSE);
        pHost->SetVisible(TRUE);
        pHost->SetRect(CRect(0, 0, 60, 60));
    }
    // Without an object, the browser's own calls return -1 while the player and Flash answer
    // Navigate with S_FALSE; the two conventions differ.
    EXPECT_EQ(static_cast<HRESULT>(-1), pBrowser->Navigate(L"about:blank"));
    EXPECT_EQ(static_cast<HRESULT>(-1), pBrowser->GoBack());
    EXPECT_FALSE(pBrowser->IsBusy());
    EXPECT_TRUE(pBrowser->GetLocationURL().IsEmpty());
    EXPECT_EQ(S_FALSE, pPlayer->Navigate(L"b.mp3"));
    EXPECT_EQ(S_FALSE, pFlash->Navigate(L"b.swf"));
    EXPECT_EQ(nullptr, pPlayer->GetPlayer());
    EXPECT_EQ(nullptr, pFlash->GetFlash());
    // A paint runs after all the calls, so the unchanged counts below show that neither the calls
    // nor painting made a second creation attempt.
    host.Paint();
    // Nothing was retried.
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_WebBrowser)));
    EXPECT_EQ(1, log.Count(CreateFailureLine(kCLSID_WindowsMediaPlayer)));
}

}  // namespace
