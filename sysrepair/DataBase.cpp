/*
 * Loads the rule texts of two types from an SQLite database that is opened read-only and unlocked
 * with a key. Load clears the requested lists and the last error, opens the file, passes the key,
 * and reads each requested type only if a table named rules exists. Any CppSQLite3Exception
 * empties both lists, records its code and message, and logs them. The public loaders call Load
 * with null for any list they do not want.
 */
#include "sysrepair/DataBase.h"

#include <algorithm>
#include <cstring>

#include "interfaces/OxLog.h"
#include "platform/ProgramFolder.h"
#include "sysrepair/CppSQLite3DB.h"
#include "sysrepair/CppSQLite3Exception.h"
#include "sysrepair/RepairText.h"
#include "sysrepair/RuleDbKey.h"

namespace {

const char kLogModule[] = "SysRepair";

void ReadRules(CppSQLite3DB& db, const char* sql, RuleList& rules)
{
    CppSQLite3Query query = db.ExecQuery(sql);
    while (!query.Eof())
    {
        const char* rule = query.FieldValue(0);
        // NULL and empty rules are skipped, and so is a rule whose conversion comes out empty.
        if (rule && *rule)
        {
            std::string ansi = Utf8ToAnsi(rule);
            if (!ansi.empty())
                rules.push_back(std::move(ansi));
        }
        query.NextRow();
    }
}

}  // namespace

DataBase::DataBase() : DataBase(std::string(), std::string()) {}

// An empty key or path takes the default; otherwise the argument is moved in.
DataBase::DataBase(std::string key, std::string path)
    : m_key(key.empty() ? std::string(kDefaultRuleDbKey) : std::move(key)),
      m_path(path.empty() ? DefaultPath() : std::move(path))
{
}

DataBase::~DataBase() = default;

std::string DataBase::DefaultPath()
{
    return WideToAnsi(ProgramFolder().GetString()) + kRuleDbFileName;
}

RuleList DataBase::LoadType1Rules()
{
    RuleList rules;
    Load(&rules, nullptr);
    return rules;
}

RuleList DataBase::LoadType2Rules()
{
    RuleList rules;
    Load(nullptr, &rules);
    return rules;
}

bool DataBase::LoadRules(RuleList& type1, RuleList& type2)
{
    return Load(&type1, &type2);
}

bool DataBase::Load(RuleList* type1, RuleList* type2)
{
    if (type1)
        type1->clear();
    if (type2)
        type2->clear();
    m_lastErrorCode = 0;
    m_lastErrorMessage.clear();
    try
    {
        CppSQLite3DB db;
        // Read-only: a missing file stays missing and a foreign one is never written.
        db.Open(AnsiToUtf8(m_path).c_str(), SQLITE_OPEN_READONLY);
        // The key is copied into a zeroed buffer and cut to kRuleDbKeyMaxLength, so a longer key
        // uses only its first bytes, and the cut length is what SetKey receives.
        char key[kRuleDbKeyBufferSize] = {};
        std::size_t length = std::min(m_key.size(), kRuleDbKeyMaxLength);
        std::memcpy(key, m_key.data(), length);
        db.SetKey(key, static_cast<int>(length));
        // A database without the rules table still counts as a success, with empty lists.
        if (db.TableExists("rules"))
        {
            if (type2)
                ReadRules(db, "select rule1 from rules where type=2", *type2);
            if (type1)
                ReadRules(db, "select rule1 from rules where type=1", *type1);
        }
        return true;
    }
    catch (const CppSQLite3Exception& error)
    {
        // Lists partly filled before the failure are cleared, so a false result always leaves both
        // empty.
        if (type1)
            type1->clear();
        if (type2)
            type2->clear();
        m_lastErrorCode = error.ErrorCode();
        m_lastErrorMessage = error.ErrorMessage();
        Error(kLogModule, "rule database %s unusable: %s", m_path.c_str(), error.ErrorMessage());
        return false;
    }
}
