// The home page in the real "dlg_main": what each "Config.xml" shows, one handler over every visit,
// the file read again only when it changed, the age moving with the clock, the score on screen, the
// QQ label's hover colour, and the check-up button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "PagesFixture.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerShouye.h"
#include "face/source/LocalClock.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"

using namespace mt_pages;

namespace {

// Shown in "tips" when the page has no usable result and shows the question view.
const wchar_t kFileTips[] = L"您还没有体检过电脑";
const wchar_t kFileSentence[] = L"立即体检，全面了解电脑的健康状况";
// Shown in "tips" alongside a score.
const wchar_t kTips[] = L"电脑存在安全问题，请立即体检并修复";

// Puts the clock back whatever the test does.
struct ClockShift
{
    // Shifts CLocalClock::Now by n seconds until the object goes out of scope, even if an
    // assertion returns early.
    explicit ClockShift(INT64 n) { CLocalClock::SetShift(n); }
    ~ClockShift() { CLocalClock::SetShift(0); }
};

class HomePage : public ::testing::Test
{
protected:
    // Writes a result taken nAge seconds before now. The wait that follows makes the next write
    // get a later file time, which the page needs before it reads the file again.
    void Write(const ConfigFixture& fixture, INT64 nAge)
    {
        folder.WriteConfig(ConfigXml(fixture, CLocalClock::Now(), nAge));
        // A later write must show as a later write time.
        WaitPastWriteTime(folder.File(L"Config.xml"));
    }
    // The program folder the page reads "Config.xml" from; set up again for each test.
    ProgramFolder folder;
};

TEST_F(HomePage, NamesTheViewUsesAreUnique)
{
    MainWindow main(false);
    ASSERT_NE(main.Dlg(), nullptr);
    // A std::function so the lambda can call itself on each control's children. It counts matches
    // over the whole control tree, not just the top level.
    std::function<int(const std::vector<CControlBase*>&, const std::wstring&)> count =
        [&](const std::vector<CControlBase*>& controls, const std::wstring& name) {
            int n = 0;
            for (CControlBase* pControl : controls)
                n += (name == pControl->GetName().GetString()) + count(pControl->GetControls(), name);
            return n;
        };
    // Each name the view looks up must occur exactly once; a duplicate could let the page write to
    // a control that is not shown.
    for (const wchar_t* name : {L"tips", L"fenshu", L"shuoming", L"imgWenhao", L"QQnumber_shouye"})
        EXPECT_EQ(count(main.Dlg()->GetBodyControls(), name), 1) << name;
}

TEST_F(HomePage, VisitsKeepOneHandlerAndReadOnlyChanges)
{
    ConfigFixture result;
    Write(result, 7200);
    MainWindow main(false);
    CDuiHandlerShouye* pHome = main.Home();
    ASSERT_NE(pHome, nullptr);
    EXPECT_EQ(main.Title(L"fenshu"), L"85");
    EXPECT_EQ(main.Title(L"shuoming"), L"上次体检时间是2小时前，共发现6个问题，还有2个问题未处理");
    EXPECT_EQ(main.Title(L"QQnumber_shouye"), L"800058317");

    // Baselines taken after the first show; ten visits must change neither.
    int handlers = DuiSystem::Instance()->GetHandlerCount();
    int reads = pHome->GetStoreReads();
    for (int i = 0; i < 10; ++i)
        main.VisitHome();
    EXPECT_EQ(DuiSystem::Instance()->GetHandlerCount(), handlers);
    EXPECT_EQ(main.Home(), pHome);
    EXPECT_EQ(pHome->GetStoreReads(), reads) << "an unchanged file is not parsed again";

    ConfigFixture changed;
    changed.score = "42";
    changed.found = "3";
    changed.unhandled = "1";
    changed.qq = "12345";
    // 61 seconds of age reads as "1分钟前" (1 minute ago); the file time is newer, so the next visit
    // reads the file once more.
    Write(changed, 61);
    main.VisitHome();
    EXPECT_EQ(pHome->GetStoreReads(), reads + 1);
    EXPECT_EQ(main.Title(L"fenshu"), L"42");
    EXPECT_EQ(main.Title(L"shuoming"), L"上次体检时间是1分钟前，共发现3个问题，还有1个问题未处理");
    EXPECT_EQ(main.Title(L"QQnumber_shouye"), L"12345");

    // The clock moves on without the file changing: the sentence follows, the file is not read.
    {
        // 61 + 60 = 121 seconds, which reads as 2 minutes. The sentence changes from the clock
        // alone while the read count stays the same.
        ClockShift later(60);
        main.VisitHome();
        EXPECT_EQ(main.Title(L"shuoming"), L"上次体检时间是2分钟前，共发现3个问题，还有1个问题未处理");
        EXPECT_EQ(pHome->GetStoreReads(), reads + 1);
    }

    // The page announced its log module once, however often it was shown.
    std::string log = ReadBytes(folder.OperateLog());
    // A second search starting one byte past the first hit must fail, so the init line was written
    // only once.
    size_t first = log.find(Ansi(L"首页初始化"));
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(Ansi(L"首页初始化"), first + 1), std::string::npos);

    ConfigFixture pending;
    // A pending first check makes the page show the question view even though the file holds a
    // score.
    pending.pending = "1";
    Write(pending, 61);
    main.VisitHome();
    EXPECT_FALSE(main.Visible(L"fenshu"));
    EXPECT_EQ(main.Title(L"tips"), kFileTips);
    EXPECT_EQ(main.Title(L"shuoming"), kFileSentence);
    auto* pPicture = dynamic_cast<CControlBaseFont*>(main.Control(L"imgWenhao"));
    ASSERT_NE(pPicture, nullptr);
    // The question picture is shown at 200x200 frames.
    EXPECT_EQ(pPicture->GetImageFrameSize(), CSize(200, 200));
}

struct FileCase
{
    const char* label;
    std::function<void(ProgramFolder&)> write;
    bool score;
    const wchar_t* fenshu;
    const wchar_t* sentence;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.label; }

// Defaults to three days of age, which is the "3天前" (3 days ago) in the table's sentences.
std::function<void(ProgramFolder&)> Fixture(std::function<void(ConfigFixture&)> change, INT64 nAge = 3 * 86400)
{
    // Captures by value, so the writer can outlive the Fixture call inside the test table.
    return [change, nAge](ProgramFolder& folder) {
        ConfigFixture fixture;
        change(fixture);
        folder.WriteConfig(ConfigXml(fixture, CLocalClock::Now(), nAge));
    };
}

class HomeFile : public HomePage, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(HomeFile, ShowsAClampedScoreOrTheQuestion)
{
    const FileCase& c = GetParam();
    // Written before the window is made, so the page's first read already sees this file.
    c.write(folder);
    MainWindow main(false);
    ASSERT_NE(main.Home(), nullptr);
    EXPECT_EQ(main.Visible(L"fenshu"), c.score);
    if (c.score)
    {
        EXPECT_EQ(main.Title(L"fenshu"), c.fenshu);
        EXPECT_EQ(main.Title(L"tips"), kTips);
        EXPECT_EQ(main.Title(L"shuoming"), c.sentence);
    }
    else
    {
        EXPECT_EQ(main.Title(L"tips"), kFileTips);
        EXPECT_EQ(main.Title(L"shuoming"), kFileSentence);
    }
}

// Worked rows: a score of 150 shows as 100; -12 and "abc" show as 0. A time one day ahead reads as
// "just now". Negative counts show as 0. An unhandled count of 5 with 3 found shows as 3. A zero
// or date-shaped time, a missing field or file, or garbled bytes give the question view.
INSTANTIATE_TEST_SUITE_P(
    Table, HomeFile,
    ::testing::Values(
        FileCase{"score_150", Fixture([](ConfigFixture& f) { f.score = "150"; }), true, L"100",
                 L"上次体检时间是3天前，共发现6个问题，还有2个问题未处理"},
        FileCase{"score_minus12", Fixture([](ConfigFixture& f) { f.score = "-12"; }), true, L"0",
                 L"上次体检时间是3天前，共发现6个问题，还有2个问题未处理"},
        FileCase{"score_abc", Fixture([](ConfigFixture& f) { f.score = "abc"; }), true, L"0",
                 L"上次体检时间是3天前，共发现6个问题，还有2个问题未处理"},
        FileCase{"time_future", Fixture([](ConfigFixture&) {}, -86400), true, L"85",
                 L"您的电脑刚刚体检完，共发现6个问题，还有2个问题未处理"},
        FileCase{"time_zero", Fixture([](ConfigFixture& f) { f.time = "0"; }), false},
        FileCase{"time_as_a_date", Fixture([](ConfigFixture& f) { f.time = "2024-05-01"; }), false},
        FileCase{"counts_negative", Fixture([](ConfigFixture& f) { f.found = "-3"; f.unhandled = "-3"; }), true, L"85",
                 L"上次体检时间是3天前，共发现0个问题，还有0个问题未处理"},
        FileCase{"more_left_than_found", Fixture([](ConfigFixture& f) { f.found = "3"; f.unhandled = "5"; }), true,
                 L"85", L"上次体检时间是3天前，共发现3个问题，还有3个问题未处理"},
        FileCase{"missing_file", [](ProgramFolder& folder) { DeleteFileW(folder.File(L"Config.xml").c_str()); }, false},
        FileCase{"missing_score", Fixture([](ConfigFixture& f) { f.score = nullptr; }), false},
        FileCase{"missing_unhandled", Fixture([](ConfigFixture& f) { f.unhandled = nullptr; }), false},
        FileCase{"bytes", [](ProgramFolder& folder) { folder.WriteConfig(std::string("\x01\xFF<Root><Tij", 12)); },
                 false}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.label); });

// A long support number is shown clipped by its label, whole in the text.
TEST_F(HomePage, LongSupportNumberIsKeptWhole)
{
    // Ten thousand digits; the label text must hold every one of them.
    std::string qq(10000, '7');
    ConfigFixture fixture;
    fixture.qq = qq.c_str();
    Write(fixture, 60);
    MainWindow main(false);
    EXPECT_EQ(main.Title(L"QQnumber_shouye").size(), 10000u);
}

// ---- on screen ----------------------------------------------------------------------------------------

int CountNear(const mt_windows::ScreenShot& shot, const CRect& rc, COLORREF target, int tolerance)
{
    // Counts pixels in rc whose red, green and blue each lie within tolerance of target.
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        for (int x = rc.left; x < rc.right; ++x)
        {
            COLORREF c = shot.At(x, y);
            if (abs(GetRValue(c) - GetRValue(target)) <= tolerance && abs(GetGValue(c) - GetGValue(target)) <= tolerance &&
                abs(GetBValue(c) - GetBValue(target)) <= tolerance)
                ++n;
        }
    }
    return n;
}

TEST_F(HomePage, ScoreOnScreenAndQQHoverColour)
{
    ConfigFixture result;
    Write(result, 7200);
    MainWindow main;
    HWND hWnd = main.Hwnd();
    ASSERT_NE(hWnd, nullptr);

    // "85" sits at "100,190,280,245" of the page panel.
    CRect rcPanel = main.ClientRectOf(L"tab.shouye");
    CRect rcScore = main.ClientRectOf(L"fenshu");
    // A two-digit score must sit in the same place that HomeResultView gives for two digits.
    EXPECT_EQ(rcScore, CRect(rcPanel.left + 100, rcPanel.top + 190, rcPanel.left + 280, rcPanel.top + 245));
    CRect rcScoreScreen = main.ScreenRectOf(L"fenshu");
    // Read once the screen shows the page.
    mt_windows::PumpUntil(
        [&] {
            // The screenshot is retaken until the page is actually painted; the check after it
            // reads a fresh shot, so the assertion does not rest on the wait.
            return CountNear(mt_windows::ScreenShot(rcScoreScreen), rcScoreScreen, RGB(24, 118, 226), 40) > 150;
        },
        mt_test::kHangMs);
    mt_windows::ScreenShot shot(rcScoreScreen);
    ASSERT_TRUE(shot.Ok());
    EXPECT_GT(CountNear(shot, rcScoreScreen, RGB(24, 118, 226), 40), 150) << "the digits in the score colour";

    CRect rcQQ = main.ClientRectOf(L"QQ");
    CRect rcLabel = main.ScreenRectOf(L"QQnumber_shouye");
    // Pointing at the "QQ" control, not at the label, must recolour the label.
    PostMove(hWnd, rcQQ.CenterPoint());
    auto* pLabel = dynamic_cast<CDuiText*>(main.Control(L"QQnumber_shouye"));
    ASSERT_NE(pLabel, nullptr);
    // The channel bytes 0x43, 0xC0, 0xF0 are 67, 192, 240, the colour then counted on screen.
    EXPECT_EQ(pLabel->m_clrText, 0xFF43C0F0u);
    mt_windows::PumpUntil(
        [&] { return CountNear(mt_windows::ScreenShot(rcLabel), rcLabel, RGB(67, 192, 240), 40) > 20; },
        mt_test::kHangMs);
    {
        mt_windows::ScreenShot hovered(rcLabel);
        EXPECT_GT(CountNear(hovered, rcLabel, RGB(67, 192, 240), 40), 20);
    }
    // A point far outside the control, so the hover ends.
    PostMove(hWnd, CPoint(rcQQ.right + 300, rcQQ.top - 200));
    EXPECT_EQ(pLabel->m_clrText, 0xFF909090u);
    mt_windows::PumpUntil(
        [&] {
            mt_windows::ScreenShot now(rcLabel);
            // Both conditions are needed: no hover pixels left and the grey 144,144,144 (0x90 per
            // channel) drawn, so a blank label does not pass.
            return CountNear(now, rcLabel, RGB(67, 192, 240), 40) == 0 &&
                   CountNear(now, rcLabel, RGB(144, 144, 144), 40) > 20;
        },
        mt_test::kHangMs);
    mt_windows::ScreenShot left(rcLabel);
    EXPECT_EQ(CountNear(left, rcLabel, RGB(67, 192, 240), 40), 0);
    EXPECT_GT(CountNear(left, rcLabel, RGB(144, 144, 144), 40), 20);
}

// A visit that changes nothing leaves every drawing cache of the page as it was.
TEST_F(HomePage, UnchangedVisitRedrawsNothing)
{
    ConfigFixture result;
    Write(result, 7200);
    MainWindow main;
    // Every control the page writes to; each must have been drawn, which makes its cache valid.
    const wchar_t* names[] = {L"imgWenhao", L"fenshu", L"tips", L"shuoming", L"QQnumber_shouye"};
    mt_windows::PumpUntil(
        [&] {
            return std::all_of(std::begin(names), std::end(names),
                               [&](const wchar_t* name) { return main.Control(name)->IsCacheValid() != FALSE; });
        },
        mt_test::kHangMs);
    for (const wchar_t* name : names)
        ASSERT_TRUE(main.Control(name)->IsCacheValid()) << name << " was drawn";
    // A refresh with the same file and clock must leave every cache valid, which means nothing was
    // marked for redrawing.
    main.Home()->Refresh();
    for (const wchar_t* name : names)
        EXPECT_TRUE(main.Control(name)->IsCacheValid()) << name;
    // A change marks only what it changes.
    {
        // One hour later, two hours becomes three, so only the sentence text changes.
        ClockShift later(3600);
        main.Home()->Refresh();
    }
    EXPECT_FALSE(main.Control(L"shuoming")->IsCacheValid());
    EXPECT_TRUE(main.Control(L"fenshu")->IsCacheValid());
    EXPECT_TRUE(main.Control(L"imgWenhao")->IsCacheValid());
}

TEST_F(HomePage, CheckupButtonSelectsTheCheckupAndSendsOneRequest)
{
    MainWindow main;
    ASSERT_NE(main.Bar(), nullptr);
    // The check-up page as its own page will: it selects itself when request 24 comes.
    auto* pCheckup = new mt_windows::RecordingHandler();
    pCheckup->onMessage = [&](const mt_windows::RecordingHandler::Call& call) -> LRESULT {
        // On request 24 it selects tab 0; every call answers 1.
        if (call.uMsg == 16 && call.wParam == 24)
            main.Bar()->SelectTab(0);
        return 1;
    };
    ASSERT_TRUE(DuiSystem::Instance()->RegisterHandler(main.Dlg(), pCheckup, L"tab.lijitijian", FALSE));
    ASSERT_EQ(main.Bar()->GetCurrentTab(), 5);

    // The click goes to the centre of the button, in client coordinates.
    PostClick(main.Hwnd(), main.ClientRectOf(L"btnlijitijian").CenterPoint());
    // The click's handler sends the request; what it posted is handled behind this marker.
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(main.Bar()->GetCurrentTab(), 0);
    int requests = 0;
    for (const auto& call : pCheckup->calls)
        requests += call.uMsg == 16 && call.wParam == 24;
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(g_bCheckupRequested, 1);
}

}  // namespace
