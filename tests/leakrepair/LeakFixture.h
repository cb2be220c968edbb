// Test support for the leak-repair engine: the real REVizi.dll loaded by name, a recording
// callback and log, patch packages built from patchstub.exe, patch lists, and registry guards that
// keep every change inside the test's own keys.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CallerThreads.h"
#include "TempDir.h"
#include "interfaces/LeakRepair.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "standins/patchstub/PatchTrailer.h"

namespace leaktest {

// One notification as the engine delivered it.
struct Note
{
    int type;
    BYTE data[kLeakRepairPayloadSize];
    DWORD tick;
    INT32 Id() const { return *reinterpret_cast<const INT32*>(data); }
    const LeakRepairItem& Item() const { return *reinterpret_cast<const LeakRepairItem*>(data); }
    const LeakFailureData& Failure() const { return *reinterpret_cast<const LeakFailureData*>(data); }
    const LeakProgressData& Progress() const { return *reinterpret_cast<const LeakProgressData*>(data); }
};

// The notes as "type:id@tick" (progress notes left out) and the log's lines, for a failure message.
std::string Describe(const std::vector<Note>& notes, const std::vector<std::string>& logLines = {});

class RecordingCallback : public ILeakRepairCallback
{
public:
    RecordingCallback();
    int OnMessage(int type, void* data) override;

    // Waits until `done` holds for the notes so far; false after `ms`.
    bool WaitFor(const std::function<bool(const std::vector<Note>&)>& done, DWORD ms);
    bool WaitForType(int type, size_t count, DWORD ms);
    std::vector<Note> Notes();
    size_t Count();

    // True once every thread that has called OnMessage has ended: no further note can come from the
    // jobs that have reported so far. A task's thread waits between jobs until a stop catches one
    // running, or Uninit.
    bool CallersEnded() { return callers_.AllEnded(); }
    // How many threads have called OnMessage.
    size_t CallerCount() { return callers_.Count(); }
    // Waits (bounded only against a hang) until CallersEnded.
    bool WaitForCallersToEnd() { return callers_.WaitAllEnded(); }

    // Canary: calls arriving after Close() are counted as late.
    void Close() { closed_ = true; }
    LONG LateCalls() const { return late_; }
    LONG NullCalls() const { return null_; }
    // Pause per progress note, so a large copy takes long enough to be stopped halfway.
    DWORD progressPauseMs = 0;
    // Runs on the engine's thread for every note, before the note shows to the waits.
    std::function<void(int type)> beforeNote;

private:
    CriticalSection lock_;
    std::vector<Note> notes_;
    CKernelHandle event_;
    mt_test::CallerThreads callers_;
    volatile bool closed_ = false;
    volatile LONG late_ = 0;
    volatile LONG null_ = 0;
};

class RecordingLog : public ILog
{
public:
    void Log(int level, const char* format, ...) override;
    std::vector<std::string> Lines();
    // Every line so far, one to a line, for a failure's report.
    std::string Text();
    bool Contains(const std::string& text);
    bool AnyFormatWithWideS();
    void Close() { closed_ = true; }
    LONG LateCalls() const { return late_; }

private:
    CriticalSection lock_;
    std::vector<std::string> lines_;
    std::vector<std::string> formats_;
    volatile bool closed_ = false;
    volatile LONG late_ = 0;
};

// The DLL's two exports, looked up by their undecorated names.
struct Engine
{
    static Engine& Get();
    PFN_GetLeakRepairTask get = nullptr;
    PFN_FreeLeakRepairTask free = nullptr;
};

// A task freed on scope exit (Free stops and joins a running one).
class Task
{
public:
    Task() : task_(Engine::Get().get ? Engine::Get().get() : nullptr) {}
    ~Task() { Free(); }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ILeakRepairTask* operator->() const { return task_; }
    ILeakRepairTask* Raw() const { return task_; }
    void Free()
    {
        if (task_) Engine::Get().free(task_);
        task_ = nullptr;
    }
    int Init(const std::wstring& list, const std::wstring& temp, ILeakRepairCallback* cb, ILog* log);

private:
    ILeakRepairTask* task_;
};

// HKCU "Software\MVSoft\REViziTest\<unique>", removed with its subkeys on scope exit.
class TestKey
{
public:
    TestKey();
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
    const std::wstring& Path() const { return path_; }  // without the root
    std::wstring Full() const { return L"HKCU\\" + path_; }
    void SetDword(const std::wstring& sub, const std::wstring& name, DWORD value) const;
    // Raw bytes of a REG_SZ, so a value without its NUL can be stored.
    void SetRawString(const std::wstring& sub, const std::wstring& name, const std::wstring& text, bool withNul) const;
    void CreateSub(const std::wstring& sub) const;
    bool ReadDword(const std::wstring& sub, const std::wstring& name, DWORD* value) const;

private:
    std::wstring path_;
};

// Keeps the stand-in installer's RunCount as it was before the test.
class RunCountGuard
{
public:
    RunCountGuard();
    ~RunCountGuard();
    RunCountGuard(const RunCountGuard&) = delete;
    RunCountGuard& operator=(const RunCountGuard&) = delete;
    static DWORD Read();
    DWORD Added() const { return Read() - start_; }

private:
    bool existed_;
    DWORD start_;
};

// A package: patchstub.exe, `padding` zero bytes, then the trailer. Returns the bytes written.
std::string WritePackage(const std::wstring& path, const PatchTrailer& trailer, size_t padding = 0);
std::string Sha256Hex(const std::string& bytes);
std::wstring ProgramFolder();
std::wstring FileUrl(const std::wstring& path);

// A <patch> element; attributes are written as given.
struct ListEntry
{
    INT32 id = 0;
    std::wstring attrs;  // everything but the rule
    std::wstring rule;   // the whole <rule .../> element, or empty
};
void WriteList(const std::wstring& path, const std::vector<ListEntry>& entries, const std::wstring& base = L"");
std::wstring PatchAttrs(INT32 id, const std::string& package, const std::wstring& source, const std::wstring& extra = L"");
std::wstring ValueRule(const TestKey& key, const std::wstring& value, const std::wstring& extra = L"data=\"1\"");

// Waits (bounded only against a hang) until the task's job has sent its last note, and returns
// the notes up to there. The task takes a scan only once its job has nothing left to do but report
// its end, and runs it after, so that scan's type 0 follows every note of the job. Call it once the
// job has reported something.
bool WaitForJobEnd(Task& task, RecordingCallback& callback, std::vector<Note>* notes);

// Files left in a folder (names), "." and ".." excluded.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
bool WaitUntil(const std::function<bool()>& done, DWORD ms);

}  // namespace leaktest
