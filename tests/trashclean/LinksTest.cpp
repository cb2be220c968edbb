// Links made by the host (link-fixture.sh, run by ctest before this program): a folder link and a
// file link inside a junk folder, both pointing into a tree outside every root, and a root that is
// itself a link. The outside tree must come through scan and clean byte for byte. Then links the
// host puts in place of a scanned folder or file between the scan and the clean, and file links
// the host puts in a junk folder, to targets outside and inside the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <map>

#include <shlobj.h>

#include "EngineHarness.h"
#include "HostLink.h"
#include "Waits.h"
#include "platform/HandleOwners.h"
#include "standins/ZIRoravUdere/FindHandle.h"

using namespace trashtest;
using mt_test::HostLink;
using mt_test::UnixPath;

namespace {

const std::wstring kBase = L"C:\\mt_trashclean";

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    CKernelHandle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char buf[4096];
    DWORD n = 0;
    while (f.IsValid() && ReadFile(f.Get(), buf, sizeof buf, &n, nullptr) && n) bytes.append(buf, n);
    return bytes;
}

std::map<std::wstring, std::string> ReadTree(const std::wstring& root)
{
    std::map<std::wstring, std::string> out;
    WIN32_FIND_DATAW d;
    FindHandle find(FindFirstFileW((root + L"\\*").c_str(), &d));
    if (!find.Valid()) return out;
    do {
        std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = root + L"\\" + name;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            for (auto& entry : ReadTree(path)) out.insert(entry);
            continue;
        }
        out[path] = ReadBytes(path);
    } while (FindNextFileW(find.Get(), &d));
    return out;
}

struct SwapCase
{
    const wchar_t* name;
    const wchar_t* swapped;  // below "junk", replaced after the scan by a link to the same path below "outside"
    int swappedFiles;        // scanned files that the link now stands for
};

void PrintTo(const SwapCase& c, std::ostream* out)
{
    *out << "swap of " << std::string(c.swapped, c.swapped + std::wcslen(c.swapped));
}

class TrashLinkSwap : public ::testing::TestWithParam<SwapCase>
{};

}  // namespace

// What the scan listed is checked again when it is deleted: a folder or a file replaced by a link
// afterwards leads nowhere outside, and the outside files stay whole.
TEST_P(TrashLinkSwap, AfterTheScanALinkLeadsNowhere)
{
    const SwapCase& c = GetParam();
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "needs Wine's path conversion";
    FixtureDir dir;
    const std::wstring junk = dir / L"junk", outside = dir / L"outside";
    std::vector<std::wstring> names = {L"sub\\a.tmp", L"sub\\b.tmp", L"top.tmp"};
    // A folder with more files than one delete thread takes at a time.
    for (int i = 0; i < 40; ++i) names.push_back(L"many\\m" + std::to_wstring(i) + L".tmp");
    for (const std::wstring& name : names)
    {
        ASSERT_TRUE(MakeFile(junk + L"\\" + name, 10));
        ASSERT_TRUE(MakeFile(outside + L"\\" + name, 20));
    }
    const int total = int(names.size());
    std::map<std::wstring, std::string> before = ReadTree(outside);
    ASSERT_EQ(before.size(), names.size());

    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"50", L"1", L"替换", {{junk}}, {}}})));
    int scan = t.ScanAndWait({50});
    ASSERT_NE(scan, 0);
    ASSERT_EQ(t.callback.OfType(kTrashItemScanned, scan)[0].data.fileCount, total);

    const std::wstring swapped = junk + L"\\" + c.swapped;
    ASSERT_TRUE(MoveFileW(Long(swapped).c_str(), Long(swapped + L".old").c_str()));
    HostLink link(outside + L"\\" + c.swapped, swapped);
    ASSERT_TRUE(link.Made());

    int clean = t.CleanAndWait({50});
    ASSERT_NE(clean, 0);
    EXPECT_EQ(ReadTree(outside), before);
    std::vector<Event> finished = t.callback.OfType(kTrashCleanFinished, clean);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].data.fileCount, total - c.swappedFiles);
    EXPECT_EQ(finished[0].data.skippedCount, c.swappedFiles);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"实际位置不在清理目录内"}), c.swappedFiles);
    for (const std::wstring& path : CleanedPaths(t.callback.OfType(kTrashFileCleaned, clean)))
        EXPECT_NE(path.compare(0, swapped.size(), swapped), 0) << "reported through the link: " << path.c_str();
}

INSTANTIATE_TEST_SUITE_P(Swaps, TrashLinkSwap,
                         ::testing::Values(SwapCase{L"Folder", L"sub", 2}, SwapCase{L"File", L"top.tmp", 1},
                                           SwapCase{L"LargeFolder", L"many", 40}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.name, info.param.name + std::wcslen(info.param.name));
                         });

namespace {

std::wstring DocumentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// A file the test makes and removes again.
class TargetFile
{
public:
    TargetFile(std::wstring path, INT64 size) : m_path(std::move(path)),
                                                m_size(size) { Make(); }
    ~TargetFile() { DeleteFileW(Long(m_path).c_str()); }
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;
    bool Make() const { return MakeFile(m_path, m_size); }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    INT64 m_size;
};

const INT64 kTargetSize = 195 * 1024;

struct FileLinkCase
{
    const char* name;
    // Where the target of "junk\\link.tmp" lies: the fixture folder ("junk" is the clean root).
    std::function<std::wstring(const FixtureDir&)> target;
    bool targetIsJunk;  // it lies below the root itself
};

void PrintTo(const FileLinkCase& c, std::ostream* out) { *out << c.name; }

class TrashFileLink : public ::testing::TestWithParam<FileLinkCase>
{};

}  // namespace

// A host link to a file in a junk folder, which Wine lists as a plain file with its target's size,
// is neither counted nor cleaned: the scan counts only what the clean would find where it is
// listed. A target outside the root is never touched; one inside counts once, as itself.
TEST_P(TrashFileLink, CountsNothingForTheLink)
{
    const FileLinkCase& c = GetParam();
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "needs Wine's path conversion";
    FixtureDir dir;
    const std::wstring junk = dir / L"junk";
    ASSERT_TRUE(MakeFile(junk + L"\\plain.tmp", 10));
    TargetFile target(c.target(dir), kTargetSize);
    ASSERT_TRUE(Exists(target.Path()));
    const std::string targetBytes = ReadBytes(target.Path());
    HostLink link(target.Path(), junk + L"\\link.tmp");
    ASSERT_TRUE(link.Made());
    // Listed as the real case was: a plain file of its target's size.
    WIN32_FIND_DATAW listed = {};
    FindHandle find(FindFirstFileW(Long(junk + L"\\link.tmp").c_str(), &listed));
    ASSERT_TRUE(find.Valid());
    ASSERT_FALSE(listed.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) << "listed as a link here";
    ASSERT_EQ(listed.nFileSizeLow, DWORD(kTargetSize)) << "listed with a size of its own here";

    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"60", L"1", L"临时文件", {{junk}}, {}}})));
    int scan = t.ScanAndWait({60});
    ASSERT_NE(scan, 0);
    std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, scan);
    ASSERT_EQ(scanned.size(), 1u);
    const INT64 junkFiles = c.targetIsJunk ? 2 : 1;
    const INT64 junkBytes = 10 + (c.targetIsJunk ? kTargetSize : 0);
    EXPECT_EQ(scanned[0].data.fileCount, junkFiles);
    EXPECT_EQ(scanned[0].data.sizeBytes, junkBytes);

    int clean = t.CleanAndWait({60});
    ASSERT_NE(clean, 0);
    std::vector<Event> finished = t.callback.OfType(kTrashCleanFinished, clean);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].data.fileCount, junkFiles);
    EXPECT_EQ(finished[0].data.sizeBytes, junkBytes);
    EXPECT_EQ(finished[0].data.skippedCount, 0);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"link.tmp"}), 0);
    std::vector<std::wstring> cleaned = CleanedPaths(t.callback.OfType(kTrashFileCleaned, clean));
    std::sort(cleaned.begin(), cleaned.end());
    std::vector<std::wstring> expected = {junk + L"\\plain.tmp"};
    if (c.targetIsJunk)
    {
        expected.push_back(target.Path());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cleaned, expected);
    EXPECT_EQ(Exists(target.Path()), !c.targetIsJunk);
    if (c.targetIsJunk)
    {
        // The host's removal of the link is seen only while the link leads somewhere.
        ASSERT_TRUE(target.Make());
    }
    else
    {
        EXPECT_EQ(ReadBytes(target.Path()), targetBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TrashFileLink,
    ::testing::Values(
        FileLinkCase{"InDocuments", [](const FixtureDir&) { return DocumentsFolder() + L"\\mt_trashclean_target.dat"; },
                     false},
        FileLinkCase{"BesideTheRoot", [](const FixtureDir& dir) { return dir / L"outside\\target.dat"; }, false},
        FileLinkCase{"InTheRoot", [](const FixtureDir& dir) { return dir / L"junk\\real.tmp"; }, true},
        FileLinkCase{"BelowTheRoot", [](const FixtureDir& dir) { return dir / L"junk\\sub\\real.tmp"; }, true}),
    [](const ::testing::TestParamInfo<FileLinkCase>& info) { return std::string(info.param.name); });

TEST(TrashLinks, NeverReachThroughALink)
{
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
    // plain.tmp and nested\ok.tmp; not the file link, which Wine lists as a plain file, and nothing
    // below the folder link.
    EXPECT_EQ(scanned[0].data.fileCount, 2);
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
    EXPECT_EQ(finished[0].data.skippedCount, 0);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"filelink.tmp"}), 0);
    // Nothing it counted is left: the item is clean.
    std::vector<Event> itemsCleaned = t.callback.OfType(kTrashItemCleaned, clean);
    ASSERT_EQ(itemsCleaned.size(), 1u);
    EXPECT_EQ(itemsCleaned[0].data.itemId, 40);

    EXPECT_EQ(ReadTree(kBase + L"\\outside"), before);
    EXPECT_TRUE(Exists(kBase + L"\\junk\\filelink.tmp"));
    EXPECT_TRUE(Exists(kBase + L"\\junk\\dirlink"));
}
