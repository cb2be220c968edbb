/*
 * Implements the harness for the leak-repair engine DLL. A callback and a log record everything
 * the engine sends, under a lock, so test threads can wait on them. A lookup made once per process
 * finds the DLL's two exports, which Task uses to get and free tasks. Registry helpers create,
 * write, read and then delete per-test keys under HKCU. Other helpers build the engine's inputs:
 * packages made of a stub executable plus a trailer, their SHA-256 in hex, and UTF-8 patch lists.
 * Every wait is bounded, and WaitForJobEnd queues a scan behind a running job to find where that
 * job's notes end.
 */
#include "LeakFixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Waits.h"
#include "standins/REVizi/Sha256.h"

namespace leaktest {

// The event is auto-reset and starts unsignalled, so each SetEvent wakes at most one pending
// WaitFor pass.
RecordingCallback::RecordingCallback() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

int RecordingCallback::OnMessage(int type, void* data)
{
    // Calls are still recorded after Close(); they are only counted as late.
    if (closed_) InterlockedIncrement(&late_);
    callers_.Note();  // before the note shows: a test that saw the note finds its thread noted
    // A null payload is counted and acknowledged with 1 but never recorded, so it cannot satisfy
    // any wait.
    if (!data)
    {
        InterlockedIncrement(&null_);
        return 1;
    }
    // The hook runs before the note is pushed, so no waiter can see this note until the hook
    // returns.
    if (beforeNote) beforeNote(type);
    Note note;
    note.type = type;
    // Copies a fixed kLeakRepairPayloadSize bytes whatever the type, so the Note accessors can
    // reinterpret the copy after the engine's buffer is gone.
    std::memcpy(note.data, data, sizeof note.data);
    note.tick = GetTickCount();
    {
        CriticalSectionLock hold(lock_);
        notes_.push_back(note);
    }
    // Signals only after the push and after the lock is released, so a woken waiter always finds
    // the new note.
    SetEvent(event_.Get());
    // The pause comes after the signal, so waiters see the progress note while the engine's thread
    // is still held here.
    if (type == kLeakDownloadProgress && progressPauseMs) Sleep(progressPauseMs);
    return 1;
}

// Checks the predicate under the lock, then sleeps on the event. Because the sleep is capped at
// 100 ms, a signal already consumed by another waiter costs at most one slice.
bool RecordingCallback::WaitFor(const std::function<bool(const std::vector<Note>&)>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (true)
    {
        {
            CriticalSectionLock hold(lock_);
            if (done(notes_)) return true;
        }
        // Unsigned DWORD subtraction stays correct when GetTickCount wraps.
        DWORD spent = GetTickCount() - start;
        if (spent >= ms) return false;
        // Example: with ms = 250 and 180 ms spent, the wait is 70 ms; with 20 ms spent, it is
        // capped at 100 ms.
        WaitForSingleObject(event_.Get(), ms - spent < 100 ? ms - spent : 100);
    }
}

// Builds a text such as "notes: 3:7@1234" followed by indented log lines. Progress notes are left
// out, since a large copy would flood the text.
std::string Describe(const std::vector<Note>& notes, const std::vector<std::string>& logLines)
{
    std::string out = "notes:";
    for (const Note& n : notes)
        if (n.type != kLeakDownloadProgress)
            out += " " + std::to_string(n.type) + ":" + std::to_string(n.Id()) + "@" + std::to_string(n.tick);
    out += "\nlog:";
    for (const std::string& line : logLines) out += "\n  " + line;
    return out;
}

// Counts matching notes from the start of the recording, so notes recorded before the call also
// count towards `count`.
bool RecordingCallback::WaitForType(int type, size_t count, DWORD ms)
{
    return WaitFor(
        [&](const std::vector<Note>& notes) {
            size_t n = 0;
            for (const Note& note : notes) n += note.type == type ? 1 : 0;
            return n >= count;
        },
        ms);
}

std::vector<Note> RecordingCallback::Notes()
{
    CriticalSectionLock hold(lock_);
    return notes_;
}

size_t RecordingCallback::Count()
{
    CriticalSectionLock hold(lock_);
    return notes_.size();
}

// The closed check comes before formatting, so a late call is counted even if it formats nothing.
void RecordingLog::Log(int level, const char* format, ...)
{
    if (closed_) InterlockedIncrement(&late_);
    // vsnprintf cuts longer output to 4095 characters plus its terminator.
    char line[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CriticalSectionLock hold(lock_);
    // Stores the line as "<level> <text>", so a warning at level 2 reads "2 patch entry …", the
    // form the list tests search for.
    lines_.push_back(std::to_string(level) + " " + line);
    // The unformatted format string is kept as well, so AnyFormatWithWideS can check the
    // specifiers themselves rather than their output.
    formats_.push_back(format ? format : "");
}

std::vector<std::string> RecordingLog::Lines()
{
    CriticalSectionLock hold(lock_);
    return lines_;
}

std::string RecordingLog::Text()
{
    std::string text;
    for (const std::string& line : Lines())
        text += "\n  " + line;
    return text;
}

bool RecordingLog::Contains(const std::string& text)
{
    CriticalSectionLock hold(lock_);
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Looks only at the stored format strings, for the wide-string specifiers %S and %ls.
bool RecordingLog::AnyFormatWithWideS()
{
    CriticalSectionLock hold(lock_);
    for (const std::string& f : formats_)
        if (f.find("%S") != std::string::npos || f.find("%ls") != std::string::npos) return true;
    return false;
}

Engine& Engine::Get()
{
    // The lambda runs once, on first use. If the DLL fails to load, both pointers stay null and
    // every Task holds a null task.
    static Engine engine = [] {
        Engine e;
        HMODULE module = LoadLibraryW(L"REVizi.dll");  // stays loaded for the test process
        if (module)
        {
            e.get = reinterpret_cast<PFN_GetLeakRepairTask>(
                reinterpret_cast<void*>(GetProcAddress(module, "GetLeakRepairTask")));
            e.free = reinterpret_cast<PFN_FreeLeakRepairTask>(
                reinterpret_cast<void*>(GetProcAddress(module, "FreeLeakRepairTask")));
        }
        return e;
    }();
    return engine;
}

int Task::Init(const std::wstring& list, const std::wstring& temp, ILeakRepairCallback* cb, ILog* log)
{
    LeakRepairInitBlock block;
    std::memset(&block, 0, sizeof block);
    // The block is zeroed and at most size-1 characters are copied, so the last element stays
    // zero: each path ends in a terminator, and longer paths are cut.
    wcsncpy(block.rulePath, list.c_str(), ARRAYSIZE(block.rulePath) - 1);
    wcsncpy(block.tempFolder, temp.c_str(), ARRAYSIZE(block.tempFolder) - 1);
    block.callback = cb;
    block.log = log;
    // Returns 0 when no task could be obtained.
    return task_ ? task_->Init(&block) : 0;
}

namespace {

// Scoped registry handle, closed on destruction. Get() returns null whenever the open or create
// failed, and callers check for that.
class Key
{
public:
    // With `create` set, missing keys along the path are made; otherwise the key must already
    // exist.
    Key(HKEY root, const std::wstring& path, bool create)
    {
        LONG rc = create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                         : RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key_);
        if (rc != ERROR_SUCCESS) key_ = nullptr;
    }
    ~Key()
    {
        if (key_) RegCloseKey(key_);
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

const wchar_t kStubKey[] = L"Software\\MVSoft\\REViziStub";

}  // namespace

TestKey::TestKey()
{
    static LONG counter = 0;
    // The process id plus a shared counter keeps keys apart across processes and threads; for
    // example, the second key in process 4242 ends "…\\4242_2".
    path_ = L"Software\\MVSoft\\REViziTest\\" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(InterlockedIncrement(&counter));
    // Created and closed at once; each later helper reopens the key by its path.
    Key create(HKEY_CURRENT_USER, path_, true);
}

TestKey::~TestKey()
{
    // The subtree goes first because RegDeleteKeyW cannot remove a key that still has subkeys.
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    // The parent goes too once the last test key is gone.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\MVSoft\\REViziTest");
    // These parent deletes fail while other keys remain under them, so they remove only empty
    // parents.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\MVSoft");
}

// Opening with create and then closing leaves an empty subkey behind.
void TestKey::CreateSub(const std::wstring& sub) const { Key k(HKEY_CURRENT_USER, path_ + L"\\" + sub, true); }

void TestKey::SetDword(const std::wstring& sub, const std::wstring& name, DWORD value) const
{
    // An empty `sub` means the test key itself; a missing subkey is created.
    Key k(HKEY_CURRENT_USER, sub.empty() ? path_ : path_ + L"\\" + sub, true);
    RegSetValueExW(k.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void TestKey::SetRawString(const std::wstring& sub, const std::wstring& name, const std::wstring& text,
                           bool withNul) const
{
    Key k(HKEY_CURRENT_USER, sub.empty() ? path_ : path_ + L"\\" + sub, true);
    // The system adds a NUL that directly follows the counted bytes, so a value stored without one
    // must not be followed by one in memory either.
    std::wstring buffer = text + (withNul ? L"" : L"X");
    // For "ab" without NUL, the buffer is "abX" and 4 bytes are stored, so the stored data is
    // followed by 'X' rather than a terminator. With NUL, 6 bytes are stored, taking the
    // terminator from c_str().
    DWORD bytes = DWORD((text.size() + (withNul ? 1 : 0)) * sizeof(wchar_t));
    RegSetValueExW(k.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(buffer.c_str()), bytes);
}

bool TestKey::ReadDword(const std::wstring& sub, const std::wstring& name, DWORD* value) const
{
    Key k(HKEY_CURRENT_USER, sub.empty() ? path_ : path_ + L"\\" + sub, false);
    if (!k.Get()) return false;
    // The buffer is limited to 4 bytes, so a larger value makes the query fail. Data of another
    // type is rejected by the type check.
    DWORD type = 0, size = sizeof *value;
    return RegQueryValueExW(k.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
}

// Records whether the key existed and the value at the start. Read gives 0 when the key or the
// value is absent.
RunCountGuard::RunCountGuard()
{
    Key k(HKEY_CURRENT_USER, kStubKey, false);
    existed_ = k.Get() != nullptr;
    start_ = Read();
}

RunCountGuard::~RunCountGuard()
{
    // The key did not exist before the test, so it is removed rather than restored.
    if (!existed_)
    {
        RegDeleteKeyW(HKEY_CURRENT_USER, kStubKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\MVSoft");  // only when nothing else is in it
        return;
    }
    // Writes back the starting count, creating the key again if it was deleted meanwhile.
    Key k(HKEY_CURRENT_USER, kStubKey, true);
    RegSetValueExW(k.Get(), L"RunCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&start_), sizeof start_);
}

DWORD RunCountGuard::Read()
{
    Key k(HKEY_CURRENT_USER, kStubKey, false);
    DWORD value = 0, type = 0, size = sizeof value;
    if (!k.Get() || RegQueryValueExW(k.Get(), L"RunCount", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                        ERROR_SUCCESS)
        return 0;
    return value;
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    // The trailing backslash is kept, so callers append a bare file name. A path with no backslash
    // yields an empty string (npos + 1 wraps to 0).
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

// Returns the exact bytes written, so tests can hash and size them. The result is empty if the
// stub cannot be read or the write is short.
std::string WritePackage(const std::wstring& path, const PatchTrailer& trailer, size_t padding)
{
    std::string bytes = mt_test::ReadFileBytes(ProgramFolder() + L"patchstub.exe");
    if (bytes.empty()) return bytes;
    bytes.append(padding, '\0');
    bytes += trailer.Serialize();
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!file.IsValid() || !WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return std::string();
    return bytes;
}

std::string Sha256Hex(const std::string& bytes)
{
    mt_test::TempDir dir;
    std::wstring path = dir.File(L"hash.bin");
    {
        // Share mode 0 locks the file, so this handle is closed by its scope before the file is
        // reopened for reading.
        CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    BYTE digest[32];
    ULONGLONG read = 0;
    // ~0ull sets no limit, so the whole file is hashed.
    if (!Sha256::OfFile(file.Get(), ~0ull, digest, &read)) return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Lowercase, high nibble first: a byte of 171 becomes "ab".
    for (BYTE b : digest)
    {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

std::wstring FileUrl(const std::wstring& path)
{
    std::wstring url = L"file:///";
    for (wchar_t c : path) url.push_back(c == L'\\' ? L'/' : c);
    return url;
}

namespace {

// Widens byte by byte, which is correct only for ASCII input such as the hex digest.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    // The second call is skipped when the size query gives 0, so an empty string never reaches
    // &s[0].
    if (n) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

}  // namespace

std::wstring PatchAttrs(INT32 id, const std::string& package, const std::wstring& source, const std::wstring& extra)
{
    // kb repeats the id. size and sha256 are taken from the package bytes themselves, so a list
    // built from them matches the package on disk.
    return L"id=\"" + std::to_wstring(id) + L"\" kb=\"" + std::to_wstring(id) + L"\" title=\"补丁" +
           std::to_wstring(id) + L"\" summary=\"s\" severity=\"4\" size=\"" + std::to_wstring(package.size()) +
           L"\" sha256=\"" + Widen(Sha256Hex(package)) + L"\" source=\"" + source + L"\" " + extra;
}

std::wstring ValueRule(const TestKey& key, const std::wstring& value, const std::wstring& extra)
{
    // The rule points at a value under this test's own key. By default, extra is data="1".
    return L"<rule scheme=\"regvalue\" root=\"HKCU\" key=\"" + key.Path() + L"\" value=\"" + value + L"\" " + extra +
           L"/>";
}

void WriteList(const std::wstring& path, const std::vector<ListEntry>& entries, const std::wstring& base)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<patchlist";
    if (!base.empty()) xml += L" base=\"" + base + L"\"";
    xml += L">\r\n";
    // Attributes and rules are inserted verbatim, without XML escaping. ListEntry::id is not
    // written.
    for (const ListEntry& e : entries) xml += L"  <patch " + e.attrs + L">" + e.rule + L"</patch>\r\n";
    xml += L"</patchlist>\r\n";
    // The declaration says utf-8, so the wide text is encoded to match.
    std::string bytes = Utf8(xml);
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW found;
    // `folder` must end with a backslash, since "*" is appended directly. Subfolders are listed
    // along with files.
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) out.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return out;
}

bool WaitForJobEnd(Task& task, RecordingCallback& callback, std::vector<Note>* notes)
{
    size_t before = 0;
    // Scan keeps being refused while the job is still running. `before` is read right before each
    // attempt, so it holds the count from the attempt that was accepted.
    if (!WaitUntil(
            [&] {
                before = callback.Count();
                return task->Scan(-1) != 0;
            },
            mt_test::kHangMs))
        return false;
    // The scan's type 0 comes after `before` (the job's own, if it was a scan, came earlier), and
    // only after every note of the job: a scan's end may still be on its way when the next is taken.
    std::vector<Note> all;
    size_t end = before;
    if (!callback.WaitFor(
            [&](const std::vector<Note>& sofar) {
                // `end` is left at the first scan total at or after `before`. The notes from that
                // index on belong to the scan, and the resize below drops them.
                for (end = before; end < sofar.size(); ++end)
                    if (sofar[end].type == kLeakScanTotal) return true;
                return false;
            },
            mt_test::kHangMs))
        return false;
    all = callback.Notes();
    all.resize(end);
    *notes = std::move(all);
    return true;
}

bool WaitUntil(const std::function<bool()>& done, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!done())
    {
        // Polls every 50 ms; the wrap-safe subtraction bounds the total wait by `ms`.
        if (GetTickCount() - start >= ms) return false;
        Sleep(50);
    }
    return true;
}

}  // namespace leaktest
