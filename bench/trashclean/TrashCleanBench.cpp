// Trash-clean engine benchmark. Builds 50,000 files in 2,000 folders over four categories with a
// rule file of its own, then, alternating sides, three times each:
//   scan:  a bare recursive FindFirstFileW walk of the same folders summing sizes, against the
//          engine's scan from StartScan to its type 1;
//   clean: on two identical fresh trees, bare DeleteFileW of every file, against the engine's clean
//          (after its own scan) from StartClean to its type 6, the sides alternating by category.
// Prints every round, the medians and their ratios (targets: scan <= 1.3x, clean <= 1.5x), and a
// per-file breakdown of the checked delete the engine does.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interfaces/TrashClean.h"

namespace {

const int kCategories = 4;
const int kFoldersPerCategory = 500;
const int kFilesPerFolder = 25;
const int kRounds = 3;

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

std::wstring TempBase() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return std::wstring(base) + L"mt_trash_bench";
}

std::wstring CategoryRoot(const std::wstring& tree, int c) { return tree + L"\\cat" + std::to_wstring(c); }

// The tree and the list of its files.
std::vector<std::wstring> MakeTree(const std::wstring& tree, int foldersPerCategory = kFoldersPerCategory) {
    std::vector<std::wstring> files;
    files.reserve(size_t(kCategories * foldersPerCategory * kFilesPerFolder));
    CreateDirectoryW(tree.c_str(), nullptr);
    char content[512];
    std::memset(content, 'j', sizeof content);
    for (int c = 0; c < kCategories; ++c) {
        std::wstring root = CategoryRoot(tree, c);
        CreateDirectoryW(root.c_str(), nullptr);
        for (int d = 0; d < foldersPerCategory; ++d) {
            std::wstring folder = root + L"\\d" + std::to_wstring(d);
            CreateDirectoryW(folder.c_str(), nullptr);
            for (int f = 0; f < kFilesPerFolder; ++f) {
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

void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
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

void BareWalk(const std::wstring& dir, long long& files, long long& bytes) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (d.cFileName[0] == L'.' && (!d.cFileName[1] || (d.cFileName[1] == L'.' && !d.cFileName[2]))) continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            BareWalk(dir + L"\\" + d.cFileName, files, bytes);
        } else {
            ++files;
            bytes += (static_cast<long long>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
}

// Stands in for the program's queue: copies each record, as the queue does, and wakes the bench
// on the closing records.
class BenchCallback : public ITrashCleanCallback {
public:
    BenchCallback() : m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~BenchCallback() { CloseHandle(m_done); }
    int OnMessage(int type, void* data) override {
        std::memcpy(&m_last, data, sizeof m_last);
        if (type == kTrashItemScanned) m_files += m_last.fileCount;
        if (type == kTrashScanFinished || type == kTrashCleanFinished) {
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

class NullLog : public ILog {
public:
    void Log(int, const char*, ...) override {}
};

struct Engine {
    PFN_GetTrashCleanTask get = nullptr;
    PFN_FreeTrashCleanTask free = nullptr;
};

void WriteRules(const std::wstring& path, const std::wstring& tree) {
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
class EngineTask {
public:
    EngineTask(const Engine& engine, const std::wstring& rules) : m_engine(engine), m_task(engine.get()) {
        for (int c = 0; c < kCategories; ++c) m_ids.push_back(101 + c);
        m_ok = m_task && m_task->Init(rules.c_str(), &m_log, &m_callback);
    }
    ~EngineTask() {
        if (m_task) m_engine.free(m_task);
    }
    // From the start call to the closing record, in seconds; negative on failure.
    double Scan() {
        if (!m_ok) return -1;
        double t0 = Now();
        m_task->StartScan(int(m_ids.size()), m_ids.data());
        return m_callback.Wait() ? Now() - t0 : -1;
    }
    // Cleans one category's item.
    double Clean(int category) {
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The engine's checked delete, step by step, on every other file of `files`, interleaved with
// DeleteFileW on the others.
void DeleteBreakdown(const std::vector<std::wstring>& files) {
    double open = 0, resolve = 0, mark = 0, close = 0, plain = 0;
    int checked = 0, plainDone = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i % 2) {
            double t0 = Now();
            plainDone += DeleteFileW(files[i].c_str()) != FALSE;
            plain += Now() - t0;
            continue;
        }
        std::wstring longPath = L"\\\\?\\" + files[i];
        double t0 = Now();
        HANDLE h = CreateFileW(longPath.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        double t1 = Now();
        if (h == INVALID_HANDLE_VALUE) continue;
        wchar_t buffer[512];
        GetFinalPathNameByHandleW(h, buffer, 512, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        double t2 = Now();
        FILE_DISPOSITION_INFO disposition = {TRUE};
        checked += SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
        double t3 = Now();
        CloseHandle(h);
        double t4 = Now();
        open += t1 - t0;
        resolve += t2 - t1;
        mark += t3 - t2;
        close += t4 - t3;
    }
    double n = checked ? double(checked) : 1.0;
    std::printf("  checked delete, %d files, per file: open %.1f us, resolve %.1f us, disposition %.1f us, "
                "close %.1f us, total %.1f us\n",
                checked, open / n * 1e6, resolve / n * 1e6, mark / n * 1e6, close / n * 1e6,
                (open + resolve + mark + close) / n * 1e6);
    std::printf("  DeleteFileW, %d files, per file: %.1f us\n", plainDone, plain / double(plainDone ? plainDone : 1) * 1e6);
}

}  // namespace

int wmain() {
    HMODULE module = LoadLibraryW(L"ZIRoravUdere.dll");
    Engine engine;
    if (module) {
        engine.get = reinterpret_cast<PFN_GetTrashCleanTask>(GetProcAddress(module, "GetTrashCleanTask"));
        engine.free = reinterpret_cast<PFN_FreeTrashCleanTask>(GetProcAddress(module, "FreeTrashCleanTask"));
    }
    if (!engine.get || !engine.free) {
        std::printf("ZIRoravUdere.dll not loadable\n");
        return 1;
    }
    std::wstring base = TempBase();
    RemoveTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    std::wstring scanTree = base + L"\\scan";
    double t0 = Now();
    std::vector<std::wstring> scanFiles = MakeTree(scanTree);
    std::printf("tree: %zu files in %d folders over %d categories, made in %.2f s\n", scanFiles.size(),
                kCategories * kFoldersPerCategory, kCategories, Now() - t0);
    std::wstring scanRules = base + L"\\scan.xml";
    WriteRules(scanRules, scanTree);

    std::vector<double> walks, scans;
    for (int round = 0; round < kRounds; ++round) {
        double walk = 0, scan = 0;
        long long files = 0, bytes = 0;
        EngineTask task(engine, scanRules);
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (round % 2 == 0)) {
                double s = Now();
                for (int c = 0; c < kCategories; ++c) BareWalk(CategoryRoot(scanTree, c), files, bytes);
                walk = Now() - s;
            } else {
                scan = task.Scan();
            }
        }
        std::printf("scan round %d: walk %.3f s (%lld files, %lld bytes), engine scan %.3f s (%lld files), "
                    "ratio %.2f\n",
                    round + 1, walk, files, bytes, scan, task.ScannedFiles(), scan / walk);
        walks.push_back(walk);
        scans.push_back(scan);
    }
    RemoveTree(scanTree);

    std::vector<double> deletes, cleans;
    for (int round = 0; round < kRounds; ++round) {
        std::wstring bareTree = base + L"\\bare", engineTree = base + L"\\engine";
        double s = Now();
        std::vector<std::wstring> bareFiles = MakeTree(bareTree);
        MakeTree(engineTree);
        double made = Now() - s;
        std::wstring rules = base + L"\\engine.xml";
        WriteRules(rules, engineTree);
        // The engine's own scan comes first and untimed against the deletion; then a pause lets the
        // writes of the two new trees settle before either side deletes.
        EngineTask task(engine, rules);
        double scan = task.Scan();
        Sleep(2000);
        // The sides alternate category by category, so both meet the same state of the disk.
        double bare = 0, clean = 0;
        int deleted = 0;
        const size_t perCategory = bareFiles.size() / kCategories;
        for (int c = 0; c < kCategories; ++c) {
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == ((round + c) % 2 == 0)) {
                    double d0 = Now();
                    for (size_t i = c * perCategory; i < (c + 1) * perCategory; ++i)
                        deleted += DeleteFileW(bareFiles[i].c_str()) != FALSE;
                    bare += Now() - d0;
                } else {
                    clean += task.Clean(c);
                }
            }
        }
        std::printf("clean round %d: trees made in %.2f s; engine scan %.3f s; bare DeleteFileW %.3f s (%d files); "
                    "engine clean %.3f s (%lld files); ratio %.2f\n",
                    round + 1, made, scan, bare, deleted, clean, task.DeletedFiles(), clean / bare);
        deletes.push_back(bare);
        cleans.push_back(clean);
        RemoveTree(bareTree);
        RemoveTree(engineTree);
    }

    std::printf("breakdown:\n");
    DeleteBreakdown(MakeTree(base + L"\\sample", 50));
    RemoveTree(base);

    double walk = Median(walks), scan = Median(scans), bare = Median(deletes), clean = Median(cleans);
    std::printf("median scan: walk %.3f s, engine %.3f s, ratio %.2f (target <= 1.30)\n", walk, scan, scan / walk);
    std::printf("median clean: DeleteFileW %.3f s, engine %.3f s, ratio %.2f (target <= 1.50)\n", bare, clean,
                clean / bare);
    return 0;
}
