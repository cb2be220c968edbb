/*
 * Creates and removes the machine state the engine tests run against: a program file, Run values,
 * Startup shortcuts, scheduled tasks and services, each written in a constructor and deleted in
 * the matching destructor. The anonymous helpers find shell folders and open the test task folder
 * under the scheduler root. The free functions read and change a service's start type. TaskSeed
 * uses them to notice when registering a task changed the scheduler service's start type, and to
 * put it back. The destructors also remove the copies the optimiser keeps when it disables an
 * item, so an entry is cleared wherever it ended up.
 */
#include "PrefixFixtures.h"

#include <objbase.h>
#include <shlobj.h>
#include <taskschd.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

const wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kScheduler[] = L"Schedule";
const wchar_t kTestFolder[] = L"EngTests";
const wchar_t kDisabledRun[] = L"Software\\MVSoft\\MVOptimize\\DisabledRun";

CString SpecialFolder(int csidl)
{
    wchar_t buf[MAX_PATH] = {0};
    // A failed lookup leaves the zeroed buffer, so the result is then an empty string.
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
    return CString(buf);
}

// Returns null when the scheduler can't be created or connected, when the root can't be opened, or
// when "\EngTests" is missing and `create` is false or creating it fails.
ComPtr<ITaskFolder> TestTaskFolder(bool create)
{
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&service))))
        return nullptr;
    VARIANT empty;
    VariantInit(&empty);
    // An empty VARIANT for server, user, domain and password connects to the local scheduler as
    // the current user.
    if (FAILED(service->Connect(empty, empty, empty, empty))) return nullptr;
    ComPtr<ITaskFolder> root, folder;
    BSTR rootName = SysAllocString(L"\\"), name = SysAllocString(kTestFolder);
    if (SUCCEEDED(service->GetFolder(rootName, &root)))
    {
        if (FAILED(root->GetFolder(name, &folder)) && create) root->CreateFolder(name, empty, &folder);
    }
    SysFreeString(rootName);
    SysFreeString(name);
    return folder;
}

// Removes "\EngTests" when no task is left in it (the scheduler refuses a folder that holds one).
void RemoveTestFolderIfEmpty()
{
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&service))))
        return;
    VARIANT empty;
    VariantInit(&empty);
    if (FAILED(service->Connect(empty, empty, empty, empty))) return;
    ComPtr<ITaskFolder> root;
    BSTR rootName = SysAllocString(L"\\"), name = SysAllocString(kTestFolder);
    if (SUCCEEDED(service->GetFolder(rootName, &root))) root->DeleteFolder(name, 0);
    SysFreeString(rootName);
    SysFreeString(name);
}

}  // namespace

DWORD ServiceStartType(const CString& name)
{
    // Stays 0xFFFFFFFF when the manager or service can't be opened, or when the configuration
    // doesn't fit the 8192-byte buffer.
    DWORD result = 0xFFFFFFFF;
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_QUERY_CONFIG) : nullptr;
    if (service)
    {
        BYTE buf[8192];
        DWORD needed = 0;
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf);
        if (QueryServiceConfigW(service, config, sizeof(buf), &needed)) result = config->dwStartType;
        CloseServiceHandle(service);
    }
    if (manager) CloseServiceHandle(manager);
    return result;
}

bool SetServiceStartType(const CString& name, DWORD startType)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_CHANGE_CONFIG) : nullptr;
    // SERVICE_NO_CHANGE for the service type and error control, and nulls for the rest, leave
    // everything but the start type as it was. The result is false when either handle fails to
    // open or the change is refused.
    bool changed = service && ChangeServiceConfigW(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return changed;
}

CString WindowsPath(const wchar_t* name)
{
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    // For "notepad.exe" this gives the Windows directory followed by "\notepad.exe".
    return CString(windows) + L"\\" + name;
}

ProgramFileSeed::ProgramFileSeed(const CString& p) : path(p)
{
    int slash = path.ReverseFind(L'\\');
    // Only the direct parent is created. If a higher level is missing, both this call and the copy
    // fail and no file is seeded.
    CreateDirectoryW(path.Left(slash), nullptr);
    // FALSE lets the copy overwrite a file already at `path`.
    CopyFileW(WindowsPath(L"notepad.exe"), path, FALSE);
}

ProgramFileSeed::~ProgramFileSeed()
{
    DeleteFileW(path);
    // Runs after the file is deleted because RemoveDirectoryW removes only an empty directory. One
    // that still holds other files stays.
    RemoveDirectoryW(path.Left(path.ReverseFind(L'\\')));
}

RunValueSeed::RunValueSeed(HKEY r, REGSAM v, const CString& n, DWORD type, const std::vector<BYTE>& data)
    : root(r),
      view(v),
      name(n)
{
    HKEY key;
    // `view` is ORed into the access mask, so a WOW64 flag picks the 32- or 64-bit registry view.
    // Run is created if absent, and the seed writes nothing when that fails.
    if (RegCreateKeyExW(root, kRun, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) == ERROR_SUCCESS)
    {
        RegSetValueExW(key, name, 0, type, data.data(), (DWORD)data.size());
        RegCloseKey(key);
    }
}

static std::vector<BYTE> TextBytes(const CString& text)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.GetString());
    // Includes the terminating null. "ab" gives (2 + 1) * 2 = 6 bytes.
    return std::vector<BYTE>(p, p + (text.GetLength() + 1) * sizeof(wchar_t));
}

RunValueSeed::RunValueSeed(HKEY r, REGSAM v, const CString& n, const CString& text, DWORD type)
    : RunValueSeed(r, v, n, type, TextBytes(text)) {}

RunValueSeed::~RunValueSeed()
{
    // The name is deleted under both the Run key and the disabled-run key. A key that can't be
    // opened is skipped.
    for (const wchar_t* path : {kRun, kDisabledRun})
    {
        HKEY key;
        if (RegOpenKeyExW(root, path, 0, KEY_SET_VALUE | view, &key) == ERROR_SUCCESS)
        {
            RegDeleteValueW(key, name);
            RegCloseKey(key);
        }
    }
}

bool RunValueSeed::ReadRun(DWORD& type, std::vector<BYTE>& data) const
{
    HKEY key;
    if (RegOpenKeyExW(root, kRun, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // The first query passes no buffer and only learns the stored size, which sizes `data` for the
    // second query.
    bool ok = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok)
    {
        data.resize(size);
        ok = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool RunValueSeed::InRunKey() const
{
    DWORD type;
    std::vector<BYTE> data;
    // Looks only in Run, so a value that sits only under the disabled-run key counts as absent.
    return ReadRun(type, data);
}

ShortcutSeed::ShortcutSeed(const CString& fileName, const CString& target, const CString& arguments)
{
    path = SpecialFolder(CSIDL_STARTUP) + L"\\" + fileName;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
    {
        link->SetPath(target);
        link->SetArguments(arguments);
        // TRUE makes `path` the link's current file after saving.
        if (SUCCEEDED(link.As(&file))) file->Save(path, TRUE);
    }
}

ShortcutSeed::~ShortcutSeed()
{
    DeleteFileW(path);
    CString name = path.Mid(path.ReverseFind(L'\\') + 1);
    // Also deletes a file of the same name in the disabled-startup folder under the user's
    // application data.
    DeleteFileW(SpecialFolder(CSIDL_APPDATA) + L"\\MVSoft\\MVOptimize\\DisabledStartup\\" + name);
}

// Builds a definition with one Exec action and Enabled set to true. The declared UTF-16 encoding
// matches the wide-character text TaskSeed writes to disk.
CString ExecTaskXml(const CString& command, const CString& arguments)
{
    CString xml;
    xml.Format(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
               L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
               L"  <RegistrationInfo><Description>EngTest task</Description></RegistrationInfo>\n"
               L"  <Settings><Enabled>true</Enabled></Settings>\n"
               L"  <Actions><Exec><Command>%s</Command><Arguments>%s</Arguments></Exec></Actions>\n"
               L"</Task>\n",
               command.GetString(), arguments.GetString());
    return xml;
}

TaskSeed::TaskSeed(const CString& n, const CString& xml) : name(n),
                                                           m_schedulerStartBefore(ServiceStartType(kScheduler))
{
    ComPtr<ITaskFolder> folder = TestTaskFolder(true);
    // Without the folder the seed stays `ok == false` with `m_changedScheduler` false, and the
    // destructor then does nothing.
    if (!folder) return;
    VARIANT empty;
    VariantInit(&empty);
    BSTR bname = SysAllocString(name), bxml = SysAllocString(xml);
    ComPtr<IRegisteredTask> task;
    ok = SUCCEEDED(folder->RegisterTask(bname, bxml, TASK_CREATE_OR_UPDATE, empty, empty, TASK_LOGON_NONE, empty, &task));
    SysFreeString(bname);
    SysFreeString(bxml);
    // Only the seed whose registration changed the start type sets this. Later seeds read the
    // already-changed value and leave it false.
    m_changedScheduler = ServiceStartType(kScheduler) != m_schedulerStartBefore;
    // The store keeps the task's XML as written; a scheduler that re-serialises it can drop the
    // action, so the file is written as a setup program would leave it.
    if (ok)
    {
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        HANDLE f = CreateFileW(CString(system) + L"\\Tasks\\EngTests\\" + name, GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE)
        {
            DWORD put = 0;
            // The UTF-16 byte order mark, so the file matches the encoding its XML declares.
            WORD bom = 0xFEFF;
            WriteFile(f, &bom, 2, &put, nullptr);
            // GetLength counts wide characters, which are 2 bytes each on Windows, hence the
            // factor of 2.
            WriteFile(f, xml.GetString(), xml.GetLength() * 2, &put, nullptr);
            CloseHandle(f);
        }
    }
}

TaskSeed::~TaskSeed()
{
    if (ComPtr<ITaskFolder> folder = TestTaskFolder(false))
    {
        BSTR bname = SysAllocString(name);
        // The task is deleted before the folder. Removing the folder only succeeds once its last
        // task is gone.
        folder->DeleteTask(bname, 0);
        SysFreeString(bname);
        RemoveTestFolderIfEmpty();
    }
    // Seeds are destroyed first-created first, so the seed that saw the change restores the start
    // type while later ones are still registered.
    if (m_changedScheduler) SetServiceStartType(kScheduler, m_schedulerStartBefore);
}

int TaskSeed::Enabled() const
{
    ComPtr<ITaskFolder> folder = TestTaskFolder(false);
    if (!folder) return -1;
    BSTR bname = SysAllocString(name);
    ComPtr<IRegisteredTask> task;
    HRESULT hr = folder->GetTask(bname, &task);
    SysFreeString(bname);
    if (FAILED(hr)) return -1;
    ComPtr<ITaskDefinition> def;
    ComPtr<ITaskSettings> settings;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    // Any failing getter gives -1, the same value as a missing folder or task.
    if (FAILED(task->get_Definition(&def)) || FAILED(def->get_Settings(&settings)) ||
        FAILED(settings->get_Enabled(&enabled)))
        return -1;
    return enabled != VARIANT_FALSE ? 1 : 0;
}

ServiceSeed::ServiceSeed(const CString& n, const CString& display, const CString& binary, DWORD startType) : name(n)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    // Fails when a service with this name already exists, and then `ok` stays false and nothing is
    // created.
    SC_HANDLE service = CreateServiceW(manager, name, display, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       startType, SERVICE_ERROR_IGNORE, binary, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
    ok = service != nullptr;
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

ServiceSeed::~ServiceSeed()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    SC_HANDLE service = OpenServiceW(manager, name, DELETE);
    if (service)
    {
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    HKEY key;
    // The optimiser's ServiceStart value for this name is removed from the 64-bit view, even when
    // opening the service failed.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\MVSoft\\MVOptimize\\ServiceStart", 0,
                      KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS)
    {
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
}

DWORD ServiceSeed::StartType() const { return ServiceStartType(name); }
