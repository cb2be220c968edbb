// Fixtures of the system-repair tests: registry keys, values, folders, rule databases and links
// made in the test prefix and removed again when the owner goes out of scope.
#pragma once

#include <windows.h>
#include <string>
#include <utility>
#include <vector>

#include "sysrepair/SysRepairItem.h"

// A key the test creates (with any missing parents) and deletes, subtree and all.
class TestKey
{
public:
    TestKey(HKEY root, std::wstring path, REGSAM view = 0);
    ~TestKey();
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    HKEY Get() const { return m_key; }
    const std::wstring& Path() const { return m_path; }
    void SetString(const wchar_t* name, const std::wstring& text);
    void SetDword(const wchar_t* name, DWORD value);
    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes);

private:
    HKEY m_root;
    std::wstring m_path;
    REGSAM m_view;
    HKEY m_key = nullptr;
};

// Deletes a key (subtree and all) when the scope ends, for keys the code under test creates.
class KeyCleanup
{
public:
    KeyCleanup(HKEY root, std::wstring path, REGSAM view = 0);
    ~KeyCleanup();
    KeyCleanup(const KeyCleanup&) = delete;
    KeyCleanup& operator=(const KeyCleanup&) = delete;

private:
    HKEY m_root;
    std::wstring m_path;
    REGSAM m_view;
};

// Remembers one value (or its absence) and puts it back when the scope ends.
class ValueGuard
{
public:
    ValueGuard(HKEY root, std::wstring path, std::wstring name);
    ~ValueGuard();
    ValueGuard(const ValueGuard&) = delete;
    ValueGuard& operator=(const ValueGuard&) = delete;

    void SetString(const std::wstring& text);
    void Delete();

private:
    HKEY m_root;
    std::wstring m_path;
    std::wstring m_name;
    bool m_keyExisted = false;
    bool m_existed = false;
    DWORD m_type = 0;
    std::vector<BYTE> m_data;
};

// Denies setting values on an existing key for the life of the object (its own DACL restored after).
class DeniedValues
{
public:
    DeniedValues(HKEY root, const wchar_t* pszPath);
    ~DeniedValues();
    DeniedValues(const DeniedValues&) = delete;
    DeniedValues& operator=(const DeniedValues&) = delete;
    bool Ok() const { return m_bOk; }

private:
    HKEY m_hKey = nullptr;
    std::vector<BYTE> m_saved;
    bool m_bOk = false;
};

// A folder of its own, removed with everything in it.
class TempFolder
{
public:
    explicit TempFolder(const std::wstring& parent = std::wstring(), const std::wstring& name = std::wstring());
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }  // ends in a backslash
    std::wstring File(const std::wstring& name) const { return m_path + name; }

private:
    std::wstring m_path;
};

void RemoveTree(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);

// A rule database made with SQLiteDB.dll. Rows are (type, rule); a null rule is stored as NULL.
struct RuleRow
{
    int type;
    const char* rule;
};
void MakeRuleDb(const std::wstring& path, const std::string& key, const std::vector<RuleRow>& rows,
                const char* schema = "CREATE TABLE rules(type INTEGER, rule1 TEXT)");

// Shell links. MakeLink points at a path (need not exist); MakeItemLink at the Control Panel,
// a shell item without a file path.
bool MakeLink(const std::wstring& linkPath, const std::wstring& target);
bool MakeItemLink(const std::wstring& linkPath);

// A file beside the test program.
std::wstring ProgramFile(const wchar_t* name);
std::string ToAnsi(const std::wstring& text);

// Items of a list whose given text contains the marker.
std::vector<SysRepairItem> ItemsWith(const SysRepairItemList& items, const std::wstring& marker);
