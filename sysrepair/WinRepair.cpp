// The repair engine's registry lister, module verdicts and repairs.
#include "sysrepair/WinRepair.h"

#include <algorithm>
#include <cwctype>

#include "platform/HandleOwners.h"
#include "sysrepair/FileTrust.h"
#include "sysrepair/FileTrustChecker.h"
#include "sysrepair/FsRedirectionOff.h"
#include "sysrepair/ListRoom.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RepairFiles.h"
#include "sysrepair/RepairRegistry.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/ShortcutReader.h"
#include "sysrepair/Wow64.h"

namespace {

// Longest value name the registry allows, with its terminator.
constexpr DWORD kMaxValueNameChars = 16384;
// Longest key name the registry allows, with its terminator.
constexpr DWORD kMaxKeyNameChars = 256;

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

bool SameKey(HKEY first, HKEY second)
{
    std::wstring a = GetRegistryKeyName(first);
    return !a.empty() && lstrcmpiW(a.c_str(), GetRegistryKeyName(second).c_str()) == 0;
}

bool IsBareName(const std::wstring& path)
{
    return path.find_first_of(L"\\/:") == std::wstring::npos;
}

}  // namespace

WinRepair::WinRepair(SysRepairSettings settings)
    : m_settings(std::move(settings)),
      m_wow64(IsWow64() != FALSE)
{
}

WinRepair::~WinRepair() = default;

void WinRepair::QueueKey(const std::wstring& path)
{
    if (m_queuedKeys.insert(Lower(path)).second)
        m_pendingKeys.push_back(path);
}

void WinRepair::ListKey(HKEY root, const std::wstring& path, bool view64)
{
    RegKey key;
    if (key.Open(root, path.c_str(), KEY_READ | ViewAccess(view64)) == ERROR_SUCCESS)
        ListOpenKey(key.Get(), root, path, view64);
}

void WinRepair::ListKeyInBothViews(HKEY root, const std::wstring& path)
{
    if (!m_wow64)
    {
        ListKey(root, path, false);
        return;
    }
    RegKey wide;
    RegKey native;
    wide.Open(root, path.c_str(), KEY_READ | KEY_WOW64_64KEY);
    native.Open(root, path.c_str(), KEY_READ);
    if (wide)
        ListOpenKey(wide.Get(), root, path, true);
    // Keys that are not redirected open the same key in both views: list them once.
    if (native && !(wide && SameKey(wide.Get(), native.Get())))
        ListOpenKey(native.Get(), root, path, false);
}

void WinRepair::ListOpenKey(HKEY key, HKEY root, const std::wstring& path, bool is64)
{
    DWORD subkeys = 0;
    DWORD values = 0;
    DWORD maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;

    RegistryEntryRecord entry;
    entry.root = root;
    entry.is64 = is64 ? 1 : 0;
    // A path the field cannot hold would name another key: its entries are left out, its
    // subkeys are still walked.
    const bool pathFits = FillField(entry.parentPath, path);

    std::wstring lastSubkey;
    const bool subkeyRecords = pathFits && !m_defaultValues;
    if (subkeyRecords)
        MakeRoom(m_subkeyEntries, subkeys);
    for (DWORD index = 0; index < subkeys; ++index)
    {
        wchar_t name[kMaxKeyNameChars];
        DWORD length = kMaxKeyNameChars;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        lastSubkey.assign(name, length);
        QueueKey(path.empty() ? lastSubkey : path + L'\\' + lastSubkey);
        // The records are 2 KB: each is filled where it stays rather than copied there.
        if (subkeyRecords)
            FillField(m_subkeyEntries.emplace_back(entry).name, lastSubkey);
    }
    if (!pathFits)
        return;

    // The buffers live as long as the engine: a walk lists many keys.
    std::vector<wchar_t>& name = m_valueNameBuffer;
    std::vector<BYTE>& data = m_valueDataBuffer;
    if (name.size() < kMaxValueNameChars)
        name.resize(kMaxValueNameChars);
    if (data.size() < maxData + sizeof(wchar_t))
        data.resize(maxData + sizeof(wchar_t));
    FillField(entry.name, lastSubkey);
    if (!m_defaultValues)
        MakeRoom(m_valueEntries, values);
    for (DWORD index = 0; index < values; ++index)
    {
        DWORD nameLength = kMaxValueNameChars;
        DWORD type = 0;
        DWORD dataLength = static_cast<DWORD>(data.size());
        LONG status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        if (status == ERROR_MORE_DATA && dataLength > data.size())
        {
            // The value grew since the key was asked.
            data.resize(dataLength + sizeof(wchar_t));
            nameLength = kMaxValueNameChars;
            dataLength = static_cast<DWORD>(data.size());
            status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
        }
        if (status != ERROR_SUCCESS)
            continue;
        if (m_defaultValues)
        {
            if (nameLength == 0)
                m_defaultValues->push_back({path, RegistryDataToText(type, data.data(), dataLength), entry.is64});
            continue;
        }
        RegistryEntryRecord& value = m_valueEntries.emplace_back(entry);
        // A value name the field would cut could not be found again.
        if (!FillField(value.valueName, std::wstring_view(name.data(), nameLength)))
        {
            m_valueEntries.pop_back();
            continue;
        }
        FillField(value.valueData, RegistryDataToText(type, data.data(), dataLength));
    }
}

void WinRepair::WalkKey(HKEY root, const std::wstring& path, bool recursive)
{
    m_subkeyEntries.clear();
    m_valueEntries.clear();
    m_pendingKeys.clear();
    m_queuedKeys.clear();
    ListKeyInBothViews(root, path);
    // The keys of a tree mostly hold a value each (a handler's class, an add-on's name): room for
    // them at once instead of doubling through the walk.
    if (recursive)
        MakeRoom(m_valueEntries, m_pendingKeys.size());
    while (recursive && !m_pendingKeys.empty())
    {
        std::wstring next = std::move(m_pendingKeys.front());
        m_pendingKeys.pop_front();
        ListKeyInBothViews(root, next);
    }
    m_pendingKeys.clear();
}

void WinRepair::WalkDefaultValues(HKEY root, const std::wstring& path, std::vector<DefaultValue>& values)
{
    values.clear();
    m_defaultValues = &values;
    WalkKey(root, path, true);
    m_defaultValues = nullptr;
}

WinRepair::ModuleVerdict& WinRepair::JudgeModule(const std::wstring& path, bool view64)
{
    std::wstring cacheKey = (view64 ? L"64|" : L"32|") + Lower(path);
    auto found = m_modules.find(cacheKey);
    if (found != m_modules.end())
        return found->second;

    ModuleVerdict verdict;
    verdict.path = path;
    {
        FsRedirectionOff redirectionOff(m_wow64 && view64);
        if (IsBareName(path) && !path.empty())
        {
            // The loader finds a module named without a folder on its search path.
            wchar_t resolved[MAX_PATH];
            DWORD length = SearchPathW(nullptr, path.c_str(), nullptr, MAX_PATH, resolved, nullptr);
            if (length > 0 && length < MAX_PATH)
                verdict.path.assign(resolved, length);
        }
        verdict.present = FilePresent(verdict.path.c_str());
    }
    return m_modules.emplace(std::move(cacheKey), std::move(verdict)).first->second;
}

bool WinRepair::TargetPresent(const wchar_t* target)
{
    std::wstring key = Lower(target);
    auto found = m_targets.find(key);
    if (found != m_targets.end())
        return found->second;
    FsRedirectionOff redirectionOff(m_wow64);
    return m_targets.emplace(std::move(key), PathPresent(target)).first->second;
}

bool WinRepair::ModuleNeedsAttention(ModuleVerdict& verdict, bool view64)
{
    if (verdict.hasNotice < 0 && verdict.present)
    {
        FsRedirectionOff redirectionOff(m_wow64 && view64);
        // A file that does not open here is still read by path, as far as its readers can.
        CKernelHandle file(
            CreateFileW(verdict.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        verdict.hasNotice = !GetFileLegalNotice(verdict.path.c_str(), file.Get()).empty() ? 1 : 0;
        // Without a notice the module needs attention whether signed or not: the signature, the
        // costly question, is asked only of modules with one.
        if (verdict.hasNotice == 1)
        {
            if (!m_trustChecker)
                m_trustChecker = std::make_unique<FileTrustChecker>();
            verdict.isSigned = m_trustChecker->IsSigned(verdict.path.c_str(), file.Get()) ? 1 : 0;
        }
    }
    return !verdict.present || verdict.hasNotice != 1 || verdict.isSigned == 1;
}

BOOL WinRepair::RepairBrowserItem(const RegistryRepairRecord& record)
{
    const REGSAM view = ViewAccess(record.is64 != 0);
    switch (record.kind)
    {
    case kKindBrowserAddon:
    case kKindActiveX:
    {
        if (!record.identifier[0])
            return FALSE;
        std::wstring path = std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\") + record.identifier;
        RegKey key;
        if (key.Create(HKEY_CURRENT_USER, path.c_str(), KEY_READ | KEY_WRITE | view) != ERROR_SUCCESS)
            return FALSE;
        const DWORD one = 1;
        bool flagsWritten =
            RegSetValueExW(key.Get(), L"Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)) == ERROR_SUCCESS;
        bool versionWritten = WriteValueText(key.Get(), L"Version", L"*") == ERROR_SUCCESS;
        return flagsWritten && versionWritten;
    }
    case kKindToolbarLinks:
    {
        RegKey key;
        LONG status = key.Open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer\\Toolbar", KEY_SET_VALUE | view);
        if (status == ERROR_SUCCESS)
            status = RegDeleteValueW(key.Get(), L"LinksFolderName");
        return status == ERROR_SUCCESS || IsAbsent(status);
    }
    case kKindMenuExtension:
    case kKindBrowserExtension:
    {
        // An empty name would delete every subkey of the parent.
        const wchar_t* name = record.kind == kKindMenuExtension ? record.displayName : record.identifier;
        if (!name[0])
            return FALSE;
        HKEY root = record.kind == kKindMenuExtension ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        const wchar_t* parent = record.kind == kKindMenuExtension ? L"Software\\Microsoft\\Internet Explorer\\MenuExt"
                                                                  : L"Software\\Microsoft\\Internet Explorer\\Extensions";
        RegKey key;
        LONG status = key.Open(root, parent, KEY_READ | KEY_WRITE | DELETE | view);
        if (status == ERROR_SUCCESS)
            status = RegDeleteTreeW(key.Get(), name);
        if (status == ERROR_SUCCESS || !IsAbsent(status))
            return status == ERROR_SUCCESS;
        // A tree delete also says "not found" for a part that went while it ran: only a subkey
        // that is really gone counts as removed.
        RegKey left;
        return IsAbsent(left.Open(root, (std::wstring(parent) + L"\\" + name).c_str(), KEY_READ | view));
    }
    default:
        return FALSE;
    }
}
