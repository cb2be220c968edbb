// Our optimiser library's system engine: settings read when a scan runs, Optimise with read-back,
// headers and ids, and the passes of one cycle.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "CallerThreads.h"
#include "Waits.h"
#include "youhuajiashu/ComScope.h"
#include "youhuajiashu/RunOptLoader.h"

namespace {

// Collects one scan's callbacks, which may arrive on engine threads. Items are appended under the
// mutex, and starts and ends are counted with interlocked increments. The manual-reset event is
// set once ends reaches expectedEnds, so expectedEnds must be set before any scan is started.
class SysCollector : public ISysOptimizeCallBack
{
public:
    SysCollector() : ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~SysCollector() { CloseHandle(ended); }
    int OnSysOptItem(const OptimiseItemRecord* item) override
    {
        callers.Note();
        std::lock_guard<std::mutex> hold(lock);
        items.push_back(*item);
        return 1;
    }
    void OnScanStart() override
    {
        callers.Note();
        InterlockedIncrement(&starts);
    }
    void OnScanEnd() override
    {
        callers.Note();
        // The comparison uses >= and the event is manual-reset, so ends beyond the expected count
        // leave it signalled.
        if (InterlockedIncrement(&ends) >= expectedEnds) SetEvent(ended);
    }
    // This reads items without taking the lock, so the tests call it only after waiting for the
    // scans to end.
    const OptimiseItemRecord* Find(int id)
    {
        for (auto& i : items)
            if (i.n[OptimiseItemRecord::kId] == id) return &i;
        return nullptr;
    }
    std::mutex lock;
    std::vector<OptimiseItemRecord> items;
    LONG starts = 0, ends = 0, expectedEnds = 1;
    HANDLE ended;
    // Once the passes that called have ended, no start or end of theirs can follow.
    mt_test::CallerThreads callers;
};

// Saves a registry value and puts it back (or removes it) when the test ends.
class SavedValue
{
public:
    // The value is read in two steps: the first call gets the size, the second the data. If the
    // key or the value is missing, m_had stays false and the destructor deletes the value instead
    // of restoring it.
    SavedValue(HKEY root, const wchar_t* key, const wchar_t* value) : m_root(root),
                                                                      m_key(key),
                                                                      m_value(value)
    {
        HKEY k;
        if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &k) == ERROR_SUCCESS)
        {
            DWORD size = 0;
            if (RegQueryValueExW(k, value, nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS)
            {
                m_data.resize(size);
                m_had = RegQueryValueExW(k, value, nullptr, &m_type, m_data.data(), &size) == ERROR_SUCCESS;
            }
            RegCloseKey(k);
        }
    }
    ~SavedValue()
    {
        HKEY k;
        // Every open uses KEY_WOW64_64KEY, so the restore reaches the same 64-bit registry view
        // that was read. RegCreateKeyExW also recreates the key if the test removed it.
        if (RegCreateKeyExW(m_root, m_key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &k, nullptr) !=
            ERROR_SUCCESS)
            return;
        if (m_had) RegSetValueExW(k, m_value, 0, m_type, m_data.data(), (DWORD)m_data.size());
        else RegDeleteValueW(k, m_value);
        RegCloseKey(k);
    }
    void Set(DWORD type, const void* data, DWORD size)
    {
        HKEY k;
        if (RegCreateKeyExW(m_root, m_key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &k, nullptr) ==
            ERROR_SUCCESS)
        {
            RegSetValueExW(k, m_value, 0, type, static_cast<const BYTE*>(data), size);
            RegCloseKey(k);
        }
    }

private:
    HKEY m_root;
    const wchar_t* m_key;
    const wchar_t* m_value;
    DWORD m_type = 0;
    std::vector<BYTE> m_data;
    bool m_had = false;
};

// Members are built in declaration order, so COM is initialised multithreaded before the loader
// loads the engine, and both outlive every test body.
class SysEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loader.IsLoaded());
        engine = loader.GetSysEngine();
        ASSERT_TRUE(engine);
    }
    void TearDown() override { loader.FreeSysEngine(engine); }
    // The default expectedEnds of 1 makes this wait for the first end only, which is enough for a
    // single whole scan.
    std::unique_ptr<SysCollector> Scan()
    {
        auto c = std::make_unique<SysCollector>();
        EXPECT_EQ(engine->Scan(c.get()), 1);
        EXPECT_EQ(WaitForSingleObject(c->ended, mt_test::kHangMs), WAIT_OBJECT_0);
        return c;
    }
    ComScope com{COINIT_MULTITHREADED};
    CRunOptLoader loader{CString()};
    ISysOptEng* engine = nullptr;
};

TEST_F(SysEngine, NonOptimalSettingsAreFlaggedAndOptimiseFixesThem)
{
    struct Case
    {
        int id;
        HKEY root;
        const wchar_t* key;
        const wchar_t* value;
        DWORD type;
        const wchar_t* text;
        DWORD number;
    };
    // Each id divided by 100 gives its header: 101 gives 1, 201 gives 2, and 301 gives 3, which is
    // what the kParent check below expects.
    const Case cases[] = {
        {101, HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"MenuShowDelay", REG_SZ, L"400", 0},
        {201, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"DefaultTTL", REG_DWORD,
         nullptr, 128},
        {301, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisableLastAccessUpdate",
         REG_DWORD, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        SavedValue saved(c.root, c.key, c.value);
        // The size includes the terminating null: "400" is 4 wide characters, or 8 bytes.
        if (c.type == REG_SZ) saved.Set(REG_SZ, c.text, (lstrlenW(c.text) + 1) * sizeof(wchar_t));
        else saved.Set(REG_DWORD, &c.number, sizeof(DWORD));
        auto before = Scan();
        const OptimiseItemRecord* item = before->Find(c.id);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->n[OptimiseItemRecord::kOptimisable], 1);
        EXPECT_GT(item->n[OptimiseItemRecord::kGain], 0);
        EXPECT_EQ(item->n[OptimiseItemRecord::kLevel], 3);
        EXPECT_EQ(item->n[OptimiseItemRecord::kParent], c.id / 100);
        EXPECT_FALSE(item->name.IsEmpty());
        EXPECT_EQ(engine->Optimise(c.id), 1);
        // A fresh scan shows that Optimise wrote the setting back: the item is still reported, but
        // with no flag and no gain.
        auto after = Scan();
        const OptimiseItemRecord* fixed = after->Find(c.id);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->n[OptimiseItemRecord::kOptimisable], 0);
        EXPECT_EQ(fixed->n[OptimiseItemRecord::kGain], 0);
    }
}

TEST_F(SysEngine, ScanDeliversHeadersFirstWithSummedGainsAndUniqueIds)
{
    auto c = Scan();
    // Waiting for every calling thread to finish ensures that no late start or end can change the
    // counts checked next.
    ASSERT_TRUE(c->callers.WaitAllEnded());
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->ends, 1);
    ASSERT_FALSE(c->items.empty());
    EXPECT_EQ(c->items[0].n[OptimiseItemRecord::kId], 1);
    const wchar_t* names[] = {L"系统加速", L"网络加速", L"硬盘加速"};
    std::set<int> ids;
    std::map<int, int> gains;
    for (auto& i : c->items)
    {
        EXPECT_TRUE(ids.insert(i.n[OptimiseItemRecord::kId]).second);
        EXPECT_NE(i.n[OptimiseItemRecord::kId], kBootHeaderId);
        if (i.n[OptimiseItemRecord::kLevel] == 3)
        {
            // Level 3 items are summed per parent, and each header's own gain must equal its sum.
            // Finding the parent here, while the items are walked, checks that headers are
            // delivered before their items.
            gains[i.n[OptimiseItemRecord::kParent]] += i.n[OptimiseItemRecord::kGain];
            EXPECT_TRUE(c->Find(i.n[OptimiseItemRecord::kParent])) << "header before its items";
        }
    }
    for (int h = 1; h <= 3; ++h)
    {
        const OptimiseItemRecord* header = c->Find(h);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->n[OptimiseItemRecord::kLevel], 1);
        EXPECT_EQ(header->name, CString(names[h - 1]));
        EXPECT_EQ(header->n[OptimiseItemRecord::kGain], gains[h]);
    }
    struct IdCase
    {
        int id;
        int result;
    };
    // Headers 1 to 3, id 0, the unknown id 999 and the boot header id must all be refused with 0.
    for (IdCase k : {IdCase{0, 0}, IdCase{1, 0}, IdCase{2, 0}, IdCase{3, 0}, IdCase{999, 0}, IdCase{kBootHeaderId, 0}})
        EXPECT_EQ(engine->Optimise(k.id), k.result) << k.id;
    EXPECT_EQ(engine->Reserved2(1, c.get()), 0);
    EXPECT_EQ(engine->Reserved4(L"x"), 0);
    // Only categories 1 to 3 are accepted, so 0 and 4 must return 0.
    EXPECT_EQ(engine->ScanCategory(0, c.get()), 0);
    EXPECT_EQ(engine->ScanCategory(4, c.get()), 0);
}

TEST_F(SysEngine, CategoryScansDeliverOnlyWhatTheCycleHasNotAndEachEndsOnce)
{
    // Three passes side by side on a fresh engine: together every id once.
    SysCollector together;
    together.expectedEnds = 3;
    // All three category scans share one collector, so expectedEnds is 3 and every id must appear
    // exactly once across them.
    for (int category : {1, 2, 3}) ASSERT_EQ(engine->ScanCategory(category, &together), 1);
    ASSERT_EQ(WaitForSingleObject(together.ended, mt_test::kHangMs), WAIT_OBJECT_0);
    ASSERT_TRUE(together.callers.WaitAllEnded());
    EXPECT_EQ(together.starts, 3);
    EXPECT_EQ(together.ends, 3);
    std::set<int> ids;
    for (auto& i : together.items) EXPECT_TRUE(ids.insert(i.n[OptimiseItemRecord::kId]).second);
    // After a whole scan, the category scans of the same cycle add nothing.
    auto whole = Scan();
    // A whole scan in the same cycle must deliver as many items as the three category scans did
    // together.
    EXPECT_EQ(whole->items.size(), ids.size());
    SysCollector later;
    later.expectedEnds = 3;
    for (int category : {3, 1, 2}) ASSERT_EQ(engine->ScanCategory(category, &later), 1);
    ASSERT_EQ(WaitForSingleObject(later.ended, mt_test::kHangMs), WAIT_OBJECT_0);
    EXPECT_TRUE(later.items.empty());
    EXPECT_EQ(later.ends, 3);
}

// OnScanStart blocks the engine's thread until release is set, so Stop() lands between the start
// and the items. Because it is overridden, callers.Note and the start count are not recorded for
// this collector.
class GateSys : public SysCollector
{
public:
    GateSys() : release(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
                entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~GateSys()
    {
        CloseHandle(release);
        CloseHandle(entered);
    }
    void OnScanStart() override
    {
        SetEvent(entered);
        WaitForSingleObject(release, mt_test::kHangMs);
    }
    HANDLE release, entered;
};

TEST_F(SysEngine, StoppedScanReportsOnlyItsEnd)
{
    GateSys gate;
    ASSERT_EQ(engine->Scan(&gate), 1);
    ASSERT_EQ(WaitForSingleObject(gate.entered, mt_test::kHangMs), WAIT_OBJECT_0);
    engine->Stop();
    SetEvent(gate.release);
    ASSERT_EQ(WaitForSingleObject(gate.ended, mt_test::kHangMs), WAIT_OBJECT_0);
    EXPECT_TRUE(gate.items.empty());
    // The stopped scan must still end exactly once, and that end sets ended even though no items
    // were delivered.
    EXPECT_EQ(gate.ends, 1);
}

}  // namespace
