// The shortcut scan over desktop and start-menu folders the tests fill, and the folder walker.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <algorithm>
#include <cstring>
#include <climits>
#include <cwctype>
#include <functional>
#include <memory>
#include <thread>

#include "HostLink.h"
#include "HostPath.h"
#include "Waits.h"
#include "RepairTestSupport.h"
#include "platform/HandleOwners.h"
#include "sysrepair/BrowseDir.h"
#include "sysrepair/LinkTargetCache.h"
#include "sysrepair/SysRepair.h"

namespace {

// Returns an empty string when the folder cannot be resolved, since the buffer starts zeroed.
std::wstring SpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
    return path;
}

std::vector<std::wstring> Names(const std::vector<SysRepairItem>& items)
{
    std::vector<std::wstring> names;
    for (const SysRepairItem& item : items)
        names.push_back(item.name);
    return names;
}

// Matches on the full path in item.name; the pointer stays valid only as long as the vector it
// points into.
const SysRepairItem* Find(const std::vector<SysRepairItem>& items, const std::wstring& path)
{
    auto found = std::find_if(items.begin(), items.end(), [&](const SysRepairItem& item) { return path == item.name; });
    return found == items.end() ? nullptr : &*found;
}

// Current time in 100-nanosecond ticks, the same unit as the FILE_BASIC_INFO times it is compared
// with.
long long Now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// Shares read, write and delete so reading times does not block the scan or a change. When the
// times cannot be read both are set to LLONG_MAX, so the settle check below never takes that link
// as settled.
FILE_BASIC_INFO FileTimes(const std::wstring& path)
{
    FILE_BASIC_INFO info = {};
    CKernelHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid() || !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &info, sizeof(info)))
        info.LastWriteTime.QuadPart = info.ChangeTime.QuadPart = LLONG_MAX;
    return info;
}

// Splits the tick count into the low and high halves FILETIME wants: e.g. 0x100000002 gives low 2
// and high 1. Only the last-write time changes.
bool SetWriteTime(const std::wstring& path, long long time)
{
    CKernelHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
    FILETIME written = {static_cast<DWORD>(time), static_cast<DWORD>(static_cast<unsigned long long>(time) >> 32)};
    return file.IsValid() && SetFileTime(file.Get(), nullptr, nullptr, &written);
}

class ShortcutScanTest : public ::testing::Test
{
protected:
    // The folders sit under the real common desktop and start menu because the scan reads those
    // places; fixed names let TempFolder clear what an aborted run left.
    void SetUp() override
    {
        desktop = std::make_unique<TempFolder>(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), L"MtRepairTest desk");
        menu = std::make_unique<TempFolder>(SpecialFolder(CSIDL_STARTMENU), L"MtRepairTest menu");
        ASSERT_TRUE(CreateDirectoryW(menu->File(L"deep").c_str(), nullptr));
        // The start-menu set has one link per outcome: an existing folder target, missing file
        // targets at two depths, a link to a shell item with no path, and files that are no valid
        // link.
        ASSERT_TRUE(MakeLink(menu->File(L"folder.lnk"), targets.Path()));
        ASSERT_TRUE(MakeLink(menu->File(L"gone.lnk"), targets.File(L"gone.exe")));
        ASSERT_TRUE(MakeItemLink(menu->File(L"panel.lnk")));
        // The 27 bytes are given explicitly because the literal holds null characters that would
        // end a plain C string.
        WriteFileBytes(menu->File(L"corrupt.lnk"), std::string("L\0\0\0garbage-that-is-no-link", 27));
        WriteFileBytes(menu->File(L"empty.lnk"), "");
        ASSERT_TRUE(MakeLink(menu->File(L"deep\\deeper.lnk"), targets.File(L"gone2.exe")));
        // No exact form in code page 936: never listed, so never offered.
        ASSERT_TRUE(MakeLink(menu->File(L"\u0E01.lnk"), targets.File(L"gone3.exe")));
        // A desktop is read flat: the link in its subfolder is not found.
        ASSERT_TRUE(CreateDirectoryW(desktop->File(L"sub").c_str(), nullptr));
        ASSERT_TRUE(MakeLink(desktop->File(L"sub\\hidden.lnk"), targets.File(L"gone4.exe")));
    }

    // Scans the whole machine and keeps only items carrying MtRepairTest, which the fixture's
    // folder names contain, so other links there do not count.
    std::vector<SysRepairItem> OwnItems() const
    {
        SysRepairItemList items;
        ScanSysItems(items, kRepairShortcut);
        return ItemsWith(items, L"MtRepairTest");
    }

    TempFolder targets;
    std::unique_ptr<TempFolder> desktop;
    std::unique_ptr<TempFolder> menu;
};

TEST_F(ShortcutScanTest, AdviceByTarget)
{
    std::vector<SysRepairItem> items = OwnItems();
    std::vector<std::wstring> names = Names(items);
    // Six of the eight links made in SetUp: the one with no code-page form and the one in the
    // desktop subfolder are left out.
    ASSERT_EQ(names.size(), 6u);
    // The folder's own files, in the order the file system gives them, before its subfolder's.
    EXPECT_EQ(names.back(), menu->File(L"deep\\deeper.lnk"));
    // The set is compared sorted, because order within a folder is the file system's.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{menu->File(L"corrupt.lnk"), menu->File(L"deep\\deeper.lnk"),
                                                menu->File(L"empty.lnk"), menu->File(L"folder.lnk"),
                                                menu->File(L"gone.lnk"), menu->File(L"panel.lnk")}));
    struct Expect
    {
        const wchar_t* name;
        int advice;
    };
    // Only missing file targets are advised for deletion; an existing target, a pathless item, and
    // unreadable or empty links are kept.
    for (const Expect& e : {Expect{L"folder.lnk", kAdviceKeep}, Expect{L"gone.lnk", kAdviceDelete},
                            Expect{L"panel.lnk", kAdviceKeep}, Expect{L"corrupt.lnk", kAdviceKeep},
                            Expect{L"empty.lnk", kAdviceKeep}, Expect{L"deep\\deeper.lnk", kAdviceDelete}})
    {
        const SysRepairItem* item = Find(items, menu->File(e.name));
        ASSERT_TRUE(item) << e.name;
        EXPECT_EQ(item->advice, e.advice) << e.name;
        EXPECT_STREQ(item->category, L"开始菜单");
        EXPECT_EQ(item->type, kRepairShortcut);
        EXPECT_EQ(item->shortcut.startMenu, 1);
    }
    EXPECT_EQ(std::wstring(Find(items, menu->File(L"gone.lnk"))->shortcut.targetPath), targets.File(L"gone.exe"));
}

TEST_F(ShortcutScanTest, DesktopLinksAreFlat)
{
    // Placed straight in the common desktop root, outside the desktop fixture, so it must be
    // deleted by hand.
    ASSERT_TRUE(MakeLink(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\MtRepairTest flat.lnk", targets.File(L"x.exe")));
    std::vector<SysRepairItem> items = OwnItems();
    // Deleted right after the scan, before any assertion can return early and leave it behind.
    DeleteFileW((SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\MtRepairTest flat.lnk").c_str());
    const SysRepairItem* flat = Find(items, SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\MtRepairTest flat.lnk");
    ASSERT_TRUE(flat);
    EXPECT_STREQ(flat->category, L"桌面快捷方式");
    EXPECT_EQ(flat->shortcut.startMenu, 0);
    EXPECT_EQ(flat->advice, kAdviceDelete);
    EXPECT_EQ(Find(items, desktop->File(L"sub\\hidden.lnk")), nullptr);
}

// Links that share a target, one of them naming it in other letter case, carry one verdict; a
// target removed after a scan is found gone by the next scan.
TEST_F(ShortcutScanTest, SharedTargetIsJudgedAgainByEachScan)
{
    std::wstring target = targets.File(L"shared.exe");
    WriteFileBytes(target, "MZ");
    std::wstring upper = target;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    ASSERT_TRUE(MakeLink(menu->File(L"shared1.lnk"), target));
    ASSERT_TRUE(MakeLink(menu->File(L"shared2.lnk"), upper));
    // The first pass runs with the target present and expects keep for both links; the second runs
    // after it is deleted and expects delete.
    for (int expected : {kAdviceKeep, kAdviceDelete})
    {
        std::vector<SysRepairItem> items = OwnItems();
        for (const wchar_t* name : {L"shared1.lnk", L"shared2.lnk"})
        {
            const SysRepairItem* item = Find(items, menu->File(name));
            ASSERT_TRUE(item) << name;
            EXPECT_EQ(item->advice, expected) << name;
        }
        // Short-circuit: the target is deleted only after the first pass, and the assertion fails
        // if that deletion does.
        ASSERT_TRUE(expected == kAdviceDelete || DeleteFileW(target.c_str()));
    }
}

// A link read by an earlier scan and changed since gives its new target, however it was changed. The
// links have settled before the first scan, so that scan keeps their targets for the next.
TEST_F(ShortcutScanTest, LinkChangedAfterAScanGivesItsNewTarget)
{
    using Change = std::function<bool(const std::wstring& link, const std::wstring& target)>;
    struct Case
    {
        const wchar_t* name;
        Change change;
    };
    // A plain rewrite leaves a new write time; the second case restores the old write time; the
    // third also replaces the file itself before restoring it.
    const Case cases[] = {
        {L"rewritten.lnk", [](const std::wstring& link, const std::wstring& target) {
             return MakeLink(link, target);
         }},
        {L"written back in time.lnk", [](const std::wstring& link, const std::wstring& target) {
             const long long written = FileTimes(link).LastWriteTime.QuadPart;
             return MakeLink(link, target) && SetWriteTime(link, written);
         }},
        {L"made anew.lnk", [](const std::wstring& link, const std::wstring& target) {
             const long long written = FileTimes(link).LastWriteTime.QuadPart;
             return DeleteFileW(link.c_str()) && MakeLink(link, target) && SetWriteTime(link, written);
         }},
    };
    // The same length: the link's size does not tell the change.
    const std::wstring before = targets.File(L"old.exe");
    const std::wstring after = targets.File(L"new.exe");
    for (const Case& c : cases)
        ASSERT_TRUE(MakeLink(menu->File(c.name), before)) << c.name;
    // Waits until the write and change times of each link lie further back than the cache's settle
    // time; a link written a moment ago is not yet settled.
    ASSERT_TRUE(mt_test::WaitUntil([&] {
        const long long now = Now();
        return std::all_of(std::begin(cases), std::end(cases), [&](const Case& c) {
            const FILE_BASIC_INFO times = FileTimes(menu->File(c.name));
            return now - std::max(times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart) >
                   LinkTargetCache::kDefaultSettleTime;
        });
    }));
    // The first pass expects the original target and then changes each link; the second expects
    // the new target.
    for (const std::wstring& expected : {before, after})
    {
        const std::vector<SysRepairItem> items = OwnItems();
        for (const Case& c : cases)
        {
            const SysRepairItem* item = Find(items, menu->File(c.name));
            ASSERT_TRUE(item) << c.name;
            EXPECT_EQ(std::wstring(item->shortcut.targetPath), expected) << c.name;
        }
        for (const Case& c : cases)
            ASSERT_TRUE(expected == after || c.change(menu->File(c.name), after)) << c.name;
    }
}

// Items are built where they stay in the caller's list: shortcuts scanned after another category
// into one list come out byte for byte as in a list of their own, trust included.
TEST_F(ShortcutScanTest, ShortcutsAfterAnotherCategoryMatchTheirOwnScan)
{
    // Removes the trust key before and after, so trust set here does not carry over to other
    // tests.
    KeyCleanup trust(HKEY_LOCAL_MACHINE, L"software\\MVSoft");
    const std::vector<SysRepairItem> before = OwnItems();
    const SysRepairItem* gone = Find(before, menu->File(L"gone.lnk"));
    ASSERT_TRUE(gone);
    // Trusting gone.lnk first makes the trust field part of what must match.
    ASSERT_TRUE(TrustSysItem(*gone));

    SysRepairItemList expected;
    SysRepairItemList shared;
    // Each type is scanned twice: into its own list appended to expected, and onto the end of the
    // one shared list; association scans before and after put the shortcuts in the middle.
    for (int type : {kRepairAssociation, kRepairShortcut, kRepairAssociation})
    {
        SysRepairItemList own;
        ScanSysItems(own, type);
        expected.insert(expected.end(), own.begin(), own.end());
        ScanSysItems(shared, type);
    }
    ASSERT_EQ(shared.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::memcmp(&shared[i], &expected[i], sizeof(SysRepairItem)), 0) << "item " << i;
    const SysRepairItem* trusted = Find(shared, menu->File(L"gone.lnk"));
    ASSERT_TRUE(trusted);
    EXPECT_EQ(trusted->trust, 1);
    EXPECT_STREQ(trusted->category, L"开始菜单");
}

TEST_F(ShortcutScanTest, RepairDeletesTheLinkOnce)
{
    std::vector<SysRepairItem> items = OwnItems();
    const SysRepairItem* gone = Find(items, menu->File(L"gone.lnk"));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(RepairSysItem(*gone));
    EXPECT_EQ(GetFileAttributesW(menu->File(L"gone.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
    // Gone already: a second repair has nothing left to do.
    EXPECT_TRUE(RepairSysItem(*gone));
    // The link the scan never lists is untouched by repair.
    EXPECT_NE(GetFileAttributesW(menu->File(L"\u0E01.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
}

// What happened to a dead link between the scan and its repair.
struct LinkRepairCase
{
    const char* label;
    const wchar_t* link;  // below the test's start-menu folder
    // Returns a handle the test keeps open during the repair, or null when nothing is held.
    std::function<std::unique_ptr<CKernelHandle>(const std::wstring& link)> change;
    BOOL repaired;
};

void PrintTo(const LinkRepairCase& c, std::ostream* out) { *out << c.label; }

class LinkRepairTest : public ShortcutScanTest, public ::testing::WithParamInterface<LinkRepairCase>
{
};

// A link that is not there any more counts as repaired; one that is there and stays does not.
TEST_P(LinkRepairTest, RepairedWhenTheLinkIsNotThere)
{
    const LinkRepairCase& c = GetParam();
    const std::wstring link = menu->File(c.link);
    const std::vector<SysRepairItem> items = OwnItems();
    const SysRepairItem* item = Find(items, link);
    ASSERT_TRUE(item);
    // Only links advised for deletion are used, so repairing means deleting the file.
    ASSERT_EQ(item->advice, kAdviceDelete);
    std::unique_ptr<CKernelHandle> held = c.change(link);
    EXPECT_EQ(RepairSysItem(*item), c.repaired);
    // A repair that returns TRUE must have left no file; one that returns FALSE must have left it
    // in place.
    EXPECT_EQ(GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES, !c.repaired);
    // The handle is released and read-only cleared so the folder can be removed after the test.
    held.reset();
    SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Gone, or removed with its folder, counts as repaired; a link still held without delete sharing
// or marked read-only stays and the repair reports FALSE.
INSTANTIATE_TEST_SUITE_P(
    Changes, LinkRepairTest,
    ::testing::Values(
        LinkRepairCase{"present: deleted", L"gone.lnk", [](const std::wstring&) { return nullptr; }, TRUE},
        LinkRepairCase{"deleted since the scan", L"gone.lnk",
                       [](const std::wstring& link) {
                           EXPECT_TRUE(DeleteFileW(link.c_str()));
                           return nullptr;
                       },
                       TRUE},
        LinkRepairCase{"its folder removed since the scan", L"deep\\deeper.lnk",
                       [](const std::wstring& link) {
                           std::wstring folder = link.substr(0, link.rfind(L'\\'));
                           RemoveTree(folder);
                           EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
                           return nullptr;
                       },
                       TRUE},
        LinkRepairCase{"held open without delete sharing", L"gone.lnk",
                       [](const std::wstring& link) {
                           auto held = std::make_unique<CKernelHandle>(CreateFileW(
                               link.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
                           EXPECT_TRUE(held->IsValid());
                           return held;
                       },
                       FALSE},
        LinkRepairCase{"read-only", L"gone.lnk",
                       [](const std::wstring& link) {
                           EXPECT_TRUE(SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_READONLY));
                           return nullptr;
                       },
                       FALSE}));

TEST_F(ShortcutScanTest, TrustRoundTrip)
{
    KeyCleanup trust(HKEY_LOCAL_MACHINE, L"software\\MVSoft");
    std::vector<SysRepairItem> items = OwnItems();
    const SysRepairItem* gone = Find(items, menu->File(L"gone.lnk"));
    ASSERT_TRUE(gone);
    // A copy is kept because each later OwnItems returns a new vector; the Find calls below read
    // from a temporary that lives to the end of the full expression.
    SysRepairItem item = *gone;
    EXPECT_EQ(item.trust, 0);
    TrustSysItem(item);
    EXPECT_EQ(Find(OwnItems(), menu->File(L"gone.lnk"))->trust, 1);
    UntrustSysItem(item);
    EXPECT_EQ(Find(OwnItems(), menu->File(L"gone.lnk"))->trust, 0);
}

// Two scans run at once must give the same names as a scan alone and leave the process's current
// directory as it was.
TEST_F(ShortcutScanTest, ConcurrentScansKeepTheCurrentDirectory)
{
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    std::vector<std::wstring> serial = Names(OwnItems());
    std::vector<std::wstring> first, second;
    std::thread one([&] { first = Names(OwnItems()); });
    std::thread two([&] { second = Names(OwnItems()); });
    one.join();
    two.join();
    EXPECT_EQ(first, serial);
    EXPECT_EQ(second, serial);
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(after, before);
}

TEST_F(ShortcutScanTest, LinkLoopUnderTheStartMenuEnds)
{
    // A link between the menu folder and deep\loop; a walk that followed it would list deeper.lnk
    // more than once.
    mt_test::HostLink loop(menu->Path(), menu->File(L"deep\\loop"));
    if (!loop.Made())
        GTEST_SKIP() << "no Unix symbolic links here";
    std::vector<SysRepairItem> items = OwnItems();
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const SysRepairItem& item) { return wcsstr(item.name, L"deeper.lnk") != nullptr; }),
              1);
}

// ---- The walker ----

class CountingWalker : public CBrowseDir
{
public:
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> folders;
    std::size_t stopAfter = 0;

protected:
    // Records each file and returns false once the count reaches stopAfter; with stopAfter 0 the
    // count, at least 1 after the push, never matches, so the walk never stops.
    BOOL OnFile(const char* path) override
    {
        files.push_back(path);
        return files.size() != stopAfter;
    }
    // A null parent, given for the root, is recorded as -.
    void OnFolder(const char* path, const char* parent) override { folders.emplace_back(path, parent ? parent : "-"); }
};

TEST(BrowseDirTest, WalksAbsolutePathsAndStopsOnRequest)
{
    TempFolder folder;
    WriteFileBytes(folder.File(L"a.lnk"), "");
    WriteFileBytes(folder.File(L"b.txt"), "");
    CreateDirectoryW(folder.File(L"sub").c_str(), nullptr);
    WriteFileBytes(folder.File(L"sub\\c.lnk"), "");
    const std::string root = ToAnsi(folder.Path());

    CountingWalker walker;
    EXPECT_FALSE(walker.SetRootDir(ToAnsi(folder.File(L"missing")).c_str()));
    // A root given without a trailing backslash is stored with one, as the GetRootDir check shows;
    // the missing folder just before it is refused.
    ASSERT_TRUE(walker.SetRootDir(root.substr(0, root.size() - 1).c_str()));
    EXPECT_EQ(walker.GetRootDir(), root);
    EXPECT_TRUE(walker.Browse("*.lnk", true));
    // b.txt is skipped by the pattern, and the subfolder's file follows the root's own.
    EXPECT_EQ(walker.files, (std::vector<std::string>{root + "a.lnk", root + "sub\\c.lnk"}));
    EXPECT_EQ(walker.folders, (std::vector<std::pair<std::string, std::string>>{{root, "-"}, {root + "sub\\", root}}));
    EXPECT_EQ(walker.CollectFiles("*.lnk", false), (std::vector<std::string>{root + "a.lnk"}));

    CountingWalker stopping;
    stopping.stopAfter = 1;
    ASSERT_TRUE(stopping.SetRootDir(root.c_str()));
    // Browse returns false when OnFile asks to stop, after exactly one file.
    EXPECT_FALSE(stopping.Browse("*.lnk", true));
    EXPECT_EQ(stopping.files.size(), 1u);
}

// A walk lists each folder once for both its subfolders and its files; a file is listed when its
// long name or its 8.3 name matches, without regard to case, as a listing by the pattern alone does.
TEST(BrowseDirTest, PatternMatchesLongOrShortName)
{
    TempFolder folder;
    for (const wchar_t* name : {L"a.lnk", L"B.LNK", L"long.lnkx", L"c.txt", L"d.lnk.txt", L"sub\\e.lnk"})
    {
        // Makes the subfolder before writing the file inside it.
        if (wcschr(name, L'\\'))
            CreateDirectoryW(folder.File(L"sub").c_str(), nullptr);
        WriteFileBytes(folder.File(name), "");
    }
    // A folder named like a link, which the walker does not list as a file.
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"f.lnk").c_str(), nullptr));
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(folder.File(L"long.lnkx").c_str(), shortName, MAX_PATH), 0u);
    // The test needs the 8.3 name of long.lnkx to end in .lnk; that short name is what lets *.lnk
    // match it below.
    ASSERT_EQ(_wcsicmp(shortName + wcslen(shortName) - 4, L".lnk"), 0) << shortName;

    struct Case
    {
        const char* pattern;
        bool recursive;
        std::vector<const char*> files;
    };
    // ?.lnk matches one-character names only, so long.lnkx, whose short name is longer, is left
    // out; *.* lists every file but not the f.lnk folder.
    const Case cases[] = {
        {"*.lnk", true, {"B.LNK", "a.lnk", "long.lnkx", "sub\\e.lnk"}},
        {"*.lnk", false, {"B.LNK", "a.lnk", "long.lnkx"}},
        {"?.lnk", true, {"B.LNK", "a.lnk", "sub\\e.lnk"}},
        {"*.*", true, {"B.LNK", "a.lnk", "c.txt", "d.lnk.txt", "long.lnkx", "sub\\e.lnk"}},
    };
    const std::string root = ToAnsi(folder.Path());
    for (const Case& c : cases)
    {
        CBrowseDir walker;
        ASSERT_TRUE(walker.SetRootDir(root.c_str()));
        std::vector<std::string> found = walker.CollectFiles(c.pattern, c.recursive);
        // Sorted, because the order of a listing is the file system's.
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected;
        for (const char* name : c.files)
            expected.push_back(root + name);
        EXPECT_EQ(found, expected) << c.pattern << (c.recursive ? " recursive" : "");
    }
}

}  // namespace
