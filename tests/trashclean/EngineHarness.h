// What the trash-clean tests share: the engine DLL loaded by name, a task that is always freed, a
// callback that records every notification (and checks that each record arrives zero-filled beyond
// the fields of its type), a log that keeps its lines, rule files written from a few fields, and
// fixture files with sizes, ages and attributes.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/TrashClean.h"

namespace trashtest {

// The engine library, loaded once per test program.
class Engine
{
public:
    static Engine& Get();
    bool Loaded() const { return get && free; }
    PFN_GetTrashCleanTask get = nullptr;
    PFN_FreeTrashCleanTask free = nullptr;

private:
    Engine();
    HMODULE m_module = nullptr;  // kept for the life of the test program
};

// A fresh folder under the temp path, removed with everything in it (read-only and long-path
// files too) when the test ends.
class FixtureDir
{
public:
    FixtureDir();
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;
    // The folder, without a trailing backslash.
    const std::wstring& Path() const { return m_path; }
    std::wstring operator/(const std::wstring& relative) const { return m_path + L"\\" + relative; }

private:
    std::wstring m_path;
};

struct Event
{
    int type;
    TrashCleanEventData data;
    DWORD thread;
};

class RecordingCallback : public ITrashCleanCallback
{
public:
    int OnMessage(int type, void* data) override;

    std::vector<Event> Events();
    // Waits until `done` holds for the events so far; false after `ms`.
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done, DWORD ms = 60000);
    bool WaitForType(int type, int serial, DWORD ms = 60000);
    // Records of one type (and serial, when not 0).
    std::vector<Event> OfType(int type, int serial = 0);
    size_t Count();
    // Notifications whose record was not zero beyond the fields its type uses.
    int DirtyRecords();

    // Called on the engine's thread after each notification is recorded.
    std::function<void(const Event&)> hook;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    int m_dirty = 0;
};

class RecordingLog : public ILog
{
public:
    void Log(int level, const char* format, ...) override;
    std::vector<std::string> Lines();
    // Lines of `level` holding every one of the given narrow (CP936) fragments.
    int CountLines(int level, std::initializer_list<std::string> fragments);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;  // "level|text"
};

// An initialised task, freed when the holder goes.
class Task
{
public:
    Task() : task(Engine::Get().get ? Engine::Get().get() : nullptr) {}
    // A failed test shows what the engine logged.
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    void Free()
    {
        if (task) Engine::Get().free(task);
        task = nullptr;
    }
    bool Init(const std::wstring& rules) { return task && task->Init(rules.c_str(), &log, &callback) != 0; }
    // Starts a scan and waits for its type 1; returns the serial (0 when the scan never ended).
    int ScanAndWait(const std::vector<INT32>& ids);
    int CleanAndWait(const std::vector<INT32>& ids);
    // Queues an empty clean behind every job started so far and waits for its close. The task's one
    // thread runs its jobs in turn, so once that close is in, no record of an earlier job can still
    // come: returns the records before it (empty when the close never came).
    std::vector<Event> EventsBeforeAFence();

    ITrashCleanTask* task;
    RecordingLog log;
    RecordingCallback callback;
};

// Rule file fields; an empty optional field leaves the attribute out.
struct FolderSpec
{
    std::wstring path;
    const wchar_t* masks = nullptr;
    const wchar_t* minage = nullptr;
    const wchar_t* recursive = nullptr;
};

struct ItemSpec
{
    std::wstring id;
    std::wstring category;
    std::wstring name;
    std::vector<FolderSpec> folders;
    std::vector<std::wstring> excludes;
};

struct CategorySpec
{
    std::wstring id;
    std::wstring title;
};

// Categories 1 "系统垃圾" and 2 "上网垃圾".
const std::vector<CategorySpec>& DefaultCategories();
// Writes "mvclean.xml" into `dir` and returns its path.
std::wstring WriteRules(const FixtureDir& dir, const std::vector<ItemSpec>& items,
                        const std::vector<CategorySpec>& categories = DefaultCategories());
// Item ids of the type-3 records, in order.
std::vector<INT32> ScannedIds(const std::vector<Event>& events);
// Paths of the type-9 records.
std::vector<std::wstring> CleanedPaths(const std::vector<Event>& events);

std::wstring RulesXml(const std::vector<CategorySpec>& categories, const std::vector<ItemSpec>& items);
void WriteUtf8(const std::wstring& path, const std::wstring& text);
void WriteBytes(const std::wstring& path, const std::string& bytes);

// "\\?\" form, so fixture paths may pass MAX_PATH.
std::wstring Long(const std::wstring& path);
bool MakeDirs(const std::wstring& path);
// A file of `size` bytes written `ageDays` ago (by its last-write time) with `attributes`.
bool MakeFile(const std::wstring& path, INT64 size, int ageDays = 0, DWORD attributes = 0);
bool Exists(const std::wstring& path);
// Removes a folder tree; links to folders are removed, never entered.
void RemoveTree(const std::wstring& path);
// Files and bytes under `root` by a plain recursive walk.
void BareWalk(const std::wstring& root, INT64& files, INT64& bytes);
// The program folder (ending with a backslash).
std::wstring ProgramFolder();

}  // namespace trashtest
