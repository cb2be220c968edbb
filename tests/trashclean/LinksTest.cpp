// Links made by the host (link-fixture.sh, run by ctest before this program): a folder link and a
// file link inside a junk folder, both pointing into a tree outside every root, and a root that is
// itself a link. The outside tree must come through scan and clean byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "EngineHarness.h"
#include "platform/HandleOwners.h"
#include "standins/ZIRoravUdere/FindHandle.h"

using namespace trashtest;

namespace {

const std::wstring kBase = L"C:\\mt_trashclean";

std::map<std::wstring, std::string> ReadTree(const std::wstring& root) {
    std::map<std::wstring, std::string> out;
    WIN32_FIND_DATAW d;
    FindHandle find(FindFirstFileW((root + L"\\*").c_str(), &d));
    if (!find.Valid()) return out;
    do {
        std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = root + L"\\" + name;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (auto& entry : ReadTree(path)) out.insert(entry);
            continue;
        }
        std::string bytes;
        CKernelHandle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        char buf[4096];
        DWORD n = 0;
        while (f.IsValid() && ReadFile(f.Get(), buf, sizeof buf, &n, nullptr) && n) bytes.append(buf, n);
        out[path] = bytes;
    } while (FindNextFileW(find.Get(), &d));
    return out;
}

}  // namespace

TEST(TrashLinks, NeverReachThroughALink) {
    ASSERT_TRUE(Exists(kBase + L"\\junk\\dirlink"))
        << "the link fixture is missing: run through ctest (trashclean_links_setup)";
    std::map<std::wstring, std::string> before = ReadTree(kBase + L"\\outside");
    ASSERT_EQ(before.size(), 3u);

    FixtureDir dir;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"40", L"1", L"含链接", {{kBase + L"\\junk"}}, {}},
                                        {L"41", L"1", L"链接根", {{kBase + L"\\rootlink"}}, {}}})));
    int scan = t.ScanAndWait({40, 41});
    ASSERT_NE(scan, 0);
    std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, scan);
    ASSERT_EQ(scanned.size(), 2u);
    // plain.tmp, nested\ok.tmp and the file link, which Wine lists as a plain file; nothing below
    // the folder link.
    EXPECT_EQ(scanned[0].data.fileCount, 3);
    EXPECT_EQ(scanned[1].data.fileCount, 0);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"拒绝目录", "链接"}), 1);

    int clean = t.CleanAndWait({40, 41});
    ASSERT_NE(clean, 0);
    std::vector<std::wstring> cleaned = CleanedPaths(t.callback.OfType(kTrashFileCleaned, clean));
    std::sort(cleaned.begin(), cleaned.end());
    EXPECT_EQ(cleaned, (std::vector<std::wstring>{kBase + L"\\junk\\nested\\ok.tmp", kBase + L"\\junk\\plain.tmp"}));
    std::vector<Event> finished = t.callback.OfType(kTrashCleanFinished, clean);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].data.fileCount, 2);
    EXPECT_EQ(finished[0].data.skippedCount, 1);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"filelink.tmp", "实际位置不在清理目录内"}), 1);
    EXPECT_TRUE(t.callback.OfType(kTrashItemCleaned, clean).empty());

    EXPECT_EQ(ReadTree(kBase + L"\\outside"), before);
    EXPECT_TRUE(Exists(kBase + L"\\junk\\filelink.tmp"));
    EXPECT_TRUE(Exists(kBase + L"\\junk\\dirlink"));
}
