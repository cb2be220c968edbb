/*
 * Lists scheduled tasks through the Task Scheduler COM interfaces, and turns them on or off or
 * deletes them. When a collection or action list cannot be read, it falls back to the XML files of
 * the scheduler's store under System32\Tasks. List connects and opens the root folder, and
 * ListFolder walks the folders recursively. ListFolder builds one sealed RunItemRecord per task,
 * with the folder path as place and the task name as entry, plus details when asked. SetState and
 * Delete take such a record back, check its seal and name, reopen the folder by path and act on
 * the task by name. Both then read the task again to confirm the change. Each public call sets up
 * COM for its own duration through CallCom.
 */
#include "standins/MVOptimize/TaskSource.h"

#include <taskschd.h>
#include <wrl/client.h>

#include <vector>

#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "standins/MVOptimize/ChangeWatch.h"
#include "standins/MVOptimize/CommandLine.h"

using Microsoft::WRL::ComPtr;

namespace mvopt {

namespace {

// Owns one BSTR and frees it on destruction; copying is disabled so it is freed exactly once.
class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* s) : m_b(SysAllocString(s)) {}
    ~Bstr() { SysFreeString(m_b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // Frees any current string before handing out its address, so one Bstr can be reused as an
    // out-parameter without leaking.
    BSTR* Out()
    {
        SysFreeString(m_b);
        m_b = nullptr;
        return &m_b;
    }
    operator BSTR() const { return m_b; }
    // A null BSTR gives an empty CString.
    CString Text() const { return m_b ? CString(m_b) : CString(); }

private:
    BSTR m_b = nullptr;
};

// COM on the calling thread for the length of one call; a thread that already has it keeps it.
class CallCom
{
public:
    // On a thread already in the multithreaded apartment this returns S_FALSE, which SUCCEEDED
    // accepts, so the destructor's CoUninitialize still balances it. A thread in another apartment
    // gets a failure code and is left untouched.
    CallCom() : m_hr(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~CallCom()
    {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }

private:
    HRESULT m_hr;
};

ComPtr<ITaskService> Connect()
{
    ComPtr<ITaskService> service;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&service))))
        return nullptr;
    VARIANT empty;
    VariantInit(&empty);
    // Four empty VARIANTs connect to the local machine as the current user; any failure gives
    // null, which List treats as nothing to list.
    if (FAILED(service->Connect(empty, empty, empty, empty))) return nullptr;
    return service;
}

ComPtr<ITaskFolder> OpenFolder(ITaskService* service, const CString& path)
{
    ComPtr<ITaskFolder> folder;
    Bstr name(path);
    if (FAILED(service->GetFolder(name, &folder))) return nullptr;
    return folder;
}

// The scheduler's own store: one XML file per task under System32\Tasks, folders as folders. Read
// only where the scheduler's interfaces leave something out (some implementations list no tasks in
// a collection or report no actions).
CString StorePath(const CString& folderPath, const CString& name)
{
    wchar_t system[MAX_PATH] = {0};
    GetSystemDirectoryW(system, MAX_PATH);
    CString path = CString(system) + L"\\Tasks";
    // The root path "\" adds nothing, so the root maps to <system>\Tasks and "\Microsoft\Windows"
    // with task "T" maps to <system>\Tasks\Microsoft\Windows\T.
    if (folderPath != L"\\") path += folderPath;
    if (!name.IsEmpty()) path += CString(L"\\") + name;
    return path;
}

CString ReadStoreXml(const CString& path)
{
    CKernelHandle f(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f.IsValid()) return CString();
    std::vector<BYTE> data;
    DWORD size = GetFileSize(f.Get(), nullptr);
    // Files of 8 MiB or more, or whose size cannot be read, are left unread and give an empty
    // string.
    if (size != INVALID_FILE_SIZE && size < (8u << 20))
    {
        data.resize(size);
        DWORD got = 0;
        if (!ReadFile(f.Get(), data.data(), size, &got, nullptr)) got = 0;
        data.resize(got);
    }
    // A UTF-16LE byte-order mark selects wide text; an odd trailing byte is dropped by the
    // division.
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return CString(reinterpret_cast<const wchar_t*>(data.data() + 2), (int)((data.size() - 2) / 2));
    // Anything else is decoded as UTF-8, with its byte-order mark skipped when present;
    // undecodable or empty data gives an empty string.
    size_t skip = data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    int n = MultiByteToWideChar(CP_UTF8, 0, (const char*)data.data() + skip, (int)(data.size() - skip), nullptr, 0);
    if (n <= 0) return CString();
    CString text;
    MultiByteToWideChar(CP_UTF8, 0, (const char*)data.data() + skip, (int)(data.size() - skip), text.GetBufferSetLength(n), n);
    return text;
}

// Finds the first bare <tag> (one with no attributes) at or after from, opening before to, and its
// close at or before to. It then decodes the five predefined entities. &amp; goes last, so
// "&amp;lt;" becomes "&lt;" rather than "<".
CString Element(const CString& xml, const wchar_t* tag, int from, int to)
{
    CString open = CString(L"<") + tag + L">", close = CString(L"</") + tag + L">";
    int a = xml.Find(open, from);
    if (a < 0 || a >= to) return CString();
    a += open.GetLength();
    int b = xml.Find(close, a);
    if (b < 0 || b > to) return CString();
    CString value = xml.Mid(a, b - a);
    value.Replace(L"&quot;", L"\"");
    value.Replace(L"&apos;", L"'");
    value.Replace(L"&lt;", L"<");
    value.Replace(L"&gt;", L">");
    value.Replace(L"&amp;", L"&");
    value.Trim();
    return value;
}

// The first Exec action of a task's XML: command and arguments.
bool ExecFromXml(const CString& xml, CString& command, CString& arguments)
{
    // Command and Arguments are searched only between the first <Exec> and its </Exec>, so
    // elements of other actions are not picked up.
    int exec = xml.Find(L"<Exec>");
    if (exec < 0) return false;
    int end = xml.Find(L"</Exec>", exec);
    if (end < 0) return false;
    command = Element(xml, L"Command", exec, end);
    arguments = Element(xml, L"Arguments", exec, end);
    return !command.IsEmpty();
}

struct TaskDetails
{
    bool enabled = true;
    CString program, command, description;
};

// Declared ahead because DetailsFromXml uses it before its definition.
void SetExec(TaskDetails& out, const CString& p, const CString& a);

// Everything the listing needs from the task's stored XML alone.
void DetailsFromXml(const CString& xml, TaskDetails& out)
{
    int settings = xml.Find(L"<Settings>"), settingsEnd = xml.Find(L"</Settings>");
    if (settings >= 0 && settingsEnd > settings)
    {
        CString enabled = Element(xml, L"Enabled", settings, settingsEnd);
        // A missing Enabled element gives an empty string, which is not "false", so the task stays
        // enabled by default.
        out.enabled = enabled.CompareNoCase(L"false") != 0;
    }
    int info = xml.Find(L"<RegistrationInfo>"), infoEnd = xml.Find(L"</RegistrationInfo>");
    if (info >= 0 && infoEnd > info) out.description = Element(xml, L"Description", info, infoEnd);
    CString p, a;
    if (ExecFromXml(xml, p, a)) SetExec(out, p, a);
}

void SetExec(TaskDetails& out, const CString& p, const CString& a)
{
    // The command joins path and arguments with a space. The path is quoted unless it already
    // holds a quote, so C:\Program Files\a.exe is passed on as "C:\Program Files\a.exe", one
    // string with its spaces.
    out.command = a.IsEmpty() ? p : p + L" " + a;
    CString quoted = p.Find(L'"') >= 0 ? p : CString(L"\"") + p + L"\"";
    out.program = ProgramFromCommand(quoted);
}

void ReadDetails(IRegisteredTask* task, const CString& storePath, TaskDetails& out)
{
    ComPtr<ITaskDefinition> def;
    if (FAILED(task->get_Definition(&def))) return;
    ComPtr<ITaskSettings> settings;
    VARIANT_BOOL enabled = VARIANT_TRUE;
    if (SUCCEEDED(def->get_Settings(&settings)) && SUCCEEDED(settings->get_Enabled(&enabled)))
        out.enabled = enabled != VARIANT_FALSE;
    ComPtr<IRegistrationInfo> info;
    Bstr description;
    if (SUCCEEDED(def->get_RegistrationInfo(&info)) && SUCCEEDED(info->get_Description(description.Out())))
        out.description = description.Text();
    ComPtr<IActionCollection> actions;
    LONG count = 0;
    // Only a failure to read the actions or their count falls back to the store XML; a readable
    // count of zero leaves command and program empty.
    if (FAILED(def->get_Actions(&actions)) || FAILED(actions->get_Count(&count)))
    {
        CString p, a;
        if (ExecFromXml(ReadStoreXml(storePath), p, a)) SetExec(out, p, a);
        return;
    }
    // Scheduler collections are 1-based; non-Exec actions and Exec actions with an empty path are
    // skipped, and the first usable one is the only one used.
    for (LONG i = 1; i <= count; ++i)
    {
        ComPtr<IAction> action;
        ComPtr<IExecAction> exec;
        if (FAILED(actions->get_Item(i, &action)) || FAILED(action.As(&exec))) continue;
        Bstr path, args;
        exec->get_Path(path.Out());
        exec->get_Arguments(args.Out());
        CString p = path.Text(), a = args.Text();
        if (p.IsEmpty()) continue;
        SetExec(out, p, a);
        return;
    }
}

// One folder's tasks: from the scheduler's collection, or, when the collection cannot be read,
// from its store, whose XML then also gives the details (no call to the scheduler per task).
bool ListFolder(ITaskFolder* folder, const CString& folderPath, bool details, const Emit& emit)
{
    // Returns emit's answer; false stops the whole walk, nested folders included.
    auto deliver = [&](const CString& name, IRegisteredTask* task) {
        RunItemRecord item;
        item.n[RunItemRecord::kKind] = kRunKindTask;
        item.n[RunItemRecord::kAdvice] = 0;
        item.n[kRecSource] = kSourceTask;
        item.n[kRecRoot] = 0;
        item.n[kRecView] = 0;
        item.s[kRecPlace] = folderPath;
        item.s[kRecEntry] = name;
        if (details)
        {
            TaskDetails d;
            // A null task means the folder was listed from the store, so all details come from the
            // task's XML file.
            if (task) ReadDetails(task, StorePath(folderPath, name), d);
            else DetailsFromXml(ReadStoreXml(StorePath(folderPath, name)), d);
            item.n[RunItemRecord::kState] = d.enabled ? 1 : 0;
            item.s[RunItemRecord::kName] = name;
            item.s[kRecCommand] = d.command;
            // A task without a description is described by its command.
            item.s[RunItemRecord::kDescription] = d.description.IsEmpty() ? d.command : d.description;
            SetProgram(item, d.program);
        }
        // Records are sealed with or without details, so SetState and Delete accept either kind.
        SealRecord(item);
        return emit(item);
    };
    ComPtr<IRegisteredTaskCollection> tasks;
    LONG count = 0;
    // TASK_ENUM_HIDDEN includes hidden tasks in the collection.
    if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, &tasks)) && SUCCEEDED(tasks->get_Count(&count)))
    {
        for (LONG i = 1; i <= count; ++i)
        {
            VARIANT index;
            VariantInit(&index);
            index.vt = VT_I4;
            index.lVal = i;
            ComPtr<IRegisteredTask> task;
            Bstr name;
            if (FAILED(tasks->get_Item(index, &task)) || FAILED(task->get_Name(name.Out()))) continue;
            if (!deliver(name.Text(), task.Get())) return false;
        }
    }
    else
    {
        WIN32_FIND_DATAW fd;
        // Store fallback: every file in the folder is a task; subfolders are skipped because
        // GetFolders below visits them.
        HANDLE find = FindFirstFileW(StorePath(folderPath, CString()) + L"\\*", &fd);
        if (find != INVALID_HANDLE_VALUE)
        {
            bool go = true;
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) go = deliver(CString(fd.cFileName), nullptr);
            } while (go && FindNextFileW(find, &fd));
            FindClose(find);
            if (!go) return false;
        }
    }
    ComPtr<ITaskFolderCollection> children;
    LONG childCount = 0;
    // A failure to read the subfolders still returns true: the tasks already delivered stand and
    // only a stopped emit yields false.
    if (FAILED(folder->GetFolders(0, &children)) || FAILED(children->get_Count(&childCount))) return true;
    for (LONG i = 1; i <= childCount; ++i)
    {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        ComPtr<ITaskFolder> child;
        Bstr path;
        if (FAILED(children->get_Item(index, &child)) || FAILED(child->get_Path(path.Out()))) continue;
        // Each child is listed under its own full path from get_Path, which becomes its records'
        // place and its store path.
        if (!ListFolder(child.Get(), path.Text(), details, emit)) return false;
    }
    return true;
}

// A task's name is one plain name inside its folder.
bool PlainTaskName(const CString& name) { return !name.IsEmpty() && name.FindOneOf(L"\\/") < 0; }

// On success also hands back the definition, which SetState edits and registers again.
bool ReadEnabled(ITaskFolder* folder, const CString& name, bool& enabled, ComPtr<ITaskDefinition>* definition)
{
    ComPtr<IRegisteredTask> task;
    Bstr b(name);
    if (FAILED(folder->GetTask(b, &task))) return false;
    ComPtr<ITaskDefinition> def;
    ComPtr<ITaskSettings> settings;
    VARIANT_BOOL value = VARIANT_TRUE;
    if (FAILED(task->get_Definition(&def)) || FAILED(def->get_Settings(&settings)) ||
        FAILED(settings->get_Enabled(&value)))
        return false;
    enabled = value != VARIANT_FALSE;
    if (definition) *definition = def;
    return true;
}

}  // namespace

bool TaskSource::List(bool details, const Emit& emit)
{
    CallCom com;
    ComPtr<ITaskService> service = Connect();
    if (!service) return true;
    ComPtr<ITaskFolder> root = OpenFolder(service.Get(), L"\\");
    // Returns true when the service or root folder cannot be opened, so listing nothing counts as
    // finished; only a stopped emit yields false.
    return !root || ListFolder(root.Get(), L"\\", details, emit);
}

void TaskSource::Watch(ChangeWatch& watch) const
{
    // The scheduler keeps every task as a file of its store and every task folder as a folder
    // there: a task made or removed anywhere changes a name below the store. A 32-bit process would
    // be shown another folder under the same name, so it watches nothing.
    BOOL bWow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &bWow64) && bWow64) return;
    // One recursive watch on the store's root covers every task folder.
    watch.AddFolder(StorePath(L"\\", CString()), true);
}

int TaskSource::SetState(int enable, const RunItemRecord& item)
{
    // Only a record sealed by this source with a plain name is acted on, so the entry cannot reach
    // outside its folder.
    if (!IsSealed(item, kSourceTask) || !PlainTaskName(item.s[kRecEntry])) return 0;
    CallCom com;
    ComPtr<ITaskService> service = Connect();
    ComPtr<ITaskFolder> folder = service ? OpenFolder(service.Get(), item.s[kRecPlace]) : nullptr;
    if (!folder) return 0;
    bool enabled = false;
    ComPtr<ITaskDefinition> def;
    if (!ReadEnabled(folder.Get(), item.s[kRecEntry], enabled, &def)) return 0;
    bool want = enable != 0;
    if (enabled == want) return 0;  // the record no longer describes the task
    ComPtr<ITaskSettings> settings;
    if (FAILED(def->get_Settings(&settings)) || FAILED(settings->put_Enabled(want ? VARIANT_TRUE : VARIANT_FALSE)))
        return 0;
    ComPtr<IPrincipal> principal;
    // The task's own logon type is kept so that registering it again does not change how it runs;
    // interactive token is used only when the principal cannot be read.
    TASK_LOGON_TYPE logon = TASK_LOGON_INTERACTIVE_TOKEN;
    if (SUCCEEDED(def->get_Principal(&principal))) principal->get_LogonType(&logon);
    VARIANT empty;
    VariantInit(&empty);
    ComPtr<IRegisteredTask> registered;
    Bstr name(item.s[kRecEntry]);
    // TASK_UPDATE replaces the existing task's definition; empty user and password leave the
    // account as registered.
    if (FAILED(folder->RegisterTaskDefinition(name, def.Get(), TASK_UPDATE, empty, empty, logon, empty, &registered)))
        return 0;
    bool now = !want;
    // Success means the scheduler now reports the requested state.
    return ReadEnabled(folder.Get(), item.s[kRecEntry], now, nullptr) && now == want ? 1 : 0;
}

int TaskSource::Delete(const RunItemRecord& item)
{
    if (!IsSealed(item, kSourceTask) || !PlainTaskName(item.s[kRecEntry])) return 0;
    CallCom com;
    ComPtr<ITaskService> service = Connect();
    ComPtr<ITaskFolder> folder = service ? OpenFolder(service.Get(), item.s[kRecPlace]) : nullptr;
    if (!folder) return 0;
    Bstr name(item.s[kRecEntry]);
    ComPtr<IRegisteredTask> task;
    // A task that does not exist gives 0 without any delete.
    if (FAILED(folder->GetTask(name, &task))) return 0;
    task.Reset();
    if (FAILED(folder->DeleteTask(name, 0))) return 0;
    // Success is confirmed by the task no longer being found.
    return FAILED(folder->GetTask(name, &task)) ? 1 : 0;
}

}  // namespace mvopt
