// The driver wrapper: the protection device, a file standing in for a device, a driver service.
#include <gtest/gtest.h>

#include <vector>

#include "RepairTestSupport.h"
#include "platform/HandleOwners.h"
#include "sysrepair/ServiceHandle.h"
#include "sysrepair/ServiceManager.h"

namespace {

// With no protection driver installed, opening its device fails, Close and Release find nothing
// open, and a device call fails with ERROR_BAD_UNIT; DeviceHandle(nullptr) still returns true.
TEST(DeviceTest, ProtectionDriverIsAbsent)
{
    ServiceManager manager;
    EXPECT_FALSE(manager.DeviceHandle(kProtectionDevice));
    EXPECT_FALSE(manager.Close());
    EXPECT_EQ(manager.Release(), -1);
    EXPECT_TRUE(manager.DeviceHandle(nullptr));
    DWORD size = 4;
    EXPECT_FALSE(manager.DeviceControl(0x222000, nullptr, 0, nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_UNIT));
}

TEST(DeviceTest, FileStandsInForADevice)
{
    TempFolder folder;
    std::wstring device = folder.File(L"device");
    WriteFileBytes(device, "x");
    {
        ServiceManager manager;
        ASSERT_TRUE(manager.DeviceHandle(device.c_str()));
        // Opened without sharing: a second open of the file would fail, so TRUE means the first
        // handle was kept.
        EXPECT_TRUE(manager.DeviceHandle(device.c_str()));
        CKernelHandle other(CreateFileW(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(other.IsValid());
        // Close reports true only when a handle was open: the second Close finds none.
        EXPECT_TRUE(manager.Close());
        EXPECT_FALSE(manager.Close());
        ASSERT_TRUE(manager.DeviceHandle(device.c_str()));
        EXPECT_EQ(manager.Release(), TRUE);
    }
    // After the manager's scope the test can open the file with no sharing, so the manager let it
    // go; while that handle is held, a new manager cannot open it.
    CKernelHandle held(CreateFileW(device.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    ServiceManager manager;
    EXPECT_FALSE(manager.DeviceHandle(device.c_str()));
}

// A plain file stands in as the driver image; the service is created and its configuration read
// back through the service control manager.
TEST(DriverServiceTest, InstalledAsStatedAndRemoved)
{
    const wchar_t kName[] = L"MtRepairTestDriver";
    TempFolder folder;
    std::wstring driver = folder.File(L"dummy.sys");
    WriteFileBytes(driver, "not a driver");

    ServiceManager manager;
    manager.InstallDriver(driver.c_str(), kName, L"MtRepairTest driver");  // starting it fails: no driver
    {
        ServiceHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ASSERT_TRUE(scm);
        ServiceHandle service(OpenServiceW(scm.Get(), kName, SERVICE_QUERY_CONFIG));
        ASSERT_TRUE(service);
        DWORD needed = 0;
        // The first query with no buffer reports the size needed in bytes; the second fills a
        // buffer of that size.
        QueryServiceConfigW(service.Get(), nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
        ASSERT_TRUE(QueryServiceConfigW(service.Get(), config, needed, &needed));
        EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_KERNEL_DRIVER));
        EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_SYSTEM_START));
        EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
        EXPECT_NE(std::wstring(config->lpBinaryPathName).find(L"dummy.sys"), std::wstring::npos);
        EXPECT_STREQ(config->lpDisplayName, L"MtRepairTest driver");
    }
    // RemoveDriver gives 0 both here, when it removes the service, and below, when the service is
    // already gone.
    EXPECT_EQ(manager.RemoveDriver(kName), 0u);
    {
        ServiceHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ServiceHandle service(OpenServiceW(scm.Get(), kName, SERVICE_QUERY_CONFIG));
        // The lookup fails with ERROR_SERVICE_DOES_NOT_EXIST, so the service was really deleted,
        // not only stopped.
        EXPECT_FALSE(service);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    }
    EXPECT_EQ(manager.RemoveDriver(kName), 0u);
}

}  // namespace
