#include "sysrepair/SysRepair.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "sysrepair/ListRoom.h"
#include "sysrepair/RecordSink.h"
#include "sysrepair/RegKey.h"
#include "sysrepair/RepairFiles.h"
#include "sysrepair/RepairRegistry.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/WinRepair.h"

namespace {

// Trust values live in the process's own registry view.
const wchar_t kTrustKey[] = L"software\\MVSoft\\SysRepair";
const wchar_t* const kTrustKeyLevels[] = {L"software", L"MVSoft", L"SysRepair"};

const wchar_t* const kAssociationNames[] = {L"EXE文件", L"SCF文件", L"CMD文件", L"COM文件", L"BAT文件"};

// Reads the trust values of one scan through one open key. A key that holds no more values than the
// scan has items is read whole, once, instead of one query per item: few items are ever trusted.
class TrustReader
{
public:
    explicit TrustReader(std::size_t items)
    {
        if (m_key.Open(HKEY_LOCAL_MACHINE, kTrustKey, KEY_QUERY_VALUE) != ERROR_SUCCESS)
            return;
        DWORD values = 0;
        DWORD maxName = 0;
        DWORD maxData = 0;
        if (RegQueryInfoKeyW(m_key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &maxName,
                             &maxData, nullptr, nullptr) == ERROR_SUCCESS &&
            values <= items)
            m_wholeKeyRead = ReadAll(values, maxName, maxData);
    }
    int Read(const wchar_t* valueName) const
    {
        if (m_wholeKeyRead)
            return m_trusted.count(Folded(valueName)) ? 1 : 0;
        std::wstring text;
        return m_key && ReadValueText(m_key.Get(), valueName, text) == ERROR_SUCCESS && text == L"1" ? 1 : 0;
    }

private:
    // Value names compare without regard to case, as the registry compares them.
    static std::wstring Folded(const wchar_t* name)
    {
        std::wstring folded = name ? name : L"";
        CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
        return folded;
    }

    // The names of the values that read exactly "1"; false when the listing failed (the values are
    // then read one by one).
    bool ReadAll(DWORD values, DWORD maxName, DWORD maxData)
    {
        std::vector<wchar_t> name(maxName + 1);
        std::vector<BYTE> data(maxData + sizeof(wchar_t));
        for (DWORD index = 0; index < values; ++index)
        {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataLength = static_cast<DWORD>(data.size());
            DWORD type = 0;
            LONG status = RegEnumValueW(m_key.Get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
            if (status == ERROR_NO_MORE_ITEMS)
                break;
            // A value that grew or was added since the key was asked: fall back to single reads.
            if (status != ERROR_SUCCESS)
                return false;
            if (RegistryDataToText(type, data.data(), dataLength) == L"1")
                m_trusted.insert(Folded(std::wstring(name.data(), nameLength).c_str()));
        }
        return true;
    }

    RegKey m_key;
    bool m_wholeKeyRead = false;
    std::unordered_set<std::wstring> m_trusted;
};

// The value that holds an item's trust; null for types without one.
const wchar_t* TrustValueName(const SysRepairItem& item)
{
    switch (item.type)
    {
    case kRepairBrowser:
    case kRepairExplorer:
        return item.registry.identifier;
    case kRepairShortcut:
        return item.shortcut.linkPath;
    default:
        return nullptr;
    }
}

// A new item at the end of the list, built in place (a record copied through a local costs as much
// again).
SysRepairItem& NewItem(SysRepairItemList& items, int type, const wchar_t* name, const wchar_t* category)
{
    SysRepairItem& item = items.emplace_back();
    item.type = type;
    FillField(item.name, name);
    FillField(item.category, category);
    return item;
}

void AddHomePage(WinRepair& repair, SysRepairItemList& items)
{
    const int advice = repair.CheckHomePage() ? kAdviceProtectHomePage : kAdviceKeep;
    SysRepairItem& item = NewItem(items, kRepairHomePage, L"主页设置", L"主页修复");
    item.advice = advice;
    item.trust = -1;
}

// A scan's records, each in an item of the list; the items' own fields are filled once the scan is
// done. `Part` picks the item's record. The items a run of records may take are made, zeroed, when
// the run asks for room, all in one go: each is kilobytes of new memory, and made one at a time
// between the scan's registry and file calls they cost about twice as much (measured under Wine).
template <typename Record, Record SysRepairItem::*Part>
class ItemRecordSink : public RecordSink<Record>
{
public:
    ItemRecordSink(SysRepairItemList& items, int type) : m_items(items),
                                                         m_type(type),
                                                         m_added(items.size()) {}
    ~ItemRecordSink() override { DropUnused(); }
    ItemRecordSink(const ItemRecordSink&) = delete;
    ItemRecordSink& operator=(const ItemRecordSink&) = delete;

    void MakeRoomFor(std::size_t more) override
    {
        const std::size_t made = m_items.size() - m_added;
        if (more <= made)
            return;
        MakeRoom(m_items, more - made);
        while (m_items.size() < m_added + more)
            NewItem(m_items, m_type, L"", L"");
    }
    Record& Add() override
    {
        if (m_added == m_items.size())
            NewItem(m_items, m_type, L"", L"");
        return m_items[m_added++].*Part;
    }
    void DropLast() override
    {
        // Zeroed again: the next Add takes it.
        SysRepairItem& item = m_items[--m_added];
        item = SysRepairItem();
        item.type = m_type;
    }
    // The items made and not added leave the list: it then ends with the last record added.
    void DropUnused() { m_items.resize(m_added); }

private:
    SysRepairItemList& m_items;
    int m_type;
    std::size_t m_added;  // the list's items before the first made and not yet added
};

// Scans one kind of records into new items of the list, then fills each new item's own fields from
// its record; `describe` gets the item, its record and the run's trust reader.
template <typename Record, Record SysRepairItem::*Part, typename Scan, typename Describe>
void AddScanned(SysRepairItemList& items, int type, Scan scan, Describe describe)
{
    const std::size_t first = items.size();
    ItemRecordSink<Record, Part> sink(items, type);
    scan(sink);
    sink.DropUnused();
    TrustReader trust(items.size() - first);
    for (std::size_t index = first; index < items.size(); ++index)
        describe(items[index], items[index].*Part, trust);
}

void AddBrowserItems(WinRepair& repair, SysRepairItemList& items)
{
    AddScanned<RegistryRepairRecord, &SysRepairItem::registry>(
        items, kRepairBrowser, [&repair](RecordSink<RegistryRepairRecord>& sink) { repair.ScanBrowserAddons(sink); },
        [](SysRepairItem& item, const RegistryRepairRecord& record, TrustReader& trust) {
            FillField(item.name, record.displayName);
            FillField(item.category, record.kind == kKindActiveX ? L"ActiveX组件" : L"浏览器组件");
            item.advice = record.attention ? kAdviceKeep : kAdviceDelete;
            item.trust = trust.Read(record.identifier);
        });
}

void AddShortcuts(WinRepair& repair, SysRepairItemList& items)
{
    AddScanned<ShortcutRepairRecord, &SysRepairItem::shortcut>(
        items, kRepairShortcut, [&repair](RecordSink<ShortcutRepairRecord>& sink) { repair.ScanShortcutFolders(sink); },
        [](SysRepairItem& item, const ShortcutRepairRecord& record, TrustReader& trust) {
            FillField(item.name, record.linkPath);
            FillField(item.category, record.startMenu ? L"开始菜单" : L"桌面快捷方式");
            item.advice = record.targetPresent ? kAdviceKeep : kAdviceDelete;
            item.trust = trust.Read(record.linkPath);
        });
}

void AddAssociations(WinRepair& repair, SysRepairItemList& items)
{
    repair.ScanFileAssociations();
    MakeRoom(items, repair.Associations().size());
    for (const AssociationRepairRecord& record : repair.Associations())
    {
        SysRepairItem& item = NewItem(items, kRepairAssociation, kAssociationNames[record.index], L"文件关联");
        item.advice = record.matches ? kAdviceKeep : kAdviceDelete;
        item.trust = -1;
        item.association = record;
    }
}

void AddExplorerItems(WinRepair& repair, SysRepairItemList& items)
{
    AddScanned<RegistryRepairRecord, &SysRepairItem::registry>(
        items, kRepairExplorer, [&repair](RecordSink<RegistryRepairRecord>& sink) { repair.ScanShellExtensions(sink); },
        [](SysRepairItem& item, const RegistryRepairRecord& record, TrustReader& trust) {
            FillField(item.name, record.displayName);
            FillField(item.category, L"资源管理器组件");
            if (!record.attention)
                item.advice = kAdviceKeep;
            else
                item.advice = record.modulePresent ? kAdviceKeepSigned : kAdviceDelete;
            item.trust = trust.Read(record.identifier);
        });
}

bool WriteTrust(const SysRepairItem& item, const wchar_t* text, bool create)
{
    const wchar_t* valueName = TrustValueName(item);
    if (!valueName)
        return false;
    RegKey key;
    if (create)
    {
        HKEY parent = HKEY_LOCAL_MACHINE;
        for (const wchar_t* level : kTrustKeyLevels)
        {
            RegKey next;
            if (next.Create(parent, level, KEY_CREATE_SUB_KEY | KEY_SET_VALUE) != ERROR_SUCCESS)
                return false;
            key = std::move(next);
            parent = key.Get();
        }
    }
    else if (key.Open(HKEY_LOCAL_MACHINE, kTrustKey, KEY_SET_VALUE) != ERROR_SUCCESS)
    {
        return false;
    }
    return WriteValueText(key.Get(), valueName, text) == ERROR_SUCCESS;
}

}  // namespace

void ScanSysItems(SysRepairItemList& items, int type, const SysRepairSettings& settings)
{
    WinRepair repair(settings);
    switch (type)
    {
    case kRepairHomePage:
        AddHomePage(repair, items);
        break;
    case kRepairBrowser:
        AddBrowserItems(repair, items);
        break;
    case kRepairShortcut:
        AddShortcuts(repair, items);
        break;
    case kRepairAssociation:
        AddAssociations(repair, items);
        break;
    case kRepairExplorer:
        AddExplorerItems(repair, items);
        break;
    default:
        break;
    }
}

BOOL RepairSysItem(const SysRepairItem& item)
{
    switch (item.type)
    {
    case kRepairBrowser:
    {
        WinRepair repair;
        return repair.RepairBrowserItem(item.registry);
    }
    case kRepairShortcut:
        return DeleteShortcutFile(item.shortcut);
    case kRepairAssociation:
    {
        WinRepair repair;
        return repair.RestoreAssociation(item.association);
    }
    case kRepairExplorer:
        return item.registry.kind == kKindExplorerHandler && DeleteRegItemValue(item.registry);
    default:
        return FALSE;
    }
}

BOOL TrustSysItem(const SysRepairItem& item)
{
    return WriteTrust(item, L"1", true) ? TRUE : FALSE;
}

BOOL UntrustSysItem(const SysRepairItem& item)
{
    return WriteTrust(item, L"0", false) ? TRUE : FALSE;
}
