// The home-page rules of each rule database, kept for the life of the process. Unlocking the
// enciphered file derives its key afresh on every open, which costs more than the rest of the
// home-page check together; the rules themselves change only when the file does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/CriticalSection.h"
#include "sysrepair/DataBase.h"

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

    // The process's one cache, shared by every scan.
    static RuleListCache& Shared();

private:
    struct Entry
    {
        std::string fileBytes;
        RuleList type1;
        RuleList type2;
    };

    Loader m_loader;
    CriticalSection m_lock;
    std::map<std::pair<std::string, std::string>, Entry> m_entries;  // by (path, key)
};
