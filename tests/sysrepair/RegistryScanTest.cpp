// Registry scanners, repairs and trust, over keys the tests make in the test prefix.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "RepairTestSupport.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RepairRegistry.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/SysRepair.h"
#include "sysrepair/WinRepair.h"

namespace {

// Class keys are made under HKEY_LOCAL_MACHINE with this prefix, then the braced CLSID, then
// optionally "\\InprocServer32". The association tests read the same tree back through
// HKEY_CLASSES_ROOT, which merges in HKEY_LOCAL_MACHINE\Software\Classes.
const std::wstring kClasses = L"Software\\Classes\\CLSID\\";
// A subkey named by a CLSID here makes the browser scan offer that class as an add-on, with the
// name and module taken from its class key.
const std::wstring kHelperObjects = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
// Only subkeys whose names are braced CLSIDs become ActiveX items; a plain name such as
// MtRepairTestPlainUnit yields nothing.
const std::wstring kDistributionUnits = L"SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units\\";
// Per-user settings keyed by add-on CLSID. Disabling an add-on writes Version "*" here, and a
// later scan then advises keeping the add-on.
const std::wstring kExtSettings = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\";
// Each subkey here is named by the menu entry's display name, and that name also serves as the
// item's identifier.
const std::wstring kMenuExt = L"Software\\Microsoft\\Internet Explorer\\MenuExt\\";
// Each handler subkey's default value names the CLSID whose class key the explorer scan follows to
// find the name and module.
const std::wstring kContextMenus = L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\";
// TrustTest removes this whole tree for each test, so trust written by one test never reaches
// another.
const std::wstring kTrustRoot = L"software\\MVSoft";
// Trust is stored here as one value per item: the value name is the item identifier and the text
// is exactly "1".
const std::wstring kTrustKey = L"software\\MVSoft\\SysRepair";

// A COM class registered the way the scanners read it.
class TestClass
{
public:
    // The scanners take the class key's default value as the item name and InprocServer32's
    // default value as the module path, which the tests compare against name and modulePath.
    TestClass(const std::wstring& clsid, const std::wstring& name, const std::wstring& module)
        : m_class(HKEY_LOCAL_MACHINE, kClasses + clsid),
          m_server(HKEY_LOCAL_MACHINE, kClasses + clsid + L"\\InprocServer32")
    {
        m_class.SetString(nullptr, name);
        m_server.SetString(nullptr, module);
    }

private:
    // Declared before m_server, so the class key is made before its InprocServer32 subkey and is
    // destroyed after it.
    TestKey m_class;
    TestKey m_server;
};

// Returns the first item whose identifier equals the given text exactly, or null. The pointer
// points into items and is valid only while that list lives unchanged. Calls such as
// FindItem(Scan(...), id)->trust work because the temporary list lasts to the end of the full
// expression.
const SysRepairItem* FindItem(const SysRepairItemList& items, const std::wstring& identifier)
{
    auto found = std::find_if(items.begin(), items.end(), [&](const SysRepairItem& item) {
        return identifier == item.registry.identifier;
    });
    return found == items.end() ? nullptr : &*found;
}

// ScanSysItems appends to the list it is given, so a fresh list here holds only this one
// category's items.
SysRepairItemList Scan(int type)
{
    SysRepairItemList items;
    ScanSysItems(items, type);
    return items;
}

// Any failure to open for reading, access denied included, counts as absent.
bool KeyExists(HKEY root, const std::wstring& path)
{
    RegKey key;
    return key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

// Returns an empty string both when the key cannot be opened and when the value cannot be read, so
// an empty result does not tell a missing value from an empty one.
std::wstring ReadText(HKEY root, const std::wstring& path, const wchar_t* name)
{
    RegKey key;
    std::wstring text;
    if (key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS)
        ReadValueText(key.Get(), name, text);
    return text;
}

// ---- Browser add-ons ----

TEST(BrowserAddonTest, LiveModuleIsOfferedDisabledOnceThenKept)
{
    const std::wstring live = L"{6D745254-0000-4000-8000-00000000A001}";
    const std::wstring missing = L"{6D745254-0000-4000-8000-00000000A002}";
    // Nothing is ever written to absent.dll inside the temporary folder, so the missing add-on's
    // module path names a file that does not exist.
    TempFolder folder;
    TestClass liveClass(live, L"MtRepairTest live add-on", ProgramFile(L"sysrepair_notice_cn.dll"));
    TestClass missingClass(missing, L"MtRepairTest missing add-on", folder.File(L"absent.dll"));
    TestKey liveEntry(HKEY_LOCAL_MACHINE, kHelperObjects + live);
    TestKey missingEntry(HKEY_LOCAL_MACHINE, kHelperObjects + missing);
    // The repair creates this per-user settings key, so it is registered for removal.
    KeyCleanup liveSettings(HKEY_CURRENT_USER, kExtSettings + live);

    SysRepairItemList items = Scan(kRepairBrowser);
    const SysRepairItem* liveItem = FindItem(items, live);
    const SysRepairItem* missingItem = FindItem(items, missing);
    ASSERT_TRUE(liveItem && missingItem);
    EXPECT_STREQ(liveItem->name, L"MtRepairTest live add-on");
    EXPECT_STREQ(liveItem->category, L"浏览器组件");
    // An add-on whose module exists and that has not been disabled is advised for deletion. Trust
    // 0 means the item is not trusted.
    EXPECT_EQ(liveItem->advice, kAdviceDelete);
    EXPECT_EQ(liveItem->trust, 0);
    EXPECT_EQ(liveItem->registry.kind, kKindBrowserAddon);
    EXPECT_TRUE(liveItem->registry.modulePresent);
    // Unlike an explorer handler, an add-on whose module file is missing is advised to be kept,
    // not deleted.
    EXPECT_EQ(missingItem->advice, kAdviceKeep);
    EXPECT_FALSE(missingItem->registry.modulePresent);

    // The repair runs on a copy, leaving the scanned list untouched.
    SysRepairItem repaired = *liveItem;
    EXPECT_TRUE(RepairSysItem(repaired));
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kExtSettings + live, L"Version"), L"*");
    // Disabled already: the values are written again and the repair says so.
    EXPECT_TRUE(RepairSysItem(repaired));
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kExtSettings + live, L"Version"), L"*");

    // A rescan reads the Version "*" that was written and now advises keeping the add-on.
    items = Scan(kRepairBrowser);
    ASSERT_TRUE(FindItem(items, live));
    EXPECT_EQ(FindItem(items, live)->advice, kAdviceKeep);
}

TEST(BrowserAddonTest, ActiveXUnitsNeedABrace)
{
    const std::wstring unit = L"{6D745254-0000-4000-8000-00000000A003}";
    TestClass unitClass(unit, L"MtRepairTest control", ProgramFile(L"sysrepair_notice_cn.dll"));
    // Counted after the class key exists but before the unit keys, so the class alone adds no item
    // and the later difference counts unit items only.
    const std::size_t before = Scan(kRepairBrowser).size();
    TestKey braced(HKEY_LOCAL_MACHINE, kDistributionUnits + unit);
    TestKey plain(HKEY_LOCAL_MACHINE, kDistributionUnits + L"MtRepairTestPlainUnit");
    SysRepairItemList items = Scan(kRepairBrowser);
    // The plain unit takes no item, not even an empty one.
    EXPECT_EQ(items.size(), before + 1);
    ASSERT_TRUE(FindItem(items, unit));
    EXPECT_STREQ(FindItem(items, unit)->category, L"ActiveX组件");
    EXPECT_EQ(FindItem(items, L"MtRepairTestPlainUnit"), nullptr);
}

TEST(BrowserAddonTest, MenuExtensionIsOfferedAndDeleted)
{
    // Only the key is made; no values are needed for the menu entry to be listed under its key
    // name.
    TestKey menu(HKEY_CURRENT_USER, kMenuExt + L"MtRepairTest menu");
    SysRepairItemList items = Scan(kRepairBrowser);
    const SysRepairItem* item = FindItem(items, L"MtRepairTest menu");
    ASSERT_TRUE(item);
    EXPECT_STREQ(item->name, L"MtRepairTest menu");
    EXPECT_EQ(item->advice, kAdviceDelete);
    SysRepairItem copy = *item;
    EXPECT_TRUE(RepairSysItem(copy));
    // The repair deletes the whole menu key, not just its values.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kMenuExt + L"MtRepairTest menu"));
    // Deleted already: nothing is left to repair.
    EXPECT_TRUE(RepairSysItem(copy));
}

// ---- Explorer handlers ----

struct HandlerCase
{
    // Used both as the class key name and as the text in the handler's default value.
    const wchar_t* clsid;
    const wchar_t* module;  // beside the program; null: a file that does not exist
    // The advice the scan must give for this module.
    int advice;
};

class HandlerTest : public ::testing::TestWithParam<HandlerCase>
{};

TEST_P(HandlerTest, AdviceFollowsNoticeAndPresence)
{
    TempFolder folder;
    const HandlerCase& c = GetParam();
    // A null module means a path in the temporary folder where no file is ever made.
    std::wstring module = c.module ? ProgramFile(c.module) : folder.File(L"gone.dll");
    TestClass handlerClass(c.clsid, std::wstring(L"MtRepairTest handler ") + c.clsid, module);
    // Each case gets its own handler key, so the cases cannot see each other's items.
    TestKey handler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest " + c.clsid);
    handler.SetString(nullptr, c.clsid);

    SysRepairItemList items = Scan(kRepairExplorer);
    const SysRepairItem* item = FindItem(items, c.clsid);
    ASSERT_TRUE(item);
    EXPECT_STREQ(item->category, L"资源管理器组件");
    EXPECT_EQ(item->advice, c.advice);
    EXPECT_EQ(item->registry.kind, kKindExplorerHandler);
    // keyPath holds the handler key path with no root, exactly as made here.
    EXPECT_EQ(std::wstring(item->registry.keyPath), kContextMenus + L"MtRepairTest " + c.clsid);
    // modulePresent is nonzero exactly when a real file was used.
    EXPECT_EQ(item->registry.modulePresent != 0, c.module != nullptr);
}

// The verdict follows the module file: the cn notice file gives kAdviceKeep, the en notice file
// and the signed file give kAdviceKeepSigned, and a missing file gives kAdviceDelete.
INSTANTIATE_TEST_SUITE_P(Modules, HandlerTest, ::testing::Values(HandlerCase{L"{6D745254-0000-4000-8000-00000000B001}", L"sysrepair_notice_cn.dll", kAdviceKeep}, HandlerCase{L"{6D745254-0000-4000-8000-00000000B002}", L"sysrepair_notice_en.dll", kAdviceKeepSigned}, HandlerCase{L"{6D745254-0000-4000-8000-00000000B003}", nullptr, kAdviceDelete}, HandlerCase{L"{6D745254-0000-4000-8000-00000000B004}", L"sysrepair_signed.dll", kAdviceKeepSigned}));

// Two handlers over one module file carry one verdict, and a module replaced after a scan (its
// notice gone) is judged anew by the next scan.
TEST(HandlerModuleTest, SharedModuleIsJudgedAgainByEachScan)
{
    TempFolder folder;
    // The shared path has no file behind it until the first round copies one in.
    const std::wstring module = folder.File(L"shared.dll");
    const wchar_t* const clsids[] = {L"{6D745254-0000-4000-8000-00000000B011}", L"{6D745254-0000-4000-8000-00000000B012}"};
    std::vector<std::unique_ptr<TestClass>> classes;
    std::vector<std::unique_ptr<TestKey>> handlers;
    for (const wchar_t* clsid : clsids)
    {
        // Both classes point at the same module path, so both handlers must get the same verdict
        // in every round.
        classes.push_back(std::make_unique<TestClass>(clsid, std::wstring(L"MtRepairTest shared ") + clsid, module));
        handlers.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest " + clsid));
        handlers.back()->SetString(nullptr, clsid);
    }
    struct Round
    {
        const wchar_t* source;
        int advice;
    };
    // The second round overwrites the same path with a file that gets a different verdict. If a
    // scan reused what an earlier scan found for that path, the second round would still see
    // kAdviceKeep.
    for (const Round& round : {Round{L"sysrepair_notice_cn.dll", kAdviceKeep}, Round{L"sysrepair_notice_en.dll", kAdviceKeepSigned}})
    {
        // The last argument FALSE lets CopyFileW overwrite the file the previous round left.
        ASSERT_TRUE(CopyFileW(ProgramFile(round.source).c_str(), module.c_str(), FALSE)) << round.source;
        SysRepairItemList items = Scan(kRepairExplorer);
        for (const wchar_t* clsid : clsids)
        {
            const SysRepairItem* item = FindItem(items, clsid);
            ASSERT_TRUE(item) << clsid;
            EXPECT_EQ(item->advice, round.advice) << round.source << " " << clsid;
        }
    }
}

// One class under two handler keys gives two records that carry its names and verdict; a class
// whose module is changed after a scan is read anew by the next scan.
TEST(HandlerModuleTest, SharedClassIsReadAgainByEachScan)
{
    TempFolder folder;
    const std::wstring clsid = L"{6D745254-0000-4000-8000-00000000B021}";
    // The same class is reached through the all-files handler list and the directory handler list.
    const std::wstring keys[] = {kContextMenus + L"MtRepairTest shared class",
                                 L"Software\\Classes\\Directory\\ShellEx\\ContextMenuHandlers\\MtRepairTest shared class"};
    TestClass handlerClass(clsid, L"MtRepairTest shared class", ProgramFile(L"sysrepair_notice_cn.dll"));
    std::vector<std::unique_ptr<TestKey>> handlers;
    for (const std::wstring& key : keys)
    {
        handlers.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, key));
        handlers.back()->SetString(nullptr, clsid);
    }
    struct Round
    {
        std::wstring module;
        int advice;
    };
    // The second round points the class at a missing file, so both records must switch from
    // kAdviceKeep to kAdviceDelete together.
    for (const Round& round : {Round{ProgramFile(L"sysrepair_notice_cn.dll"), kAdviceKeep}, Round{folder.File(L"gone.dll"), kAdviceDelete}})
    {
        // The server value is rewritten in place through a raw key, leaving the class and handler
        // keys as they were.
        RegKey server;
        ASSERT_EQ(server.Open(HKEY_LOCAL_MACHINE, (kClasses + clsid + L"\\InprocServer32").c_str(), KEY_SET_VALUE), ERROR_SUCCESS);
        ASSERT_EQ(WriteValueText(server.Get(), nullptr, round.module), ERROR_SUCCESS);
        SysRepairItemList items = Scan(kRepairExplorer);
        for (const std::wstring& key : keys)
        {
            // Both records share one identifier, so a match also needs keyPath; FindItem would
            // only ever return the first.
            auto found = std::find_if(items.begin(), items.end(), [&](const SysRepairItem& item) {
                return clsid == item.registry.identifier && key == item.registry.keyPath;
            });
            ASSERT_NE(found, items.end()) << key;
            EXPECT_STREQ(found->name, L"MtRepairTest shared class");
            EXPECT_EQ(std::wstring(found->registry.modulePath), round.module);
            EXPECT_EQ(found->advice, round.advice) << key;
        }
    }
}

TEST(HandlerRepairTest, MissingModuleValueIsRemoved)
{
    const std::wstring clsid = L"{6D745254-0000-4000-8000-00000000B004}";
    TempFolder folder;
    // The module path names a missing file, so the scan offers this handler for deletion.
    TestClass handlerClass(clsid, L"MtRepairTest gone handler", folder.File(L"gone.dll"));
    TestKey handler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest gone");
    handler.SetString(nullptr, clsid);
    SysRepairItemList items = Scan(kRepairExplorer);
    ASSERT_TRUE(FindItem(items, clsid));
    SysRepairItem item = *FindItem(items, clsid);
    EXPECT_TRUE(RepairSysItem(item));
    // The handler key is still open and present, but its default value, which held the CLSID, is
    // gone. The repair removes the value, not the key.
    EXPECT_EQ(RegQueryValueExW(handler.Get(), nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // Deleted already: nothing is left to repair.
    EXPECT_TRUE(RepairSysItem(item));
    // With the default value gone, the handler no longer points at a class and the scan gives no
    // record.
    EXPECT_EQ(FindItem(Scan(kRepairExplorer), clsid), nullptr);
}

TEST(HandlerRepairTest, EmptyOrUnknownClassGivesNoRecord)
{
    // The baseline is taken before the test keys exist, so equal counts afterwards mean neither
    // key produced an item.
    const std::size_t before = Scan(kRepairExplorer).size();
    TestKey empty(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest empty");
    empty.SetString(nullptr, L"");
    TestKey unknown(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest unknown");
    // No class key is made for this CLSID, so the handler points at an unknown class.
    unknown.SetString(nullptr, L"{6D745254-0000-4000-8000-0000000BFFFF}");
    const SysRepairItemList items = Scan(kRepairExplorer);
    // Neither handler takes an item, not even an empty one.
    EXPECT_EQ(items.size(), before);
    for (const SysRepairItem& item : items)
        EXPECT_EQ(std::wstring(item.registry.keyPath).find(L"MtRepairTest"), std::wstring::npos) << item.registry.keyPath;
}

TEST(HandlerRepairTest, LongModulePathIsReadWhole)
{
    // 140 characters: more than a 130-character read would keep.
    const std::wstring clsid = L"{6D745254-0000-4000-8000-00000000B005}";
    TempFolder folder;
    std::wstring module = folder.Path();
    // The filler brings the total to exactly 140: for example, a 40-character folder path gets 96
    // 'm' characters plus ".dll".
    module += std::wstring(140 - module.size() - 4, L'm') + L".dll";
    ASSERT_EQ(module.size(), 140u);
    // A real notice file is copied to the long path, so the full path must be read for the module
    // to be found and kept.
    ASSERT_TRUE(CopyFileW(ProgramFile(L"sysrepair_notice_cn.dll").c_str(), module.c_str(), FALSE));
    TestClass handlerClass(clsid, L"MtRepairTest long path", module);
    TestKey handler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest long");
    handler.SetString(nullptr, clsid);
    SysRepairItemList items = Scan(kRepairExplorer);
    ASSERT_TRUE(FindItem(items, clsid));
    EXPECT_EQ(std::wstring(FindItem(items, clsid)->registry.modulePath), module);
    EXPECT_EQ(FindItem(items, clsid)->advice, kAdviceKeep);
}

TEST(HandlerRepairTest, BareModuleNameGoesThroughTheSearchPath)
{
    const std::wstring clsid = L"{6D745254-0000-4000-8000-00000000B006}";
    // The registry holds only a file name with no folder; modulePresent shows the scanner resolves
    // it through the search path and finds the copy beside the program.
    TestClass handlerClass(clsid, L"MtRepairTest bare name", L"sysrepair_notice_cn.dll");
    TestKey handler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest bare");
    handler.SetString(nullptr, clsid);
    SysRepairItemList items = Scan(kRepairExplorer);
    ASSERT_TRUE(FindItem(items, clsid));
    EXPECT_TRUE(FindItem(items, clsid)->registry.modulePresent);
    EXPECT_EQ(FindItem(items, clsid)->advice, kAdviceKeep);
}

// ---- Trust ----

class TrustTest : public ::testing::Test
{
protected:
    // A member, so it is constructed afresh for every test of this fixture.
    KeyCleanup trust{HKEY_LOCAL_MACHINE, kTrustRoot};
};

TEST_F(TrustTest, HandlersOfDifferentClassesAreTrustedApart)
{
    const std::wstring first = L"{6D745254-0000-4000-8000-00000000C001}";
    const std::wstring second = L"{6D745254-0000-4000-8000-00000000C002}";
    // Both classes share one module, so any difference in trust can only come from the identifier.
    TestClass firstClass(first, L"MtRepairTest trusted", ProgramFile(L"sysrepair_notice_en.dll"));
    TestClass secondClass(second, L"MtRepairTest untrusted", ProgramFile(L"sysrepair_notice_en.dll"));
    TestKey firstHandler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest first");
    firstHandler.SetString(nullptr, first);
    TestKey secondHandler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest second");
    secondHandler.SetString(nullptr, second);

    SysRepairItemList items = Scan(kRepairExplorer);
    ASSERT_TRUE(FindItem(items, first) && FindItem(items, second));
    // Trust is written by identifier. A rescan is needed to see it, because items already scanned
    // keep the trust they were read with.
    TrustSysItem(*FindItem(items, first));
    items = Scan(kRepairExplorer);
    EXPECT_EQ(FindItem(items, first)->trust, 1);
    EXPECT_EQ(FindItem(items, second)->trust, 0);

    // The stored form: a value named by the CLSID under the trust key, with the text "1".
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kTrustKey, first.c_str()), L"1");

    // The item comes from the rescan after trusting, and untrusting it makes the next scan read
    // trust 0 again.
    UntrustSysItem(*FindItem(items, first));
    EXPECT_EQ(FindItem(Scan(kRepairExplorer), first)->trust, 0);
}

// Items are built where they stay in the caller's list: categories scanned one after another into
// one list give, byte for byte, the items each gets in a list of its own, trust included.
TEST_F(TrustTest, CategoriesInOneListMatchTheirOwnScans)
{
    const std::wstring trusted = L"{6D745254-0000-4000-8000-00000000C011}";
    const std::wstring plain = L"{6D745254-0000-4000-8000-00000000C012}";
    TestClass trustedClass(trusted, L"MtRepairTest trusted", ProgramFile(L"sysrepair_notice_en.dll"));
    TestClass plainClass(plain, L"MtRepairTest plain", ProgramFile(L"sysrepair_notice_cn.dll"));
    TestKey trustedHandler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest trusted");
    trustedHandler.SetString(nullptr, trusted);
    TestKey plainHandler(HKEY_LOCAL_MACHINE, kContextMenus + L"MtRepairTest plain");
    plainHandler.SetString(nullptr, plain);
    const std::wstring addon = L"{6D745254-0000-4000-8000-00000000C013}";
    TestClass addonClass(addon, L"MtRepairTest add-on", ProgramFile(L"sysrepair_notice_cn.dll"));
    TestKey addonKey(HKEY_LOCAL_MACHINE, kHelperObjects + addon);
    // Both items are checked to exist before any trust is written, so the combined scans below see
    // settled data.
    ASSERT_TRUE(FindItem(Scan(kRepairBrowser), addon));
    ASSERT_TRUE(FindItem(Scan(kRepairExplorer), trusted));
    ASSERT_TRUE(TrustSysItem(*FindItem(Scan(kRepairExplorer), trusted)));

    SysRepairItemList expected;
    SysRepairItemList shared;
    // kRepairBrowser appears twice to check that scanning a category again into a list that
    // already holds its items still matches a scan of its own.
    for (int type : {kRepairAssociation, kRepairBrowser, kRepairHomePage, kRepairExplorer, kRepairBrowser})
    {
        SysRepairItemList own = Scan(type);
        expected.insert(expected.end(), own.begin(), own.end());
        // Appends to the shared list after whatever earlier rounds put there.
        ScanSysItems(shared, type);
    }
    ASSERT_EQ(shared.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::memcmp(&shared[i], &expected[i], sizeof(SysRepairItem)), 0) << "item " << i;
    EXPECT_EQ(FindItem(shared, trusted)->trust, 1);
    EXPECT_STREQ(FindItem(shared, plain)->name, L"MtRepairTest plain");
    EXPECT_STREQ(FindItem(shared, addon)->name, L"MtRepairTest add-on");
}

TEST_F(TrustTest, BrowserItemRoundTripAndValueTypes)
{
    const std::wstring addon = L"{6D745254-0000-4000-8000-00000000C003}";
    TestClass addonClass(addon, L"MtRepairTest trusted add-on", ProgramFile(L"sysrepair_notice_cn.dll"));
    TestKey entry(HKEY_LOCAL_MACHINE, kHelperObjects + addon);
    SysRepairItemList items = Scan(kRepairBrowser);
    ASSERT_TRUE(FindItem(items, addon));
    SysRepairItem item = *FindItem(items, addon);
    EXPECT_EQ(item.trust, 0);
    TrustSysItem(item);
    EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 1);
    UntrustSysItem(item);
    EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 0);

    // A value of another type is not trust; "1" reads as trust with and without a stored terminator.
    TestKey trustKey(HKEY_LOCAL_MACHINE, kTrustKey);
    // A DWORD 1 is not trust: only a string value counts.
    trustKey.SetDword(addon.c_str(), 1);
    EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 0);
    trustKey.SetString(addon.c_str(), L"1");
    EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 1);
    // 2 bytes store just '1' with no terminator, which still reads as trust.
    trustKey.SetRaw(addon.c_str(), REG_SZ, L"10", sizeof(wchar_t));
    EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 1);
    // 4 bytes store '1','0' with no terminator; the text is "10", which is not trust.
    trustKey.SetRaw(addon.c_str(), REG_SZ, L"10", 2 * sizeof(wchar_t));
    EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 0);
}

// A scan reads a trust key with few values whole and one with more values than items value by value:
// both ways read a name that differs only in case, and only a text of exactly "1", as trust.
TEST_F(TrustTest, SmallAndLargeTrustKeysReadAlike)
{
    const std::wstring addon = L"{6D745254-0000-4000-8000-00000000C0A5}";
    std::wstring lower = addon;
    // The trust value is written under a lower-case form of the identifier, which the scan must
    // still match.
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    TestClass addonClass(addon, L"MtRepairTest case add-on", ProgramFile(L"sysrepair_notice_cn.dll"));
    TestKey entry(HKEY_LOCAL_MACHINE, kHelperObjects + addon);
    const std::size_t browserItems = Scan(kRepairBrowser).size();
    // browserItems + 1 other values make sure the trust key holds more values than there are
    // browser items, so the second round takes the value-by-value path.
    for (std::size_t others : {std::size_t(0), browserItems + 1})
    {
        TestKey trustKey(HKEY_LOCAL_MACHINE, kTrustKey);
        for (std::size_t i = 0; i < others; ++i)
            trustKey.SetString((L"MtRepairTest other " + std::to_wstring(i)).c_str(), L"1");
        trustKey.SetString(lower.c_str(), L"1");
        EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 1) << others;
        // A trailing space makes the text differ from exactly "1", so the item is not trusted.
        trustKey.SetString(lower.c_str(), L"1 ");
        EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 0) << others;
        trustKey.SetDword(lower.c_str(), 1);
        EXPECT_EQ(FindItem(Scan(kRepairBrowser), addon)->trust, 0) << others;
    }
}

TEST_F(TrustTest, TypesWithoutTrustWriteNothingAndUntrustCreatesNothing)
{
    SysRepairItem item;
    // Both an identifier and a link path are set, so each item type has a name it could write
    // trust under.
    FillField(item.registry.identifier, L"{6D745254-0000-4000-8000-00000000C004}");
    FillField(item.shortcut.linkPath, L"C:\\MtRepairTest.lnk");
    for (int type : {kRepairBrowser, kRepairShortcut, kRepairExplorer, kRepairHomePage, kRepairAssociation})
    {
        item.type = type;
        // For every type, untrusting never creates the trust key.
        UntrustSysItem(item);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kTrustKey)) << type;
    }
    // The casts give every element the same type, so the braced list deduces an
    // initializer_list<int> alongside the plain 7.
    for (int type : {int(kRepairHomePage), int(kRepairAssociation), 7})
    {
        item.type = type;
        // Home pages, associations and an unknown type have no trust, so trusting them writes
        // nothing.
        TrustSysItem(item);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kTrustKey)) << type;
    }
}

// ---- Associations ----

const std::wstring kExeCommand = L"Software\\Classes\\exefile\\shell\\open\\command";

// Finds an association by its index, 0 to 4, in the order EXE, SCF, CMD, COM, BAT shown by the
// scan.
const SysRepairItem* FindAssociation(const SysRepairItemList& items, int index)
{
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const SysRepairItem& item) { return item.association.index == index; });
    return found == items.end() ? nullptr : &*found;
}

TEST(AssociationTest, WrongCommandIsRestoredInBothValues)
{
    // The empty name selects the command key's default value.
    ValueGuard command(HKEY_LOCAL_MACHINE, kExeCommand, L"");
    ValueGuard isolated(HKEY_LOCAL_MACHINE, kExeCommand, L"IsolatedCommand");
    command.SetString(L"wrong.exe \"%1\"");
    // IsolatedCommand is removed so that the repair must recreate it as well as correct the
    // default value.
    isolated.Delete();

    SysRepairItemList items = Scan(kRepairAssociation);
    // The association scan always lists exactly five items, in a fixed order, whatever their
    // state.
    ASSERT_EQ(items.size(), 5u);
    const wchar_t* names[] = {L"EXE文件", L"SCF文件", L"CMD文件", L"COM文件", L"BAT文件"};
    for (int index = 0; index < 5; ++index)
    {
        EXPECT_STREQ(items[index].name, names[index]);
        EXPECT_STREQ(items[index].category, L"文件关联");
        // Associations carry trust -1 rather than 0 or 1.
        EXPECT_EQ(items[index].trust, -1);
        EXPECT_EQ(items[index].association.index, index);
    }
    EXPECT_STREQ(items[1].association.expectedCommand, L"\"%1\" /S");
    EXPECT_STREQ(items[0].association.currentCommand, L"wrong.exe \"%1\"");
    EXPECT_EQ(items[0].advice, kAdviceDelete);

    // One repair writes the EXE command into both the default value and IsolatedCommand.
    EXPECT_TRUE(RepairSysItem(items[0]));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, L"exefile\\shell\\open\\command", nullptr), L"\"%1\" %*");
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, L"exefile\\shell\\open\\command", L"IsolatedCommand"), L"\"%1\" %*");
    EXPECT_EQ(FindAssociation(Scan(kRepairAssociation), 0)->advice, kAdviceKeep);
    // In order already: both values are written again and the repair says so.
    EXPECT_TRUE(RepairSysItem(items[0]));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, L"exefile\\shell\\open\\command", L"IsolatedCommand"), L"\"%1\" %*");
}

TEST(AssociationTest, MissingKeyGivesARecordAndIsMadeAnew)
{
    // The cmdfile command key must be absent when the scan runs; the scan still gives a record
    // with an empty current command.
    KeyCleanup missing(HKEY_LOCAL_MACHINE, L"Software\\Classes\\cmdfile\\shell\\open\\command");
    SysRepairItemList items = Scan(kRepairAssociation);
    const SysRepairItem* item = FindAssociation(items, 2);
    ASSERT_TRUE(item);
    // The association's keyPath is relative to HKEY_CLASSES_ROOT, unlike the registry records,
    // which name a path under Software.
    EXPECT_STREQ(item->association.keyPath, L"cmdfile\\shell\\open\\command");
    EXPECT_STREQ(item->association.currentCommand, L"");
    EXPECT_FALSE(item->association.matches);
    EXPECT_EQ(item->advice, kAdviceDelete);

    // The repair recreates the missing key and writes the expected command into it.
    EXPECT_TRUE(RepairSysItem(*item));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, L"cmdfile\\shell\\open\\command", nullptr), L"\"%1\" %*");
    EXPECT_EQ(FindAssociation(Scan(kRepairAssociation), 2)->advice, kAdviceKeep);
}

// Replaces a key's DACL (by default: everyone may only read, change the DACL and delete); gives
// full access back at the end through the caller's handle.
class ReadOnlyDacl
{
public:
    // The P flag blocks inherited entries, so only the given entry applies to the key.
    explicit ReadOnlyDacl(HKEY key, const wchar_t* sddl = L"D:P(A;;KRWDSD;;;WD)") : m_key(key) { Apply(sddl); }
    // Gives everyone full access, so whoever owns the key can remove it afterwards.
    ~ReadOnlyDacl() { Apply(L"D:P(A;;KA;;;WD)"); }
    // Copying would apply the restoring descriptor twice from two destructors.
    ReadOnlyDacl(const ReadOnlyDacl&) = delete;
    ReadOnlyDacl& operator=(const ReadOnlyDacl&) = delete;

private:
    // Throws when the SDDL text cannot be converted or the key refuses the new DACL. The
    // descriptor is freed with LocalFree either way, before any throw.
    void Apply(const wchar_t* sddl)
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
            throw std::runtime_error("descriptor");
        LONG status = RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, descriptor);
        LocalFree(descriptor);
        if (status != ERROR_SUCCESS)
            throw std::runtime_error("key security cannot be set");
    }

    // Borrowed handle, never closed here. The TestKey that owns it is declared earlier in each
    // test, so it outlives this object.
    HKEY m_key;
};

TEST(AssociationTest, ReadOnlyKeyIsReadAndNotRepaired)
{
    TestKey command(HKEY_LOCAL_MACHINE, L"Software\\Classes\\batfile\\shell\\open\\command");
    command.SetString(nullptr, L"\"%1\" %*");
    ReadOnlyDacl dacl(command.Get());
    RegKey writable;
    // If the write open still succeeds, the environment does not enforce key security, and the
    // rest of the test would prove nothing.
    ASSERT_EQ(writable.Open(HKEY_CLASSES_ROOT, L"batfile\\shell\\open\\command", KEY_SET_VALUE), ERROR_ACCESS_DENIED)
        << "the prefix does not enforce key security";

    SysRepairItemList items = Scan(kRepairAssociation);
    // Index 4 is the BAT association. A read-only key is still read, and its correct command gives
    // kAdviceKeep.
    EXPECT_STREQ(items[4].association.currentCommand, L"\"%1\" %*");
    EXPECT_EQ(items[4].advice, kAdviceKeep);
    wchar_t text[kRepairTextChars];
    EXPECT_EQ(ReadRegString(HKEY_CLASSES_ROOT, L"batfile\\shell\\open\\command", nullptr, text, false), ERROR_SUCCESS);
    EXPECT_STREQ(text, L"\"%1\" %*");
}

TEST(AssociationTest, RefusedWriteOnReadOnlyKeyFails)
{
    TestKey command(HKEY_LOCAL_MACHINE, L"Software\\Classes\\comfile\\shell\\open\\command");
    command.SetString(nullptr, L"changed.exe");
    ReadOnlyDacl dacl(command.Get());
    SysRepairItemList items = Scan(kRepairAssociation);
    // Index 3 is the COM association, whose command was changed so that a repair is advised.
    EXPECT_STREQ(items[3].association.currentCommand, L"changed.exe");
    EXPECT_EQ(items[3].advice, kAdviceDelete);
    // The DACL refuses the write, so the repair reports failure and the changed value stays.
    EXPECT_FALSE(RepairSysItem(items[3]));
    EXPECT_EQ(ReadText(HKEY_CLASSES_ROOT, L"comfile\\shell\\open\\command", nullptr), L"changed.exe");
}

// The first of the two writes of the exe repair fails.
class FirstWriteFails : public WinRepair
{
protected:
    LONG WriteCommandValue(HKEY key, const wchar_t* name, const wchar_t* command) override
    {
        // m_writes counts calls on this object. Only the first returns access denied without
        // writing; later calls go to the real write.
        if (++m_writes == 1)
            return ERROR_ACCESS_DENIED;
        return WinRepair::WriteCommandValue(key, name, command);
    }

private:
    int m_writes = 0;
};

TEST(AssociationTest, RepairSucceedsOnlyWhenEveryWriteDid)
{
    ValueGuard command(HKEY_LOCAL_MACHINE, kExeCommand, L"");
    ValueGuard isolated(HKEY_LOCAL_MACHINE, kExeCommand, L"IsolatedCommand");
    command.SetString(L"wrong.exe");
    AssociationRepairRecord record = FindAssociation(Scan(kRepairAssociation), 0)->association;
    FirstWriteFails repair;
    // The second write succeeds, yet RestoreAssociation still reports failure because the first
    // write failed.
    EXPECT_FALSE(repair.RestoreAssociation(record));
}

// ---- Items gone before their repair ----

const std::wstring kToolbar = L"Software\\Microsoft\\Internet Explorer\\Toolbar";
const std::wstring kExtensions = L"Software\\Microsoft\\Internet Explorer\\Extensions\\";

// Whether what the item's repair deletes is still there.
bool StillThere(const SysRepairItem& item)
{
    // Checks whatever the item's repair would delete; a key that cannot be opened counts as not
    // there.
    const RegistryRepairRecord& r = item.registry;
    auto valueThere = [](const std::wstring& path, const wchar_t* name) {
        RegKey key;
        return key.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ) == ERROR_SUCCESS &&
               RegQueryValueExW(key.Get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    };
    // For explorer items: the value named valueName in the handler key at keyPath, under
    // HKEY_LOCAL_MACHINE.
    if (item.type == kRepairExplorer)
        return valueThere(r.keyPath, r.valueName);
    // For the toolbar item: the LinksFolderName value under the fixed toolbar key.
    if (r.kind == kKindToolbarLinks)
        return valueThere(kToolbar, L"LinksFolderName");
    // For a menu extension: the per-user key named by the display name.
    if (r.kind == kKindMenuExtension)
        return KeyExists(HKEY_CURRENT_USER, kMenuExt + r.displayName);
    // Every other kind is checked as an extension key named by the identifier.
    return KeyExists(HKEY_LOCAL_MACHINE, kExtensions + r.identifier);
}

struct GoneCase
{
    const char* label;
    int type;
    int kind;
    const wchar_t* name;  // key path, display name or identifier, by kind
    // Leaves the registry as the repair finds it; what it returns is undone at the end.
    std::function<std::shared_ptr<void>(const std::wstring& name)> arrange;
    // The result RepairSysItem must return, and, negated, whether StillThere must then say the
    // target is present.
    BOOL repaired;
};

// Google Test finds this overload through argument-dependent lookup and prints a case by its label
// rather than as raw bytes.
void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.label; }

class GoneItemTest : public ::testing::TestWithParam<GoneCase>
{
};

// Arranges nothing, so the item's key does not exist when the repair runs.
std::shared_ptr<void> Nothing(const std::wstring&) { return nullptr; }

// A value or key deleted since the scan (by another repair) counts as repaired; one that stays
// because the repair may not delete it does not.
TEST_P(GoneItemTest, RepairedWhenNothingIsLeft)
{
    const GoneCase& c = GetParam();
    // Built by hand with no scan, so the repair meets a target that may already be gone.
    SysRepairItem item;
    item.type = c.type;
    item.registry.kind = c.kind;
    // The name goes into the field the repair reads for this kind; the toolbar kind reads a fixed
    // value and gets no field.
    wchar_t* field = c.type == kRepairExplorer         ? item.registry.keyPath
                     : c.kind == kKindMenuExtension    ? item.registry.displayName
                     : c.kind == kKindBrowserExtension ? item.registry.identifier
                                                       : nullptr;
    if (field)
        wcsncpy(field, c.name, kRepairTextChars - 1);
    // Held until the end of the test, so whatever was arranged lasts through both checks below.
    std::shared_ptr<void> arranged = c.arrange(c.name);
    EXPECT_EQ(RepairSysItem(item), c.repaired);
    EXPECT_EQ(StillThere(item), !c.repaired);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GoneItemTest,
    ::testing::Values(
        GoneCase{"Explorer value deleted", kRepairExplorer, kKindExplorerHandler,
                 L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\MtRepairTest emptied",
                 [](const std::wstring& path) { return std::make_shared<TestKey>(HKEY_LOCAL_MACHINE, path); }, TRUE},
        GoneCase{"Explorer key deleted", kRepairExplorer, kKindExplorerHandler,
                 L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\MtRepairTest removed", &Nothing, TRUE},
        GoneCase{"Explorer value in a key that refuses the delete", kRepairExplorer, kKindExplorerHandler,
                 L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\MtRepairTest denied",
                 [](const std::wstring& path) {
                     struct Denied
                     {
                         // The default value here exists, so the key keeps something to delete.
                         explicit Denied(const std::wstring& p) : key(HKEY_LOCAL_MACHINE, p) { key.SetString(nullptr, L"{x}"); }
                         TestKey key;
                         std::unique_ptr<DeniedValues> denied;
                     };
                     auto held = std::make_shared<Denied>(path);
                     held->denied = std::make_unique<DeniedValues>(HKEY_LOCAL_MACHINE, path.c_str());
                     // If DeniedValues could not be set up, the expected FALSE below would not
                     // test a refused delete.
                     EXPECT_TRUE(held->denied->Ok());
                     return held;
                 },
                 FALSE},
        GoneCase{"toolbar value deleted", kRepairBrowser, kKindToolbarLinks, L"",
                 [](const std::wstring&) {
                     // The value is deleted now, and the returned guard lives until the test ends.
                     auto guard = std::make_shared<ValueGuard>(HKEY_LOCAL_MACHINE, kToolbar, L"LinksFolderName");
                     guard->Delete();
                     return guard;
                 },
                 TRUE},
        GoneCase{"menu extension deleted", kRepairBrowser, kKindMenuExtension, L"MtRepairTest removed menu", &Nothing,
                 TRUE},
        GoneCase{"browser extension deleted", kRepairBrowser, kKindBrowserExtension,
                 L"{6D745254-0000-4000-8000-00000000D001}", &Nothing, TRUE}));

// ---- Items the repair does not know ----

TEST(UnknownItemTest, NothingIsRepairedOrListed)
{
    SysRepairItemList items;
    // 7 is not a scan type, so nothing is appended.
    ScanSysItems(items, 7);
    EXPECT_TRUE(items.empty());

    struct Case
    {
        int type;
        int kind;
        int index;
    };
    // Covers unknown types, an unknown browser kind, a browser kind under the explorer type,
    // association indices outside 0 to 4, and home-page and shortcut items built by hand;
    // RepairSysItem returns FALSE for each.
    const Case cases[] = {{kRepairHomePage, 0, 0}, {7, 0, 0}, {-1, 0, 0}, {kRepairBrowser, 9, 0}, {kRepairExplorer, kKindBrowserAddon, 0}, {kRepairAssociation, 0, 5}, {kRepairAssociation, 0, -1}, {kRepairShortcut, 0, 0}};
    for (const Case& c : cases)
    {
        SysRepairItem item;
        item.type = c.type;
        item.registry.kind = c.kind;
        item.association.index = c.index;
        EXPECT_FALSE(RepairSysItem(item)) << c.type << "/" << c.kind << "/" << c.index;
    }
}

// ---- The lister ----

const std::wstring kListerRoot = L"Software\\MtRepairTest\\Lister";

struct FieldCase
{
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    std::wstring listed;
};

// The UTF-16 bytes of text without a terminator, followed by extra zero bytes; an extra of 2 adds
// one wide NUL.
std::vector<BYTE> Bytes(const std::wstring& text, std::size_t extra = 0)
{
    const BYTE* begin = reinterpret_cast<const BYTE*>(text.data());
    std::vector<BYTE> bytes(begin, begin + text.size() * sizeof(wchar_t));
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
}

class ListerFieldTest : public ::testing::TestWithParam<FieldCase>
{};

TEST_P(ListerFieldTest, TextByTypeAndLength)
{
    TestKey key(HKEY_CURRENT_USER, kListerRoot);
    const FieldCase& c = GetParam();
    // Written raw, so the type and length may disagree with the data, just as a foreign program
    // could leave them.
    key.SetRaw(L"value", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    WinRepair repair;
    // With false, only this key's own values are read and its subkeys are not entered, as the
    // subkey test shows.
    repair.WalkKey(HKEY_CURRENT_USER, kListerRoot, false);
    ASSERT_EQ(repair.ValueEntries().size(), 1u);
    EXPECT_EQ(std::wstring(repair.ValueEntries()[0].valueData), c.listed);
    EXPECT_STREQ(repair.ValueEntries()[0].valueName, L"value");
}

// The long text is cut to 259 characters. Five bytes keep only 'a' and 'b' and drop the stray
// byte. DWORD and multi-string values list as empty text. In the surrogate case the pair would
// fill units 258 and 259, where the cut falls, so both halves are dropped and 258 'y' remain.
INSTANTIATE_TEST_SUITE_P(Values, ListerFieldTest, ::testing::Values(FieldCase{"Plain", REG_SZ, Bytes(L"http://a.com/", 2), L"http://a.com/"}, FieldCase{"Long", REG_SZ, Bytes(std::wstring(300, L'x'), 2), std::wstring(259, L'x')}, FieldCase{"OddUnterminated", REG_SZ, {'a', 0, 'b', 0, 'c'}, L"ab"}, FieldCase{"Expandable", REG_EXPAND_SZ, Bytes(L"%TEMP%\\x", 2), L"%TEMP%\\x"}, FieldCase{"DwordForText", REG_DWORD, {1, 0, 0, 0}, L""}, FieldCase{"Multi", REG_MULTI_SZ, Bytes(std::wstring(L"a\0b\0", 4), 2), L""}, FieldCase{"SurrogateAcrossTheEnd", REG_SZ, Bytes(std::wstring(258, L'y') + L"\U0001F600", 2), std::wstring(258, L'y')}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(ListerTest, OverlongValueNameIsLeftOutAndTheWalkGoesOn)
{
    TestKey key(HKEY_CURRENT_USER, kListerRoot);
    // The 300-character name is left out of the listing, and enumeration still goes on to reach
    // "after".
    key.SetString(std::wstring(300, L'n').c_str(), L"long name");
    key.SetString(L"after", L"kept");
    WinRepair repair;
    repair.WalkKey(HKEY_CURRENT_USER, kListerRoot, false);
    ASSERT_EQ(repair.ValueEntries().size(), 1u);
    EXPECT_STREQ(repair.ValueEntries()[0].valueName, L"after");
}

TEST(ListerTest, ValueEntryNamesTheLastSubkey)
{
    TestKey key(HKEY_CURRENT_USER, kListerRoot);
    TestKey first(HKEY_CURRENT_USER, kListerRoot + L"\\alpha");
    TestKey last(HKEY_CURRENT_USER, kListerRoot + L"\\omega");
    key.SetString(L"LinksFolderName", L"links");
    WinRepair repair;
    repair.WalkKey(HKEY_CURRENT_USER, kListerRoot, false);
    ASSERT_EQ(repair.ValueEntries().size(), 1u);
    // The value entry's name field holds the last subkey enumerated, "omega", rather than the key
    // that holds the value.
    EXPECT_STREQ(repair.ValueEntries()[0].name, L"omega");
    // Direct subkeys are listed even when the walk does not descend.
    EXPECT_EQ(repair.SubkeyEntries().size(), 2u);
}

TEST(ListerTest, EachKeyOfATreeIsListedOnceInBothViewModes)
{
    TestKey root(HKEY_CURRENT_USER, kListerRoot);
    TestKey a(HKEY_CURRENT_USER, kListerRoot + L"\\a");
    TestKey b(HKEY_CURRENT_USER, kListerRoot + L"\\a\\b");
    TestKey c(HKEY_CURRENT_USER, kListerRoot + L"\\a\\b\\c");
    TestKey x(HKEY_CURRENT_USER, kListerRoot + L"\\x");
    for (TestKey* key : {&root, &a, &b, &c, &x})
        key->SetString(L"v", key->Path());

    // Under WOW64 the current user's keys are not redirected: both views open one key. The
    // 64-bit process answers for WOW64 here, with the same single key behind both views.
    for (bool wow64 : {false, true})
    {
        WinRepair repair;
        // The only difference between the two modes checked here is the is64 flag on each entry: 1
        // with WOW64 set, 0 without.
        repair.SetWow64(wow64);
        repair.WalkKey(HKEY_CURRENT_USER, kListerRoot, true);
        std::vector<std::wstring> keys;
        for (const RegistryEntryRecord& entry : repair.SubkeyEntries())
        {
            // parentPath plus name must rebuild the full path TestKey reports. The walked root
            // itself is not a subkey entry, so only the four keys below it appear.
            keys.push_back(std::wstring(entry.parentPath) + L"\\" + entry.name);
            EXPECT_EQ(entry.is64, wow64 ? 1 : 0);
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::wstring>{a.Path(), b.Path(), c.Path(), x.Path()})) << wow64;
        std::vector<std::wstring> values;
        for (const RegistryEntryRecord& entry : repair.ValueEntries())
            values.push_back(entry.valueData);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<std::wstring>{root.Path(), a.Path(), b.Path(), c.Path(), x.Path()})) << wow64;
    }
}

TEST(ListerTest, UnreadableKeyIsSkippedAndTheWalkGoesOn)
{
    TestKey root(HKEY_CURRENT_USER, kListerRoot);
    TestKey a(HKEY_CURRENT_USER, kListerRoot + L"\\a");
    TestKey b(HKEY_CURRENT_USER, kListerRoot + L"\\a\\b");
    TestKey c(HKEY_CURRENT_USER, kListerRoot + L"\\a\\b\\c");
    TestKey x(HKEY_CURRENT_USER, kListerRoot + L"\\x");
    b.SetString(L"hidden", L"unread");
    x.SetString(L"v", L"read");
    // Grants only changing the DACL and deleting, so b cannot be opened to be read. Declared after
    // b, so full access returns before b is cleaned up.
    ReadOnlyDacl closed(b.Get(), L"D:P(A;;WDSD;;;WD)");
    WinRepair repair;
    repair.WalkKey(HKEY_CURRENT_USER, kListerRoot, true);
    std::vector<std::wstring> keys;
    for (const RegistryEntryRecord& entry : repair.SubkeyEntries())
        keys.push_back(std::wstring(entry.parentPath) + L"\\" + entry.name);
    std::sort(keys.begin(), keys.end());
    // b is still listed, because its name comes from enumerating a, but c under it is never
    // reached.
    EXPECT_EQ(keys, (std::vector<std::wstring>{a.Path(), b.Path(), x.Path()}));
    // b's value stays unread, and root and a hold no values, so only x's value is listed.
    ASSERT_EQ(repair.ValueEntries().size(), 1u);
    EXPECT_STREQ(repair.ValueEntries()[0].valueData, L"read");
}

}  // namespace
