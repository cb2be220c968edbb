#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/HandleOwners.h"
#include "standins/ZIRoravUdere/FindHandle.h"

namespace trashtest {

Engine& Engine::Get()
{
    // A function-local static is built on the first call, in a thread-safe way, and lives until
    // the process exits, so the DLL is loaded only once.
    static Engine engine;
    return engine;
}

Engine::Engine()
{
    m_module = LoadLibraryW(L"ZIRoravUdere.dll");
    // If the DLL does not load, the function pointers are not assigned here.
    if (!m_module) return;
    get = reinterpret_cast<PFN_GetTrashCleanTask>(GetProcAddress(m_module, "GetTrashCleanTask"));
    free = reinterpret_cast<PFN_FreeTrashCleanTask>(GetProcAddress(m_module, "FreeTrashCleanTask"));
}

namespace {

// Checks each byte in [offset, end) of the raw record, so padding between fields counts as well.
bool ZeroFrom(const TrashCleanEventData& d, size_t offset, size_t end)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&d);
    for (size_t i = offset; i < end; ++i)
        if (p[i]) return false;
    return true;
}

// Bytes after the path's terminator, and the fields a type does not use, are zero.
bool Clean(int type, const TrashCleanEventData& d)
{
    // nul is the length of the path; a path that fills all kTrashPathChars with no terminator
    // makes the record dirty.
    size_t nul = 0;
    while (nul < kTrashPathChars && d.path[nul]) ++nul;
    if (nul == kTrashPathChars) return false;
    // The first byte after the terminator; every byte from there to the end of the struct must be
    // zero. For example, the path "ab" puts the end at offsetof(path) + 3 * sizeof(WCHAR).
    size_t pathEnd = offsetof(TrashCleanEventData, path) + (nul + 1) * sizeof(WCHAR);
    if (!ZeroFrom(d, pathEnd, sizeof d)) return false;
    // Only file-cleaned records may carry a path, and only clean-finished records may carry a
    // skipped count.
    if (type != kTrashFileCleaned && nul != 0) return false;
    if (type != kTrashCleanFinished && d.skippedCount != 0) return false;
    switch (type)
    {
    case kTrashScanFinished: return d.categoryId == 0 && d.itemId == 0 && d.sizeBytes == 0 && d.fileCount == 0;
    case kTrashFileCleaned: return d.fileCount == 0;
    case kTrashCleanFinished: return d.categoryId == 0 && d.itemId == 0;
    default: return true;
    }
}

}  // namespace

int RecordingCallback::OnMessage(int type, void* data)
{
    Event e;
    e.type = type;
    // The record is copied into the Event, so what is stored does not depend on the engine's
    // buffer after the call returns.
    std::memcpy(&e.data, data, sizeof e.data);
    e.thread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        // A dirty record is counted but still stored, so the tests see it either way.
        if (!Clean(type, e.data)) ++m_dirty;
        m_events.push_back(e);
    }
    // The notify and the hook both run after the lock is released, so a hook may call Events() or
    // the counters without deadlocking on the non-recursive mutex.
    m_changed.notify_all();
    if (hook) hook(e);
    return 1;
}

std::vector<Event> RecordingCallback::Events()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_events;
}

size_t RecordingCallback::Count()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_events.size();
}

int RecordingCallback::DirtyRecords()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_dirty;
}

bool RecordingCallback::WaitFor(const std::function<bool(const std::vector<Event>&)>& done, DWORD ms)
{
    std::unique_lock<std::mutex> hold(m_mutex);
    // The predicate is checked under the lock at the start, after each notify and after spurious
    // wakeups; the result is false only when the timeout passes with done still false.
    return m_changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return done(m_events); });
}

bool RecordingCallback::WaitForType(int type, int serial, DWORD ms)
{
    return WaitFor(
        [&](const std::vector<Event>& events) {
            for (const Event& e : events)
                if (e.type == type && (serial == 0 || e.data.runSerial == serial)) return true;
            return false;
        },
        ms);
}

std::vector<Event> RecordingCallback::OfType(int type, int serial)
{
    std::vector<Event> out;
    // Filters a copy taken from Events(), so the lock is not held while filtering.
    for (const Event& e : Events())
        if (e.type == type && (serial == 0 || e.data.runSerial == serial)) out.push_back(e);
    return out;
}

void RecordingLog::Log(int level, const char* format, ...)
{
    char buf[8192];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer output at 8191 characters and always adds the terminator.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(m_mutex);
    // Stored as "level|text"; CountLines matches on that prefix.
    m_lines.push_back(std::to_string(level) + "|" + buf);
}

std::vector<std::string> RecordingLog::Lines()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_lines;
}

int RecordingLog::CountLines(int level, std::initializer_list<std::string> fragments)
{
    int n = 0;
    std::string head = std::to_string(level) + "|";
    for (const std::string& line : Lines())
    {
        // The prefix includes the '|', so level 1 ("1|") does not match lines of level 12 ("12|").
        if (line.compare(0, head.size(), head) != 0) continue;
        bool all = true;
        for (const std::string& f : fragments)
            if (line.find(f) == std::string::npos) all = false;
        // A line counts only if it contains every fragment; an empty list counts every line of
        // that level.
        n += all;
    }
    return n;
}

Task::~Task()
{
    // The engine log is printed only when the current test has already failed, to help with
    // diagnosis.
    Free();
    if (::testing::Test::HasFailure())
        for (const std::string& line : log.Lines()) std::printf("  engine log %s\n", line.c_str());
}

int Task::ScanAndWait(const std::vector<INT32>& ids)
{
    // Stops any running scan first; returns 0 if the start fails or if the finished record does
    // not arrive within WaitForType's wait.
    task->StopScan();
    int serial = task->StartScan(int(ids.size()), ids.data());
    if (!serial || !callback.WaitForType(kTrashScanFinished, serial)) return 0;
    return serial;
}

int Task::CleanAndWait(const std::vector<INT32>& ids)
{
    task->StopClean();
    int serial = task->StartClean(int(ids.size()), ids.data());
    if (!serial || !callback.WaitForType(kTrashCleanFinished, serial)) return 0;
    return serial;
}

std::vector<Event> Task::EventsBeforeAFence()
{
    // A clean with no items serves as a marker: the result is every event recorded before this
    // run's finished record, or empty if the marker never finishes.
    int serial = task->StartClean(0, nullptr);
    if (!serial || !callback.WaitForType(kTrashCleanFinished, serial)) return {};
    std::vector<Event> events = callback.Events();
    auto fence = std::find_if(events.begin(), events.end(), [&](const Event& e) {
        return e.type == kTrashCleanFinished && e.data.runSerial == serial;
    });
    return std::vector<Event>(events.begin(), fence);
}

namespace {

std::wstring Escape(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
    {
        switch (c)
        {
        // Escapes the characters that would break a double-quoted XML attribute value.
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void Attr(std::wstring& out, const wchar_t* name, const wchar_t* value)
{
    // A null value leaves the attribute out, which is how the optional folder fields (masks,
    // minage, recursive) are left unset.
    if (!value) return;
    out += L" ";
    out += name;
    out += L"=\"" + Escape(value) + L"\"";
}

}  // namespace

const std::vector<CategorySpec>& DefaultCategories()
{
    static const std::vector<CategorySpec> categories = {{L"1", L"系统垃圾"}, {L"2", L"上网垃圾"}};
    return categories;
}

std::wstring WriteRules(const FixtureDir& dir, const std::vector<ItemSpec>& items,
                        const std::vector<CategorySpec>& categories)
{
    // The rules file lives inside the fixture folder, so it is removed with it; the returned path
    // is what Task::Init takes.
    std::wstring path = dir / L"mvclean.xml";
    WriteUtf8(path, RulesXml(categories, items));
    return path;
}

std::vector<INT32> ScannedIds(const std::vector<Event>& events)
{
    std::vector<INT32> ids;
    for (const Event& e : events)
        if (e.type == kTrashItemScanned) ids.push_back(e.data.itemId);
    return ids;
}

std::vector<std::wstring> CleanedPaths(const std::vector<Event>& events)
{
    std::vector<std::wstring> paths;
    for (const Event& e : events)
        if (e.type == kTrashFileCleaned) paths.push_back(e.data.path);
    return paths;
}

std::wstring RulesXml(const std::vector<CategorySpec>& categories, const std::vector<ItemSpec>& items)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean>\n";
    for (const CategorySpec& c : categories)
    {
        xml += L"  <category";
        Attr(xml, L"id", c.id.c_str());
        Attr(xml, L"title", c.title.c_str());
        xml += L"/>\n";
    }
    for (const ItemSpec& item : items)
    {
        xml += L"  <item";
        Attr(xml, L"id", item.id.c_str());
        Attr(xml, L"category", item.category.c_str());
        Attr(xml, L"name", item.name.c_str());
        xml += L">\n";
        for (const FolderSpec& f : item.folders)
        {
            xml += L"    <folder";
            Attr(xml, L"path", f.path.c_str());
            Attr(xml, L"masks", f.masks);
            Attr(xml, L"minage", f.minage);
            Attr(xml, L"recursive", f.recursive);
            xml += L"/>\n";
        }
        for (const std::wstring& e : item.excludes)
        {
            xml += L"    <exclude";
            Attr(xml, L"name", e.c_str());
            xml += L"/>\n";
        }
        xml += L"  </item>\n";
    }
    return xml + L"</mvclean>\n";
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file; empty bytes leave a zero-length file, and write
    // errors are not reported.
    CKernelHandle file(CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file.IsValid() && !bytes.empty()) WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

void WriteUtf8(const std::wstring& path, const std::wstring& text)
{
    // The first call only measures the UTF-8 byte count; the second fills the buffer of that size.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &bytes[0], n, nullptr, nullptr);
    WriteBytes(path, bytes);
}

std::wstring Long(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    return L"\\\\?\\" + path;
}

bool MakeDirs(const std::wstring& path)
{
    std::wstring p = path;
    while (!p.empty() && p.back() == L'\\') p.pop_back();
    DWORD a = GetFileAttributesW(Long(p).c_str());
    // An existing path counts as success only if it is a directory.
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = p.find_last_of(L'\\');
    // Creates the parent first. The slash > 2 check stops at a drive root: for "C:\a\b" the slash
    // is at 4 and the call recurses to "C:\a", whose slash at index 2 ends the recursion.
    if (slash != std::wstring::npos && slash > 2 && !MakeDirs(p.substr(0, slash))) return false;
    return CreateDirectoryW(Long(p).c_str(), nullptr) != FALSE;
}

bool MakeFile(const std::wstring& path, INT64 size, int ageDays, DWORD attributes)
{
    size_t slash = path.find_last_of(L'\\');
    // The result of creating the folder is ignored; if it failed, CreateFileW fails next and the
    // function returns false.
    if (slash != std::wstring::npos) MakeDirs(path.substr(0, slash));
    CKernelHandle file(CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file.IsValid()) return false;
    HANDLE h = file.Get();
    bool ok = true;
    // Sizes above 64 KiB are reached by moving the end of the file without writing data; smaller
    // sizes are written out as 'x' bytes.
    if (size > 65536)
    {
        LARGE_INTEGER end;
        end.QuadPart = size;
        ok = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    }
    else if (size > 0)
    {
        std::string bytes(size_t(size), 'x');
        DWORD written = 0;
        ok = WriteFile(h, bytes.data(), DWORD(size), &written, nullptr) && written == DWORD(size);
    }
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    // FILETIME counts 100-ns units, so a day is 86400 s * 10^7 = 864000000000; ageDays 3 moves the
    // time back three days.
    t.QuadPart -= ULONGLONG(ageDays) * 864000000000ULL;
    FILETIME when = {t.LowPart, t.HighPart};
    // Sets only the last-write time, leaving creation and access times as they are.
    ok = ok && SetFileTime(h, nullptr, nullptr, &when);
    file.Close();
    // Attributes are applied last, after the handle is closed, so a read-only flag does not get in
    // the way of the writes above.
    if (attributes) ok = ok && SetFileAttributesW(Long(path).c_str(), attributes);
    return ok;
}

void RemoveTree(const std::wstring& path)
{
    std::wstring dir = Long(path);
    WIN32_FIND_DATAW d;
    FindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &d));
    if (find.Valid())
    {
        do {
            std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = dir + L"\\" + name;
            // Real subdirectories are emptied recursively; directory reparse points are removed
            // without being followed, so the walk stays inside the tree.
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            {
                RemoveTree(child);
            }
            else if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                RemoveDirectoryW(child.c_str());
            }
            else
            {
                // Attributes are cleared first, so read-only fixture files can be deleted too.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find.Get(), &d));
    }
    // The folder itself is removed last, once its children are gone.
    RemoveDirectoryW(dir.c_str());
}

FixtureDir::FixtureDir()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static LONG counter = 0;
    wchar_t name[64];
    // The process id together with a shared counter gives each FixtureDir its own name, both
    // across processes and within one run.
    wsprintfW(name, L"mt_trash_%lu_%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
    m_path = std::wstring(base) + name;
    // Removes anything left under the same name before creating the folder empty.
    RemoveTree(m_path);
    MakeDirs(m_path);
}

FixtureDir::~FixtureDir() { RemoveTree(m_path); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void BareWalk(const std::wstring& root, INT64& files, INT64& bytes)
{
    WIN32_FIND_DATAW d;
    FindHandle find(FindFirstFileW(Long(root + L"\\*").c_str(), &d));
    if (!find.Valid()) return;
    do {
        std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        // Unlike RemoveTree, this walk also descends into directory reparse points.
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            BareWalk(root + L"\\" + name, files, bytes);
        }
        else
        {
            ++files;
            // Joins the high and low 32-bit halves of the size.
            bytes += INT64((UINT64(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
        }
    } while (FindNextFileW(find.Get(), &d));
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    // Keeps the trailing backslash: "C:\t\x.exe" gives "C:\t\".
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

}  // namespace trashtest
