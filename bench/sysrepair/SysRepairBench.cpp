// Scan speed of the system-repair engine. Fills the prefix with 40 add-ons, 180 Explorer handlers
// over 30 modules, 240 links and 1,000 rules of each type (all removed again at the end), then
// times the five category scans against a bare enumeration of the same key trees in the same
// views and a "*.lnk" walk of the same folders. One warm-up, then the median of eleven rounds, each
// round running every work in turn; the fastest and slowest round of both sides are printed beside
// the medians, and the warm-up scan too: the process's first, which alone reads the rule database
// and opens every link (links are old on a user's machine: the seeding is left to settle before it,
// so that the scans after it keep their link targets). Beside them, one scan's worth of each kind of
// call the scans make beyond the walk, timed the same way, shows where the rest of the time goes.
//   sysrepair_bench.exe
//   sysrepair_bench.exe dump <file>   after the same settling and one scan of each category, one
//                                     more of each, every item's fields written to <file> (UTF-8),
//                                     to compare two builds' results
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RepairTestSupport.h"
#include "platform/HandleOwners.h"
#include "sysrepair/DataBase.h"
#include "sysrepair/FileTrust.h"
#include "sysrepair/FileTrustChecker.h"
#include "sysrepair/LinkTargetCache.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RuleDbKey.h"
#include "sysrepair/ShortcutReader.h"
#include "sysrepair/SysRepair.h"
#include "bench/BenchResult.h"

namespace {

constexpr int kAddons = 40;
constexpr int kHandlers = 180;
constexpr int kModules = 30;
constexpr int kLinkFolders = 8;
constexpr int kLinksPerFolder = 30;
constexpr int kRulesPerType = 1000;
constexpr int kRounds = 11;

const std::wstring kClasses = L"Software\\Classes\\CLSID\\";
const std::wstring kHelperObjects = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
const std::wstring kContextMenus = L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\";

std::wstring Guid(int group, int number)
{
    wchar_t text[64];
    swprintf(text, 64, L"{6D745254-BE%02X-4000-8000-%012X}", group, number);
    return text;
}

std::wstring SpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
    return path;
}

// A key or folder that the seeding or the platform creates on first use when it is not there yet
// (the parent of the add-on keys; Wine's catalogue folder, made by the first trust check): taken out
// again when it was not there before and is left empty.
class CreatedOnFirstUse
{
public:
    CreatedOnFirstUse(HKEY root, std::wstring key) : m_root(root),
                                                     m_path(std::move(key)),
                                                     m_existed(Exists()) {}
    explicit CreatedOnFirstUse(std::wstring folder) : m_path(std::move(folder)),
                                                      m_existed(Exists()) {}
    ~CreatedOnFirstUse()
    {
        if (m_existed)
            return;
        // Neither call removes a key with subkeys or a folder with files.
        if (m_root)
            RegDeleteKeyExW(m_root, m_path.c_str(), KEY_WOW64_64KEY, 0);
        else
            RemoveDirectoryW(m_path.c_str());
    }
    CreatedOnFirstUse(const CreatedOnFirstUse&) = delete;
    CreatedOnFirstUse& operator=(const CreatedOnFirstUse&) = delete;

private:
    bool Exists() const
    {
        if (!m_root)
            return GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES;
        RegKey key;
        return key.Open(m_root, m_path.c_str(), KEY_READ) == ERROR_SUCCESS;
    }

    HKEY m_root = nullptr;
    std::wstring m_path;
    bool m_existed;
};

std::wstring CatalogueFolder()
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\catroot\\{127d0a1d-4ef2-11d1-8608-00c04fc295ee}";
}

// Everything the scans will find, made in the prefix and removed with this object.
class BenchPrefix
{
public:
    BenchPrefix()
    {
        menuBuilderOff.SetString(L"");
        for (int i = 0; i < kModules; ++i)
        {
            std::wstring module = modules.File(L"module" + std::to_wstring(i) + L".dll");
            CopyFileW(ProgramFile(i % 2 ? L"sysrepair_notice_en.dll" : L"sysrepair_notice_cn.dll").c_str(),
                      module.c_str(), FALSE);
            modulePaths.push_back(module);
        }
        for (int i = 0; i < kAddons; ++i)
        {
            std::wstring clsid = Guid(1, i);
            AddClass(clsid, L"Bench add-on " + std::to_wstring(i), modulePaths[i % kModules]);
            keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, kHelperObjects + clsid));
        }
        for (int i = 0; i < kHandlers; ++i)
        {
            std::wstring clsid = Guid(2, i);
            AddClass(clsid, L"Bench handler " + std::to_wstring(i), modulePaths[i % kModules]);
            keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, kContextMenus + L"MtBench" + std::to_wstring(i)));
            keys.back()->SetString(nullptr, clsid);
        }
        menu = std::make_unique<TempFolder>(SpecialFolder(CSIDL_STARTMENU), L"MtBench");
        for (int folder = 0; folder < kLinkFolders; ++folder)
        {
            std::wstring sub = menu->File(L"group" + std::to_wstring(folder));
            CreateDirectoryW(sub.c_str(), nullptr);
            for (int i = 0; i < kLinksPerFolder; ++i)
            {
                std::wstring target = i % 2 ? modulePaths[i % kModules] : modules.File(L"gone" + std::to_wstring(i) + L".exe");
                links.push_back(sub + L"\\link" + std::to_wstring(i) + L".lnk");
                targets.push_back(target);
                MakeLink(links.back(), target);
            }
        }
        std::vector<RuleRow> rows;
        texts.reserve(2 * kRulesPerType);
        for (int i = 0; i < 2 * kRulesPerType; ++i)
            texts.push_back("http://www.rule" + std::to_string(i) + ".example" + std::to_string(i % 7) + ".com/");
        for (int i = 0; i < 2 * kRulesPerType; ++i)
            rows.push_back({1 + i % 2, texts[i].c_str()});
        MakeRuleDb(modules.File(L"rpr.bin"), kDefaultRuleDbKey, rows);
        settings.ruleDbPath = ToAnsi(modules.File(L"rpr.bin"));
    }

    // Every link saved starts the platform's menu builder, one process per link, and those went on
    // running through the timed rounds, taking the processor and the server from both sides. Turned
    // off for the processes started while the seeding lives; taken out last.
    ValueGuard menuBuilderOff{HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", L"winemenubuilder.exe"};
    // Before the keys: they go first.
    CreatedOnFirstUse helperObjects{HKEY_LOCAL_MACHINE, kHelperObjects.substr(0, kHelperObjects.size() - 1)};
    CreatedOnFirstUse catalogue{CatalogueFolder()};
    TempFolder modules;
    std::vector<std::wstring> modulePaths;
    std::vector<std::wstring> links;
    std::vector<std::wstring> targets;
    std::vector<std::unique_ptr<TestKey>> keys;
    std::unique_ptr<TempFolder> menu;
    std::vector<std::string> texts;
    SysRepairSettings settings;

private:
    void AddClass(const std::wstring& clsid, const std::wstring& name, const std::wstring& module)
    {
        keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, kClasses + clsid));
        keys.back()->SetString(nullptr, name);
        keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, kClasses + clsid + L"\\InprocServer32"));
        keys.back()->SetString(nullptr, module);
    }
};

// ---- The bare side: list the same trees and folders, read nothing else ----

std::size_t WalkTree(HKEY root, const std::wstring& path, bool recursive)
{
    RegKey key;
    if (key.Open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS)
        return 0;
    std::size_t count = 0;
    std::vector<std::wstring> subkeys;
    wchar_t name[256];
    for (DWORD index = 0;; ++index)
    {
        DWORD length = 256;
        if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.emplace_back(name, length);
        ++count;
    }
    std::vector<wchar_t> valueName(16384);
    std::vector<BYTE> data(4096);
    for (DWORD index = 0;; ++index)
    {
        DWORD nameLength = 16384;
        DWORD dataLength = static_cast<DWORD>(data.size());
        LONG status = RegEnumValueW(key.Get(), index, valueName.data(), &nameLength, nullptr, nullptr, data.data(), &dataLength);
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            break;
        ++count;
    }
    if (recursive)
    {
        for (const std::wstring& sub : subkeys)
            count += WalkTree(root, path + L"\\" + sub, true);
    }
    return count;
}

std::size_t WalkLinks(const std::wstring& folder, bool recursive)
{
    std::size_t count = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            if (recursive)
                count += WalkLinks(folder + L"\\" + name, true);
        }
        else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".lnk") == 0)
        {
            ++count;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

std::size_t BareEnumeration()
{
    static const wchar_t* const kTrees[] = {
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
        L"SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units",
        L"Software\\Microsoft\\Internet Explorer\\Extensions",
        L"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers",
        L"Software\\Classes\\Drive\\ShellEx\\ContextMenuHandlers",
        L"Software\\Classes\\*\\ShellEx\\PropertySheetHandlers",
        L"Software\\Classes\\Directory\\ShellEx\\ContextMenuHandlers",
        L"Software\\Classes\\Directory\\Shellex\\DragDropHandlers",
        L"Software\\Classes\\Directory\\Shellex\\PropertySheetHandlers",
        L"Software\\Classes\\Directory\\Shellex\\CopyHookHandlers",
        L"Software\\Classes\\Directory\\Background\\ShellEx\\ContextMenuHandlers",
        L"Software\\Classes\\Folder\\Shellex\\ColumnHandlers",
        L"Software\\Classes\\Folder\\ShellEx\\ContextMenuHandlers",
        L"Software\\Classes\\Folder\\ShellEx\\DragDropHandlers",
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellIconOverlayIdentifiers",
    };
    std::size_t count = 0;
    for (const wchar_t* tree : kTrees)
        count += WalkTree(HKEY_LOCAL_MACHINE, tree, true);
    count += WalkTree(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer\\Toolbar", false);
    count += WalkTree(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\MenuExt", true);
    count += WalkTree(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main", false);
    count += WalkTree(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer\\Main", false);
    for (const wchar_t* type : {L"exefile", L"scrfile", L"cmdfile", L"comfile", L"batfile"})
        count += WalkTree(HKEY_CLASSES_ROOT, std::wstring(type) + L"\\shell\\open\\command", false);
    count += WalkLinks(SpecialFolder(CSIDL_DESKTOPDIRECTORY), false);
    count += WalkLinks(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), false);
    count += WalkLinks(SpecialFolder(CSIDL_STARTMENU), true);
    count += WalkLinks(SpecialFolder(CSIDL_COMMON_STARTMENU), true);
    return count;
}

// The class key and InprocServer32 default values of every class the scans read.
void ReadClasses(int group, int count)
{
    for (int i = 0; i < count; ++i)
    {
        std::wstring path = L"CLSID\\" + Guid(group, i);
        RegKey classKey;
        RegKey server;
        wchar_t text[MAX_PATH];
        DWORD bytes = sizeof(text);
        if (classKey.Open(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ) == ERROR_SUCCESS)
        {
            RegQueryValueExW(classKey.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes);
            if (server.Open(classKey.Get(), L"InprocServer32", KEY_READ) == ERROR_SUCCESS)
            {
                bytes = sizeof(text);
                RegQueryValueExW(server.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes);
            }
        }
    }
}

double Milliseconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Timing
{
    double first;  // the warm-up: the first run in the process
    double median;
    double fastest;
    double slowest;
};

// Times of several works, run side by side: one warm-up each, then the works in turn in every
// round, so that a change of machine load falls on all of them alike.
std::vector<Timing> Medians(const std::vector<std::function<void()>>& works)
{
    std::vector<double> firsts;
    for (const auto& work : works)
        firsts.push_back(Milliseconds(work));
    std::vector<std::vector<double>> times(works.size());
    for (int round = 0; round < kRounds; ++round)
    {
        for (std::size_t i = 0; i < works.size(); ++i)
            times[i].push_back(Milliseconds(works[i]));
    }
    std::vector<Timing> medians;
    for (std::size_t i = 0; i < works.size(); ++i)
    {
        std::vector<double>& samples = times[i];
        std::sort(samples.begin(), samples.end());
        medians.push_back({firsts[i], samples[kRounds / 2], samples.front(), samples.back()});
    }
    return medians;
}

std::string Utf8(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// Writes one scan of each category on the seeding, one line per item with every field, the seeded
// folder's name (new in every run) replaced by a fixed one: two builds' files compare line by
// line. Before each category, before a bare walk after them and after that, a key named after it
// is asked for (it does not exist): a mark that shows in a trace of the server's requests where
// each part starts.
int DumpScans(const BenchPrefix& prefix, const wchar_t* path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> out(_wfopen(path, L"wb"), &std::fclose);
    if (!out)
        return 1;
    const std::wstring seeded = prefix.modules.Path();
    auto text = [&seeded](const wchar_t* field) {
        std::wstring value = field;
        for (std::size_t at = value.find(seeded); at != std::wstring::npos; at = value.find(seeded, at))
            value.replace(at, seeded.size(), L"<seeded>\\");
        return Utf8(value) + "|";
    };
    auto number = [](long long value) {
        return std::to_string(value) + "|";
    };
    std::size_t count = 0;
    for (int type = kRepairHomePage; type <= kRepairExplorer; ++type)
    {
        RegKey mark;
        mark.Open(HKEY_CURRENT_USER, (L"MtTraceMark\\category" + std::to_wstring(type)).c_str(), KEY_READ);
        SysRepairItemList list;
        ScanSysItems(list, type, prefix.settings);
        for (const SysRepairItem& item : list)
        {
            const RegistryRepairRecord& r = item.registry;
            const ShortcutRepairRecord& s = item.shortcut;
            const AssociationRepairRecord& a = item.association;
            std::string line = text(item.name) + text(item.category) + number(item.type) + number(item.advice) +
                               number(item.trust) + text(r.identifier) + text(r.reserved) + text(r.modulePath) +
                               text(r.displayName) + text(r.valueName) + text(r.valueData) + text(r.keyPath) +
                               number(r.kind) + number(r.is64) + number(r.attention) + number(r.noSettingsKey) +
                               number(r.modulePresent) + text(s.linkPath) + text(s.targetPath) +
                               number(s.targetPresent) + number(s.startMenu) + text(a.currentCommand) +
                               text(a.expectedCommand) + text(a.keyPath) + number(a.matches) + number(a.index) + "\n";
            std::fputs(line.c_str(), out.get());
        }
        count += list.size();
    }
    RegKey bareMark;
    bareMark.Open(HKEY_CURRENT_USER, L"MtTraceMark\\bare", KEY_READ);
    BareEnumeration();
    RegKey end;
    end.Open(HKEY_CURRENT_USER, L"MtTraceMark\\end", KEY_READ);
    std::printf("%zu items written\n", count);
    return 0;
}

// Waits until every seeded link is older than the link cache's settle time: a scan keeps only the
// targets of links that old, as a user's links are.
void SettleSeeding(const BenchPrefix& prefix)
{
    auto settled = [&prefix] {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const long long at = static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
        for (const std::wstring& link : prefix.links)
        {
            FILE_BASIC_INFO info = {};
            CKernelHandle file(CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
            const bool read = file.IsValid() && GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &info, sizeof(info));
            if (read && at - std::max(info.LastWriteTime.QuadPart, info.ChangeTime.QuadPart) <= LinkTargetCache::kDefaultSettleTime)
                return false;
        }
        return true;
    };
    while (!settled())
        Sleep(100);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::printf("preparing: %d add-ons, %d handlers over %d modules, %d links, %d rules per type\n", kAddons, kHandlers,
                kModules, kLinkFolders * kLinksPerFolder, kRulesPerType);
    BenchPrefix prefix;
    SettleSeeding(prefix);
    if (argc > 2 && std::wstring(argv[1]) == L"dump")
    {
        SysRepairItemList first;
        for (int type = kRepairHomePage; type <= kRepairExplorer; ++type)
            ScanSysItems(first, type, prefix.settings);
        return DumpScans(prefix, argv[2]);
    }

    std::size_t items = 0;
    std::size_t entries = 0;
    std::vector<std::function<void()>> works = {
        [&] {
            SysRepairItemList list;
            for (int type = kRepairHomePage; type <= kRepairExplorer; ++type)
                ScanSysItems(list, type, prefix.settings);
            items = list.size();
        },
        [&] { entries = BareEnumeration(); },
        [&] {
            DataBase database(std::string(), prefix.settings.ruleDbPath);
            RuleList type1, type2;
            database.LoadRules(type1, type2);
        },
    };
    for (int type = kRepairHomePage; type <= kRepairExplorer; ++type)
    {
        works.push_back([&prefix, type] {
            SysRepairItemList list;
            ScanSysItems(list, type, prefix.settings);
        });
    }
    // One scan's worth of each call kind: every module's notice, the signature test of the modules
    // that have one (the Chinese copies), every link's target and its presence, every class.
    struct CallKind
    {
        const char* name;
        std::function<void()> work;
    };
    const std::vector<CallKind> kinds = {
        {"legal notices", [&] {
             for (const std::wstring& module : prefix.modulePaths) GetFileLegalNotice(module.c_str());
         }},
        {"signature tests", [&] {
             FileTrustChecker checker;
             for (int i = 0; i < kModules; i += 2) checker.IsSigned(prefix.modulePaths[i].c_str());
         }},
        {"link target reads", [&] {
             ShortcutReader reader;
             wchar_t target[MAX_PATH];
             for (const std::wstring& link : prefix.links) reader.ReadTarget(link.c_str(), target, MAX_PATH);
         }},
        {"target presence", [&] {
             for (const std::wstring& target : prefix.targets) GetFileAttributesW(target.c_str());
         }},
        {"class key reads", [&] {
             ReadClasses(1, kAddons);
             ReadClasses(2, kHandlers);
         }},
    };
    for (const CallKind& kind : kinds)
        works.push_back(kind.work);
    std::vector<Timing> medians = Medians(works);
    const double scan = medians[0].median;
    const double bare = medians[1].median;
    const double ruleOpen = medians[2].median;

    std::printf("five ScanSysItems calls:   %8.1f ms  (%zu items; rounds %.1f to %.1f ms)\n", scan, items,
                medians[0].fastest, medians[0].slowest);
    const char* const names[] = {"home page", "browser", "shortcuts", "associations", "explorer"};
    for (int type = kRepairHomePage; type <= kRepairExplorer; ++type)
        std::printf("  %-23s %8.1f ms\n", names[type], medians[3 + type].median);
    std::printf("one scan's worth of each call kind:\n");
    for (std::size_t i = 0; i < kinds.size(); ++i)
        std::printf("  %-23s %8.1f ms\n", kinds[i].name, medians[8 + i].median);
    std::printf("bare keys and *.lnk walk:  %8.1f ms  (%zu entries; rounds %.1f to %.1f ms)\n", bare, entries,
                medians[1].fastest, medians[1].slowest);
    std::printf("ratio scan / bare:         %8.2f  (target at most 3)\n", bare > 0 ? scan / bare : 0.0);
    bench::ResultAtMost("sysrepair_bench", "five category scans / bare key and link walk", bare > 0 ? scan / bare : -1, 3);
    // The rules are kept per process once read: only a process's first scan (or one after the file
    // changed) opens the database. That first scan, printed beside the median so that the median is
    // not taken for what a user's first scan costs.
    std::printf("first scan of the process: %8.1f ms  (cold: it also opens rpr.bin and every link; %.2f x the bare median)\n",
                medians[0].first, bare > 0 ? medians[0].first / bare : 0.0);
    std::printf("rpr.bin open and read:     %8.1f ms  (a fixed key-derivation cost, paid by the first scan only)\n",
                ruleOpen);
    return 0;
}
