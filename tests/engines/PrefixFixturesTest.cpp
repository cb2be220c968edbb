// The seeds leave the prefix as they found it, so that tests and benchmarks that share a prefix
// meet the state it had before them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PrefixFixtures.h"
#include "youhuajiashu/ComScope.h"

namespace {

bool TaskFolderOnDisk()
{
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return GetFileAttributesW((CString(system) + L"\\Tasks\\EngTests").GetString()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Registering a first task makes Wine's scheduler start with the system; the seeds go in the order a
// vector takes them, first one first, which is not the order they came in.
TEST(PrefixFixtures, TaskSeedsLeaveTheSchedulerAndTheTaskStoreAsFound)
{
    ComScope com{COINIT_MULTITHREADED};
    const DWORD original = ServiceStartType(L"Schedule");
    ASSERT_NE(original, 0xFFFFFFFF) << "no task scheduler service";
    ASSERT_TRUE(SetServiceStartType(L"Schedule", SERVICE_DEMAND_START));
    ASSERT_FALSE(TaskFolderOnDisk());
    {
        std::vector<std::unique_ptr<TaskSeed>> seeds;
        for (const wchar_t* name : {L"SeedOne", L"SeedTwo", L"SeedThree"})
        {
            seeds.emplace_back(new TaskSeed(name, ExecTaskXml(WindowsPath(L"notepad.exe"), L"/t")));
            ASSERT_TRUE(seeds.back()->ok);
        }
        seeds.clear();
    }
    EXPECT_EQ(ServiceStartType(L"Schedule"), DWORD(SERVICE_DEMAND_START));
    EXPECT_FALSE(TaskFolderOnDisk());
    SetServiceStartType(L"Schedule", original);
}
