/*
 * Builds, in its constructor, the conditions a check-up should find: junk folders listed in a rule
 * file, Run values, dangling shortcuts, patch packages with their lists, a cleared home-page lock
 * record and one changed optimiser setting. Each owner that puts a seed back is kept as a member,
 * so member destruction undoes the seeding in reverse declaration order, and the destructor body
 * only removes the XML files written into the program folder. Every seeding step runs even after
 * an earlier one fails; Fail keeps only the first failure, which the caller reads afterwards. The
 * counting methods read the live state of the seeds after a repair.
 */
#include "CheckupSeed.h"

namespace checkup_e2e {

namespace {

// Lock record whose values SeedHomePage deletes under a RegistryGuard.
const wchar_t kLockKey[] = L"Software\\MVSoft\\BrowserLock";
// Junk item i is written with id 9001 + i, so three items get 9001, 9002 and 9003.
const int kFirstJunkItem = 9001;
// Patch i gets id 7300001 + i and the registry value name "KB7300001", "KB7300002" and so on.
const INT32 kFirstPatch = 7300001;
// Each junk file holds this many 'j' bytes.
const DWORD kJunkFileBytes = 4096;

// Every setting the optimiser may write during a repair, put back afterwards.
const struct
{
    HKEY root;
    const wchar_t* key;
    const wchar_t* value;
} kOptimiserSettings[] = {
    {HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"MenuShowDelay"},
    {HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"AutoEndTasks"},
    {HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WaitToKillAppTimeout"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control", L"WaitToKillServiceTimeout"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
     L"DisablePagingExecutive"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"DefaultTTL"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"Tcp1323Opts"},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", L"MaxConnectionsPerServer"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisableLastAccessUpdate"},
    {HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"NtfsDisable8dot3NameCreation"},
};

// The first call measures the output and the second fills it; empty input or a failed conversion
// gives an empty string.
std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// CREATE_ALWAYS truncates an existing file, so SeedPatches uses this to overwrite a package in
// place; true only when every byte was written.
bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(h);
    return ok;
}

// The size passed excludes the last wide character, so the buffer stays terminated. A missing
// value, a different type or text over 255 characters all give an empty string, the same as an
// empty value.
std::wstring ReadText(HKEY root, const wchar_t* key, const wchar_t* value)
{
    wchar_t buffer[256] = {};
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
        return std::wstring();
    return buffer;
}

}  // namespace

// SettingStillSeeded compares this value with kSeededSetting; it is also the first entry of
// kOptimiserSettings, which SeedSetting changes.
const wchar_t CheckupSeed::kSettingKey[] = L"Control Panel\\Desktop";
const wchar_t CheckupSeed::kSettingValue[] = L"MenuShowDelay";
const wchar_t CheckupSeed::kSeededSetting[] = L"550";

// programFolder is joined without a separator, so it must end in a backslash.
std::wstring RulePath(const std::wstring& programFolder) { return programFolder + L"mvclean.xml"; }
std::wstring PatchListPath(const std::wstring& programFolder) { return programFolder + L"REVizi_X64.xml"; }

// Whether the key existed is taken here, before any seeding, so the destructor removes only a key
// that was absent at that time.
CreatedKeyCleanup::CreatedKeyCleanup(HKEY root, const std::wstring& parent, const std::wstring& leaf)
    : m_root(root),
      m_parent(parent),
      m_leaf(leaf),
      m_existed(KeyExists(root, parent + L"\\" + leaf))
{
}

CreatedKeyCleanup::~CreatedKeyCleanup()
{
    if (m_existed)
        return;
    // RegDeleteTreeW removes the values and subkeys but leaves the key itself; RegDeleteKeyW then
    // removes the emptied key.
    const std::wstring path = m_parent + L"\\" + m_leaf;
    RegDeleteTreeW(m_root, path.c_str());
    RegDeleteKeyW(m_root, path.c_str());
    RegDeleteKeyW(m_root, m_parent.c_str());  // fails while anything is left in it
}

// SeedJunk relies on m_dir, which is declared and built before these steps run. Each step records
// its first failure and carries on, so all seeds are attempted.
CheckupSeed::CheckupSeed(const std::wstring& programFolder, const SeedCounts& counts)
    : m_program(programFolder),
      m_counts(counts)
{
    SeedJunk();
    SeedRunValues();
    SeedShortcuts();
    SeedPatches();
    SeedHomePage();
    SeedSetting();
}

// Members go in reverse order: settings, lock record, patch keys and packages, links, Run values,
// then the folder with the junk.
CheckupSeed::~CheckupSeed()
{
    // Runs before the members are destroyed; the program's "temp" folder made in SeedPatches is
    // not removed here.
    DeleteFileW(RulePath(m_program).c_str());
    DeleteFileW(PatchListPath(m_program).c_str());
    DeleteFileW((m_program + L"REVizi_X86.xml").c_str());
}

// Later failures are ignored so Failure reports the first step that went wrong.
void CheckupSeed::Fail(const std::wstring& what)
{
    if (m_failure.empty())
        m_failure = what;
}

// Folders junk0 to junkN-1 are made for junkItems + emptyJunkItems items, but files go only into
// the first junkItems folders, round robin: with 2 items and 4 files, f0 and f2 land in junk0 and
// f1 and f3 in junk1, while junk2 stays empty. The first heldJunkFiles files are also kept open.
void CheckupSeed::SeedJunk()
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean version=\"1\">\n"
                       L"  <category id=\"1\" title=\"系统垃圾\"/>\n";
    const int items = m_counts.junkItems + m_counts.emptyJunkItems;
    const std::string content(kJunkFileBytes, 'j');
    for (int i = 0; i < items; ++i)
    {
        std::wstring folder = m_dir.Path() + L"junk" + std::to_wstring(i);
        if (!CreateDirectoryW(folder.c_str(), nullptr))
            Fail(L"junk folder " + folder);
        // The folder path is put into the attribute as it stands, without XML escaping.
        xml += L"  <item id=\"" + std::to_wstring(kFirstJunkItem + i) + L"\" category=\"1\" name=\"垃圾项" +
               std::to_wstring(i) + L"\"><folder path=\"" + folder + L"\"/></item>\n";
    }
    // The junkItems check keeps the modulo below from dividing by zero.
    for (int f = 0; m_counts.junkItems > 0 && f < m_counts.junkFiles; ++f)
    {
        std::wstring file = m_dir.Path() + L"junk" + std::to_wstring(f % m_counts.junkItems) + L"\\f" +
                            std::to_wstring(f) + L".tmp";
        if (!WriteBytes(file, content))
            Fail(L"junk file " + file);
        // Recorded even when the write failed, so JunkFilesLeft counts only what exists on disk.
        m_junkFiles.push_back(file);
        if (f >= m_counts.heldJunkFiles)
            continue;
        // Shared for reading only: the clean cannot delete it while the handle lives.
        m_heldJunk.emplace_back(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                            nullptr));
        if (!m_heldJunk.back().IsValid())
            Fail(L"held junk file " + file);
    }
    // The closing tag is added only after every item, and the whole text is stored as UTF-8.
    if (!WriteBytes(RulePath(m_program), Utf8(xml + L"</mvclean>\n")))
        Fail(L"mvclean.xml");
}

void CheckupSeed::SeedRunValues()
{
    // Where the optimiser keeps what it disabled.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        m_engineKeys.push_back(std::make_unique<CreatedKeyCleanup>(root, L"Software\\MVSoft", L"MVOptimize"));
    if (m_counts.machineRunValuesStay)
    {
        // The key the optimiser moves a disabled HKLM value to exists and takes no values.
        const wchar_t kMachineDisabled[] = L"Software\\MVSoft\\MVOptimize\\DisabledRun";
        HKEY hKey = nullptr;
        // Created only so the key exists before DeniedValues is applied; a failure here is
        // reported through DeniedValues' Ok.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineDisabled, 0, nullptr, 0, KEY_READ, nullptr, &hKey, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(hKey);
        m_deniedMachineKey = std::make_unique<DeniedValues>(HKEY_LOCAL_MACHINE, kMachineDisabled);
        if (!m_deniedMachineKey->Ok())
            Fail(L"HKLM disabled Run key");
    }
    const CString program = WindowsPath(L"notepad.exe");
    for (int i = 0; i < m_counts.runValues; ++i)
    {
        CString name;
        name.Format(L"MtCheckupRun%d", i);
        CString command;
        // Each value gets its own switch, so every command line differs.
        command.Format(L"\"%s\" /mtcheckup%d", program.GetString(), i);
        // Odd indices go to HKLM: with three values, 0 and 2 go to HKCU and 1 to HKLM, matching
        // MachineRunValues' 3 / 2 = 1.
        HKEY root = i % 2 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        m_runValues.push_back(std::make_unique<RunValueSeed>(root, 0, name, command));
        if (!m_runValues.back()->InRunKey())
            Fail(L"Run value " + std::wstring(name.GetString()));
    }
}

void CheckupSeed::SeedShortcuts()
{
    for (int i = 0; i < m_counts.shortcuts; ++i)
    {
        // The process id in the name keeps runs sharing the common desktop from colliding; the
        // target lies under "gone\", which is never created.
        std::wstring name = L"MtCheckup gone " + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(i) +
                            L".lnk";
        m_shortcuts.push_back(
            std::make_unique<DanglingShortcut>(name, m_dir.Path() + L"gone\\app" + std::to_wstring(i) + L".exe"));
        if (!m_shortcuts.back()->ok)
            Fail(L"shortcut " + name);
    }
    for (int i = 0; i < m_counts.lockedShortcuts; ++i)
    {
        std::wstring name = L"MtCheckup locked " + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(i) +
                            L".lnk";
        m_lockedShortcuts.push_back(std::make_unique<DanglingShortcut>(
            name, m_dir.Path() + L"gone\\locked" + std::to_wstring(i) + L".exe", true));
        if (!m_lockedShortcuts.back()->ok)
            Fail(L"read-only shortcut " + name);
    }
}

void CheckupSeed::SeedPatches()
{
    // The key comes first because each package's trailer names it.
    m_patchKey = std::make_unique<leaktest::TestKey>();
    m_installerRuns = std::make_unique<leaktest::RunCountGuard>();
    CreateDirectoryW((m_program + L"temp").c_str(), nullptr);
    std::wstring packages = m_dir.Path() + L"patches\\";
    CreateDirectoryW(packages.c_str(), nullptr);
    std::vector<leaktest::ListEntry> entries;
    for (int i = 0; i < m_counts.patches; ++i)
    {
        INT32 id = kFirstPatch + i;
        PatchTrailer marks;
        marks.key = m_patchKey->Full();
        marks.value = L"KB" + std::to_wstring(id);
        marks.data = L"1";
        std::wstring package = packages + L"p" + std::to_wstring(id) + L".exe";
        // An empty result means the package was not written.
        std::string bytes = leaktest::WritePackage(package, marks);
        if (bytes.empty())
            Fail(L"patch package " + package);
        // The list entry is built from the sound bytes, before any damage below.
        entries.push_back({id, leaktest::PatchAttrs(id, bytes, package), leaktest::ValueRule(*m_patchKey, marks.value)});
        m_patchIds.push_back(id);
        // The list keeps the sound package's hash; the package on disk no longer has it.
        if (i < m_counts.damagedPatches)
        {
            std::string damaged = bytes;
            // Inverts every bit of the middle byte: for a 1000-byte package, byte 500.
            damaged[damaged.size() / 2] = static_cast<char>(~damaged[damaged.size() / 2]);
            if (!WriteBytes(package, damaged))
                Fail(L"damaged patch package " + package);
        }
    }
    // The program picks the list by the machine's processor; both say the same.
    leaktest::WriteList(PatchListPath(m_program), entries);
    leaktest::WriteList(m_program + L"REVizi_X86.xml", entries);
}

void CheckupSeed::SeedHomePage()
{
    // The guard is taken before the values are deleted, so they are put back afterwards.
    m_lockRecord = std::make_unique<RegistryGuard>(HKEY_CURRENT_USER, kLockKey);
    for (const wchar_t* value : {L"MainPage", L"DefaultPageUrl"})
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kLockKey, value);
    // ReadText also returns empty on a read error, so this only fails when MainPage is still
    // readable with text.
    if (!ReadText(HKEY_CURRENT_USER, kLockKey, L"MainPage").empty())
        Fail(L"home-page lock record");
}

void CheckupSeed::SeedSetting()
{
    // A guard covers each of the ten settings, though only the first is changed here.
    for (const auto& setting : kOptimiserSettings)
        m_settings.push_back(std::make_unique<ValueGuard>(setting.root, setting.key, setting.value));
    // The front entry is MenuShowDelay under Control Panel\Desktop, the same value
    // SettingStillSeeded reads.
    m_settings.front()->SetString(kSeededSetting);
    if (!SettingStillSeeded())
        Fail(L"optimiser setting");
}

// A file counts as left when its attributes can still be read.
int CheckupSeed::JunkFilesLeft() const
{
    int left = 0;
    for (const std::wstring& file : m_junkFiles)
        left += GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
    return left;
}

int CheckupSeed::RunValuesStillStarting() const
{
    int left = 0;
    for (const auto& value : m_runValues)
        left += value->InRunKey() ? 1 : 0;
    return left;
}

int CheckupSeed::ShortcutsLeft(bool bLocked) const
{
    int left = 0;
    for (const auto& link : bLocked ? m_lockedShortcuts : m_shortcuts)
        left += link->Exists() ? 1 : 0;
    return left;
}

// A patch counts as installed when its "KB<id>" value in the patch key reads as DWORD 1, the data
// its package trailer names.
int CheckupSeed::PatchesInstalled() const
{
    int installed = 0;
    for (INT32 id : m_patchIds)
    {
        DWORD value = 0;
        installed += m_patchKey->ReadDword(L"", L"KB" + std::to_wstring(id), &value) && value == 1 ? 1 : 0;
    }
    return installed;
}

bool CheckupSeed::SettingStillSeeded() const
{
    return ReadText(HKEY_CURRENT_USER, kSettingKey, kSettingValue) == kSeededSetting;
}

}  // namespace checkup_e2e
