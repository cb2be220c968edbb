#include "standins/MVOptimize/ServiceSource.h"

#include <vector>

#include "standins/MVOptimize/ChangeWatch.h"
#include "standins/MVOptimize/CommandLine.h"
#include "standins/MVOptimize/RegKey.h"
#include "platform/CriticalSection.h"

namespace mvopt {

const wchar_t ServiceSource::kSavedStartKey[] = L"Software\\MVSoft\\MVOptimize\\ServiceStart";

namespace {

class ScHandle
{
public:
    explicit ScHandle(SC_HANDLE h = nullptr) : m_h(h) {}
    ~ScHandle()
    {
        if (m_h) CloseServiceHandle(m_h);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE Get() const { return m_h; }

private:
    SC_HANDLE m_h;
};

bool StartsWithSystem(DWORD startType)
{
    return startType == SERVICE_AUTO_START || startType == SERVICE_BOOT_START || startType == SERVICE_SYSTEM_START;
}

struct ServiceConfig
{
    DWORD startType = 0;
    CString binary;
    CString display;
};

bool QueryConfig(SC_HANDLE service, ServiceConfig& out)
{
    // One call for nearly every service; a larger buffer only when the first is too small.
    std::vector<BYTE> buf(4096);
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data());
    if (!QueryServiceConfigW(service, config, (DWORD)buf.size(), &needed))
    {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
        buf.resize(needed);
        config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data());
        if (!QueryServiceConfigW(service, config, needed, &needed)) return false;
    }
    out.startType = config->dwStartType;
    out.binary = config->lpBinaryPathName ? config->lpBinaryPathName : L"";
    out.display = config->lpDisplayName ? config->lpDisplayName : L"";
    return true;
}

// The description as the service's registry key keeps it: one local read instead of a call to the
// service manager. Indirect texts ("@file,-id") are left to the service manager.
CString RegistryDescription(const CString& name, bool& found)
{
    found = false;
    RegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, CString(L"SYSTEM\\CurrentControlSet\\Services\\") + name,
                  KEY_QUERY_VALUE | KEY_WOW64_64KEY))
        return CString();
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!key.Read(L"Description", type, data))
    {
        found = true;  // no description at all
        return CString();
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
    CString text = RegText(data);
    if (text.GetLength() > 0 && text[0] == L'@') return CString();
    found = true;
    return text;
}

// The program as the service's key keeps it; false when the key has no text there.
bool RegistryImagePath(const CString& name, CString& binary)
{
    RegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, CString(L"SYSTEM\\CurrentControlSet\\Services\\") + name,
                  KEY_QUERY_VALUE | KEY_WOW64_64KEY))
        return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!key.Read(L"ImagePath", type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    binary = RegText(data);
    return !binary.IsEmpty();
}

CString Description(SC_HANDLE service)
{
    std::vector<BYTE> buf(4096);
    DWORD needed = 0;
    if (!QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, buf.data(), (DWORD)buf.size(), &needed))
    {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return CString();
        buf.resize(needed);
        if (!QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, buf.data(), needed, &needed)) return CString();
    }
    auto* d = reinterpret_cast<SERVICE_DESCRIPTIONW*>(buf.data());
    return d->lpDescription ? CString(d->lpDescription) : CString();
}

const CString& WindowsFolder()
{
    static const CString folder = [] {
        wchar_t buf[MAX_PATH] = {0};
        GetWindowsDirectoryW(buf, MAX_PATH);
        return CString(buf);
    }();
    return folder;
}

bool SameServiceName(const CString& name) { return !name.IsEmpty() && name.FindOneOf(L"\\/") < 0; }

// Under Wine, two threads of one process calling the service manager at once get each other's
// calls refused (ERROR_INVALID_HANDLE), which silently dropped services from a listing that ran
// beside another pass. The engine's service calls therefore take turns.
CriticalSection& ServiceManagerTurn()
{
    static CriticalSection turn;
    return turn;
}

}  // namespace

bool ServiceSource::List(bool details, const Emit& emit)
{
    // Gathered during the turn and handed out after it: a client may call back into the engine.
    std::vector<RunItemRecord> items;
    {
        CriticalSectionLock turn(ServiceManagerTurn());
        Collect(details, items);
    }
    for (RunItemRecord& item : items)
        if (!emit(item)) return false;
    return true;
}

void ServiceSource::Watch(ChangeWatch& watch) const
{
    // The service manager keeps every service's type and program under this key, and a count needs
    // nothing else: a service made, removed or changed changes something below it.
    watch.AddKey(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services", 0, true);
}

void ServiceSource::Collect(bool details, std::vector<RunItemRecord>& items)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager.Get()) return;
    std::vector<BYTE> buf;
    DWORD needed = 0, returned = 0, resume = 0;
    EnumServicesStatusExW(manager.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed,
                          &returned, &resume, nullptr);
    for (int tries = 0; tries < 4 && needed; ++tries)
    {
        buf.resize(needed + 1024);
        resume = 0;
        if (EnumServicesStatusExW(manager.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, buf.data(),
                                  (DWORD)buf.size(), &needed, &returned, &resume, nullptr))
            break;
        returned = 0;
        if (GetLastError() != ERROR_MORE_DATA) break;
    }
    auto* services = reinterpret_cast<ENUM_SERVICE_STATUS_PROCESSW*>(buf.data());
    for (DWORD i = 0; i < returned; ++i)
    {
        // A count needs only whether the service is the system's own, which its program tells: read
        // from the service's key it costs no call to the service manager (its records then carry no
        // start type).
        ServiceConfig config;
        const bool fromKey = !details && RegistryImagePath(services[i].lpServiceName, config.binary);
        ScHandle service(fromKey ? nullptr : OpenServiceW(manager.Get(), services[i].lpServiceName, SERVICE_QUERY_CONFIG));
        if (!fromKey && (!service.Get() || !QueryConfig(service.Get(), config))) continue;
        CString program = ProgramFromCommand(config.binary);
        RunItemRecord item;
        item.n[RunItemRecord::kKind] = kRunKindService;
        item.n[RunItemRecord::kAdvice] = 4;
        item.n[RunItemRecord::kState] = StartsWithSystem(config.startType) ? 1 : 0;
        item.n[RunItemRecord::kSkip] = IsUnderFolder(program, WindowsFolder()) ? 1 : 0;
        item.n[kRecSource] = kSourceService;
        item.n[kRecRoot] = 0;
        item.n[kRecView] = 0;
        item.n[kRecType] = (INT32)config.startType;
        item.s[kRecEntry] = services[i].lpServiceName;
        if (details)
        {
            // The system's own services are skipped by every client: their description is not read.
            CString description;
            bool found = true;
            if (!item.n[RunItemRecord::kSkip]) description = RegistryDescription(item.s[kRecEntry], found);
            if (!found) description = Description(service.Get());
            item.s[RunItemRecord::kName] = config.display.IsEmpty() ? item.s[kRecEntry] : config.display;
            item.s[kRecCommand] = config.binary;
            item.s[RunItemRecord::kDescription] = description.IsEmpty() ? config.binary : description;
            SetProgram(item, program);
        }
        SealRecord(item);
        items.push_back(item);
    }
}

int ServiceSource::SetState(int enable, const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceService) || !SameServiceName(item.s[kRecEntry])) return 0;
    const CString& name = item.s[kRecEntry];
    CriticalSectionLock turn(ServiceManagerTurn());
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(manager.Get() ? OpenServiceW(manager.Get(), name, SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG)
                                   : nullptr);
    ServiceConfig config;
    if (!service.Get() || !QueryConfig(service.Get(), config)) return 0;
    RegKey saved;
    if (!saved.Create(HKEY_LOCAL_MACHINE, kSavedStartKey, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY)) return 0;
    DWORD target;
    if (enable == 0)
    {
        if (!StartsWithSystem(config.startType)) return 0;  // stale: it does not start with the system
        std::vector<BYTE> original(sizeof(DWORD));
        memcpy(original.data(), &config.startType, sizeof(DWORD));
        if (!saved.Write(name, REG_DWORD, original)) return 0;
        target = SERVICE_DEMAND_START;
    }
    else
    {
        if (StartsWithSystem(config.startType)) return 0;
        DWORD type = 0;
        std::vector<BYTE> original;
        target = SERVICE_AUTO_START;
        if (saved.Read(name, type, original) && type == REG_DWORD && original.size() == sizeof(DWORD))
            memcpy(&target, original.data(), sizeof(DWORD));
        if (!StartsWithSystem(target)) target = SERVICE_AUTO_START;
    }
    if (!ChangeServiceConfigW(service.Get(), SERVICE_NO_CHANGE, target, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr))
        return 0;
    ServiceConfig back;
    if (!QueryConfig(service.Get(), back) || back.startType != target) return 0;
    if (enable) RegDeleteValueW(saved.Get(), name);
    return 1;
}

int ServiceSource::Delete(const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceService) || !SameServiceName(item.s[kRecEntry])) return 0;
    const CString& name = item.s[kRecEntry];
    CriticalSectionLock turn(ServiceManagerTurn());
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.Get()) return 0;
    {
        ScHandle service(OpenServiceW(manager.Get(), name, DELETE));
        if (!service.Get() || !DeleteService(service.Get())) return 0;
    }
    RegKey saved;
    if (saved.Open(HKEY_LOCAL_MACHINE, kSavedStartKey, KEY_SET_VALUE | KEY_WOW64_64KEY))
        RegDeleteValueW(saved.Get(), name);
    ScHandle again(OpenServiceW(manager.Get(), name, SERVICE_QUERY_CONFIG));
    return again.Get() ? 0 : 1;
}

}  // namespace mvopt
