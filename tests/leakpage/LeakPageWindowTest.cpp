// The vulnerability page in the shipped "dlg_main" on Xvfb with the real engine and a fixture list:
// the whole flow to the repaired state with what each state shows, the row and selection texts, and
// one scenario per fault the page mends.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LeakPageFixture.h"
#include "TempDir.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerLoudongxiufu.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/WorkerMessage.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

#include <pugixml.hpp>

using namespace leakpage;

namespace {

constexpr size_t kMb = 1048576;

std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

// Waits until the named text reads `text`; on a hang, says what it read instead.
::testing::AssertionResult TextComes(const PageWindow& page, const wchar_t* pszName, const std::wstring& text)
{
    if (PumpFor([&] { return W(page.Title(pszName)) == text; }, mt_test::kHangMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "it reads \"" << mt_windows::Utf8(W(page.Title(pszName))) << "\"";
}

using Buttons = std::vector<std::wstring>;
const Buttons kScanningButtons = {L"LoudongxiufuQuxiaoxiufu"};
const Buttons kScannedButtons = {L"LoudongxiufuChongxinsaomiao", L"LoudongxiufuYijianxiufu"};
const Buttons kRepairingButtons = {L"LoudongxiufuQuxiao", L"LoudongxiufuHoutaixiufu"};
const Buttons kRepairedButtons = {L"LoudongxiufuChongxinsaomiao", L"LoudongxiufuChongqidiannao"};

FixturePatch Patch(INT32 nId, int nSeverity, size_t nFileSize = 0, DWORD dwDelayMs = 0, bool bMissing = true)
{
    FixturePatch patch;
    patch.nId = nId;
    patch.nSeverity = nSeverity;
    patch.nFileSize = nFileSize;
    patch.dwDelayMs = dwDelayMs;
    patch.bMissing = bMissing;
    return patch;
}

PageWindow::Options ListOf(const std::vector<FixturePatch>& patches)
{
    PageWindow::Options options;
    options.patches = patches;
    return options;
}

// A worker request from a thread of its own, as the relay sends them: the window thread serves it
// from whatever loop it runs.
class SenderThread
{
public:
    SenderThread(HWND hWnd, void* pTarget, int nCode) : m_hWnd(hWnd),
                                                        m_pTarget(pTarget),
                                                        m_nCode(nCode)
    {
        m_hThread = ::CreateThread(nullptr, 0, &SenderThread::Run, this, 0, nullptr);
    }
    ~SenderThread()
    {
        if (m_hThread)
        {
            ::WaitForSingleObject(m_hThread, mt_test::kHangMs);
            ::CloseHandle(m_hThread);
        }
    }
    bool Done() const { return !m_hThread || ::WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(LPVOID p)
    {
        auto* self = static_cast<SenderThread*>(p);
        BYTE payload[kLeakRepairPayloadSize] = {};
        SendWorkerRequest(self->m_hWnd, self->m_nCode, payload, self->m_pTarget);
        return 0;
    }
    HWND m_hWnd;
    void* m_pTarget;
    int m_nCode;
    HANDLE m_hThread = nullptr;
};

// Opens the cancel prompt from its button and, once it shows, runs `during` inside its loop and
// clicks pszAnswer in it (null: its close button). Returns whether it showed, once it has gone. The
// prompt runs modally inside the click, so a click that has returned without it never showed one.
bool AnswerPrompt(PageWindow& page, const wchar_t* pszAnswer, std::function<void()> during = nullptr)
{
    bool bShown = false, bDone = false, bClickReturned = false;
    When([&] { return PromptShown() || bClickReturned; }, [&] {
        CDlgBase* pPrompt = OpenPrompt();
        if (!pPrompt)
        {
            bDone = true;
            return;
        }
        bShown = true;
        if (during)
            during();
        mt_windows::PumpUntilSettled(pPrompt);
        PageWindow::ClickIn(pPrompt, pszAnswer ? pszAnswer : L"button.close");
        bDone = true; });
    page.Click(L"LoudongxiufuQuxiaoxiufu");
    bClickReturned = true;
    PumpFor([&] { return bDone && OpenPrompt() == nullptr; }, mt_test::kHangMs);
    return bShown;
}

// ---- the flow ------------------------------------------------------------------------------------

// KB text "KB101-" + 27 characters: 33, cut; "KB102-" + 26: 32, whole.
const wchar_t kTitle33[] = L"远程桌面服务远程代码执行漏洞的累积安全更新补丁包一二三";
const wchar_t kTitle32[] = L"远程桌面服务远程代码执行漏洞的累积安全更新补丁包一二";

TEST(LeakPageFlow, ScanRepairAndRepairedStateShowTheirTexts)
{
    std::vector<FixturePatch> patches = {Patch(101, 4, kMb), Patch(102, 3, kMb - 1), Patch(201, 2, 300 * 1024),
                                         Patch(301, 4, 0, 0, false)};
    patches[0].strTitle = kTitle33;
    patches[1].strTitle = kTitle32;
    PageWindow page(ListOf(patches));
    ASSERT_TRUE(page.Ok());
    // Before the first record the skin's texts and buttons stay.
    EXPECT_EQ(page.ShownButtons(), kScanningButtons);

    ASSERT_TRUE(page.StartAndScan());
    EXPECT_TRUE(page.Page()->HasTask());
    // Two missing high-risk patches, one optional; the installed one has no row.
    EXPECT_EQ(W(page.GroupCount(L"gaoweiloudong")), L"2个");
    EXPECT_EQ(W(page.GroupCount(L"kexuanloudong")), L"1个");
    EXPECT_EQ(page.PatchRowCount(), 3);
    EXPECT_TRUE(page.Rows(301).empty());
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L"发现2个高危漏洞，请立即修复");
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckResult")), L"共选择2个补丁，共需下载2.00MB");
    EXPECT_EQ(page.ShownButtons(), kScannedButtons);

    // Row texts: KB and title (cut after 32 characters), summary, size, status.
    ASSERT_EQ(page.Rows(101).size(), 1u);
    ASSERT_EQ(page.Rows(102).size(), 1u);
    int nRow101 = page.Rows(101)[0], nRow102 = page.Rows(102)[0], nRow201 = page.Rows(201)[0];
    EXPECT_EQ(page.CellTitles(nRow101),
              (std::vector<std::wstring>{std::wstring(L"KB101-") + std::wstring(kTitle33, 26) + L"...", L"摘要101",
                                         L"1.00MB", L"未修复"}));
    EXPECT_EQ(page.CellTitles(nRow102), (std::vector<std::wstring>{std::wstring(L"KB102-") + kTitle32, L"摘要102",
                                                                   L"1024.00KB", L"未修复"}));
    EXPECT_TRUE(page.RowStatusShown(nRow101));
    CDuiTreeCtrlMorvel* pTree = page.Tree();
    EXPECT_EQ(pTree->GetNodeCheck(nRow101), 1);
    EXPECT_EQ(pTree->GetNodeCheck(nRow201), 0);
    EXPECT_EQ(pTree->GetNodeParent(nRow201), page.GroupId(L"kexuanloudong"));

    // The unit follows the high-risk size found: both high-risk unticked, 300 KB ticked: 0.29 MB.
    ASSERT_TRUE(page.ClickRowCheck(nRow101));
    ASSERT_TRUE(page.ClickRowCheck(nRow102));
    ASSERT_TRUE(page.ClickRowCheck(nRow201));
    EXPECT_TRUE(TextComes(page, L"LoudongxiufuCheckResult", L"共选择1个补丁，共需下载0.29MB"));

    // A group click: the optional group off and on again; then the high-risk group on. Every
    // ticked row of both groups counts once.
    int nOptional = page.GroupId(L"kexuanloudong"), nHighRisk = page.GroupId(L"gaoweiloudong");
    ASSERT_TRUE(page.ClickRowCheck(nOptional));
    EXPECT_TRUE(TextComes(page, L"LoudongxiufuCheckResult", L"共选择0个补丁，共需下载0.00MB"));
    ASSERT_TRUE(page.ClickRowCheck(nOptional));
    EXPECT_TRUE(TextComes(page, L"LoudongxiufuCheckResult", L"共选择1个补丁，共需下载0.29MB"));
    // The high-risk group was ticked (1) since it was built: one click turns it and its rows off,
    // the next on.
    ASSERT_TRUE(page.ClickRowCheck(nHighRisk));
    ASSERT_TRUE(page.ClickRowCheck(nHighRisk));
    EXPECT_TRUE(TextComes(page, L"LoudongxiufuCheckResult", L"共选择3个补丁，共需下载2.29MB"));

    // One click repairs the three ticked patches.
    ASSERT_TRUE(page.Click(L"LoudongxiufuYijianxiufu"));
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L"漏洞修复");
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckResult")), L"正在下载第0个补丁（共3个）");
    EXPECT_EQ(page.ShownButtons(), kRepairingButtons);
    ASSERT_TRUE(page.WaitState(3, mt_test::kHangMs));
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L" 修复完成，共帮您修复了3个漏洞");
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckResult")), L"如需补丁马上生效，请立即重启电脑");
    EXPECT_EQ(page.ShownButtons(), kRepairedButtons);
    for (int nRow : {nRow101, nRow102, nRow201})
        EXPECT_EQ(W(page.RowStatus(nRow)), L"已修复");
    for (INT32 nId : {101, 102, 201})
        EXPECT_TRUE(page.Installed(nId)) << nId;

    // A rescan: the scanning texts at once, then nothing is missing any more.
    ASSERT_TRUE(page.Click(L"LoudongxiufuChongxinsaomiao"));
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L"漏洞修复");
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckResult")).rfind(L"正在扫描系统漏洞：", 0), 0u);
    EXPECT_EQ(page.ShownButtons(), kScanningButtons);
    ASSERT_TRUE(page.WaitState(1, mt_test::kHangMs));
    EXPECT_EQ(W(page.GroupCount(L"gaoweiloudong")), L"0个");
    EXPECT_EQ(W(page.GroupCount(L"kexuanloudong")), L"0个");
    EXPECT_EQ(page.PatchRowCount(), 0);
}

// ---- faults --------------------------------------------------------------------------------------

TEST(LeakPageFaults, CancelAfterAFailedSetUpTouchesNoEngine)
{
    PageWindow::Options options;
    options.bWriteList = false;  // Init fails: no list
    PageWindow page(options);
    ASSERT_TRUE(page.Ok());
    page.Send(kRequestLeakScan);
    EXPECT_FALSE(page.Page()->HasTask());
    EXPECT_FALSE(page.Page()->IsRelayRunning());

    ASSERT_TRUE(AnswerPrompt(page, L"LoudongxiufuQueding"));
    EXPECT_EQ(page.Page()->Session().GetState(), 1);
    EXPECT_EQ(page.ShownButtons(), kScannedButtons);
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L"发现0个高危漏洞，请立即修复");
    // Neither the repair nor the rescan reaches for an engine.
    ASSERT_TRUE(page.Click(L"LoudongxiufuYijianxiufu"));
    EXPECT_EQ(page.ShownButtons(), kRepairingButtons);
    ASSERT_TRUE(page.Click(L"LoudongxiufuQuxiao"));
    ASSERT_TRUE(page.Click(L"LoudongxiufuChongxinsaomiao"));
    EXPECT_EQ(page.ShownButtons(), kScanningButtons);
}

struct PromptCase
{
    const char* pszCase;
    const wchar_t* pszAnswer;  // null: the prompt's close button
    bool bScanEndsDuringPrompt;
    int nStateAfter;
    const Buttons* pButtons;
};

class LeakPagePrompt : public ::testing::TestWithParam<PromptCase>
{
};

TEST_P(LeakPagePrompt, AnswerAndScanEndDuringThePrompt)
{
    const PromptCase& c = GetParam();
    PageWindow::Options options;
    options.bWriteList = false;
    PageWindow page(options);
    ASSERT_TRUE(page.Ok());
    HWND hMain = page.Dlg()->GetSafeHwnd();
    void* pPanel = static_cast<CDuiObject*>(page.Dlg()->FindControl(L"tab.loudongxiufu"));
    std::unique_ptr<SenderThread> pSender;
    ASSERT_TRUE(AnswerPrompt(page, c.pszAnswer, [&] {
        if (!c.bScanEndsDuringPrompt)
            return;
        // The scan's end arrives from another thread while the prompt's loop runs, and is served.
        pSender.reset(new SenderThread(hMain, pPanel, kLeakRequestScanDone));
        PumpFor([&] { return pSender->Done(); }, mt_test::kHangMs);
        EXPECT_EQ(page.Page()->Session().GetState(), 1);
    }));
    // "LoudongxiufuQuxiao" is also the page's cancel-repair button: the prompt's click reaches the
    // prompt only (a decline without a scan end leaves the page scanning).
    EXPECT_EQ(page.Page()->Session().GetState(), c.nStateAfter) << c.pszCase;
    EXPECT_EQ(page.ShownButtons(), *c.pButtons) << c.pszCase;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LeakPagePrompt,
    ::testing::Values(PromptCase{"declined", L"LoudongxiufuQuxiao", false, 0, &kScanningButtons},
                      PromptCase{"closed", nullptr, false, 0, &kScanningButtons},
                      PromptCase{"confirmed", L"LoudongxiufuQueding", false, 1, &kScannedButtons},
                      PromptCase{"declined after the scan ended", L"LoudongxiufuQuxiao", true, 1, &kScannedButtons},
                      PromptCase{"closed after the scan ended", nullptr, true, 1, &kScannedButtons}));

TEST(LeakPageFaults, CancelledRepairStopsTheEngineAndStaleInstallsDoNotFinishTheNext)
{
    PageWindow page(ListOf({Patch(101, 4), Patch(102, 4, 0, 4000), Patch(201, 1, 0, 1500), Patch(202, 1, 0, 1500)}));
    ASSERT_TRUE(page.Ok());
    ASSERT_TRUE(page.StartAndScan());
    int nRow101 = page.Rows(101)[0], nRow102 = page.Rows(102)[0];
    ASSERT_TRUE(page.Click(L"LoudongxiufuYijianxiufu"));
    // 101 installs; 102's installer runs for four seconds when the repair is cancelled.
    ASSERT_TRUE(PumpFor([&] { return W(page.RowStatus(nRow101)) == L"已修复"; }, mt_test::kHangMs));
    ASSERT_TRUE(PumpFor([&] { return W(page.RowStatus(nRow102)) == L"正在安装"; }, mt_test::kHangMs));
    ASSERT_TRUE(page.Click(L"LoudongxiufuQuxiao"));
    EXPECT_EQ(page.Page()->Session().GetState(), 1);
    EXPECT_EQ(page.ShownButtons(), kScannedButtons);
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L"发现2个高危漏洞，请立即修复");
    // The row that was installing is not repaired as far as the page knows.
    EXPECT_EQ(W(page.RowStatus(nRow102)), L"未修复");
    // Nothing of the stopped job comes back: the row stays, no install is reported, even once the
    // abandoned installer has run to its end.
    ASSERT_TRUE(PumpFor([&] { return page.Installed(102); }, mt_test::kHangMs));
    EXPECT_EQ(W(page.RowStatus(nRow102)), L"未修复");
    EXPECT_EQ(page.Page()->Session().GetState(), 1);

    // The next repair takes the two optional patches only.
    ASSERT_TRUE(page.ClickRowCheck(nRow101));
    ASSERT_TRUE(page.ClickRowCheck(nRow102));
    ASSERT_TRUE(page.ClickRowCheck(page.Rows(201)[0]));
    ASSERT_TRUE(page.ClickRowCheck(page.Rows(202)[0]));
    ASSERT_TRUE(page.Click(L"LoudongxiufuYijianxiufu"));
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckResult")), L"正在下载第0个补丁（共2个）");
    // Late installs of the old repair: neither counted nor the end of this one.
    INT32 nStale = 101;
    page.Send(kLeakRequestInstalled, &nStale);
    nStale = 102;
    page.Send(kLeakRequestInstalled, &nStale);
    EXPECT_EQ(page.Page()->Session().GetState(), 2);
    EXPECT_NE(W(page.Title(L"LoudongxiufuCheckResult")), L"如需补丁马上生效，请立即重启电脑");
    EXPECT_EQ(page.Page()->Session().InstalledCount(), 0);

    ASSERT_TRUE(page.WaitState(3, mt_test::kHangMs));
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L" 修复完成，共帮您修复了2个漏洞");
    EXPECT_TRUE(page.Installed(201));
    EXPECT_TRUE(page.Installed(202));
}

TEST(LeakPageFaults, RescanRightAfterAStoppedScanListsEachRowOnce)
{
    PageWindow page(ListOf({Patch(101, 4), Patch(102, 3), Patch(201, 2)}));
    ASSERT_TRUE(page.Ok());
    page.Send(kRequestLeakScan);
    // The window thread serves nothing meanwhile: the whole scan waits in the queue and in the
    // relay's batch (its send waiting on this thread) when the rescan stops it.
    const std::wstring engineLog = page.Folder() + L"REViziRepair.log";
    ASSERT_TRUE(mt_test::WaitUntil(
        [&] { return mt_test::ReadFileBytes(engineLog).find("scan: ") != std::string::npos; }));
    ASSERT_TRUE(mt_test::WaitUntil([&] { return page.Page()->RecordsTaken() > 0; }));
    page.Page()->StartScan(0, L"LoudongxiufuChongxinsaomiao", 2, 0, 0);
    ASSERT_TRUE(page.WaitState(1, mt_test::kHangMs));
    // The stopped scan's records came ahead of the fence its stop queued, the new scan's after it.
    ASSERT_TRUE(PumpFor([&] { return !page.Page()->Session().IsFencePending(); }, mt_test::kHangMs));
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(page.PatchRowCount(), 3);
    for (INT32 nId : {101, 102, 201})
        EXPECT_EQ(page.Rows(nId).size(), 1u) << nId;
    EXPECT_EQ(W(page.GroupCount(L"gaoweiloudong")), L"2个");
    EXPECT_EQ(W(page.GroupCount(L"kexuanloudong")), L"1个");
}

// The engine installs 101 and moves on to 102's long installer while the window thread serves
// nothing, so 101's install is still queued when the repair is cancelled: its row reads "已修复", as
// the registry and a rescan agree. The row caught installing reads what its patch really is.
TEST(LeakPageFaults, CancelledRepairShowsWhatTheStoppedJobInstalled)
{
    PageWindow page(ListOf({Patch(101, 4, 4 * kMb), Patch(102, 4, 4 * kMb, 6000)}));
    ASSERT_TRUE(page.Ok());
    ASSERT_TRUE(page.StartAndScan());
    const int nRow101 = page.Rows(101)[0], nRow102 = page.Rows(102)[0];
    ASSERT_TRUE(page.Click(L"LoudongxiufuYijianxiufu"));
    // The engine reports 101 installed before it starts 102's installer.
    const std::wstring engineLog = page.Folder() + L"REViziRepair.log";
    ASSERT_TRUE(mt_test::WaitUntil(
        [&] { return mt_test::ReadFileBytes(engineLog).find("patch 102: installer started") != std::string::npos; }));
    ASSERT_TRUE(page.Installed(101));
    ASSERT_TRUE(page.Click(L"LoudongxiufuQuxiao"));
    EXPECT_EQ(page.Page()->Session().GetState(), 1);
    PumpFor([&] { return W(page.RowStatus(nRow101)) == L"已修复"; }, mt_test::kHangMs);
    EXPECT_EQ(W(page.RowStatus(nRow101)), L"已修复");
    EXPECT_EQ(page.Tree()->GetNode(nRow101)->nHandled, 3);
    EXPECT_EQ(W(page.RowStatus(nRow102)), page.Installed(102) ? L"已修复" : L"未修复");
    EXPECT_EQ(page.Page()->Session().GetState(), 1);
    EXPECT_EQ(page.ShownButtons(), kScannedButtons);

    // A rescan agrees: 101 is no longer missing; 102, whose installer was stopped, is listed once.
    ASSERT_TRUE(page.Click(L"LoudongxiufuChongxinsaomiao"));
    ASSERT_TRUE(page.WaitState(1, mt_test::kHangMs));
    ASSERT_TRUE(PumpFor([&] { return !page.Page()->Session().IsFencePending(); }, mt_test::kHangMs));
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_TRUE(page.Rows(101).empty());
    ASSERT_EQ(page.Rows(102).size(), 1u);
    EXPECT_EQ(W(page.RowStatus(page.Rows(102)[0])), L"未修复");
    EXPECT_EQ(W(page.GroupCount(L"gaoweiloudong")), L"1个");
}

TEST(LeakPageFaults, DownloadProgressOfLargePatchesDoesNotWrap)
{
    PageWindow page(ListOf({Patch(101, 4)}));
    ASSERT_TRUE(page.Ok());
    ASSERT_TRUE(page.StartAndScan());
    int nRow = page.Rows(101)[0];
    INT32 nId = 101;
    page.Send(kLeakRequestDownloadStart, &nId);
    LeakProgressData progress = {101, 100 * kMb, 50 * kMb};
    page.Send(kLeakRequestDownloadProgress, &progress);
    EXPECT_EQ(W(page.RowStatus(nRow)), L"下载50%");
    EXPECT_TRUE(page.RowStatusShown(nRow));
    progress = {101, 0xFFFFFFFFu, 0xFFFFFFFFu};
    page.Send(kLeakRequestDownloadProgress, &progress);
    EXPECT_EQ(W(page.RowStatus(nRow)), L"下载100%");
}

// The demo patches shipped beside the program, one fixture patch per short text (the lists share
// theirs), with their ids and severities.
std::vector<FixturePatch> ShippedShortTexts()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.rfind(L'\\') + 1);
    std::vector<FixturePatch> patches;
    std::vector<std::wstring> seen;
    for (const wchar_t* list : {L"REVizi_X64.xml", L"REVizi_X86.xml"})
    {
        pugi::xml_document doc;
        if (!doc.load_file((folder + list).c_str()))
            continue;
        for (pugi::xml_node node : doc.child(L"patchlist").children(L"patch"))
        {
            std::wstring summary = node.attribute(L"summary").as_string();
            if (std::find(seen.begin(), seen.end(), summary) != seen.end())
                continue;
            seen.push_back(summary);
            FixturePatch patch = Patch(node.attribute(L"id").as_int(), node.attribute(L"severity").as_int());
            patch.strSummary = summary;
            patches.push_back(patch);
        }
    }
    return patches;
}

// A row's short text column is 80 pixels wide and one line high: a longer text wraps and its
// second line shows cut in half under the first. The shipped demo texts show whole.
TEST(LeakPageLook, ShippedShortTextsFitTheirColumnOnOneLine)
{
    std::vector<FixturePatch> patches = ShippedShortTexts();
    ASSERT_GE(patches.size(), 4u);
    PageWindow page(ListOf(patches));
    ASSERT_TRUE(page.Ok());
    ASSERT_TRUE(page.StartAndScan());
    for (const FixturePatch& patch : patches)
    {
        ASSERT_EQ(page.Rows(patch.nId).size(), 1u) << patch.nId;
        TreeItemRecord* pCell = page.Tree()->GetNodeItem(page.Rows(patch.nId)[0], 0);
        ASSERT_TRUE(pCell && pCell->vecControl.size() == 4);
        auto* pText = dynamic_cast<CDuiText*>(pCell->vecControl[1]);
        ASSERT_NE(pText, nullptr);
        EXPECT_EQ(W(pText->GetTitle()), patch.strSummary);
        // Measured when the row is drawn.
        EXPECT_TRUE(PumpFor([&] { return pText->GetTextHeight() > 0; }, mt_test::kHangMs)) << patch.nId;
        EXPECT_LE(pText->GetTextHeight(), pText->GetRect().Height()) << patch.nId;
    }
}

TEST(LeakPageFaults, PromptsLeaveNoHandler)
{
    PageWindow::Options options;
    options.bWriteList = false;
    PageWindow page(options);
    ASSERT_TRUE(page.Ok());
    const int nHandlers = DuiSystem::Instance()->GetHandlerCount();
    ASSERT_TRUE(AnswerPrompt(page, L"LoudongxiufuQuxiao"));
    ASSERT_TRUE(AnswerPrompt(page, nullptr));
    ASSERT_TRUE(AnswerPrompt(page, L"LoudongxiufuQuxiao"));
    EXPECT_EQ(DuiSystem::Instance()->GetHandlerCount(), nHandlers);
    EXPECT_EQ(page.Page()->Session().GetState(), 0);
}

TEST(LeakPageFaults, APromptThatCannotBeMadeChangesNothing)
{
    PageWindow::Options options;
    options.bWriteList = false;
    options.bPromptListed = false;
    PageWindow page(options);
    ASSERT_TRUE(page.Ok());
    const int nHandlers = DuiSystem::Instance()->GetHandlerCount();
    EXPECT_FALSE(AnswerPrompt(page, L"LoudongxiufuQueding"));
    EXPECT_EQ(DuiSystem::Instance()->GetHandlerCount(), nHandlers);
    EXPECT_EQ(page.Page()->Session().GetState(), 0);
    EXPECT_EQ(page.ShownButtons(), kScanningButtons);
}

// ---- failed patches ------------------------------------------------------------------------------

// Pixels of a patch row's status control, as the screen shows them, that are drawn red.
int RedStatusPixels(const PageWindow& page, int nNodeId)
{
    TreeItemRecord* pCell = page.Tree()->GetNodeItem(nNodeId, 0);
    if (!pCell || pCell->vecControl.size() != 4 || !pCell->vecControl[3]->GetVisible())
        return 0;
    const CRect rc = pCell->vecControl[3]->GetRect();
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::MapWindowPoints(page.Dlg()->GetSafeHwnd(), nullptr, corners, 2);
    const RECT rcScreen = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    mt_windows::ScreenShot shot(rcScreen);
    int nRed = 0;
    for (int y = rcScreen.top; y < rcScreen.bottom; ++y)
    {
        for (int x = rcScreen.left; x < rcScreen.right; ++x)
        {
            COLORREF c = shot.At(x, y);
            nRed += GetRValue(c) > 200 && GetGValue(c) < 90 && GetBValue(c) < 90 ? 1 : 0;
        }
    }
    return nRed;
}

struct FailedPatchCase
{
    const char* pszCase;
    bool bCorrupt;  // the package does not match the list: the download's check refuses it
    int nExitCode;  // its installer's exit code
};

class LeakPageFailedPatch : public ::testing::TestWithParam<FailedPatchCase>
{
};

// One of two ticked patches fails: its row says so in red, and the repair ends with the other's
// install, counting both.
TEST_P(LeakPageFailedPatch, RowSaysSoAndTheRepairEndsCountingBoth)
{
    const FailedPatchCase& c = GetParam();
    FixturePatch failing = Patch(102, 4);
    failing.bCorrupt = c.bCorrupt;
    failing.nExitCode = c.nExitCode;
    PageWindow page(ListOf({Patch(101, 4), failing, Patch(201, 2)}));
    ASSERT_TRUE(page.Ok());
    ASSERT_TRUE(page.StartAndScan());
    const int nRow101 = page.Rows(101)[0], nRow102 = page.Rows(102)[0], nRow201 = page.Rows(201)[0];
    ASSERT_TRUE(page.Click(L"LoudongxiufuYijianxiufu"));
    // A failure of a listed patch that is not in the repair changes nothing.
    LeakFailureData outside = {201, kLeakStageVerify, ERROR_CRC};
    page.Send(kLeakRequestFailed, &outside);
    EXPECT_EQ(W(page.RowStatus(nRow201)), L"未修复");
    EXPECT_EQ(page.Page()->Session().FailedCount(), 0);

    ASSERT_TRUE(page.WaitState(3, mt_test::kHangMs)) << c.pszCase << ": " << W(page.Title(L"LoudongxiufuCheckResult"));
    EXPECT_EQ(W(page.RowStatus(nRow101)), L"已修复");
    EXPECT_EQ(W(page.RowStatus(nRow102)), L"修复失败");
    EXPECT_EQ(W(page.RowStatus(nRow201)), L"未修复");
    EXPECT_TRUE(PumpFor([&] { return RedStatusPixels(page, nRow102) > 10; }, mt_test::kHangMs)) << c.pszCase;
    EXPECT_EQ(RedStatusPixels(page, nRow101), 0);
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckTip")), L"修复结束，还有1个问题未处理");
    EXPECT_EQ(W(page.Title(L"LoudongxiufuCheckResult")), L"已修复1项，1项修复失败");
    EXPECT_EQ(page.ShownButtons(), kRepairedButtons);
    EXPECT_TRUE(page.Installed(101));
}

INSTANTIATE_TEST_SUITE_P(Failures, LeakPageFailedPatch,
                         ::testing::Values(FailedPatchCase{"DamagedPackage", true, 0},
                                           FailedPatchCase{"InstallerFails", false, 1603}),
                         [](const ::testing::TestParamInfo<FailedPatchCase>& info) { return std::string(info.param.pszCase); });

TEST(LeakPageBadInput, RequestsWithoutDataOrOfUnknownCodesChangeNothing)
{
    PageWindow page(ListOf({Patch(101, 4)}));
    ASSERT_TRUE(page.Ok());
    ASSERT_TRUE(page.StartAndScan());
    // Every code the page's senders have, and two no sender of this page has.
    const int kCodes[] = {kLeakRequestQueued, kLeakRequestScanTotal, kLeakRequestScanItem,
                          kLeakRequestScanDone, kLeakRequestDownloadStart, kLeakRequestDownloadProgress,
                          kLeakRequestDownloaded, kLeakRequestFailed, kLeakRequestRebootNeeded,
                          kLeakRequestInstalled, 37, 99};
    for (int nCode : kCodes)
        page.Send(nCode, nullptr);
    BYTE foreign[kLeakRepairPayloadSize] = {};
    *reinterpret_cast<INT32*>(foreign) = 101;
    page.Send(kLeakRequestQueued, foreign);  // a type above 8 from the engine: no fence of ours
    page.Send(kLeakRequestFailed, foreign);  // a failure outside a repair and a reboot are the log's
    page.Send(kLeakRequestRebootNeeded, foreign);
    EXPECT_EQ(page.Page()->Session().GetState(), 1);
    EXPECT_EQ(page.PatchRowCount(), 1);
    EXPECT_EQ(W(page.RowStatus(page.Rows(101)[0])), L"未修复");
    // An id that names no row changes no row.
    INT32 nUnknown = 555;
    page.Send(kLeakRequestDownloadStart, &nUnknown);
    page.Send(kLeakRequestDownloaded, &nUnknown);
    EXPECT_EQ(W(page.RowStatus(page.Rows(101)[0])), L"未修复");
}

}  // namespace

// ---- the end of the program during a repair -------------------------------------------------------

namespace {

const wchar_t kExitMode[] = L"MT_LEAKPAGE_EXIT";

// Serves this thread's messages until the exit routine's quit arrives.
bool ServeUntilQuit(DWORD dwMs)
{
    for (DWORD dwStart = ::GetTickCount(); ::GetTickCount() - dwStart < dwMs;)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
                return true;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return false;
}

}  // namespace

// Run in a child process by LeakPageExit (the exit routine runs once per process).
TEST(LeakPageExitChild, MidRepair)
{
    wchar_t szMode[16] = {};
    if (!::GetEnvironmentVariableW(kExitMode, szMode, 16))
        GTEST_SKIP() << "run by LeakPageExit in a process of its own";
    const bool bPageClose = std::wstring(szMode) == L"close";
    std::unique_ptr<PageWindow> page(new PageWindow(ListOf({Patch(101, 4, 2 * kMb, 8000), Patch(102, 4, 2 * kMb, 8000)})));
    ASSERT_TRUE(page->Ok());
    ASSERT_TRUE(page->StartAndScan());
    ASSERT_TRUE(page->Click(L"LoudongxiufuYijianxiufu"));
    int nRow = page->Rows(101)[0];
    ASSERT_TRUE(PumpFor([&] { return W(page->RowStatus(nRow)) == L"正在安装"; }, mt_test::kHangMs));
    ASSERT_NE(::GetModuleHandleW(L"REVizi.dll"), nullptr);
    if (bPageClose)
        ASSERT_TRUE(page->Click(L"LoudongxiufuGuanbi"));
    else
        OnClose(page->Dlg());  // another page's close button: this page hears nothing of it
    EXPECT_FALSE(::IsWindowVisible(page->Dlg()->GetSafeHwnd()));
    ASSERT_TRUE(ServeUntilQuit(mt_test::kHangMs));
    // The framework goes as the program's end has it go; the page goes with it.
    page.reset();
    // The engine's task was freed and its library unloaded: no engine thread can be left.
    EXPECT_EQ(::GetModuleHandleW(L"REVizi.dll"), nullptr);
    EXPECT_EQ(g_hLeakRelayThread, nullptr);
}

class LeakPageExit : public ::testing::TestWithParam<const wchar_t*>
{
};

TEST_P(LeakPageExit, MidRepairEndsWithoutCrashOrEngineThread)
{
    wchar_t szExe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    std::wstring cmd = std::wstring(L"\"") + szExe + L"\" --gtest_filter=LeakPageExitChild.MidRepair";
    ::SetEnvironmentVariableW(kExitMode, GetParam());
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    BOOL bStarted = ::CreateProcessW(szExe, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(kExitMode, nullptr);
    ASSERT_TRUE(bStarted);
    ::CloseHandle(pi.hThread);
    DWORD dwWait = ::WaitForSingleObject(pi.hProcess, 120000);
    DWORD dwCode = 1;
    ::GetExitCodeProcess(pi.hProcess, &dwCode);
    if (dwWait != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(dwWait, static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(dwCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Closes, LeakPageExit, ::testing::Values(L"close", L"foreign"));
