#include "sysrepair/RuleListCache.h"

#include <optional>

#include "platform/WholeFile.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/UrlDomain.h"

namespace {

// The database's file as it is now (an empty file is bytes too); none when it cannot be read.
std::optional<WholeFile> ReadDatabaseFile(const DataBase& database)
{
    return ReadWholeFile(AnsiToWide(database.Path()).c_str());
}

std::vector<std::string> DomainsOf(const RuleList& rules)
{
    std::vector<std::string> domains;
    domains.reserve(rules.size());
    for (const std::string& rule : rules)
    {
        // A rule without a host would equal every URL without one ("file:///...").
        std::string domain = GetDomainFromUrl(rule);
        if (!domain.empty())
            domains.push_back(std::move(domain));
    }
    return domains;
}

}  // namespace

RuleListCache::RuleListCache()
    : RuleListCache([](DataBase& database, RuleList& type1, RuleList& type2) {
          return database.LoadRules(type1, type2);
      })
{
}

RuleListCache::RuleListCache(Loader loader) : m_loader(std::move(loader)) {}

RuleListCache& RuleListCache::Shared()
{
    // Never destroyed: a scan thread that was let go at exit may still be inside a check while the
    // process's static objects are torn down.
    static RuleListCache* const cache = new RuleListCache();
    return *cache;
}

bool RuleListCache::Load(DataBase& database, RuleList& type1, RuleList& type2)
{
    std::shared_ptr<const RuleSet> rules = LoadSet(database);
    type1 = rules ? rules->type1 : RuleList();
    type2 = rules ? rules->type2 : RuleList();
    return rules != nullptr;
}

std::shared_ptr<const RuleSet> RuleListCache::LoadSet(DataBase& database)
{
    CriticalSectionLock lock(m_lock);
    const auto name = std::make_pair(database.Path(), database.Key());
    std::optional<WholeFile> before = ReadDatabaseFile(database);
    auto found = m_entries.find(name);
    if (found != m_entries.end() && before && found->second.file.SameBytes(*before))
        return found->second.rules;
    if (found != m_entries.end())
        m_entries.erase(found);

    auto rules = std::make_shared<RuleSet>();
    if (!m_loader(database, rules->type1, rules->type2))
        return nullptr;
    rules->type1Domains = DomainsOf(rules->type1);
    rules->type2Domains = DomainsOf(rules->type2);
    // Kept only when the file read the same before and after the load: the lists then belong to
    // those bytes, and a file that changed meanwhile is loaded again by the next check.
    if (!before)
        return rules;
    std::optional<WholeFile> after = ReadDatabaseFile(database);
    if (after && after->SameBytes(*before))
        m_entries.emplace(name, Entry{std::move(*before), rules});
    return rules;
}
