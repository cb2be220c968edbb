// Tests that the protection driver answers on its device, and installs or removes a kernel-driver
// service. The device is opened for reading and writing without sharing.
#pragma once

#include <windows.h>

#include "platform/HandleOwners.h"
#include "sysrepair/ServiceHandle.h"

// The device the protection driver creates.
constexpr wchar_t kProtectionDevice[] = L"\\\\.\\voRozEzuza";

class ServiceManager
{
public:
    ServiceManager() = default;
    ~ServiceManager() { Release(); }
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // Opens the device when none is open and a path is given; TRUE when a device is open afterwards
    // or no path was given.
    BOOL DeviceHandle(const wchar_t* devicePath);
    // TRUE when it closed an open device.
    BOOL Close();
    // Sends a control code to the open device; ERROR_BAD_UNIT and FALSE without one.
    BOOL DeviceControl(DWORD code, void* input, DWORD inputSize, void* output, DWORD* outputSize);
    // Drops one manager reference (closing at zero) and closes the device; the close result, or -1
    // without a device.
    int Release();

    // 1: opens the service control manager when needed and adds a reference; 0: drops one.
    // 0 on success, else the error code.
    DWORD AcquireManager(int acquire);
    // Creates (or reconfigures) a system-start kernel-driver service over the file and starts it;
    // a running service counts as started. 0 or the error code.
    DWORD InstallDriver(const wchar_t* driverPath, const wchar_t* serviceName, const wchar_t* displayName);
    // Stops and deletes the service; a missing service counts as removed. 0 or the error code.
    DWORD RemoveDriver(const wchar_t* serviceName);

private:
    ServiceHandle m_manager;
    volatile LONG m_managerRefs = 0;
    CKernelHandle m_device;
};
