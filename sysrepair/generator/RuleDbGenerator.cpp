// Builds the rule database "rpr.bin" from the kept rules source, for the build machine.
//   RuleDbGenerator <rules source> <output>    write the database (fails on any bad line)
//   RuleDbGenerator --verify <database>        the key opens it, both types have rules, and
//                                              without the key it cannot be read
// Source lines: "<type><TAB><rule>" with type 1 or 2, UTF-8; blank lines and lines starting with
// '#' are skipped.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sqlite3.h"
#include "sysrepair/RuleDbKey.h"

namespace {

// One accepted source line: its type, 1 or 2, and the rule text exactly as written.
struct Rule
{
    int type;
    std::string text;
};

// Checks only the bit patterns: the lead byte sets how many continuation bytes follow (0 to 3),
// and 9 marks a lead that cannot start a sequence. For example, C3 A9 has lead C3, giving 1 extra
// byte, and A9 is a continuation byte, so i advances by 2.
bool ValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1
                                          : (lead & 0xF0) == 0xE0   ? 2
                                          : (lead & 0xF8) == 0xF0   ? 3
                                                                    : 9;
        // Rejects a bad lead, or a sequence cut off at the end, where fewer than the needed extra
        // bytes remain after the lead.
        if (extra > 3 || text.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

bool ReadRules(const char* path, std::vector<Rule>& rules)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return false;
    }
    std::string line;
    int number = 0;
    bool ok = true;
    while (std::getline(in, line))
    {
        ++number;
        // A trailing carriage return is dropped, so CRLF files parse like LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A UTF-8 byte order mark is removed from the first line only.
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t tab = line.find('\t');
        // A line without a tab gets an empty type and text, so it fails the check below.
        std::string type = tab == std::string::npos ? std::string() : line.substr(0, tab);
        std::string text = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        // The rule must be non-empty, hold no second tab, not be only spaces, and be well-formed
        // UTF-8.
        bool good = (type == "1" || type == "2") && !text.empty() && text.find('\t') == std::string::npos &&
                    text.find_first_not_of(" ") != std::string::npos && ValidUtf8(text);
        if (!good)
        {
            std::fprintf(stderr, "%s:%d: expected \"<1 or 2><TAB><rule>\" in UTF-8\n", path, number);
            ok = false;
            // Reading goes on after a bad line, so every bad line is reported before the run
            // fails.
            continue;
        }
        // type is "1" or "2" here, so this gives 1 or 2.
        rules.push_back({type[0] - '0', text});
    }
    // A source with no bad lines but no rules still fails.
    if (ok && rules.empty())
    {
        std::fprintf(stderr, "%s: no rules\n", path);
        ok = false;
    }
    return ok;
}

bool Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // SQLite sets message only on some failures, hence the fallback. sqlite3_free accepts null.
    std::fprintf(stderr, "%s: %s\n", sql, message ? message : "failed");
    sqlite3_free(message);
    return false;
}

void ApplyKey(sqlite3* db)
{
    // The key is copied into a zeroed buffer of kRuleDbKeyBufferSize. The length passed excludes
    // the terminator.
    char key[kRuleDbKeyBufferSize] = {};
    std::size_t length = std::strlen(kDefaultRuleDbKey);
    std::memcpy(key, kDefaultRuleDbKey, length);
    sqlite3_key(db, key, static_cast<int>(length));
}

bool WriteDatabase(const std::vector<Rule>& rules, const char* target)
{
    // Built under another name and renamed when complete: a failed run leaves no database behind.
    std::string temporary = std::string(target) + ".tmp";
    const char* path = temporary.c_str();
    // The old database goes before building starts, so the final rename never has to replace an
    // existing file.
    std::remove(path);
    std::remove(target);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        // A failed open can still hand back a handle that needs closing. sqlite3_close accepts
        // null.
        std::fprintf(stderr, "%s: %s\n", path, db ? sqlite3_errmsg(db) : "cannot be created");
        sqlite3_close(db);
        return false;
    }
    // The key is applied before any statement, so everything written is keyed.
    ApplyKey(db);
    // The chain stops at the first failing statement, and the statements after it are not run.
    bool ok = Exec(db, "PRAGMA journal_mode=DELETE") &&
              Exec(db, "CREATE TABLE rules(type INTEGER NOT NULL CHECK(type IN (1,2)), rule1 TEXT NOT NULL)") &&
              Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    if (ok && sqlite3_prepare_v2(db, "INSERT INTO rules(type, rule1) VALUES(?, ?)", -1, &insert, nullptr) != SQLITE_OK)
    {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        ok = false;
    }
    // Stops at the first failed insert. The statement is reset after each row so it can be bound
    // again.
    for (std::size_t i = 0; ok && i < rules.size(); ++i)
    {
        sqlite3_bind_int(insert, 1, rules[i].type);
        sqlite3_bind_text(insert, 2, rules[i].text.c_str(), static_cast<int>(rules[i].text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
        {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
            ok = false;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // COMMIT runs only when every step succeeded. Otherwise the close drops the open transaction.
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close(db);
    // Renamed only after the close, when the file is complete.
    if (ok && std::rename(path, target) != 0)
    {
        std::fprintf(stderr, "%s: cannot be written\n", target);
        ok = false;
    }
    if (!ok)
        std::remove(path);
    return ok;
}

// Counts the rules of one type; -1 when the database cannot be read.
int CountRules(sqlite3* db, int type)
{
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM rules WHERE type=?", -1, &query, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_int(query, 1, type);
    // Both a failed prepare and a missing row give -1, which is how an unreadable database shows.
    int count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
    sqlite3_finalize(query);
    return count;
}

bool Verify(const char* path)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok)
    {
        ApplyKey(db);
        int type1 = CountRules(db, 1);
        int type2 = CountRules(db, 2);
        std::printf("%s: %d rules of type 1, %d of type 2 with the key\n", path, type1, type2);
        // With the key, both types must have at least one rule.
        ok = type1 > 0 && type2 > 0;
    }
    sqlite3_close(db);
    db = nullptr;
    // Reopened without the key, and the database must then be unreadable. If this open fails
    // outright, ok keeps its keyed result.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        int unkeyed = CountRules(db, 1);
        std::printf("%s: without the key: %s (%s)\n", path, unkeyed < 0 ? "unreadable" : "readable", sqlite3_errmsg(db));
        ok = ok && unkeyed < 0;
    }
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // "--verify" is checked first. Any other three-argument call is a build.
    if (argc == 3 && std::strcmp(argv[1], "--verify") == 0)
        return Verify(argv[2]) ? 0 : 1;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <rules source> <output> | --verify <database>\n", argv[0]);
        // Exit codes: 2 for wrong usage, 1 for a failed build or check, and 0 for success.
        return 2;
    }
    std::vector<Rule> rules;
    if (!ReadRules(argv[1], rules))
        return 1;
    if (!WriteDatabase(rules, argv[2]))
        return 1;
    std::printf("%s: %zu rules\n", argv[2], rules.size());
    return 0;
}
