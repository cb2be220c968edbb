// What a check-up finds, seeded into the test prefix and taken out again by the destructor: junk
// folders named by a "mvclean.xml" of our own in the program folder, enabled Run values under HKCU
// and HKLM, dangling desktop shortcuts, missing patches of a "REVizi_X64.xml" of our own whose
// packages come from a local folder, an unlocked home page and one optimiser setting away from its
// best value. The program folder itself belongs to the caller.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "DanglingShortcut.h"
#include "LeakFixture.h"
#include "PrefixFixtures.h"
#include "RegistryGuard.h"
#include "RepairTestSupport.h"
#include "TempDir.h"
#include "platform/HandleOwners.h"

namespace checkup_e2e {

struct SeedCounts
{
    int junkItems = 2;       // clean items whose folder holds files
    int junkFiles = 4;       // spread over those items
    int emptyJunkItems = 1;  // clean items whose folder is empty
    int runValues = 2;       // alternately HKCU and HKLM
    int shortcuts = 1;
    int lockedShortcuts = 1;  // read-only: their deletion fails
    int patches = 2;
    // What else cannot be done: junk files held open (the first ones, so the first item keeps its
    // files), packages of the first patches damaged after the list was written (their check fails),
    // and the machine's key for disabled Run values taking no values (the HKLM Run values stay).
    int heldJunkFiles = 0;
    int damagedPatches = 0;
    bool machineRunValuesStay = false;
};

// A key the engines under test create when they first disable something (it did not exist before the
// seeding): removed with everything in it, then its parent when that is left empty.
class CreatedKeyCleanup
{
public:
    CreatedKeyCleanup(HKEY root, const std::wstring& parent, const std::wstring& leaf);
    ~CreatedKeyCleanup();
    CreatedKeyCleanup(const CreatedKeyCleanup&) = delete;
    CreatedKeyCleanup& operator=(const CreatedKeyCleanup&) = delete;

private:
    HKEY m_root;
    std::wstring m_parent;
    std::wstring m_leaf;
    bool m_existed;
};

class CheckupSeed
{
public:
    CheckupSeed(const std::wstring& programFolder, const SeedCounts& counts);
    ~CheckupSeed();
    CheckupSeed(const CheckupSeed&) = delete;
    CheckupSeed& operator=(const CheckupSeed&) = delete;

    // Empty when every seed is in place, else what failed.
    const std::wstring& Failure() const { return m_failure; }
    const SeedCounts& Counts() const { return m_counts; }

    // What is left of the seeds, for the checks after a repair.
    int JunkFilesLeft() const;
    // The Run values seeded under HKLM.
    int MachineRunValues() const { return m_counts.runValues / 2; }
    int RunValuesStillStarting() const;
    int ShortcutsLeft(bool bLocked = false) const;
    int PatchesInstalled() const;
    bool SettingStillSeeded() const;

    static const wchar_t kSettingKey[];
    static const wchar_t kSettingValue[];
    static const wchar_t kSeededSetting[];

private:
    void Fail(const std::wstring& what);
    void SeedJunk();
    void SeedRunValues();
    void SeedShortcuts();
    void SeedPatches();
    void SeedHomePage();
    void SeedSetting();

    std::wstring m_program;
    SeedCounts m_counts;
    std::wstring m_failure;
    // The engines' first look-up of the profiles folder makes Wine write that folder's default
    // under CurrentVersion: put back as found after everything else.
    ValueGuard m_profilesDefault{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", L"Users"};
    // Taken out last, once the seeds have taken their values out of them.
    std::vector<std::unique_ptr<CreatedKeyCleanup>> m_engineKeys;
    mt_test::TempDir m_dir;  // junk folders, link targets that never exist, patch packages
    std::vector<std::wstring> m_junkFiles;
    std::vector<CKernelHandle> m_heldJunk;  // closed before the folder goes
    std::vector<std::unique_ptr<RunValueSeed>> m_runValues;
    std::unique_ptr<DeniedValues> m_deniedMachineKey;  // its DACL back before the values and the key go
    std::vector<std::unique_ptr<DanglingShortcut>> m_shortcuts;
    std::vector<std::unique_ptr<DanglingShortcut>> m_lockedShortcuts;
    std::unique_ptr<leaktest::TestKey> m_patchKey;
    std::unique_ptr<leaktest::RunCountGuard> m_installerRuns;
    std::vector<INT32> m_patchIds;
    std::unique_ptr<RegistryGuard> m_lockRecord;
    std::vector<std::unique_ptr<ValueGuard>> m_settings;
};

// "mvclean.xml", "REVizi_X64.xml" and "REVizi_X86.xml" are the seed's; the program's "temp\" is
// made for the patch downloads.
std::wstring RulePath(const std::wstring& programFolder);
std::wstring PatchListPath(const std::wstring& programFolder);

}  // namespace checkup_e2e
