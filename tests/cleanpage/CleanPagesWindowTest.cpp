// The two clean-up pages in the real program, from a copy of the program folder with its own
// "mvclean.xml" over fixture folders: what a user sees (pixels at known points, screenshots kept in
// "cleanpage_shots\") and what is left on disk and in the logs.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/ProgramCopy.h"
#include "tests/app/SecondStartAtExit.h"
#include "platform/HandleOwners.h"
#include "TempDir.h"
#include "Waits.h"
#include "GdiplusSession.h"
#include "HostFiles.h"
#include "HostLink.h"

namespace {

// ---- window geometry of our skin (client coordinates of the main window) --------------------------------
// Pages sit at (160, 40) in the 900 x 600 window.
const POINT kCategoryJunk = {295, 250};         // the first category's button
const RECT kJunkMark = {368, 164, 392, 188};    // its ticked or unticked mark
const RECT kLandingTip = {190, 436, 460, 462};  // "已选择%d项清理类型"
const POINT kOneClickScan = {760, 449};
const POINT kCleanNow = {780, 101};
const RECT kCleanNowFace = {702, 80, 730, 122};  // green while the page waits for it (state 1)
const POINT kCancelOrRescan = {810, 100};        // cancel in state 0, rescan in state 3
const RECT kCancelFace = {766, 88, 854, 112};    // blue while the scan runs (state 0)
const RECT kScanTip = {190, 80, 670, 112};
const RECT kTree = {170, 164, 898, 544};
const int kHeaderHeight = 46;
const int kItemHeight = 32;
const POINT kClose = {858, 62};

using mt_test::kHangMs;

bool WaitFor(const std::function<bool()>& condition, DWORD dwTimeoutMs = kHangMs)
{
    return mt_test::WaitUntil(condition, dwTimeoutMs);
}

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

// The log files are written in the ANSI code page (936 here).
std::string Ansi(const wchar_t* text)
{
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Scans the engine's log says have run to their end ("扫描 #n 完成：...").
int ScansEnded(const std::string& log)
{
    const std::string scan = Ansi(L"扫描 #");
    const std::string done = Ansi(L" 完成：");
    int n = 0;
    for (size_t at = log.find(scan); at != std::string::npos; at = log.find(scan, at + scan.size()))
    {
        size_t end = at + scan.size();
        while (end < log.size() && log[end] >= '0' && log[end] <= '9')
            ++end;
        n += log.compare(end, done.size(), done) == 0 ? 1 : 0;
    }
    return n;
}

void WriteFileOfSize(const std::wstring& path, DWORD size)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string bytes(size, 'j');
    DWORD written = 0;
    WriteFile(h, bytes.data(), size, &written, nullptr);
    CloseHandle(h);
}

void WriteUtf8(const std::wstring& path, const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

int FilesIn(const std::wstring& folder)
{
    int n = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do
        n += (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

// ---- the window as the screen shows it ---------------------------------------------------------------

using GdiplusSession = mt_test::GdiplusSession;

class Snapshot
{
public:
    explicit Snapshot(HWND hWnd)
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        m_w = rc.right - rc.left;
        m_h = rc.bottom - rc.top;
        if (m_w <= 0 || m_h <= 0)
            return;
        m_px.resize(static_cast<size_t>(m_w) * m_h);
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), m_w, -m_h, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, dib);
        BitBlt(mem, 0, 0, m_w, m_h, screen, rc.left, rc.top, SRCCOPY);
        GdiFlush();
        memcpy(m_px.data(), bits, m_px.size() * 4);
        SelectObject(mem, old);
        DeleteObject(dib);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
    }
    // 0x00RRGGBB
    DWORD At(POINT pt) const
    {
        if (pt.x < 0 || pt.y < 0 || pt.x >= m_w || pt.y >= m_h)
            return 0;
        return m_px[static_cast<size_t>(pt.y) * m_w + pt.x] & 0xFFFFFF;
    }
    int Count(const RECT& rc, const std::function<bool(int r, int g, int b)>& test) const
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
            {
                DWORD c = At(POINT{x, y});
                n += test((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) ? 1 : 0;
            }
        return n;
    }
    bool Differs(const Snapshot& other, const RECT& rc) const
    {
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (At(POINT{x, y}) != other.At(POINT{x, y}))
                    return true;
        return false;
    }
    void Save(const std::wstring& path) const
    {
        if (m_px.empty())
            return;
        GdiplusSession gdiplus;
        Gdiplus::Bitmap bitmap(m_w, m_h, m_w * 4, PixelFormat32bppRGB, const_cast<BYTE*>(reinterpret_cast<const BYTE*>(m_px.data())));
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        std::vector<BYTE> buffer(size);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, size, codecs);
        for (UINT i = 0; i < count; ++i)
        {
            if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
                bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr);
        }
    }

private:
    int m_w = 0;
    int m_h = 0;
    std::vector<DWORD> m_px;
};

bool IsGreen(int r, int g, int b) { return g > 140 && r < 110 && b < 150; }
bool IsRed(int r, int g, int b) { return r > 200 && g < 90 && b < 90; }
bool IsDark(int r, int g, int b) { return r < 120 && g < 120 && b < 120; }
bool IsBlue(int r, int g, int b) { return b > 180 && r < 90 && g < 160; }

// ---- the program ------------------------------------------------------------------------------------------

class CleanPagesWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mt_app::CopyProgram(m_program.Path()));
        m_exe = m_program.Path() + L"MorvelTavrin.exe";
        CreateDirectoryW(Shots().c_str(), nullptr);
    }
    void TearDown() override
    {
        if (m_hHeld != INVALID_HANDLE_VALUE)
            CloseHandle(m_hHeld);
        if (m_hProcess)
            CloseHandle(m_hProcess);
        // Only a test that failed leaves the program running.
        mt_app::EndProcessesOf(m_exe);
        // What a clean left of a big folder goes faster with the host's tools than file by file.
        if (GetFileAttributesW(Junk(L"many").c_str()) != INVALID_FILE_ATTRIBUTES)
            EXPECT_TRUE(mt_test::RemoveTreeOnHost(Junk(L"many")));
    }

    static std::wstring Shots() { return mt_app::ModuleFolder() + L"cleanpage_shots\\"; }
    std::wstring Junk(const wchar_t* name) const { return m_junk.Path() + name; }

    // Categories 1 "系统垃圾", 2 "上网垃圾", 5 (not a known title); items 11 and 12 of 1, 21 of 2,
    // 51 of 5, each over its own fixture folder.
    struct ExtraItem
    {
        int nId;
        int nCategory;
        const wchar_t* pszFolder;
    };
    void WriteRules(const std::vector<ExtraItem>& extraItems = {})
    {
        std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean version=\"1\">\n"
                           L"  <category id=\"1\" title=\"系统垃圾\"/>\n"
                           L"  <category id=\"2\" title=\"上网垃圾\"/>\n"
                           L"  <category id=\"5\" title=\"其他可清理文件\"/>\n";
        const struct
        {
            int nId;
            int nCategory;
            const wchar_t* pszName;
            const wchar_t* pszFolder;
        } items[] = {{11, 1, L"临时文件", L"a"}, {12, 1, L"日志文件", L"b"}, {21, 2, L"浏览器缓存", L"c"}, {51, 5, L"缩略图缓存", L"d"}};
        for (const auto& item : items)
        {
            xml += L"  <item id=\"" + std::to_wstring(item.nId) + L"\" category=\"" + std::to_wstring(item.nCategory) +
                   L"\" name=\"" + item.pszName + L"\"><folder path=\"" + Junk(item.pszFolder) + L"\"/></item>\n";
        }
        for (const ExtraItem& extra : extraItems)
        {
            xml += L"  <item id=\"" + std::to_wstring(extra.nId) + L"\" category=\"" + std::to_wstring(extra.nCategory) +
                   L"\" name=\"大量文件\"><folder path=\"" + Junk(extra.pszFolder) + L"\"/></item>\n";
        }
        WriteUtf8(m_program.Path() + L"mvclean.xml", xml + L"</mvclean>\n");
    }
    void MakeJunk()
    {
        for (const wchar_t* folder : {L"a", L"b", L"c", L"d"})
            ASSERT_TRUE(CreateDirectoryW(Junk(folder).c_str(), nullptr));
        for (int i = 0; i < 3; ++i)
            WriteFileOfSize(Junk(L"a\\t") + std::to_wstring(i) + L".tmp", 40 * 1024);
        WriteFileOfSize(Junk(L"a\\open.tmp"), 10 * 1024);
        for (int i = 0; i < 2; ++i)
            WriteFileOfSize(Junk(L"b\\l") + std::to_wstring(i) + L".log", 1024 * 1024);
        for (int i = 0; i < 2; ++i)
            WriteFileOfSize(Junk(L"c\\c") + std::to_wstring(i) + L".dat", 300 * 1024);
        WriteFileOfSize(Junk(L"d\\thumb.db"), 200 * 1024);
        // In use, as a running program would hold it: it must stay.
        m_hHeld = CreateFileW(Junk(L"a\\open.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(m_hHeld, INVALID_HANDLE_VALUE);
    }

    // The program on its clean-up landing page, as the first paint shows it.
    void Start(const wchar_t* pszArguments)
    {
        m_hProcess = mt_app::StartProgram(m_exe, pszArguments, nullptr, &m_dwMainThread);
        ASSERT_NE(m_hProcess, nullptr);
        ASSERT_TRUE(WaitFor(
            [&] {
                for (HWND hWnd : mt_app::VisibleWindowsOf(m_exe))
                {
                    RECT rc;
                    GetWindowRect(hWnd, &rc);
                    if (rc.right - rc.left == 900 && rc.bottom - rc.top == 600)
                        m_hMain = hWnd;
                }
                return m_hMain != nullptr;
            }));
        SetForegroundWindow(m_hMain);
        // The landing page is up once its category marks are painted (they stand without rules too).
        ASSERT_TRUE(WaitFor([&] { return LandingShown(Snapshot(m_hMain)); }));
    }

    // A user's click: the pointer goes there, then the button goes down and up. Clicks posted one
    // after the other reach the window in a row, before the input the pointer's moves make.
    void Click(POINT pt)
    {
        POINT screen = pt;
        ClientToScreen(m_hMain, &screen);
        SetCursorPos(screen.x, screen.y);
        LPARAM lParam = MAKELPARAM(pt.x, pt.y);
        PostMessageW(m_hMain, WM_MOUSEMOVE, 0, lParam);
        PostMessageW(m_hMain, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        PostMessageW(m_hMain, WM_LBUTTONUP, 0, lParam);
    }
    // The page's own exit ends the program, as a user ends it (the exit's own bounds keep that short;
    // only a hang runs out this wait).
    void CloseByExit()
    {
        Click(kClose);
        EXPECT_EQ(WaitForSingleObject(m_hProcess, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    }
    // The point in a tree row: rows are given by the heights of the rows above.
    static POINT TreePoint(int nTop, int nX, int nDy) { return POINT{kTree.left + nX, kTree.top + nTop + nDy}; }
    static POINT HeaderCheck(int nTop) { return TreePoint(nTop, 15, 11); }
    static POINT ItemRow(int nTop) { return TreePoint(nTop, 300, 16); }

    Snapshot Shot(const wchar_t* pszName) const
    {
        Snapshot shot(m_hMain);
        shot.Save(Shots() + pszName + L".png");
        return shot;
    }
    // The window once it shows what the test expects (a program on a busy machine paints late), or
    // as it stands when only a hang would have kept it from showing that.
    Snapshot ShotWhen(const wchar_t* pszName, const std::function<bool(const Snapshot&)>& shows) const
    {
        WaitFor([&] { return shows(Snapshot(m_hMain)); });
        return Shot(pszName);
    }
    // The scan the test started has run to its end (the n-th of the run) and the page shows it.
    bool WaitForScanned(int nScans)
    {
        return WaitFor([&] { return ScansEnded(CleanLog()) >= nScans; }) &&
               WaitFor([&] { return CleanNowShown(Snapshot(m_hMain)); });
    }
    static bool LandingShown(const Snapshot& shot) { return shot.Count(kJunkMark, IsGreen) > 150; }
    // The scan page, by its blue cancel button where the landing page has none.
    static bool ScanPageShown(const Snapshot& shot) { return shot.Count(kCancelFace, IsBlue) > 600; }
    static bool CleanNowShown(const Snapshot& shot)
    {
        const RECT& rc = kCleanNowFace;
        return shot.Count(rc, IsGreen) > (rc.right - rc.left) * (rc.bottom - rc.top) * 9 / 10;
    }
    std::string OperateLog() const { return ReadBytes(m_program.Path() + L"operate.log"); }
    std::string CleanLog() const { return ReadBytes(m_program.Path() + L"MVClean.log"); }

    mt_test::TempDir m_program;
    mt_test::TempDir m_junk;
    std::wstring m_exe;
    HANDLE m_hProcess = nullptr;
    DWORD m_dwMainThread = 0;
    HWND m_hMain = nullptr;
    HANDLE m_hHeld = INVALID_HANDLE_VALUE;
};

TEST_F(CleanPagesWindowTest, ScanUntickCleanAndTheNothingTickedMessage)
{
    MakeJunk();
    // Among the log files, a host link to a 195 KB document outside every junk folder, which Wine
    // lists as a plain file of the document's size: it is neither counted nor cleaned.
    ASSERT_TRUE(CreateDirectoryW(Junk(L"docs").c_str(), nullptr));
    WriteFileOfSize(Junk(L"docs\\report.doc"), 195 * 1024);
    mt_test::HostLink link(Junk(L"docs\\report.doc"), Junk(L"b\\report.log"));
    ASSERT_TRUE(link.Made());
    WriteRules();
    Start(L"4");

    // Landing page: the first category's toggle swaps its mark and changes the tip.
    auto junkMarked = [](const Snapshot& shot) {
        return shot.Count(kJunkMark, IsGreen) > 150;
    };
    Snapshot before = ShotWhen(L"1_landing", junkMarked);
    EXPECT_GT(before.Count(kJunkMark, IsGreen), 150);
    Click(kCategoryJunk);
    Snapshot toggled = ShotWhen(L"2_toggled", [&](const Snapshot& shot) {
        return shot.Count(kJunkMark, IsGreen) == 0 && shot.Differs(before, kLandingTip);
    });
    EXPECT_EQ(toggled.Count(kJunkMark, IsGreen), 0);
    EXPECT_TRUE(toggled.Differs(before, kLandingTip));
    Click(kCategoryJunk);
    EXPECT_GT(ShotWhen(L"3_toggled_back", junkMarked).Count(kJunkMark, IsGreen), 150);

    // One-click scan: the page switches and lists the rows; the clean-now button appears.
    Click(kOneClickScan);
    ASSERT_TRUE(WaitForScanned(1));
    // Rows: header 1, items 11 and 12, header 2, item 21, header 5, item 51; nothing below them.
    const int nItem21 = 2 * kHeaderHeight + 2 * kItemHeight;
    const int nBelow = 3 * kHeaderHeight + 4 * kItemHeight;
    const RECT rcItem21 = {kTree.left, kTree.top + nItem21, kTree.right, kTree.top + nItem21 + kItemHeight};
    const RECT rcBelow = {kTree.left + 30, kTree.top + nBelow + 4, kTree.right - 40, kTree.bottom};
    Snapshot scanned = ShotWhen(L"4_scanned", [&](const Snapshot& shot) { return shot.Count(rcItem21, IsRed) > 10; });
    EXPECT_GT(scanned.Count(rcItem21, IsRed), 10);  // the item's size is marked red
    EXPECT_EQ(scanned.Count(rcBelow, IsDark), 0);

    // Untick the web-junk row, then clean everything still ticked.
    Click(ItemRow(nItem21));
    Shot(L"5_unticked");
    Click(kCleanNow);
    ASSERT_TRUE(WaitFor([&] { return OperateLog().find(Ansi(L"本次清理掉")) != std::string::npos; }));
    Shot(L"6_cleaned");

    // What left the disk: every ticked file but the one in use; the unticked rows' files stay.
    EXPECT_EQ(FilesIn(Junk(L"a")), 1);
    EXPECT_EQ(GetFileAttributesW(Junk(L"a\\open.tmp").c_str()) != INVALID_FILE_ATTRIBUTES, true);
    EXPECT_EQ(FilesIn(Junk(L"b")), 1);  // the link alone
    EXPECT_EQ(FilesIn(Junk(L"c")), 2);
    EXPECT_EQ(FilesIn(Junk(L"d")), 1);
    EXPECT_EQ(ReadBytes(Junk(L"docs\\report.doc")), std::string(195 * 1024, 'j'));
    // Honest figures: 5 of the 6 selected files, 2,168 KB of 2,178 KB, reached through the clean's
    // own end although one file was never reported deleted; the file in use is named.
    const std::string log = OperateLog();
    EXPECT_NE(log.find(Ansi(L"清理结束，共节省2.12MB空间 本次清理掉5个文件，1个文件被占用，无法删除")), std::string::npos)
        << log;
    EXPECT_NE(log.find(Ansi(L"清理结束：5个文件，2220032字节，跳过1个")), std::string::npos);

    // The unticked row's own clean button cleans that row alone.
    Click(TreePoint(nItem21, 38 + 605, 13));
    EXPECT_TRUE(WaitFor([&] { return FilesIn(Junk(L"c")) == 0; }));
    EXPECT_EQ(FilesIn(Junk(L"d")), 1);
    Shot(L"6b_row_cleaned");
    // The page still reports its own clean.
    EXPECT_EQ(CountOf(OperateLog(), Ansi(L"本次清理掉")), 1);

    // Rescan, untick both ticked groups, clean now: the page says nothing is ticked, in red.
    Click(kCancelOrRescan);
    ASSERT_TRUE(WaitForScanned(2));
    Shot(L"7_rescanned");
    // Item 12 was cleaned whole and is not listed again; item 11 keeps its file in use.
    Click(HeaderCheck(0));
    Click(HeaderCheck(kHeaderHeight + kItemHeight));
    Shot(L"8_nothing_ticked");
    Click(kCleanNow);
    Snapshot refused = ShotWhen(L"9_refused", [](const Snapshot& shot) { return shot.Count(kScanTip, IsRed) > 40; });
    EXPECT_GT(refused.Count(kScanTip, IsRed), 40);
    EXPECT_TRUE(CleanNowShown(refused));  // the user can tick rows and press it again
    EXPECT_EQ(FilesIn(Junk(L"d")), 1);
    CloseByExit();
}

// A row's own "清理" over a file held open removes nothing: the row says so in red after its size,
// and keeps its clean button; once the file is free, the next press cleans it and the note goes.
TEST_F(CleanPagesWindowTest, RowCleanOfAFileInUseSaysSoOnItsRow)
{
    MakeJunk();
    CKernelHandle held(CreateFileW(Junk(L"d\\thumb.db").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    WriteRules();
    Start(L"4");
    Click(kOneClickScan);
    ASSERT_TRUE(WaitForScanned(1));
    // Item 51, the last row (unticked: its category is not a known one): its summary spans 48 to 398
    // in the tree, its clean button 618 to 668. The note goes right of the size, the summary's red end.
    const int nItem51 = 3 * kHeaderHeight + 3 * kItemHeight;
    const RECT rcSummary = {kTree.left + 48, kTree.top + nItem51 + 4, kTree.left + 48 + 350,
                            kTree.top + nItem51 + kItemHeight - 4};
    const POINT kRowClean = TreePoint(nItem51, 38 + 605, 13);
    Snapshot scanned = ShotWhen(L"14_row_in_use_scanned",
                                [&](const Snapshot& shot) { return shot.Count(rcSummary, IsRed) > 10; });
    RECT rcNote = rcSummary;
    for (int x = rcSummary.left; x < rcSummary.right; ++x)
    {
        if (scanned.Count(RECT{x, rcSummary.top, x + 1, rcSummary.bottom}, IsRed) > 0)
            rcNote.left = x + 4;
    }
    ASSERT_GT(rcNote.left, rcSummary.left) << "the size is not shown";

    Click(kRowClean);
    Snapshot refused =
        ShotWhen(L"15_row_in_use_refused", [&](const Snapshot& shot) { return shot.Count(rcNote, IsRed) > 20; });
    EXPECT_GT(refused.Count(rcNote, IsRed), 20);
    EXPECT_EQ(FilesIn(Junk(L"d")), 1);
    EXPECT_NE(OperateLog().find(Ansi(L"项目51有1个文件被占用，无法删除")), std::string::npos);

    held.Reset();
    Click(kRowClean);
    ASSERT_TRUE(WaitFor([&] { return FilesIn(Junk(L"d")) == 0; }));
    Snapshot cleaned =
        ShotWhen(L"16_row_in_use_cleaned", [&](const Snapshot& shot) { return shot.Count(rcNote, IsRed) == 0; });
    EXPECT_EQ(cleaned.Count(rcNote, IsRed), 0);
    CloseByExit();
}

// Junk that comes back after a clean is junk again: the next scan lists the rows that were cleaned
// (header 1, items 11 and 12, header 2, item 21, header 5, item 51), not the leftovers only.
TEST_F(CleanPagesWindowTest, JunkBackAfterACleanIsListedByTheNextScan)
{
    MakeJunk();
    WriteRules();
    Start(L"4");
    Click(kOneClickScan);
    ASSERT_TRUE(WaitForScanned(1));
    Click(kCleanNow);
    ASSERT_TRUE(WaitFor([&] { return OperateLog().find(Ansi(L"本次清理掉")) != std::string::npos; }));
    ASSERT_EQ(FilesIn(Junk(L"b")), 0);
    ASSERT_EQ(FilesIn(Junk(L"c")), 0);
    WriteFileOfSize(Junk(L"b\\again.log"), 1024 * 1024);
    WriteFileOfSize(Junk(L"c\\again.dat"), 300 * 1024);

    Click(kCancelOrRescan);
    ASSERT_TRUE(WaitForScanned(2));
    const int nLastItem = 3 * kHeaderHeight + 3 * kItemHeight;
    const int nBelow = nLastItem + kItemHeight;
    const RECT rcLastItem = {kTree.left + 30, kTree.top + nLastItem + 4, kTree.right - 40, kTree.top + nBelow - 4};
    // The last item's size is marked red.
    EXPECT_TRUE(WaitFor([&] { return Snapshot(m_hMain).Count(rcLastItem, IsRed) > 10; }));
    Snapshot rescanned = Shot(L"13_rescanned_after_clean");
    EXPECT_EQ(rescanned.Count(RECT{kTree.left + 30, kTree.top + nBelow + 4, kTree.right - 40, kTree.bottom}, IsDark), 0);
    CloseByExit();
}

TEST_F(CleanPagesWindowTest, CancelThenRescanListsEachRowOnce)
{
    MakeJunk();
    ASSERT_TRUE(CreateDirectoryW(Junk(L"many").c_str(), nullptr));
    for (int i = 0; i < 3000; ++i)
        WriteFileOfSize(Junk(L"many\\m") + std::to_wstring(i) + L".tmp", 16);
    WriteRules({{61, 5, L"many"}, {62, 5, L"many\\..\\many"}, {63, 5, L"many"}});
    Start(L"4");
    // The cancel reaches the page right behind the start, while the engine walks the big folder.
    Click(kOneClickScan);
    Click(kCancelOrRescan);
    // The page has taken the cancel: it waits for clean-now or a rescan.
    ASSERT_TRUE(WaitFor([&] { return CleanNowShown(Snapshot(m_hMain)); }));
    Shot(L"10_cancelled");
    // Had the scan been over, the click would have pressed clean-now, which sits under cancel.
    ASSERT_EQ(FilesIn(Junk(L"b")), 2);
    Click(POINT{640, 108});  // the rescan text of state 1
    // Header 1, items 11, 12, header 2, item 21, header 5, items 51 and 61 (the same folder counted
    // under one item only; the ".." root refused): nothing below.
    const int nLastItem = 3 * kHeaderHeight + 4 * kItemHeight;
    const int nBelow = nLastItem + kItemHeight;
    const RECT rcLastItem = {kTree.left + 30, kTree.top + nLastItem + 4, kTree.right - 40, kTree.top + nBelow - 4};
    const RECT rcBelow = {kTree.left + 30, kTree.top + nBelow + 4, kTree.right - 40, kTree.bottom};
    // The rescan ran to its end.
    ASSERT_TRUE(WaitFor([&] { return CleanLog().find(Ansi(L"扫描 #2 完成")) != std::string::npos; }));
    Snapshot rescanned =
        ShotWhen(L"11_rescanned", [&](const Snapshot& shot) { return shot.Count(rcLastItem, IsRed) > 10; });
    EXPECT_GT(rescanned.Count(rcLastItem, IsRed), 10);
    EXPECT_EQ(rescanned.Count(rcBelow, IsDark), 0);
    CloseByExit();
}

TEST_F(CleanPagesWindowTest, CloseDuringACleanEndsTheProcessWithTheRunsSummary)
{
    MakeJunk();
    ASSERT_TRUE(CreateDirectoryW(Junk(L"many").c_str(), nullptr));
    for (int i = 0; i < 4000; ++i)
        WriteFileOfSize(Junk(L"many\\m") + std::to_wstring(i) + L".tmp", 16);
    WriteRules({{61, 1, L"many"}});  // under a known title: ticked

    Start(L"4");
    Click(kOneClickScan);
    ASSERT_TRUE(WaitForScanned(1));
    Click(kCleanNow);
    ASSERT_TRUE(WaitFor([&] { return FilesIn(Junk(L"many")) < 4000; }));
    Click(kClose);
    // The exit's own bounds keep it short; only a hang runs out this wait.
    ASSERT_EQ(WaitForSingleObject(m_hProcess, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    // The engine's clean ended (stopped, or done if it was that quick) and said so.
    const std::string log = CleanLog();
    EXPECT_TRUE(log.find(Ansi(L"已停止：删除")) != std::string::npos ||
                log.find(Ansi(L"完成：删除")) != std::string::npos);
}

// The program closed from the one-click page while a big clean runs, and started again during the
// exit: the new start does not hand its command to the instance that is going; it waits for that one
// to end and comes up itself, on its own command's page. The going instance's clean pump stops at once
// (its batch of the clean's records is dropped), so the exit waits out none of its bounds.
TEST_F(CleanPagesWindowTest, AStartDuringTheExitOfACleanComesUpItselfOnceTheFirstHasEnded)
{
    const int kMany = 40000;
    ASSERT_TRUE(CreateDirectoryW(Junk(L"many").c_str(), nullptr));
    ASSERT_TRUE(mt_test::MakeFilesOnHost(Junk(L"many"), kMany));
    WriteRules({{61, 1, L"many"}});  // under a known title: ticked
    Start(L"4");
    Click(kOneClickScan);
    ASSERT_TRUE(WaitForScanned(1));
    Click(kCleanNow);
    // Well into the clean: the engine reports files faster than the page shows them, so the pump has
    // thousands of records in hand.
    ASSERT_TRUE(WaitFor([&] { return FilesIn(Junk(L"many")) < kMany / 2; }));

    const DWORD dwFirstMainThread = m_dwMainThread;
    mt_app::SecondStart second = mt_app::StartAgainDuringTheExit(m_exe, m_hProcess, L"6", [&] { Click(kClose); });
    ASSERT_EQ(second.failure, "");
    // The clean was still running when the first instance went.
    EXPECT_NE(CleanLog().find(Ansi(L"已停止：删除")), std::string::npos) << CleanLog();
    EXPECT_GT(FilesIn(Junk(L"many")), 0);

    m_hMain = mt_app::ExpectTheSecondAloneCameUp(m_exe, second, dwFirstMainThread, "6");
    ASSERT_NE(m_hMain, nullptr);
    Shot(L"17_second_start_after_exit");
    CloseHandle(m_hProcess);
    m_hProcess = second.process.Detach();
    CloseByExit();
}

TEST_F(CleanPagesWindowTest, WithoutItsRuleFileThePageSaysSoAndListsNothing)
{
    // Missing, empty, not XML.
    for (const wchar_t* pszContent : {static_cast<const wchar_t*>(nullptr), L"", L"<mvclean><category id="})
    {
        if (pszContent)
            WriteUtf8(m_program.Path() + L"mvclean.xml", pszContent);
        else
            DeleteFileW((m_program.Path() + L"mvclean.xml").c_str());
        Start(L"4");
        Click(kOneClickScan);
        ASSERT_TRUE(WaitFor([&] { return OperateLog().find(Ansi(L"无法初始化清理对象")) != std::string::npos; }));
        Snapshot shot = ShotWhen(L"12_no_rules", ScanPageShown);
        ASSERT_TRUE(ScanPageShown(shot));
        EXPECT_EQ(shot.Count(kTree, IsDark), 0);  // no rows
        EXPECT_FALSE(CleanNowShown(shot));
        CloseByExit();
        CloseHandle(m_hProcess);
        m_hProcess = nullptr;
        m_hMain = nullptr;
        DeleteFileW((m_program.Path() + L"operate.log").c_str());
    }
}

}  // namespace
