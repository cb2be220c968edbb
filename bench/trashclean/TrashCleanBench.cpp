// Trash-clean engine benchmark. Builds 50,000 files in 2,000 folders over four categories with a
// rule file of its own, then, taking turns, three rounds each (the folder count per category and the
// round count may be given on the command line):
//   scan:  a bare recursive FindFirstFileW walk of the same folders summing sizes, and BleachBit's
//          preview of the same tree, against the engine's scan from StartScan to its type 1;
//   clean: on identical fresh trees made for each round, bare DeleteFileW of every file and
//          BleachBit's clean, against the engine's clean (after its own scan) from StartClean to its
//          type 6, the engine and DeleteFileW alternating by category and BleachBit's turn moving
//          among them from round to round; every tree is on the disk (the host's sync) before any
//          side deletes, and the disk settles again before each turn.
// BleachBit (the Debian package) runs natively when it is installed; its start-up, timed on empty
// folders right before each of its turns, is taken out of its times (the median of those timings).
// Prints every round, each side's median with its fastest and slowest round, the ratios of the
// medians (aims: scan <= 1.3x the walk and <= BleachBit's, clean <= 1.5x DeleteFileW and <=
// BleachBit's), a per-file breakdown of the checked delete the engine does, and that delete against
// plain DeleteFileW with both on four threads.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BleachBitRun.h"
#include "HostShell.h"
#include "bench/BenchResult.h"
#include "interfaces/TrashClean.h"

namespace {

const int kCategories = 4;
const int kFoldersPerCategory = 500;  // a smaller count may be given on the command line
const int kFilesPerFolder = 25;
const int kRounds = 3;  // another count may follow the folder count on the command line

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

std::wstring TempBase()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return std::wstring(base) + L"mt_trash_bench";
}

std::wstring CategoryRoot(const std::wstring& tree, int c) { return tree + L"\\cat" + std::to_wstring(c); }

std::vector<std::wstring> CategoryRoots(const std::wstring& tree)
{
    std::vector<std::wstring> roots;
    for (int c = 0; c < kCategories; ++c) roots.push_back(CategoryRoot(tree, c));
    return roots;
}

// The tree and the list of its files.
std::vector<std::wstring> MakeTree(const std::wstring& tree, int foldersPerCategory)
{
    std::vector<std::wstring> files;
    files.reserve(size_t(kCategories * foldersPerCategory * kFilesPerFolder));
    CreateDirectoryW(tree.c_str(), nullptr);
    char content[512];
    std::memset(content, 'j', sizeof content);
    for (int c = 0; c < kCategories; ++c)
    {
        std::wstring root = CategoryRoot(tree, c);
        CreateDirectoryW(root.c_str(), nullptr);
        for (int d = 0; d < foldersPerCategory; ++d)
        {
            std::wstring folder = root + L"\\d" + std::to_wstring(d);
            CreateDirectoryW(folder.c_str(), nullptr);
            for (int f = 0; f < kFilesPerFolder; ++f)
            {
                std::wstring path = folder + L"\\f" + std::to_wstring(f) + L".tmp";
                HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                DWORD written = 0;
                WriteFile(h, content, DWORD(1 + (f * 37 + d) % sizeof content), &written, nullptr);
                CloseHandle(h);
                files.push_back(path);
            }
        }
    }
    return files;
}

void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE)
    {
        do {
            std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = dir + L"\\" + name;
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
            else DeleteFileW(child.c_str());
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

void BareWalk(const std::wstring& dir, long long& files, long long& bytes)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (d.cFileName[0] == L'.' && (!d.cFileName[1] || (d.cFileName[1] == L'.' && !d.cFileName[2]))) continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            BareWalk(dir + L"\\" + d.cFileName, files, bytes);
        }
        else
        {
            ++files;
            bytes += (static_cast<long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
}

// Stands in for the program's queue: copies each record, as the queue does, and wakes the bench
// on the closing records.
class BenchCallback : public ITrashCleanCallback
{
public:
    BenchCallback() : m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~BenchCallback() { CloseHandle(m_done); }
    int OnMessage(int type, void* data) override
    {
        std::memcpy(&m_last, data, sizeof m_last);
        if (type == kTrashItemScanned) m_files += m_last.fileCount;
        if (type == kTrashScanFinished || type == kTrashCleanFinished)
        {
            m_closing = m_last;
            SetEvent(m_done);
        }
        return 1;
    }
    bool Wait() { return WaitForSingleObject(m_done, 600000) == WAIT_OBJECT_0; }
    long long m_files = 0;
    TrashCleanEventData m_closing = {};

private:
    HANDLE m_done;
    TrashCleanEventData m_last = {};
};

class NullLog : public ILog
{
public:
    void Log(int, const char*, ...) override {}
};

struct Engine
{
    PFN_GetTrashCleanTask get = nullptr;
    PFN_FreeTrashCleanTask free = nullptr;
};

void WriteRules(const std::wstring& path, const std::wstring& tree)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean>\n";
    const wchar_t* titles[] = {L"系统垃圾", L"上网垃圾", L"系统不常用的文件", L"游戏垃圾"};
    for (int c = 0; c < kCategories; ++c)
        xml += L"  <category id=\"" + std::to_wstring(c + 1) + L"\" title=\"" + titles[c] + L"\"/>\n";
    for (int c = 0; c < kCategories; ++c)
        xml += L"  <item id=\"" + std::to_wstring(101 + c) + L"\" category=\"" + std::to_wstring(c + 1) +
               L"\" name=\"项目" + std::to_wstring(c) + L"\">\n    <folder path=\"" + CategoryRoot(tree, c) +
               L"\" masks=\"*.tmp\"/>\n  </item>\n";
    xml += L"</mvclean>\n";
    int n = WideCharToMultiByte(CP_UTF8, 0, xml.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, xml.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), DWORD(n - 1), &written, nullptr);
    CloseHandle(h);
}

// One engine task over a tree's rule file, freed when it goes.
class EngineTask
{
public:
    EngineTask(const Engine& engine, const std::wstring& rules) : m_engine(engine),
                                                                  m_task(engine.get())
    {
        for (int c = 0; c < kCategories; ++c) m_ids.push_back(101 + c);
        m_ok = m_task && m_task->Init(rules.c_str(), &m_log, &m_callback);
    }
    ~EngineTask()
    {
        if (m_task) m_engine.free(m_task);
    }
    // From the start call to the closing record, in seconds; negative on failure.
    double Scan()
    {
        if (!m_ok) return -1;
        double t0 = Now();
        m_task->StartScan(int(m_ids.size()), m_ids.data());
        return m_callback.Wait() ? Now() - t0 : -1;
    }
    // Cleans one category's item.
    double Clean(int category)
    {
        if (!m_ok) return -1;
        double t0 = Now();
        INT32 id = 101 + category;
        m_task->StartClean(1, &id);
        if (!m_callback.Wait()) return -1;
        double took = Now() - t0;
        m_deleted += m_callback.m_closing.fileCount;
        return took;
    }
    long long ScannedFiles() const { return m_callback.m_files; }
    long long DeletedFiles() const { return m_deleted; }

private:
    const Engine& m_engine;
    ITrashCleanTask* m_task;
    BenchCallback m_callback;
    NullLog m_log;
    std::vector<INT32> m_ids;
    bool m_ok = false;
    long long m_deleted = 0;
};

// The engine's first look-up of the profiles folder makes Wine write that folder's default under
// CurrentVersion: taken out again when it was not there before, so the prefix stays as found.
class ProfilesDefault
{
public:
    ProfilesDefault() : m_existed(Read()) {}
    ~ProfilesDefault()
    {
        if (!m_existed) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, kValue);
    }
    ProfilesDefault(const ProfilesDefault&) = delete;
    ProfilesDefault& operator=(const ProfilesDefault&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion";
    static constexpr const wchar_t* kValue = L"Users";
    static bool Read()
    {
        return RegGetValueW(HKEY_LOCAL_MACHINE, kKey, kValue, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    bool m_existed;
};

// One side's times over the rounds: the median is what the ratios take, the fastest and the slowest
// round show how far the machine's load moved it.
struct Side
{
    std::vector<double> times;
    void Add(double t)
    {
        if (t >= 0) times.push_back(t);
    }
    double Median() const
    {
        std::vector<double> v(times);
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2]
                                             : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double Min() const { return times.empty() ? -1 : *std::min_element(times.begin(), times.end()); }
    double Max() const { return times.empty() ? -1 : *std::max_element(times.begin(), times.end()); }
    void Print(const char* name, const char* unit) const
    {
        if (times.empty())
        {
            std::printf("  %-30s no round ran\n", name);
            return;
        }
        const double m = Median();
        std::printf("  %-30s median %8.3f %s  (%zu rounds: %.3f to %.3f, spread %.0f%% of the median)\n", name, m,
                    unit, times.size(), Min(), Max(), m > 0 ? (Max() - Min()) / m * 100 : 0.0);
    }
};

// Opens `name` in the folder `folder` refers to for the delete, without following a link, as the
// engine does; nullptr when it cannot.
HANDLE OpenInFolder(HANDLE folder, std::wstring& name)
{
    UNICODE_STRING text;
    text.Buffer = &name[0];
    text.Length = text.MaximumLength = USHORT(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, 0x40, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    HANDLE file = nullptr;
    NTSTATUS status = NtCreateFile(&file, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, &attributes, &io,
                                   nullptr, 0, 0, 1 /* FILE_OPEN */, 0x40 | 0x00200000, nullptr, 0);
    return status < 0 ? nullptr : file;
}

HANDLE OpenFolder(const std::wstring& dir)
{
    return CreateFileW(dir.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The engine's checked delete, step by step and on one thread (the engine runs it on four), on
// every other folder of `tree`, interleaved with DeleteFileW on the others: the folder opened and
// resolved once, then per file an open by name relative to it, the resolve of the file, its
// disposition and the close.
void DeleteBreakdown(const std::wstring& tree, int folders)
{
    double folder = 0, open = 0, resolve = 0, mark = 0, close = 0, plain = 0;
    int checked = 0, plainDone = 0;
    for (int c = 0; c < kCategories; ++c)
    {
        for (int d = 0; d < folders; ++d)
        {
            std::wstring dir = L"\\\\?\\" + CategoryRoot(tree, c) + L"\\d" + std::to_wstring(d);
            if ((c * folders + d) % 2)
            {
                double t0 = Now();
                for (int f = 0; f < kFilesPerFolder; ++f)
                    plainDone += DeleteFileW((dir + L"\\f" + std::to_wstring(f) + L".tmp").c_str()) != FALSE;
                plain += Now() - t0;
                continue;
            }
            double t0 = Now();
            HANDLE h = OpenFolder(dir);
            wchar_t buffer[512];
            FILE_ATTRIBUTE_TAG_INFO tag = {};
            GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag);
            GetFinalPathNameByHandleW(h, buffer, 512, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            folder += Now() - t0;
            if (h == INVALID_HANDLE_VALUE) continue;
            for (int f = 0; f < kFilesPerFolder; ++f)
            {
                std::wstring name = L"f" + std::to_wstring(f) + L".tmp";
                double t1 = Now();
                HANDLE file = OpenInFolder(h, name);
                double t2 = Now();
                if (!file) continue;
                GetFinalPathNameByHandleW(file, buffer, 512, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
                double t3 = Now();
                FILE_DISPOSITION_INFO disposition = {TRUE};
                checked += SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
                double t4 = Now();
                CloseHandle(file);
                double t5 = Now();
                open += t2 - t1;
                resolve += t3 - t2;
                mark += t4 - t3;
                close += t5 - t4;
            }
            CloseHandle(h);
        }
    }
    double n = checked ? double(checked) : 1.0;
    std::printf("  checked delete, %d files, per file: folder %.1f us, open %.1f us, resolve %.1f us, "
                "disposition %.1f us, close %.1f us, total %.1f us\n",
                checked, folder / n * 1e6, open / n * 1e6, resolve / n * 1e6, mark / n * 1e6, close / n * 1e6,
                (folder + open + resolve + mark + close) / n * 1e6);
    std::printf("  DeleteFileW, %d files, per file: %.1f us\n", plainDone, plain / double(plainDone ? plainDone : 1) * 1e6);
}

// One folder's files deleted as one of the engine's threads does it: the folder opened and checked
// once, then each file opened by name relative to it, resolved, marked and closed. The files deleted.
int CheckedDeleteFolder(const std::wstring& dir)
{
    HANDLE folder = OpenFolder(dir);
    if (folder == INVALID_HANDLE_VALUE) return 0;
    wchar_t buffer[512];
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    int deleted = 0;
    if (GetFileInformationByHandleEx(folder, FileAttributeTagInfo, &tag, sizeof tag) &&
        GetFinalPathNameByHandleW(folder, buffer, 512, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS))
    {
        for (int f = 0; f < kFilesPerFolder; ++f)
        {
            std::wstring name = L"f" + std::to_wstring(f) + L".tmp";
            HANDLE file = OpenInFolder(folder, name);
            if (!file) continue;
            FILE_DISPOSITION_INFO disposition = {TRUE};
            if (GetFinalPathNameByHandleW(file, buffer, 512, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS))
                deleted += SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
            CloseHandle(file);
        }
    }
    CloseHandle(folder);
    return deleted;
}

int PlainDeleteFolder(const std::wstring& dir)
{
    int deleted = 0;
    for (int f = 0; f < kFilesPerFolder; ++f)
        deleted += DeleteFileW((dir + L"\\f" + std::to_wstring(f) + L".tmp").c_str()) != FALSE;
    return deleted;
}

// The checked delete against plain DeleteFileW, both on four threads as the engine runs, taking turns
// by chunks of ten folders of `tree`: the plain delete has neither the folder's check, nor the file's,
// nor the mark, so what it costs per file is Wine's own work for a delete (the server resolves the
// path it opens and unlinks the file at the close, one file at a time for every thread).
void ParallelDeletes(const std::wstring& tree, int folders)
{
    const int kThreads = 4, kChunk = 10;
    std::vector<std::wstring> dirs;
    for (int c = 0; c < kCategories; ++c)
        for (int d = 0; d < folders; ++d) dirs.push_back(L"\\\\?\\" + CategoryRoot(tree, c) + L"\\d" + std::to_wstring(d));
    double took[2] = {0, 0};
    std::atomic<int> done[2] = {{0}, {0}};
    for (size_t chunk = 0; chunk * kChunk < dirs.size(); ++chunk)
    {
        const int plain = int(chunk % 2);
        const size_t end = std::min(dirs.size(), (chunk + 1) * kChunk);
        std::atomic<size_t> next{chunk * kChunk};
        auto work = [&] {
            for (size_t i = next++; i < end; i = next++)
                done[plain] += plain ? PlainDeleteFolder(dirs[i]) : CheckedDeleteFolder(dirs[i]);
        };
        const double t0 = Now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(work);
        for (std::thread& thread : threads) thread.join();
        took[plain] += Now() - t0;
    }
    const double checked = took[0] / double(done[0] ? done[0].load() : 1) * 1e6;
    const double bare = took[1] / double(done[1] ? done[1].load() : 1) * 1e6;
    std::printf("  on four threads: checked delete, %d files, %.1f us per file; DeleteFileW, %d files, %.1f us per "
                "file; ratio %.2f\n",
                done[0].load(), checked, done[1].load(), bare, bare > 0 ? checked / bare : -1.0);
    bench::ResultInfo("trashclean_bench", "checked delete / DeleteFileW, both on four threads",
                      bare > 0 ? checked / bare : -1);
}

// Waits until what was written is on the disk (the host's sync), so the writes of a new tree neither
// go on during a timed side nor leave one tree cheaper to delete than another. Where no host shell
// runs, a pause stands in for it.
class DiskSettle
{
public:
    explicit DiskSettle(const std::wstring& scratch) : m_host(scratch) {}
    // Seconds it took; negative when only the pause ran.
    double Settle()
    {
        double took = m_host.Run("sync");
        if (took < 0) Sleep(2000);
        return took;
    }

private:
    HostShell m_host;
};

// BleachBit's side of one turn, as it ran (start-up included), and its start-up: the same run over
// empty folders right before it. Negative when it did not run.
double PeerTime(BleachBitRun& peer, bool clean, const std::wstring& tree, const std::wstring& emptyTree,
                double& startup, long long& files)
{
    long long none = 0;
    startup = peer.Run(clean, CategoryRoots(emptyTree), none);
    return startup < 0 ? -1 : peer.Run(clean, CategoryRoots(tree), files);
}

// BleachBit's times with its start-up taken out: the median of the start-ups timed beside them, since
// the load moves each one timing by more than the start-up itself changes.
Side WithoutStartUp(const Side& raw, const Side& startups)
{
    Side out;
    for (double t : raw.times) out.Add(std::max(0.0, t - startups.Median()));
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int folders = argc > 1 && _wtoi(argv[1]) > 0 ? _wtoi(argv[1]) : kFoldersPerCategory;
    const int rounds = argc > 2 && _wtoi(argv[2]) > 0 ? _wtoi(argv[2]) : kRounds;
    ProfilesDefault profiles;
    HMODULE module = LoadLibraryW(L"ZIRoravUdere.dll");
    Engine engine;
    if (module)
    {
        engine.get = reinterpret_cast<PFN_GetTrashCleanTask>(GetProcAddress(module, "GetTrashCleanTask"));
        engine.free = reinterpret_cast<PFN_FreeTrashCleanTask>(GetProcAddress(module, "FreeTrashCleanTask"));
    }
    if (!engine.get || !engine.free)
    {
        std::printf("ZIRoravUdere.dll not loadable\n");
        return 1;
    }
    std::wstring base = TempBase();
    RemoveTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    std::wstring scanTree = base + L"\\scan";
    double t0 = Now();
    std::vector<std::wstring> scanFiles = MakeTree(scanTree, folders);
    std::printf("tree: %zu files in %d folders over %d categories, made in %.2f s; %d rounds\n", scanFiles.size(),
                kCategories * folders, kCategories, Now() - t0, rounds);
    std::wstring scanRules = base + L"\\scan.xml";
    WriteRules(scanRules, scanTree);
    DiskSettle disk(base);
    disk.Settle();

    BleachBitRun peer(base);
    // BleachBit's start-up is timed on these, once before each of its turns.
    const std::wstring emptyTree = base + L"\\empty";
    bool withPeer = peer.Available();
    if (withPeer)
    {
        CreateDirectoryW(emptyTree.c_str(), nullptr);
        for (const std::wstring& root : CategoryRoots(emptyTree)) CreateDirectoryW(root.c_str(), nullptr);
        long long none = 0;
        withPeer = peer.Run(false, CategoryRoots(emptyTree), none) >= 0;
        std::printf(withPeer ? "BleachBit runs natively\n" : "BleachBit's side skipped: it did not run\n");
    }
    else
    {
        std::printf("BleachBit's side skipped: %s\n", peer.Why().c_str());
    }

    Side walks, scans, previewsRaw, previewStarts;
    for (int round = 0; round < rounds; ++round)
    {
        double walk = 0, scan = 0, preview = -1, startup = -1;
        long long files = 0, bytes = 0, previewed = -1;
        EngineTask task(engine, scanRules);
        // Three sides, each first in one round of three.
        for (int turn = 0; turn < 3; ++turn)
        {
            int side = (turn + round) % 3;
            if (side == 0)
            {
                double s = Now();
                for (int c = 0; c < kCategories; ++c) BareWalk(CategoryRoot(scanTree, c), files, bytes);
                walk = Now() - s;
            }
            else if (side == 1)
            {
                scan = task.Scan();
            }
            else if (withPeer)
            {
                preview = PeerTime(peer, false, scanTree, emptyTree, startup, previewed);
            }
        }
        std::printf("scan round %d: walk %.3f s (%lld files, %lld bytes), engine scan %.3f s (%lld files), "
                    "ratio %.2f",
                    round + 1, walk, files, bytes, scan, task.ScannedFiles(), scan / walk);
        if (withPeer)
            std::printf("; BleachBit preview %.3f s (%lld files) with its start-up of %.3f s", preview, previewed,
                        startup);
        std::printf("\n");
        walks.Add(walk);
        scans.Add(scan);
        previewsRaw.Add(preview);
        previewStarts.Add(startup);
    }
    RemoveTree(scanTree);

    Side deletes, cleans, peerCleansRaw, peerStarts;
    std::vector<std::pair<double, double>> pairs;  // the engine's clean and BleachBit's, of the same round
    for (int round = 0; round < rounds; ++round)
    {
        std::wstring bareTree = base + L"\\bare", engineTree = base + L"\\engine", peerTree = base + L"\\peer";
        double s = Now();
        std::vector<std::wstring> bareFiles = MakeTree(bareTree, folders);
        MakeTree(engineTree, folders);
        if (withPeer) MakeTree(peerTree, folders);
        double made = Now() - s;
        std::wstring rules = base + L"\\engine.xml";
        WriteRules(rules, engineTree);
        // The engine's own scan comes first and untimed against the deletion. Then every tree goes
        // to the disk before any side deletes: a file whose data is still only in memory is given
        // back many times faster than one already written, so a tree made a few seconds later than
        // another would be cheaper to delete, and old junk files are on the disk.
        EngineTask task(engine, rules);
        double scan = task.Scan();
        const double synced = disk.Settle();
        long long peerFiles = -1;
        double peerClean = -1, startup = -1;
        // The engine and DeleteFileW alternate category by category, so both meet the same state of
        // the disk; BleachBit's turn moves from before the first category in the first round to after
        // the last in the last, so no side always meets the quietest or the busiest moment of a round.
        // Each turn starts after the disk has settled again, so no side starts while what the one
        // before it changed is still being written.
        const int peerSlot = rounds > 1 ? round * kCategories / (rounds - 1) : 0;
        double bare = 0, clean = 0;
        int deleted = 0;
        const size_t perCategory = bareFiles.size() / kCategories;
        for (int c = 0; c <= kCategories; ++c)
        {
            if (withPeer && c == peerSlot)
            {
                disk.Settle();
                peerClean = PeerTime(peer, true, peerTree, emptyTree, startup, peerFiles);
            }
            if (c == kCategories) break;
            for (int side = 0; side < 2; ++side)
            {
                disk.Settle();
                if ((side == 0) == ((round + c) % 2 == 0))
                {
                    double d0 = Now();
                    for (size_t i = c * perCategory; i < (c + 1) * perCategory; ++i)
                        deleted += DeleteFileW(bareFiles[i].c_str()) != FALSE;
                    bare += Now() - d0;
                }
                else
                {
                    clean += task.Clean(c);
                }
            }
        }
        std::printf("clean round %d: trees made in %.2f s, written to the disk in %.2f s; engine scan %.3f s; bare "
                    "DeleteFileW %.3f s (%d files); engine clean %.3f s (%lld files); ratio %.2f",
                    round + 1, made, synced, scan, bare, deleted, clean, task.DeletedFiles(), clean / bare);
        if (withPeer)
        {
            std::printf("; BleachBit clean %.3f s (%lld files, turn %d of %d) with its start-up of %.3f s", peerClean,
                        peerFiles, peerSlot + 1, kCategories + 1, startup);
            if (peerClean >= 0) pairs.push_back({clean, peerClean});
        }
        std::printf("\n");
        deletes.Add(bare);
        cleans.Add(clean);
        peerCleansRaw.Add(peerClean);
        peerStarts.Add(startup);
        RemoveTree(bareTree);
        RemoveTree(engineTree);
        RemoveTree(peerTree);
    }

    std::printf("breakdown:\n");
    const int sampleFolders = 50;
    MakeTree(base + L"\\sample", sampleFolders);
    DeleteBreakdown(base + L"\\sample", sampleFolders);
    MakeTree(base + L"\\parallel", sampleFolders);
    disk.Settle();
    ParallelDeletes(base + L"\\parallel", sampleFolders);
    RemoveTree(base);

    const Side previews = WithoutStartUp(previewsRaw, previewStarts);
    const Side peerCleans = WithoutStartUp(peerCleansRaw, peerStarts);
    Side perRound;
    for (const auto& pair : pairs)
    {
        const double peerClean = std::max(0.0, pair.second - peerStarts.Median());
        if (peerClean > 0) perRound.Add(pair.first / peerClean);
    }
    std::printf("scan:\n");
    walks.Print("bare FindFirstFileW walk", "s");
    scans.Print("engine scan", "s");
    if (withPeer)
    {
        previews.Print("BleachBit preview (native)", "s");
        previewStarts.Print("  its start-up (median out)", "s");
    }
    std::printf("clean:\n");
    deletes.Print("bare DeleteFileW", "s");
    cleans.Print("engine clean", "s");
    if (withPeer)
    {
        peerCleans.Print("BleachBit clean (native)", "s");
        peerStarts.Print("  its start-up (median out)", "s");
        perRound.Print("engine / BleachBit, by round", "x");
    }

    double walk = walks.Median(), scan = scans.Median(), bare = deletes.Median(), clean = cleans.Median();
    std::printf("median scan: walk %.3f s, engine %.3f s, ratio %.2f (target <= 1.30)\n", walk, scan, scan / walk);
    std::printf("median clean: DeleteFileW %.3f s, engine %.3f s, ratio %.2f (target <= 1.50)\n", bare, clean,
                clean / bare);
    bench::ResultAtMost("trashclean_bench", "engine scan / bare FindFirstFileW walk", scan / walk, 1.3);
    bench::ResultAtMost("trashclean_bench", "engine clean / bare DeleteFileW", clean / bare, 1.5);
    if (withPeer)
    {
        double preview = previews.Median(), peerClean = peerCleans.Median();
        std::printf("median BleachBit (native, start-up taken out): preview %.3f s, clean %.3f s\n", preview,
                    peerClean);
        std::printf("engine / BleachBit: scan %.2f, clean %.2f (target <= 1.00 each)\n",
                    preview > 0 ? scan / preview : -1.0, peerClean > 0 ? clean / peerClean : -1.0);
        bench::ResultAtMost("trashclean_bench", "engine scan / BleachBit preview (native)",
                            preview > 0 ? scan / preview : -1, 1.0);
        bench::ResultAtMost("trashclean_bench", "engine clean / BleachBit clean (native)",
                            peerClean > 0 ? clean / peerClean : -1, 1.0);
    }
    else
    {
        bench::Result("trashclean_bench", "engine against BleachBit", -1, "<= 1", false);
    }
    return 0;
}
