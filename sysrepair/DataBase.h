// The home-page rules in "rpr.bin": two lists of texts, read through the enciphered database.
#pragma once

#include <string>
#include <vector>

using RuleList = std::vector<std::string>;

class DataBase
{
public:
    // The built-in key and "rpr.bin" in the program folder.
    DataBase();
    // key: the cipher key (at most 31 bytes are used; "" takes the built-in default);
    // path: ANSI code page ("" takes the program folder's "rpr.bin").
    DataBase(std::string key, std::string path);
    virtual ~DataBase();

    // Rules of type 1 (neutral pages) and type 2 (pages the check reports), in row order, each
    // converted from UTF-8 to the ANSI code page; NULL and empty rules are skipped. A file that is
    // missing, damaged or enciphered otherwise gives an empty list (the error is logged).
    RuleList LoadType1Rules();
    RuleList LoadType2Rules();
    // Both lists over one connection; false (both lists empty) when the database failed.
    bool LoadRules(RuleList& type1, RuleList& type2);

    const std::string& Path() const { return m_path; }
    const std::string& Key() const { return m_key; }
    // The code and message of the last failure (0 and "" after a clean load).
    int LastErrorCode() const { return m_lastErrorCode; }
    const std::string& LastErrorMessage() const { return m_lastErrorMessage; }

    static std::string DefaultPath();

private:
    bool Load(RuleList* type1, RuleList* type2);

    std::string m_key;
    std::string m_path;
    int m_lastErrorCode = 0;
    std::string m_lastErrorMessage;
};
