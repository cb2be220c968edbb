// One run of the system-repair engine: the registry lister and the scanners leave their findings
// in this object's lists, in the order found; the repairs work on single records. Built and
// destroyed by each entry point (SysRepair.h); used on one thread.
#pragma once

#include <windows.h>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sysrepair/DataBase.h"
#include "sysrepair/FileStamp.h"
#include "sysrepair/RuleListCache.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RegistryEntryRecord.h"
#include "sysrepair/SysRepairItem.h"
#include "sysrepair/SysRepairSettings.h"

class FileTrustChecker;
class ShortcutReader;
template <typename Record>
class RecordSink;

class WinRepair
{
public:
    explicit WinRepair(SysRepairSettings settings = SysRepairSettings());
    virtual ~WinRepair();
    WinRepair(const WinRepair&) = delete;
    WinRepair& operator=(const WinRepair&) = delete;

    // Whether both registry views are read (64-bit first) and files are tested without WOW64
    // redirection; starts as the process's own answer.
    void SetWow64(bool wow64) { m_wow64 = wow64; }
    bool UnderWow64() const { return m_wow64; }

    // Registry lister. ListKey appends one key's subkeys and values and queues each subkey once
    // per walk; ListKeyInBothViews lists the 64-bit view first under WOW64, then the native view
    // when that is another key; WalkKey empties the lists and lists a key, or its whole tree.
    void ListKey(HKEY root, const std::wstring& path, bool view64);
    void ListKeyInBothViews(HKEY root, const std::wstring& path);
    void WalkKey(HKEY root, const std::wstring& path, bool recursive);

    // Scanners; the browser, shortcut and Explorer scans add their records to the sink, in the order
    // found, the association scan empties and fills its own list.
    void ScanBrowserAddons(RecordSink<RegistryRepairRecord>& sink);
    void ScanShellExtensions(RecordSink<RegistryRepairRecord>& sink);
    void ScanFileAssociations();
    void ScanShortcutFolders(RecordSink<ShortcutRepairRecord>& sink);
    void ScanShortcuts(int specialFolder, bool recursive, RecordSink<ShortcutRepairRecord>& sink);
    void ScanShortcutFolder(const std::string& folder, bool recursive, bool startMenu,
                            RecordSink<ShortcutRepairRecord>& sink);
    // TRUE when a start page (current user's first, then the machine's) matches a type-2 rule
    // before one matches no type-1 rule.
    BOOL CheckHomePage();
    BOOL MatchesType1Rule(const std::string& url) const;
    BOOL MatchesType2Rule(const std::string& url) const;

    // Repairs; TRUE only when everything the repair writes or deletes was written, or deleted or
    // found not there.
    BOOL RestoreAssociation(const AssociationRepairRecord& record);
    BOOL RepairBrowserItem(const RegistryRepairRecord& record);

    const std::vector<RegistryEntryRecord>& SubkeyEntries() const { return m_subkeyEntries; }
    const std::vector<RegistryEntryRecord>& ValueEntries() const { return m_valueEntries; }
    const std::vector<RegistryEntryRecord>& HomePageEntries() const { return m_homePageEntries; }
    const std::vector<AssociationRepairRecord>& Associations() const { return m_associations; }

protected:
    // Every value a repair of an association writes goes through here.
    virtual LONG WriteCommandValue(HKEY key, const wchar_t* name, const wchar_t* command);

private:
    // What the scans ask of one module file, asked once per scan.
    struct ModuleVerdict
    {
        std::wstring path;  // as tested: bare names resolved through the search path
        bool present = false;
        int isSigned = -1;  // -1 not asked yet
        int hasNotice = -1;
    };

    // The default value of a class key and of its InprocServer32 key.
    struct ClassInfo
    {
        std::wstring displayName;
        std::wstring modulePath;
        bool hasDisplayName = false;
    };

    void ListOpenKey(HKEY key, HKEY root, const std::wstring& path, bool is64);
    // A key's default value as text, as a walk of a whole tree for the default values alone keeps it.
    struct DefaultValue
    {
        std::wstring keyPath;
        std::wstring text;  // "" for data that is not text
        std::uint8_t is64;
    };
    // Walks a tree like WalkKey, but keeps only the default values, none of the lister's records:
    // those are kilobytes each and a handler key holds one short value.
    void WalkDefaultValues(HKEY root, const std::wstring& path, std::vector<DefaultValue>& values);
    void QueueKey(const std::wstring& path);
    void AddBrowserRecords(HKEY root, const wchar_t* path, int kind, RecordSink<RegistryRepairRecord>& sink);
    void CheckAddon(RegistryRepairRecord& record);
    void ScanHandlerKey(const wchar_t* path, RecordSink<RegistryRepairRecord>& sink);
    // The class an add-on or an Explorer handler names, read once per scan (one class often serves
    // several items); null when its key does not open.
    const ClassInfo* ClassOf(const wchar_t* identifier, bool view64);
    // HKEY_CLASSES_ROOT "CLSID" in one view, opened once per scan for all the classes read from it;
    // null when it does not open.
    HKEY ClassTable(bool view64);
    // The current user's add-on settings key in one view, opened once per scan for all the add-ons
    // looked up under it; null when it does not open (then no add-on has a key of its own there).
    HKEY ExtSettings(bool view64);
    void CollectStartPages(HKEY root);
    ModuleVerdict& JudgeModule(const std::wstring& path, bool view64);
    // A present module without a legal notice, or a signed one; the notice and the signature are
    // read through one opening of the file.
    bool ModuleNeedsAttention(ModuleVerdict& verdict, bool view64);
    // Whether a link's target exists, asked once per target and scan: many links share a target.
    bool TargetPresent(const wchar_t* target);
    // A link's target as its reader gives it, read once per link and scan (the folders of a scan may
    // overlap), and not at all when an earlier scan read it and its stamp has not moved since; FALSE
    // when the link could not be read.
    BOOL LinkTarget(const wchar_t* linkPath, const FileStamp& stamp, wchar_t (&target)[kRepairTextChars]);

    // What one link gave its reader.
    struct LinkRead
    {
        BOOL read = FALSE;
        std::wstring target;
    };

    SysRepairSettings m_settings;
    bool m_wow64;
    std::deque<std::wstring> m_pendingKeys;
    // Where the lister puts the default values instead of its records; null: in its records.
    std::vector<DefaultValue>* m_defaultValues = nullptr;
    std::unordered_set<std::wstring> m_queuedKeys;
    // The home-page rules of the last check; null when they could not be read.
    std::shared_ptr<const RuleSet> m_rules;
    std::vector<RegistryEntryRecord> m_valueEntries;
    std::vector<RegistryEntryRecord> m_subkeyEntries;
    std::vector<RegistryEntryRecord> m_homePageEntries;
    std::vector<AssociationRepairRecord> m_associations;
    std::unique_ptr<ShortcutReader> m_linkReader;
    // Taken on the first signature test of a scan and held for the rest of it.
    std::unique_ptr<FileTrustChecker> m_trustChecker;
    std::vector<wchar_t> m_valueNameBuffer;
    std::vector<BYTE> m_valueDataBuffer;
    std::map<std::wstring, ModuleVerdict> m_modules;
    std::unordered_map<std::wstring, bool> m_targets;
    std::unordered_map<std::wstring, LinkRead> m_links;
    std::unordered_map<std::wstring, std::unique_ptr<ClassInfo>> m_classes;
    RegKey m_classTables[2];  // native view, 64-bit view
    bool m_classTablesTried[2] = {};
    RegKey m_extSettings[2];  // native view, 64-bit view
    bool m_extSettingsTried[2] = {};
};
