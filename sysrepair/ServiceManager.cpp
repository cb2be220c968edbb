/*
 * Keeps one service-control-manager handle, opened on demand and shared through a reference count,
 * and one device handle, opened lazily. InstallDriver and RemoveDriver each take a manager
 * reference with AcquireManager(1) and drop it with AcquireManager(0), so the manager closes again
 * once no call holds it. DeviceControl works only after DeviceHandle has opened the device; Close,
 * Release or the destructor close it.
 */
#include "sysrepair/ServiceManager.h"

BOOL ServiceManager::DeviceHandle(const wchar_t* devicePath)
{
    // An open device is kept even when devicePath names another one; a null path asks for nothing
    // and counts as success.
    if (m_device.IsValid() || !devicePath)
        return TRUE;
    // Share mode 0: while this handle stays open, other opens of the device are refused.
    m_device.Reset(CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_device.IsValid();
}

BOOL ServiceManager::Close()
{
    return m_device.Reset();
}

BOOL ServiceManager::DeviceControl(DWORD code, void* input, DWORD inputSize, void* output, DWORD* outputSize)
{
    if (!m_device.IsValid())
    {
        SetLastError(ERROR_BAD_UNIT);
        return FALSE;
    }
    DWORD returned = 0;
    // outputSize is in and out: it gives the output buffer's size and returns the bytes the driver
    // wrote; without it the output size passed is 0.
    BOOL ok = DeviceIoControl(m_device.Get(), code, input, inputSize, output, outputSize ? *outputSize : 0, &returned,
                              nullptr);
    if (outputSize)
        *outputSize = returned;
    return ok;
}

int ServiceManager::Release()
{
    // Pairs with an earlier AcquireManager(1); a count driven below zero by extra releases is set
    // back to 0.
    if (m_manager && InterlockedDecrement(&m_managerRefs) <= 0)
    {
        m_managerRefs = 0;
        m_manager.Reset();
    }
    if (!m_device.IsValid())
        return -1;
    return m_device.Reset();
}

// Only the first acquire opens the manager; a failed open adds no reference and returns
// GetLastError. Each acquire that returned 0 needs one release.
DWORD ServiceManager::AcquireManager(int acquire)
{
    if (acquire)
    {
        if (!m_manager)
        {
            m_manager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
            if (!m_manager)
                return GetLastError();
        }
        InterlockedIncrement(&m_managerRefs);
        return 0;
    }
    if (m_manager && InterlockedDecrement(&m_managerRefs) <= 0)
    {
        m_managerRefs = 0;
        m_manager.Reset();
    }
    return 0;
}

DWORD ServiceManager::InstallDriver(const wchar_t* driverPath, const wchar_t* serviceName, const wchar_t* displayName)
{
    if (!driverPath || !serviceName)
        return ERROR_INVALID_PARAMETER;
    DWORD error = AcquireManager(1);
    if (error)
        return error;
    ServiceHandle service(CreateServiceW(m_manager.Get(), serviceName, displayName, SERVICE_ALL_ACCESS,
                                         SERVICE_KERNEL_DRIVER, SERVICE_SYSTEM_START, SERVICE_ERROR_NORMAL, driverPath,
                                         nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service)
    {
        error = GetLastError();
        // A leftover service of the same name is reconfigured with the same settings, so it points
        // at this driverPath and display name.
        if (error == ERROR_SERVICE_EXISTS)
        {
            service.Reset(OpenServiceW(m_manager.Get(), serviceName, SERVICE_ALL_ACCESS));
            error = !service ? GetLastError()
                    : ChangeServiceConfigW(service.Get(), SERVICE_KERNEL_DRIVER, SERVICE_SYSTEM_START,
                                           SERVICE_ERROR_NORMAL, driverPath, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, displayName)
                        ? 0
                        : GetLastError();
        }
    }
    else
    {
        error = 0;
    }
    // Runs after both a new and a reconfigured service; ERROR_SERVICE_ALREADY_RUNNING counts as
    // success.
    if (!error && !StartServiceW(service.Get(), 0, nullptr))
    {
        error = GetLastError();
        if (error == ERROR_SERVICE_ALREADY_RUNNING)
            error = 0;
    }
    // The service handle closes before the manager reference is dropped, because that drop may
    // close the manager.
    service.Reset();
    AcquireManager(0);
    return error;
}

DWORD ServiceManager::RemoveDriver(const wchar_t* serviceName)
{
    if (!serviceName)
        return ERROR_INVALID_PARAMETER;
    DWORD error = AcquireManager(1);
    if (error)
        return error;
    ServiceHandle service(OpenServiceW(m_manager.Get(), serviceName, SERVICE_ALL_ACCESS));
    if (!service)
    {
        error = GetLastError();
        if (error == ERROR_SERVICE_DOES_NOT_EXIST)
            error = 0;
    }
    else
    {
        SERVICE_STATUS status = {};
        if (!ControlService(service.Get(), SERVICE_CONTROL_STOP, &status))
        {
            DWORD stopError = GetLastError();
            // A stop refused because the service was not running still lets the delete go ahead;
            // any other stop error skips the delete.
            if (stopError != ERROR_SERVICE_NOT_ACTIVE)
                error = stopError;
        }
        if (!error && !DeleteService(service.Get()))
        {
            error = GetLastError();
            // A service already marked for deletion counts as removed.
            if (error == ERROR_SERVICE_MARKED_FOR_DELETE)
                error = 0;
        }
    }
    service.Reset();
    AcquireManager(0);
    return error;
}
