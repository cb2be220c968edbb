// The repair engine's registry scanners: browser add-ons, Explorer handlers, file associations.
#include "sysrepair/WinRepair.h"

#include <vector>

#include "sysrepair/ListRoom.h"
#include "sysrepair/RecordSink.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RepairRegistry.h"
#include "sysrepair/RepairText.h"

namespace {

// Paths under HKEY_LOCAL_MACHINE walked by ScanBrowserAddons. Menu extensions under kMenuExt are
// walked under HKEY_CURRENT_USER instead.
const wchar_t kHelperObjects[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const wchar_t kDistributionUnits[] = L"SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units";
const wchar_t kExtensions[] = L"Software\\Microsoft\\Internet Explorer\\Extensions";
const wchar_t kToolbar[] = L"Software\\Microsoft\\Internet Explorer\\Toolbar";
const wchar_t kMenuExt[] = L"Software\\Microsoft\\Internet Explorer\\MenuExt";
// Opened under HKEY_CURRENT_USER once per view by ExtSettings. A subkey named after an add-on's
// identifier sets noSettingsKey to false.
const wchar_t kExtSettings[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings";

// Each path is walked under HKEY_LOCAL_MACHINE by ScanHandlerKey. Registry names ignore case, so
// the "ShellEx" and "Shellex" spellings name keys in the same way.
const wchar_t* const kHandlerKeys[] = {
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

// Pairs a class's open-command key under HKEY_CLASSES_ROOT with the exact text its default value
// is expected to hold.
struct AssociationKey
{
    const wchar_t* keyPath;
    const wchar_t* command;
};

// A record stores its position in this table, and RestoreAssociation checks that index against
// kAssociationCount. Entry 0 also receives IsolatedCommand, so the order of entries matters.
const AssociationKey kAssociations[] = {
    {L"exefile\\shell\\open\\command", L"\"%1\" %*"},
    {L"scrfile\\shell\\open\\command", L"\"%1\" /S"},
    {L"cmdfile\\shell\\open\\command", L"\"%1\" %*"},
    {L"comfile\\shell\\open\\command", L"\"%1\" %*"},
    {L"batfile\\shell\\open\\command", L"\"%1\" %*"},
};
constexpr int kAssociationCount = static_cast<int>(sizeof(kAssociations) / sizeof(kAssociations[0]));

// hasDisplayName is true only when the class key's default value reads with ERROR_SUCCESS.
// modulePath stays as passed in when InprocServer32 is missing or unreadable.
void ReadClass(HKEY classKey, bool view64, std::wstring& displayName, std::wstring& modulePath, bool& hasDisplayName)
{
    hasDisplayName = ReadValueText(classKey, nullptr, displayName) == ERROR_SUCCESS;
    RegKey server;
    if (server.Open(classKey, L"InprocServer32", KEY_READ | ViewAccess(view64)) == ERROR_SUCCESS)
        ReadValueText(server.Get(), nullptr, modulePath);
}

std::wstring ExpandPath(const std::wstring& path)
{
    // The first call asks only for the needed size, in characters with the terminator. On failure
    // the path is returned unexpanded.
    DWORD size = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
    if (size == 0)
        return path;
    std::wstring expanded(size, L'\0');
    DWORD length = ExpandEnvironmentStringsW(path.c_str(), expanded.data(), size);
    // A length above size means the expansion grew between the two calls, so the input is kept as
    // it was.
    if (length == 0 || length > size)
        return path;
    // The count includes the terminator. A 16-character expansion returns 17 and is cut to 16.
    expanded.resize(length - 1);
    return expanded;
}

}  // namespace

// Reads m_subkeyEntries, so it must follow a WalkKey with true on the same root and path.
void WinRepair::AddBrowserRecords(HKEY root, const wchar_t* path, int kind, RecordSink<RegistryRepairRecord>& sink)
{
    sink.MakeRoomFor(m_subkeyEntries.size());
    for (const RegistryEntryRecord& entry : m_subkeyEntries)
    {
        // ActiveX entries are kept only when the subkey name contains a brace.
        if (kind == kKindActiveX && !wcschr(entry.name, L'{'))
            continue;
        std::wstring keyPath;
        std::wstring buttonText;
        if (kind == kKindBrowserExtension)
        {
            // The extension key is reopened in the entry's own view to read ButtonText. An entry
            // that will not open gives no record at all.
            keyPath = std::wstring(path) + L'\\' + entry.name;
            RegKey key;
            if (key.Open(root, keyPath.c_str(), KEY_READ | ViewAccess(entry.is64 != 0)) != ERROR_SUCCESS)
                continue;
            ReadValueText(key.Get(), L"ButtonText", buttonText);
        }
        // Every kind stores the subkey name as its identifier. Only extensions also store the key
        // path.
        RegistryRepairRecord& record = sink.Add();
        record.kind = kind;
        record.is64 = entry.is64;
        FillField(record.identifier, entry.name);
        if (kind == kKindBrowserExtension)
        {
            FillField(record.keyPath, keyPath);
            FillField(record.displayName, buttonText);
        }
        else if (kind == kKindMenuExtension)
        {
            FillField(record.displayName, entry.name);
        }
        // CheckAddon then sets noSettingsKey, the class details and attention.
        CheckAddon(record);
    }
}

void WinRepair::ScanBrowserAddons(RecordSink<RegistryRepairRecord>& sink)
{
    // Each walk is followed at once by the records made from it, because the next walk takes its
    // place in the entry lists.
    WalkKey(HKEY_LOCAL_MACHINE, kHelperObjects, true);
    AddBrowserRecords(HKEY_LOCAL_MACHINE, kHelperObjects, kKindBrowserAddon, sink);
    WalkKey(HKEY_LOCAL_MACHINE, kDistributionUnits, true);
    AddBrowserRecords(HKEY_LOCAL_MACHINE, kDistributionUnits, kKindActiveX, sink);
    WalkKey(HKEY_LOCAL_MACHINE, kExtensions, true);
    AddBrowserRecords(HKEY_LOCAL_MACHINE, kExtensions, kKindBrowserExtension, sink);

    WalkKey(HKEY_LOCAL_MACHINE, kToolbar, false);
    for (const RegistryEntryRecord& entry : m_valueEntries)
    {
        // Only LinksFolderName values with non-empty data become records.
        if (lstrcmpiW(entry.valueName, L"LinksFolderName") != 0 || !entry.valueData[0])
            continue;
        sink.MakeRoomFor(1);
        RegistryRepairRecord& record = sink.Add();
        record.kind = kKindToolbarLinks;
        record.is64 = entry.is64;
        FillField(record.identifier, entry.name);
        FillField(record.displayName, entry.valueData);
        CheckAddon(record);
    }

    // Menu extensions are walked under HKEY_CURRENT_USER, not under HKEY_LOCAL_MACHINE like the
    // others.
    WalkKey(HKEY_CURRENT_USER, kMenuExt, true);
    AddBrowserRecords(HKEY_CURRENT_USER, kMenuExt, kKindMenuExtension, sink);
}

void WinRepair::CheckAddon(RegistryRepairRecord& record)
{
    const bool view64 = record.is64 != 0;
    RegKey settings;
    HKEY parent = ExtSettings(view64);
    // When the settings key could not be opened for this view, every add-on counts as having no
    // settings subkey.
    record.noSettingsKey = !parent || settings.Open(parent, record.identifier, KEY_READ | ViewAccess(view64)) != ERROR_SUCCESS;

    switch (record.kind)
    {
    case kKindBrowserAddon:
    case kKindActiveX:
    {
        // When ClassOf gives null, or the class has no display name, the name, module and
        // modulePresent fields stay as they were.
        const ClassInfo* info = ClassOf(record.identifier, view64);
        if (info && info->hasDisplayName)
        {
            FillField(record.displayName, info->displayName);
            FillField(record.modulePath, info->modulePath);
            // An empty module path counts as absent without being judged.
            record.modulePresent = !info->modulePath.empty() && JudgeModule(info->modulePath, view64).present;
        }
        // Only a module that is present with no settings subkey gives 0. For example, present with
        // a settings subkey gives 1, and missing without one gives 1.
        record.attention = !(record.modulePresent && record.noSettingsKey);
        break;
    }
    case kKindBrowserExtension:
        // An extension is flagged only when it has no settings subkey.
        record.attention = record.noSettingsKey;
        break;
    default:
        // Toolbar links and menu extensions are never flagged here.
        record.attention = 0;
        break;
    }
}

void WinRepair::ScanShellExtensions(RecordSink<RegistryRepairRecord>& sink)
{
    for (const wchar_t* path : kHandlerKeys)
        ScanHandlerKey(path, sink);
}

HKEY WinRepair::ClassTable(bool view64)
{
    const int view = view64 ? 1 : 0;
    // The tried flag makes the open happen once per view. After a failed open, the handle from
    // that first attempt is returned on every later call.
    if (!m_classTablesTried[view])
    {
        m_classTablesTried[view] = true;
        m_classTables[view].Open(HKEY_CLASSES_ROOT, L"CLSID", KEY_READ | ViewAccess(view64));
    }
    return m_classTables[view].Get();
}

HKEY WinRepair::ExtSettings(bool view64)
{
    const int view = view64 ? 1 : 0;
    // As in ClassTable: one open per view, and a failure is not attempted again. CheckAddon treats
    // a null handle as "no settings key".
    if (!m_extSettingsTried[view])
    {
        m_extSettingsTried[view] = true;
        m_extSettings[view].Open(HKEY_CURRENT_USER, kExtSettings, KEY_READ | ViewAccess(view64));
    }
    return m_extSettings[view].Get();
}

const WinRepair::ClassInfo* WinRepair::ClassOf(const wchar_t* identifier, bool view64)
{
    // The view prefix and the lowercasing keep the two views apart and make case irrelevant. For
    // example, "{ABC}" in the 64-bit view becomes "64|{abc}".
    std::wstring cacheKey = (view64 ? L"64|" : L"32|") + std::wstring(identifier);
    CharLowerBuffW(cacheKey.data(), static_cast<DWORD>(cacheKey.size()));
    auto found = m_classes.find(cacheKey);
    if (found != m_classes.end())
        return found->second.get();
    std::unique_ptr<ClassInfo> info;
    RegKey classKey;
    HKEY table = ClassTable(view64);
    // An empty identifier would name the whole class table.
    if (identifier[0] && table && classKey.Open(table, identifier, KEY_READ | ViewAccess(view64)) == ERROR_SUCCESS)
    {
        info = std::make_unique<ClassInfo>();
        ReadClass(classKey.Get(), view64, info->displayName, info->modulePath, info->hasDisplayName);
    }
    // Classes that could not be opened are cached as null too, so they are not looked up again and
    // callers get null.
    return m_classes.emplace(std::move(cacheKey), std::move(info)).first->second.get();
}

void WinRepair::ScanHandlerKey(const wchar_t* path, RecordSink<RegistryRepairRecord>& sink)
{
    std::vector<DefaultValue> values;
    // Collects the default value of each handler subkey under the path, with its key path and
    // view.
    WalkDefaultValues(HKEY_LOCAL_MACHINE, path, values);
    sink.MakeRoomFor(values.size());
    for (const DefaultValue& value : values)
    {
        // The class is named by the value as a record's field holds it.
        wchar_t identifier[kRepairTextChars];
        FillField(identifier, value.text);
        // A handler whose value is empty is skipped, and so is one whose class is not found.
        if (!identifier[0])
            continue;
        const bool view64 = value.is64 != 0;
        const ClassInfo* found = ClassOf(identifier, view64);
        if (!found)
            continue;
        const ClassInfo& info = *found;

        RegistryRepairRecord& record = sink.Add();
        record.kind = kKindExplorerHandler;
        record.is64 = value.is64;
        // The class identifier names the item's trust value; the default value has no name.
        FillField(record.identifier, identifier);
        FillField(record.keyPath, value.keyPath);
        FillField(record.valueData, identifier);
        FillField(record.displayName, info.displayName);
        FillField(record.modulePath, info.modulePath);

        // The record keeps the unexpanded module path. Only the module's judgement uses the
        // expanded one.
        std::wstring expanded = ExpandPath(info.modulePath);
        if (!expanded.empty())
        {
            ModuleVerdict& verdict = JudgeModule(expanded, view64);
            record.modulePresent = verdict.present;
            // A missing module is neither signed nor has a notice.
            record.attention = ModuleNeedsAttention(verdict, view64);
        }
        else
        {
            // A class with no module path is flagged without any judgement, and modulePresent is
            // left as it was.
            record.attention = 1;
        }
    }
}

void WinRepair::ScanFileAssociations()
{
    // Rebuilt on each call, with one record per table entry in table order, whether or not its key
    // exists.
    m_associations.clear();
    for (int index = 0; index < kAssociationCount; ++index)
    {
        AssociationRepairRecord record;
        record.index = index;
        FillField(record.expectedCommand, kAssociations[index].command);
        FillField(record.keyPath, kAssociations[index].keyPath);
        RegKey key;
        // A missing key leaves currentCommand and matches at the record's defaults.
        if (key.Open(HKEY_CLASSES_ROOT, kAssociations[index].keyPath, KEY_READ) == ERROR_SUCCESS)
        {
            std::wstring command;
            ReadValueText(key.Get(), nullptr, command);
            FillField(record.currentCommand, command);
            // The comparison is exact and case-sensitive, so even a difference in spacing counts
            // as a mismatch.
            record.matches = command == kAssociations[index].command;
        }
        m_associations.push_back(record);
    }
}

BOOL WinRepair::RestoreAssociation(const AssociationRepairRecord& record)
{
    // An out-of-range index returns FALSE without touching the registry.
    if (record.index < 0 || record.index >= kAssociationCount)
        return FALSE;
    const AssociationKey& association = kAssociations[record.index];
    // Only the exefile entry also receives IsolatedCommand.
    const bool isolated = record.index == 0;

    // A missing command key is as broken as a changed one: it is made anew with the expected values.
    RegKey key;
    if (key.Create(HKEY_CLASSES_ROOT, association.keyPath, KEY_SET_VALUE) != ERROR_SUCCESS)
        return FALSE;
    // The open command is taken from the default value, so a repair whose first write failed left the
    // type as broken as it found it: success needs both writes, not only the last.
    bool ok = WriteCommandValue(key.Get(), nullptr, association.command) == ERROR_SUCCESS;
    if (isolated)
        ok = WriteCommandValue(key.Get(), L"IsolatedCommand", association.command) == ERROR_SUCCESS && ok;
    return ok;
}

LONG WinRepair::WriteCommandValue(HKEY key, const wchar_t* name, const wchar_t* command)
{
    return WriteValueText(key, name, command);
}
