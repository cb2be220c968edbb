// The demo packages and lists that ship beside the program: they verify and install on this prefix.
#include <gtest/gtest.h>

#include <set>

#include "LeakFixture.h"
#include "Waits.h"

using namespace leaktest;

namespace {

// The HKLM key where the demo installers record their marks. Names() enumerates its values.
const wchar_t kInstalled[] = L"SOFTWARE\\MVSoft\\REVizi\\Installed";

// Removes the marks the demo installers leave under HKLM, keeping any that were there before.
class InstalledMarksGuard
{
public:
    // Records the value names already present, and which of the three keys in kChain do not exist
    // yet, in kChain's deepest-first order.
    InstalledMarksGuard()
    {
        for (const std::wstring& name : Names()) before_.insert(name);
        for (const wchar_t* path : kChain)
        {
            HKEY key = nullptr;
            bool exists = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) ==
                          ERROR_SUCCESS;
            if (key) RegCloseKey(key);
            if (!exists) created_.push_back(path);
        }
    }
    // Deletes only values that were absent at construction. If kInstalled cannot be opened, it
    // returns early and removes no keys either.
    ~InstalledMarksGuard()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalled, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
            return;
        for (const std::wstring& name : Names())
            if (!before_.count(name)) RegDeleteValueW(key, name.c_str());
        RegCloseKey(key);
        // Keys the installers created go too (deepest first); a key still holding anything stays.
        for (const wchar_t* path : created_) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY, 0);
    }
    // Returns the value names under kInstalled, or an empty list if the key cannot be opened.
    // Enumeration stops at the first call that does not succeed.
    static std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> out;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalled, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
            return out;
        for (DWORD i = 0;; ++i)
        {
            wchar_t name[256];
            DWORD chars = ARRAYSIZE(name);
            if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // After the call, chars holds the name's length without its NUL.
            out.emplace_back(name, chars);
        }
        RegCloseKey(key);
        return out;
    }

private:
    // Ordered deepest first, so each child is deleted before its parent.
    static constexpr const wchar_t* kChain[] = {kInstalled, L"SOFTWARE\\MVSoft\\REVizi", L"SOFTWARE\\MVSoft"};
    std::set<std::wstring> before_;
    std::vector<const wchar_t*> created_;
};

}  // namespace

// The shipped x64 list must offer four patches, all missing, with both severity groups present.
// Repairing all four must give no failure, exactly one restart note, and one installer run per
// patch.
TEST(LeakShipped, X64ListScansAndRepairsItsDemoPatches)
{
    InstalledMarksGuard marks;
    RunCountGuard runs;
    mt_test::TempDir dir;
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(ProgramFolder() + L"REVizi_X64.xml", dir.File(L"temp\\"), &callback, &log));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    std::vector<INT32> missing;
    int highRisk = 0, optional = 0;
    for (const Note& n : callback.Notes())
    {
        if (n.type != kLeakScanItem) continue;
        if (n.Item().missing) missing.push_back(n.Item().patchId);
        // The page writes "KB" before the number itself.
        EXPECT_EQ(std::to_wstring(n.Item().patchId), std::wstring(n.Item().kb));
        (n.Item().severity >= 3 ? highRisk : optional)++;
    }
    // The first note's Id() is the offered count.
    EXPECT_EQ(4, callback.Notes().front().Id());
    EXPECT_EQ(4u, missing.size());
    EXPECT_GT(highRisk, 0) << "both groups are shown";
    EXPECT_GT(optional, 0);

    task->StopJob();
    task->ResetJob();
    ASSERT_EQ(1, task->Repair(int(missing.size()), missing.data()));
    ASSERT_TRUE(callback.WaitForType(kLeakInstalled, missing.size(), mt_test::kHangMs)) << log.Lines().size();
    std::vector<Note> notes;
    ASSERT_TRUE(WaitForJobEnd(task, callback, &notes));  // nothing of the job can follow
    size_t reboots = 0, failures = 0;
    for (const Note& n : notes)
    {
        reboots += n.type == kLeakRebootNeeded ? 1 : 0;
        failures += n.type == kLeakFailed ? 1 : 0;
    }
    EXPECT_EQ(0u, failures);
    EXPECT_EQ(1u, reboots) << "one demo patch asks for a restart";
    EXPECT_EQ(missing.size(), runs.Added());
}

// On a 64-bit system the x86 list sends only the total (0) and the done note.
TEST(LeakShipped, X86ListOffersNothingOnA64BitSystem)
{
    mt_test::TempDir dir;
    RecordingCallback callback;
    Task task;
    ASSERT_EQ(1, task.Init(ProgramFolder() + L"REVizi_X86.xml", dir.File(L"temp\\"), &callback, nullptr));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    EXPECT_EQ(2u, callback.Count());
    EXPECT_EQ(0, callback.Notes().front().Id());
}
