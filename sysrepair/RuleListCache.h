// The home-page rules of each rule database, kept for the life of the process. Unlocking the
// enciphered file derives its key afresh on every open, which costs more than the rest of the
// home-page check together; the rules themselves change only when the file does.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/WholeFile.h"
#include "sysrepair/DataBase.h"

// Both lists of one load, and the domains of their rules in the same order (rules without a host
// left out): a check compares page domains with them, and they change only with the lists.
struct RuleSet
{
    RuleList type1;
    RuleList type2;
    std::vector<std::string> type1Domains;
    std::vector<std::string> type2Domains;
};

class RuleListCache
{
public:
    // Reads both lists of a database; false (both lists empty) when it failed.
    using Loader = std::function<bool(DataBase& database, RuleList& type1, RuleList& type2)>;

    // Loads through DataBase::LoadRules.
    RuleListCache();
    explicit RuleListCache(Loader loader);
    RuleListCache(const RuleListCache&) = delete;
    RuleListCache& operator=(const RuleListCache&) = delete;

    // Both lists of the database's file under its key, as DataBase::LoadRules gives them. The
    // database is opened only when this path and key were never loaded, or when the file's bytes
    // differ from those of the last load: a file that is rewritten, replaced, appears or goes is
    // read again. Failed loads are not kept. Safe to call from several threads.
    bool Load(DataBase& database, RuleList& type1, RuleList& type2);
    // The same check without copying the lists: the set kept for the file as it is now, shared with
    // later checks of the same bytes; null when the load failed.
    std::shared_ptr<const RuleSet> LoadSet(DataBase& database);

    // The process's one cache, shared by every scan.
    static RuleListCache& Shared();

private:
    struct Entry
    {
        WholeFile file;  // the bytes the rules were loaded from
        std::shared_ptr<const RuleSet> rules;
    };

    Loader m_loader;
    CriticalSection m_lock;
    std::map<std::pair<std::string, std::string>, Entry> m_entries;  // by (path, key)
};
