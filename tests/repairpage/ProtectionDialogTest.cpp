// The home-page protection dialog in the shipped skin on Xvfb, opened through its one opener: as it
// is here (no driver: unavailable, inert), and with the probe pointed at a file so that it really
// locks through MVBrowerLock.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "RepairPageFixture.h"
#include "WindowsFixture.h"
#include "face/source/DuiHandlerZhuyefanghu.h"
#include "face/source/HomePageProtectionOpener.h"
#include "framework/DlgBase.h"
#include "framework/controls/CheckButton.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiText.h"
#include "interfaces/BrowserLock.h"
#include "Waits.h"

using namespace repairpage;
using mt_windows::PumpUntil;
using mt_windows::RunWhen;
using mt_windows::Shown;

namespace {

const wchar_t kDialog[] = L"dlg_zhuyefanghu";
const wchar_t kClients[] = L"Software\\Clients\\StartMenuInternet\\MtRepairPageBrowser";
const wchar_t kFixtureBrowser[] = L"MtRepairPageBrowser";
const wchar_t kFixtureCommand[] = L"\"C:\\mt\\repairpage\\browser.exe\" \"%1\"";

// Returns null if the named control is missing or is not a check button.
CCheckButton* Check(CDlgBase* pDlg, const wchar_t* pszName)
{
    return dynamic_cast<CCheckButton*>(DialogControl(pDlg, pszName));
}

CDuiComboBox* Combo(CDlgBase* pDlg, const wchar_t* pszName)
{
    return dynamic_cast<CDuiComboBox*>(DialogControl(pDlg, pszName));
}

// Converts to the system ANSI code page so that text can be searched in the logs as bytes. The
// first call measures the size; a non-positive size gives an empty string.
std::string Ansi(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Opens the dialog through the opener and runs the script inside its modal loop; the script ends
// by closing it. The opener's answer.
BOOL RunDialog(const std::function<void(CDlgBase*)>& script)
{
    bool bRan = false;
    // The script is set up before Open because Open blocks in the dialog's modal loop. It runs
    // from inside that loop once the dialog shows.
    RunWhen([] { return Shown(OpenDialog(kDialog)); }, [&] {
        CDlgBase* pDlg = OpenDialog(kDialog);
        bRan = true;
        script(pDlg);
        // If the script has already closed the dialog, the close button is not clicked again.
        if (OpenDialog(kDialog) == pDlg)
            ClickControl(DialogControl(pDlg, L"ZhuyeGuanbi")); });
    BOOL bLocked = CHomePageProtectionOpener::Open();
    EXPECT_TRUE(bRan);
    return bLocked;
}

// Clicks the control and answers the popup it opens with the given step.
void ClickAndAnswer(CControlBase* pControl, const wchar_t* pszPopup, const std::function<void(CDlgBase*)>& answer)
{
    bool bAnswered = false;
    // The answer is set up before the click because the popup runs its own modal loop and the
    // click does not return until that loop ends.
    RunWhen([pszPopup] { return Shown(OpenDialog(pszPopup)); }, [&] {
        answer(OpenDialog(pszPopup));
        bAnswered = true; });
    ClickControl(pControl);
    // The wait ends once the popup is both answered and gone, or when the hang timeout runs out.
    EXPECT_TRUE(PumpUntil([&] { return bAnswered && !OpenDialog(pszPopup); }, mt_test::kHangMs));
}

class ProtectionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both counts are taken before the test opens anything, so TearDown can compare them
        // afterwards.
        m_nHandlers = HandlerCount();
        m_nDialogs = DialogCount();
    }
    // Every opening leaves nothing registered: handler and dialog lists are back where they were.
    void TearDown() override
    {
        EXPECT_EQ(HandlerCount(), m_nHandlers);
        EXPECT_EQ(DialogCount(), m_nDialogs);
    }

    LockRegistry m_registry;
    Program m_program;
    int m_nHandlers = 0;
    int m_nDialogs = 0;
};

// ---- no driver ---------------------------------------------------------------------------------------

TEST_F(ProtectionDialogTest, WithoutTheDriverItIsUnavailableAndInert)
{
    // A lock recorded earlier shows in its combo box while its switch stays off.
    ASSERT_NE(LockMainPage(L"http://recorded.org", L"http://recorded.org"), 0);
    // Each result starts at the opposite of its expected value, so a script that never ran cannot
    // pass.
    wchar_t szInfo[kBrowserTextChars] = {}, szHome[kBrowserTextChars] = {};
    std::wstring title, shown;
    bool bDisabled = true, bCheckedAtStart = true, bCheckedAfter = true;
    std::wstring startAfter;
    int nLockedAfter = -1;
    BOOL bLocked = RunDialog([&](CDlgBase* pDlg) {
        title = DialogTitle(pDlg, L"AllTitle");
        for (const wchar_t* pszName :
             {L"checkbuttonhttpgreen", L"checkbuttonbrowsegreen", L"comboboxhttp", L"combobox_liulanqi"})
            bDisabled = bDisabled && DialogControl(pDlg, pszName) && DialogControl(pDlg, pszName)->GetDisable();
        shown = DialogTitle(pDlg, L"comboboxhttp");
        bCheckedAtStart = Check(pDlg, L"checkbuttonhttpgreen")->GetCheck() != FALSE;
        SaveScreenshot(pDlg->GetSafeHwnd(), ScreenshotFolder() + L"zhuyefanghu_unavailable.png");
        // Clicks, Tab and Space: nothing reaches the library.
        ClickControl(DialogControl(pDlg, L"checkbuttonhttpgreen"));
        ClickControl(DialogControl(pDlg, L"checkbuttonbrowsegreen"));
        // Tab and Space would toggle a focused switch; here they must change nothing.
        for (UINT nKey : {VK_TAB, VK_SPACE, VK_TAB, VK_SPACE})
            PostKey(pDlg->GetSafeHwnd(), nKey);
        // Runs the posted clicks and keys before the check state is read.
        ASSERT_TRUE(mt_windows::PumpPosted());
        bCheckedAfter = Check(pDlg, L"checkbuttonhttpgreen")->GetCheck() != FALSE;
        // Read while the dialog is still open, after every input has been handled.
        startAfter = m_registry.StartPage();
        nLockedAfter = GetUserConfIsLockMainPage(szInfo, sizeof(szInfo), szHome, sizeof(szHome));
    });
    EXPECT_EQ(title, CDuiHandlerZhuyefanghu::kUnavailableTitle);
    EXPECT_TRUE(bDisabled);
    EXPECT_EQ(shown, L"http://recorded.org");
    EXPECT_FALSE(bCheckedAtStart);
    EXPECT_FALSE(bCheckedAfter);
    EXPECT_EQ(startAfter, L"http://recorded.org");
    // The lock recorded before the dialog opened is still in place.
    EXPECT_NE(nLockedAfter, 0);
    EXPECT_FALSE(bLocked);
    std::string log = mt_test::ReadFileBytes(m_program.File(L"BrowserMainPage.txt"));
    EXPECT_NE(log.find(Ansi(L"驱动尚未安装")), std::string::npos);
    std::string operate = mt_test::ReadFileBytes(m_program.File(L"operate.log"));
    EXPECT_NE(operate.find(Ansi(L"主页防护界面初始化")), std::string::npos);
    // Removes the lock recorded at the start, so later tests begin unlocked.
    UnlockMainPage();
}

// ---- with the probe made to succeed -------------------------------------------------------------------------

class SeamDialogTest : public ProtectionDialogTest
{
protected:
    DriverSeam m_seam;
};

TEST_F(SeamDialogTest, LocksTheTypedHomePage)
{
    bool bChecked = false, bComboDisabled = false, bOffered = false;
    std::wstring start;
    BOOL bLocked = RunDialog([&](CDlgBase* pDlg) {
        // Exactly two offered addresses are expected from the list the fixture program provides.
        bOffered = Combo(pDlg, L"comboboxhttp")->GetItems().size() == 2;
        Combo(pDlg, L"comboboxhttp")->SetTitle(L"  a-lock.org ");
        ClickControl(DialogControl(pDlg, L"checkbuttonhttpgreen"));
        ASSERT_TRUE(mt_windows::PumpPosted());
        bChecked = Check(pDlg, L"checkbuttonhttpgreen")->GetCheck() != FALSE;
        // While the lock is on, the address box is disabled.
        bComboDisabled = DialogControl(pDlg, L"comboboxhttp")->GetDisable() != FALSE;
        start = m_registry.StartPage();
    });
    EXPECT_TRUE(bOffered);
    EXPECT_TRUE(bChecked);
    EXPECT_TRUE(bComboDisabled);
    EXPECT_EQ(start, L"http://a-lock.org");
    // Open answers TRUE because the lock was on when the dialog closed.
    EXPECT_TRUE(bLocked);
    std::string log = mt_test::ReadFileBytes(m_program.File(L"BrowserMainPage.txt"));
    EXPECT_NE(log.find(Ansi(L"驱动已经安装")), std::string::npos);
}

// A broken "Zhuye.xml" offers nothing and says so once; the dialog works all the same.
TEST(ProtectionDialogListTest, ABrokenHomePageListStillLeavesAWorkingDialog)
{
    LockRegistry registry;
    Program program("<zhuye><url>http://a.org</url><url>http://b");
    DriverSeam seam;
    // Starts at 99 so that a script which never ran fails the check.
    size_t nOffers = 99;
    std::wstring start;
    BOOL bLocked = RunDialog([&](CDlgBase* pDlg) {
        nOffers = Combo(pDlg, L"comboboxhttp")->GetItems().size();
        Combo(pDlg, L"comboboxhttp")->SetTitle(L"https://typed.org");
        ClickControl(DialogControl(pDlg, L"checkbuttonhttpgreen"));
        ASSERT_TRUE(mt_windows::PumpPosted());
        start = registry.StartPage();
    });
    EXPECT_EQ(nOffers, 0u);
    EXPECT_EQ(start, L"https://typed.org");
    EXPECT_TRUE(bLocked);
    std::string log = mt_test::ReadFileBytes(program.File(L"BrowserMainPage.txt"));
    size_t nFirst = log.find("Zhuye.xml");
    EXPECT_NE(nFirst, std::string::npos);
    // The broken list is mentioned in the log exactly once.
    EXPECT_EQ(log.find("Zhuye.xml", nFirst + 1), std::string::npos);
    UnlockMainPage();
}

struct UnlockCase
{
    const char* label;
    std::function<void(CDlgBase*)> answer;
    bool stillLocked;
};

std::ostream& operator<<(std::ostream& os, const UnlockCase& c) { return os << c.label; }

class UnlockTest : public SeamDialogTest, public ::testing::WithParamInterface<UnlockCase>
{
};

TEST_P(UnlockTest, OnlyAConfirmedUnlockUnlocks)
{
    // Locked beforehand, so the switch starts on and clicking it asks for confirmation in a popup.
    ASSERT_NE(LockMainPage(L"http://kept.org", L"http://kept.org"), 0);
    bool bCheckedAtStart = false, bChecked = false, bComboDisabled = false;
    int nLocked = -1;
    BOOL bLocked = RunDialog([&](CDlgBase* pDlg) {
        bCheckedAtStart = Check(pDlg, L"checkbuttonhttpgreen")->GetCheck() != FALSE;
        ClickAndAnswer(DialogControl(pDlg, L"checkbuttonhttpgreen"), L"dlg_shouyefanghuguanbishouye",
                       GetParam().answer);
        bChecked = Check(pDlg, L"checkbuttonhttpgreen")->GetCheck() != FALSE;
        bComboDisabled = DialogControl(pDlg, L"comboboxhttp")->GetDisable() != FALSE;
        wchar_t szInfo[kBrowserTextChars] = {}, szHome[kBrowserTextChars] = {};
        nLocked = GetUserConfIsLockMainPage(szInfo, sizeof(szInfo), szHome, sizeof(szHome));
    });
    EXPECT_TRUE(bCheckedAtStart);
    EXPECT_EQ(bChecked, GetParam().stillLocked);
    EXPECT_EQ(bComboDisabled, GetParam().stillLocked);
    EXPECT_EQ(nLocked != 0, GetParam().stillLocked);
    EXPECT_EQ(bLocked != FALSE, GetParam().stillLocked);
    EXPECT_EQ(m_registry.StartPage(), L"http://kept.org");
    UnlockMainPage();
}

// Only "yes" unlocks. "No", and Escape followed by the close button, both leave the lock, the
// check and the disabled box as they were.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnlockTest,
    ::testing::Values(
        UnlockCase{"yes", [](CDlgBase* p) { ClickControl(DialogControl(p, L"btnyes")); }, false},
        UnlockCase{"no", [](CDlgBase* p) { ClickControl(DialogControl(p, L"btnno")); }, true},
        UnlockCase{"escape then close",
                   [](CDlgBase* p) {
                       PostKey(p->GetSafeHwnd(), VK_ESCAPE);
                       mt_windows::PumpPosted();
                       ClickControl(DialogControl(p, L"button.close"));
                   },
                   true}));

// The browser switch: only a listed browser, whose own command is copied; a failure puts it back.
TEST_F(SeamDialogTest, LocksAListedBrowserOnly)
{
    // Registers the fixture browser with its open command, so it can appear in the browser list.
    TestKey browser(HKEY_CURRENT_USER, std::wstring(kClients) + L"\\shell\\open\\command");
    browser.SetString(nullptr, kFixtureCommand);
    bool bListed = false, bCheckedAfterUnknown = true, bCheckedAfterListed = false;
    std::wstring tipAfterUnknown, commandAfterUnknown, commandAfterListed;
    RunDialog([&](CDlgBase* pDlg) {
        CDuiComboBox* pCombo = Combo(pDlg, L"combobox_liulanqi");
        for (const auto& item : pCombo->GetItems())
            bListed = bListed || item.strName == kFixtureBrowser;
        // A name that is not listed is refused: the switch goes back off, the mismatch tip shows
        // and no http command is written.
        pCombo->SetTitle(L"NoSuchBrowser");
        ClickControl(DialogControl(pDlg, L"checkbuttonbrowsegreen"));
        ASSERT_TRUE(mt_windows::PumpPosted());
        bCheckedAfterUnknown = Check(pDlg, L"checkbuttonbrowsegreen")->GetCheck() != FALSE;
        tipAfterUnknown = DialogTitle(pDlg, L"tip");
        commandAfterUnknown = m_registry.HttpCommand();
        // For a listed browser, its own open command is copied as the http command.
        pCombo->SetTitle(kFixtureBrowser);
        ClickControl(DialogControl(pDlg, L"checkbuttonbrowsegreen"));
        ASSERT_TRUE(mt_windows::PumpPosted());
        bCheckedAfterListed = Check(pDlg, L"checkbuttonbrowsegreen")->GetCheck() != FALSE;
        commandAfterListed = m_registry.HttpCommand();
    });
    EXPECT_TRUE(bListed);
    EXPECT_FALSE(bCheckedAfterUnknown);
    EXPECT_EQ(tipAfterUnknown, CDuiHandlerZhuyefanghu::kTipBrowserMismatch);
    EXPECT_EQ(commandAfterUnknown, L"");
    EXPECT_TRUE(bCheckedAfterListed);
    EXPECT_EQ(commandAfterListed, kFixtureCommand);
    UnlockDefaultBrowser();
}

TEST_F(SeamDialogTest, ARecordedBrowserThatIsNotCurrentShowsTheRedTip)
{
    TestKey browser(HKEY_CURRENT_USER, std::wstring(kClients) + L"\\shell\\open\\command");
    browser.SetString(nullptr, kFixtureCommand);
    // The lock is recorded while the fixture browser is current, so the first opening shows no
    // tip.
    ASSERT_NE(LockDefaultBrowser(kFixtureBrowser), 0);
    std::wstring tipLocked;
    RunDialog([&](CDlgBase* pDlg) { tipLocked = DialogTitle(pDlg, L"tip"); });
    EXPECT_EQ(tipLocked, L"");
    // Another program takes the http links back: the recorded lock no longer holds.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\http");
    std::wstring tip;
    Gdiplus::ARGB color = 0;
    RunDialog([&](CDlgBase* pDlg) {
        tip = DialogTitle(pDlg, L"tip");
        if (auto* pTip = dynamic_cast<CDuiText*>(DialogControl(pDlg, L"tip")))
            color = pTip->m_clrText;
    });
    EXPECT_EQ(tip, CDuiHandlerZhuyefanghu::kTipBrowserMismatch);
    // Fully opaque red, in ARGB.
    EXPECT_EQ(color, 0xFFFF0000u);
    UnlockDefaultBrowser();
}

struct RefusalCase
{
    const char* label;
    const wchar_t* typed;
    bool denyKey;
    const wchar_t* tip;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.label; }

class RefusalTest : public SeamDialogTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A refused address or a failed write puts the switch back and says why in red.
TEST_P(RefusalTest, SwitchGoesBackWithTheReason)
{
    const RefusalCase& c = GetParam();
    // Created only for the write-failure case and released before the checks, which restores
    // access to the key.
    std::unique_ptr<DeniedValues> pDenied;
    if (c.denyKey)
    {
        pDenied = std::make_unique<DeniedValues>(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main");
        ASSERT_TRUE(pDenied->Ok());
    }
    bool bChecked = true, bComboEnabled = false;
    std::wstring tip;
    BOOL bLocked = RunDialog([&](CDlgBase* pDlg) {
        Combo(pDlg, L"comboboxhttp")->SetTitle(c.typed);
        ClickControl(DialogControl(pDlg, L"checkbuttonhttpgreen"));
        ASSERT_TRUE(mt_windows::PumpPosted());
        bChecked = Check(pDlg, L"checkbuttonhttpgreen")->GetCheck() != FALSE;
        bComboEnabled = DialogControl(pDlg, L"comboboxhttp")->GetDisable() == FALSE;
        tip = DialogTitle(pDlg, L"tip");
    });
    pDenied.reset();
    EXPECT_FALSE(bChecked);
    EXPECT_TRUE(bComboEnabled);
    EXPECT_EQ(tip, c.tip);
    EXPECT_FALSE(bLocked);
    // Nothing was written, so the start page keeps the fixture's value.
    EXPECT_EQ(m_registry.StartPage(), L"about:fixture");
}

// The four refused addresses share one tip; the denied write shows a different one.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest,
                         ::testing::Values(RefusalCase{"script", L"javascript:alert(1)", false, L"主页地址无效!"},
                                           RefusalCase{"empty", L"", false, L"主页地址无效!"},
                                           RefusalCase{"bare scheme", L"http://", false, L"主页地址无效!"},
                                           RefusalCase{"tab inside", L"a\tb.org", false, L"主页地址无效!"},
                                           RefusalCase{"denied key", L"a-lock.org", true, L"主页锁定失败!"}));

// The icons: a hover shows the move picture of the icon under the pointer; a press shows its click
// picture until the other icon is pressed. What a user sees of an icon is its topmost shown picture
// (the pictures share the place; click lies over move, move over normal).
TEST_F(SeamDialogTest, IconHoverAndPress)
{
    struct Step
    {
        const char* label;
        const wchar_t* icon;  // the icon the pointer goes to; null: between the icons, still over "img"
        bool press;
        const wchar_t* seen;  // the home icon's and the browser icon's topmost pictures
    };
    const Step steps[] = {
        {"over home", L"iconhttpnormal", false, L"iconhttpmove iconbrowsenormal"},
        {"over browser", L"iconbrowsenormal", false, L"iconhttpnormal iconbrowsemove"},
        {"press home", L"iconhttpnormal", true, L"iconhttpclick iconbrowsenormal"},
        {"over browser after", L"iconbrowsenormal", false, L"iconhttpclick iconbrowsemove"},
        {"press browser", L"iconbrowsenormal", true, L"iconhttpnormal iconbrowseclick"},
        {"between the icons", nullptr, false, L"iconhttpnormal iconbrowseclick"},
    };
    std::vector<std::wstring> seen;
    RunDialog([&](CDlgBase* pDlg) {
        HWND hWnd = pDlg->GetSafeHwnd();
        // Returns the last visible name in the order given. That order (normal, move, click) is
        // the stacking order, so the result is the picture on top.
        auto topmost = [&](std::initializer_list<const wchar_t*> parts) {
            std::wstring top;
            for (const wchar_t* pszName : parts)
            {
                if (DialogControl(pDlg, pszName)->GetVisible())
                    top = pszName;
            }
            return top;
        };
        for (const Step& step : steps)
        {
            // With no icon named, the step uses a fixed point between the two icons.
            CPoint pt = step.icon ? DialogControl(pDlg, step.icon)->GetRect().CenterPoint() : CPoint(62, 148);
            if (step.press)
                PostClick(hWnd, pt);
            else
                PostMove(hWnd, pt);
            ASSERT_TRUE(mt_windows::PumpPosted());
            // Each step records the home icon's top picture and the browser icon's top picture,
            // separated by a space.
            seen.push_back(topmost({L"iconhttpnormal", L"iconhttpmove", L"iconhttpclick"}) + L" " +
                           topmost({L"iconbrowsenormal", L"iconbrowsemove", L"iconbrowseclick"}));
        }
    });
    // A press stays shown while the other icon is hovered and moves over only when the other icon
    // is pressed. Moving off both icons clears the hover pictures.
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], steps[i].seen) << steps[i].label;
}

}  // namespace
