// The repair engine's shortcut scan and home-page check.
#include "sysrepair/WinRepair.h"

#include <shlobj.h>

#include "sysrepair/BrowseDir.h"
#include "sysrepair/LinkTargetCache.h"
#include "sysrepair/ListRoom.h"
#include "sysrepair/RecordSink.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/RuleListCache.h"
#include "sysrepair/ShortcutReader.h"
#include "sysrepair/UrlDomain.h"

namespace {

// Start page values are read from this path under HKEY_CURRENT_USER and then HKEY_LOCAL_MACHINE,
// through CollectStartPages.
const wchar_t kBrowserMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";

// The URL is reduced to its domain once, and a rule matches only when it equals that whole domain
// string exactly, case included. An empty rule list never matches.
bool MatchesAny(const std::vector<std::string>& domains, const std::string& url)
{
    std::string domain = GetDomainFromUrl(url);
    for (const std::string& rule : domains)
    {
        if (rule == domain)
            return true;
    }
    return false;
}

}  // namespace

void WinRepair::ScanShortcutFolders(RecordSink<ShortcutRepairRecord>& sink)
{
    // Both per-scan caches are emptied, so every link and target is looked at afresh by this scan.
    m_links.clear();
    m_targets.clear();
    // Desktops are listed flat and start menus with their subfolders. The order of these calls is
    // the order of the records in the sink.
    ScanShortcuts(CSIDL_DESKTOPDIRECTORY, false, sink);
    ScanShortcuts(CSIDL_COMMON_DESKTOPDIRECTORY, false, sink);
    ScanShortcuts(CSIDL_STARTMENU, true, sink);
    ScanShortcuts(CSIDL_COMMON_STARTMENU, true, sink);
}

void WinRepair::ScanShortcuts(int specialFolder, bool recursive, RecordSink<ShortcutRepairRecord>& sink)
{
    char folder[MAX_PATH] = {};
    // A folder the shell cannot resolve is skipped without a record. FALSE keeps the folder from
    // being created.
    if (!SHGetSpecialFolderPathA(nullptr, folder, specialFolder, FALSE))
        return;
    // The start-menu flag comes from the folder kind, not from the recursive flag.
    const bool startMenu = specialFolder == CSIDL_STARTMENU || specialFolder == CSIDL_COMMON_STARTMENU;
    ScanShortcutFolder(folder, recursive, startMenu, sink);
}

void WinRepair::ScanShortcutFolder(const std::string& folder, bool recursive, bool startMenu,
                                   RecordSink<ShortcutRepairRecord>& sink)
{
    CBrowseDir browser;
    if (!browser.SetRootDir(folder.c_str()))
        return;
    std::vector<ListedFile> links = browser.CollectListedFiles("*.lnk", recursive);
    // Room is reserved for every listed link up front. Links that fail are removed again with
    // DropLast, so the sink can end with fewer records.
    sink.MakeRoomFor(links.size());
    for (const ListedFile& link : links)
    {
        ShortcutRepairRecord& record = sink.Add();
        // When FillField reports that the path could not be stored, the half-filled record is
        // taken back out of the sink.
        if (!FillField(record.linkPath, AnsiToWide(link.path)))
        {
            sink.DropLast();
            continue;
        }
        record.startMenu = startMenu ? 1 : 0;
        // LinkTarget fills targetPath whether the answer comes from a cache or from a fresh read.
        BOOL read = LinkTarget(record.linkPath, link.stamp, record.targetPath);
        // A link that cannot be read, or that points at a shell item without a path (Control
        // Panel), counts as present: only a target known to be gone is offered for deletion.
        record.targetPresent = !(read && record.targetPath[0]) || TargetPresent(record.targetPath) ? 1 : 0;
    }
}

BOOL WinRepair::LinkTarget(const wchar_t* linkPath, const FileStamp& stamp, wchar_t (&target)[kRepairTextChars])
{
    // The key is lowercased, so paths that differ only in case share one entry.
    std::wstring key = ToLowerText(std::wstring(linkPath));
    auto found = m_links.find(key);
    if (found == m_links.end())
    {
        LinkRead link;
        LinkTargetCache& kept = LinkTargetCache::Shared();
        // The process-wide cache is asked first, with the link's file stamp. The shortcut itself
        // is opened only when the cache has no answer.
        link.read = kept.Find(key, stamp, link.target) ? TRUE : FALSE;
        if (!link.read)
        {
            // The reader is made on first need and kept for every later link of this object.
            if (!m_linkReader)
                m_linkReader = std::make_unique<ShortcutReader>();
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            // The two FILETIME halves form one 64-bit count of 100-nanosecond intervals. It is
            // taken before the read and kept as the read time.
            const long long readAt = static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) |
                                                            now.dwLowDateTime);
            link.read = m_linkReader->ReadTarget(linkPath, target, kRepairTextChars);
            link.target = target;
            // A link that could not be read is read again by the next scan: the failure may pass.
            if (link.read)
                kept.Keep(key, stamp, readAt, link.target);
        }
        // Failures are stored here as well, so within one scan a link that failed is not read a
        // second time.
        found = m_links.emplace(std::move(key), std::move(link)).first;
    }
    // The target is always copied back from the entry, so a cached answer and a fresh one reach
    // the caller through the same field.
    FillField(target, found->second.target);
    return found->second.read;
}

void WinRepair::CollectStartPages(HKEY root)
{
    // A walk with false is read back through m_valueEntries. The matches are copied out before the
    // next walk.
    WalkKey(root, kBrowserMain, false);
    for (const RegistryEntryRecord& entry : m_valueEntries)
    {
        // Value names are compared case-insensitively.
        if (lstrcmpiW(entry.valueName, L"Start Page") == 0 || lstrcmpiW(entry.valueName, L"Default_Page_URL") == 0)
            m_homePageEntries.push_back(entry);
    }
}

BOOL WinRepair::CheckHomePage()
{
    // The rule set is asked for on every check. m_rules can be null, and both matchers allow for
    // that.
    DataBase database(m_settings.ruleDbKey, m_settings.ruleDbPath);
    m_rules = RuleListCache::Shared().LoadSet(database);

    // Cleared so that entries from an earlier check are not counted again.
    m_homePageEntries.clear();
    CollectStartPages(HKEY_CURRENT_USER);
    CollectStartPages(HKEY_LOCAL_MACHINE);
    // HKCU entries come first. The first entry matching type 2 gives TRUE, the first matching
    // neither type gives FALSE, and type-1 entries are passed over. For example, an empty HKCU
    // start page followed by a type-2 HKLM page gives TRUE. No entries at all give FALSE.
    for (const RegistryEntryRecord& entry : m_homePageEntries)
    {
        std::string url = WideToAnsi(entry.valueData);
        if (MatchesType2Rule(url))
            return TRUE;
        if (!MatchesType1Rule(url))
            return FALSE;
    }
    return FALSE;
}

BOOL WinRepair::MatchesType1Rule(const std::string& url) const
{
    // An empty URL counts as type 1 even when no rule set is loaded.
    return url.empty() || (m_rules && MatchesAny(m_rules->type1Domains, url));
}

BOOL WinRepair::MatchesType2Rule(const std::string& url) const
{
    // An empty URL is never type 2, and with no rule set nothing is type 2.
    return !url.empty() && m_rules && MatchesAny(m_rules->type2Domains, url);
}
