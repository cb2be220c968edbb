/*
 * Builds and removes the registry, file, database and shell-link fixtures the system-repair tests
 * use. The key and folder owners clear their target in the constructor as well as in the
 * destructor, so leftovers from an aborted run are gone before a test starts and nothing it made
 * outlives it. ValueGuard and DeniedValues instead capture existing state on construction (a
 * value's type and bytes, a key's DACL) and write it back on destruction. The free functions do
 * one-shot work: recursive deletion, whole-file reads and writes, filling an SQLite rule database
 * in one transaction, and saving shell links through COM.
 */
#include "RepairTestSupport.h"

#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"
#include "sqlite3.h"
#include "sysrepair/ComInit.h"
#include "sysrepair/RegKey.h"

namespace {

// Splits the path at its last backslash and deletes the leaf subtree through its opened parent,
// because RegDeleteTreeW works relative to the handle it gets; e.g. a\b\c opens a\b and deletes c.
// The view is or-ed into the access mask so the same registry view is used. A parent that cannot
// be opened leaves nothing to delete, and nothing is reported.
void DeleteKeyTree(HKEY root, const std::wstring& path, REGSAM view)
{
    std::wstring parent = path.substr(0, path.rfind(L'\\'));
    std::wstring leaf = path.substr(path.rfind(L'\\') + 1);
    RegKey parentKey;
    if (parentKey.Open(root, parent.c_str(), KEY_ALL_ACCESS | view) == ERROR_SUCCESS)
        RegDeleteTreeW(parentKey.Get(), leaf.c_str());
}

}  // namespace

TestKey::TestKey(HKEY root, std::wstring path, REGSAM view)
    : m_root(root),
      m_path(std::move(path)),
      m_view(view)
{
    // Clears a tree left by an earlier run first, so the test starts from an empty key rather than
    // one holding stale values or subkeys.
    DeleteKeyTree(m_root, m_path, m_view);
    // RegCreateKeyExW also creates missing parents; a failure throws, so a constructed TestKey
    // holds an open handle.
    if (RegCreateKeyExW(m_root, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | m_view, nullptr, &m_key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("test key cannot be created");
}

TestKey::~TestKey()
{
    if (m_key)
        RegCloseKey(m_key);
    DeleteKeyTree(m_root, m_path, m_view);
}

// The byte count includes the terminating null: e.g. L"ab" is stored as 3 wide characters, 6
// bytes.
void TestKey::SetString(const wchar_t* name, const std::wstring& text)
{
    RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void TestKey::SetDword(const wchar_t* name, DWORD value)
{
    RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Type and byte count pass through unchecked, so the stored data need not match the type.
void TestKey::SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data), bytes);
}

// Deletes in the constructor too, so a key left by an earlier run does not make the code under
// test find it already present.
KeyCleanup::KeyCleanup(HKEY root, std::wstring path, REGSAM view)
    : m_root(root),
      m_path(std::move(path)),
      m_view(view)
{
    DeleteKeyTree(m_root, m_path, m_view);
}

KeyCleanup::~KeyCleanup()
{
    DeleteKeyTree(m_root, m_path, m_view);
}

// Opens for reading only; when the key is absent both flags stay false and nothing more is read.
ValueGuard::ValueGuard(HKEY root, std::wstring path, std::wstring name)
    : m_root(root),
      m_path(std::move(path)),
      m_name(std::move(name))
{
    RegKey key;
    if (key.Open(m_root, m_path.c_str(), KEY_READ) != ERROR_SUCCESS)
        return;
    m_keyExisted = true;
    DWORD bytes = 0;
    // The first query passes no buffer to learn the type and size in bytes; the second fills a
    // buffer of that size.
    if (RegQueryValueExW(key.Get(), m_name.c_str(), nullptr, &m_type, nullptr, &bytes) == ERROR_SUCCESS)
    {
        m_data.resize(bytes);
        m_existed = RegQueryValueExW(key.Get(), m_name.c_str(), nullptr, &m_type, m_data.data(), &bytes) == ERROR_SUCCESS;
        // Shrinks to the byte count the second query reported, which may be smaller than the
        // first.
        m_data.resize(bytes);
    }
}

ValueGuard::~ValueGuard()
{
    // A key that did not exist at construction is removed with its whole subtree, whatever the
    // test put in it; the default view is used here.
    if (!m_keyExisted)
    {
        DeleteKeyTree(m_root, m_path, 0);
        return;
    }
    RegKey key;
    // Create rather than Open, so a key the test deleted is made again before the value is put
    // back.
    if (key.Create(m_root, m_path.c_str(), KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return;
    // Deleted first, so that the value comes back under its own spelling.
    RegDeleteValueW(key.Get(), m_name.c_str());
    // A value that was absent stays deleted; a present one gets back its saved type and bytes.
    if (m_existed)
        RegSetValueExW(key.Get(), m_name.c_str(), 0, m_type, m_data.data(), static_cast<DWORD>(m_data.size()));
}

// Creates the key if missing, so a value can be set even when the key did not exist; the
// destructor then removes the whole key.
void ValueGuard::SetString(const std::wstring& text)
{
    RegKey key;
    if (key.Create(m_root, m_path.c_str(), KEY_ALL_ACCESS) != ERROR_SUCCESS)
        throw std::runtime_error("value cannot be set");
    RegSetValueExW(key.Get(), m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Opens with KEY_SET_VALUE only and does nothing when the key is missing.
void ValueGuard::Delete()
{
    RegKey key;
    if (key.Open(m_root, m_path.c_str(), KEY_SET_VALUE) == ERROR_SUCCESS)
        RegDeleteValueW(key.Get(), m_name.c_str());
}

// READ_CONTROL is needed to save the current DACL and WRITE_DAC to replace and later restore it; a
// key that cannot be opened leaves the object inert with Ok() false.
DeniedValues::DeniedValues(HKEY root, const wchar_t* pszPath)
{
    if (RegOpenKeyExW(root, pszPath, 0, READ_CONTROL | WRITE_DAC, &m_hKey) != ERROR_SUCCESS)
    {
        m_hKey = nullptr;
        return;
    }
    DWORD cb = 0;
    // With no buffer this call only reports the needed size in cb.
    RegGetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, nullptr, &cb);
    m_saved.resize(cb);
    // When the DACL cannot be read, the saved bytes are cleared and the key is left untouched, so
    // the destructor has nothing to restore.
    if (cb == 0 || RegGetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, m_saved.data(), &cb) != ERROR_SUCCESS)
    {
        m_saved.clear();
        return;
    }
    PSECURITY_DESCRIPTOR pDeny = nullptr;
    // The descriptor parsed from the fixed SDDL string replaces only the DACL; Ok() is true only
    // when that replacement succeeded.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x2;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &pDeny,
                                                             nullptr))
    {
        m_bOk = RegSetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, pDeny) == ERROR_SUCCESS;
        // The conversion call allocates the descriptor, which is freed with LocalFree once
        // applied.
        LocalFree(pDeny);
    }
}

DeniedValues::~DeniedValues()
{
    if (!m_hKey)
        return;
    // Restores the saved DACL through the handle opened at construction, before that handle is
    // closed.
    if (!m_saved.empty())
        RegSetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, m_saved.data());
    RegCloseKey(m_hKey);
}

TempFolder::TempFolder(const std::wstring& parent, const std::wstring& name)
{
    std::wstring base = parent;
    // An empty parent means the user temp folder, which GetTempPathW returns with a trailing
    // backslash; a parent given without one gets it added.
    if (base.empty())
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        base = temp;
    }
    if (base.back() != L'\\')
        base += L'\\';
    std::wstring leaf = name;
    // An empty name yields one unique per process and moment, e.g. MtRepairTest_4242_987654 for
    // process 4242 at tick count 987654.
    if (leaf.empty())
        leaf = L"MtRepairTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64());
    m_path = base + leaf;
    // A folder of the same name left by an earlier run is removed first so CreateDirectoryW does
    // not fail on it; this matters for fixed names.
    RemoveTree(m_path);
    if (!CreateDirectoryW(m_path.c_str(), nullptr))
        throw std::runtime_error("test folder cannot be created");
    // The trailing backslash is added only after creation, so File(name) can simply append.
    m_path += L'\\';
}

TempFolder::~TempFolder()
{
    RemoveTree(m_path.substr(0, m_path.size() - 1));
}

// Deletes depth first: files directly, folders once all their entries are gone, since
// RemoveDirectoryW removes only empty folders. A missing path returns quietly and failures along
// the way are ignored.
void RemoveTree(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        // Clears attributes such as read-only first, which would make DeleteFileW fail.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW data;
    // Lists path\* and skips the . and .. entries, which would otherwise recurse into the folder
    // itself and its parent.
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE)
    {
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
                RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates an existing file, so it ends up holding exactly the given bytes; no
    // sharing is allowed while it is open.
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        throw std::runtime_error("file cannot be written");
    DWORD written = 0;
    WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string ReadFileBytes(const std::wstring& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid())
        return {};
    // Sized from the low 32 bits of the file size, then trimmed to what ReadFile actually
    // returned.
    std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

void MakeRuleDb(const std::wstring& path, const std::string& key, const std::vector<RuleRow>& rows, const char* schema)
{
    // Any old file is deleted first so sqlite3_open makes a new database rather than adding to an
    // existing one.
    DeleteFileW(path.c_str());
    // sqlite3_open takes a UTF-8 path; the count from the first call includes the terminating
    // null, which the string then holds as its last character.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    sqlite3* db = nullptr;
    if (sqlite3_open(utf8.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("rule database cannot be made");
    // An empty key skips sqlite3_key, so the database is written without one. Otherwise at most 31
    // bytes are used: a 40-byte key is cut to its first 31, a 10-byte key passes all 10.
    if (!key.empty())
    {
        char buffer[32] = {};
        key.copy(buffer, 31);
        sqlite3_key(db, buffer, static_cast<int>(key.size() < 31 ? key.size() : 31));
    }
    // The schema runs first, then all rows go into one transaction; ok records the first failure
    // and every later step but cleanup is skipped.
    bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    // The insert is prepared only when there are rows; sqlite3_finalize of a null statement does
    // nothing, so the empty case needs no branch.
    if (ok && !rows.empty())
        ok = sqlite3_prepare_v2(db, "INSERT INTO rules(type, rule1) VALUES(?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (const RuleRow& row : rows)
    {
        if (!ok)
            break;
        sqlite3_bind_int(insert, 1, row.type);
        // SQLITE_TRANSIENT makes SQLite copy the text; a null rule pointer is stored as SQL NULL.
        if (row.rule)
            sqlite3_bind_text(insert, 2, row.rule, -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, 2);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        // Reset lets the one prepared statement run again for the next row, whose bindings replace
        // these.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // COMMIT runs only when everything before it succeeded; closing with the transaction still
    // open drops the rows, and the failure is thrown.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok)
        throw std::runtime_error("rule database cannot be filled");
}

namespace {

// Saves through the link's IPersistFile interface; TRUE makes linkPath the link's current file.
// False means the interface was missing or Save failed.
bool SaveLink(IShellLinkW* link, const std::wstring& linkPath)
{
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        return false;
    bool saved = SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
    file->Release();
    return saved;
}

// Creates an in-process shell link while the ComInit object is alive, hands it to fill and
// releases it whatever fill returns; a failed creation gives false without calling fill.
template <typename Fn>
bool WithLink(Fn&& fill)
{
    ComInit com;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool ok = fill(link);
    link->Release();
    return ok;
}

}  // namespace

bool MakeLink(const std::wstring& linkPath, const std::wstring& target)
{
    // SetPath does not need the target to exist; the save is skipped when SetPath fails.
    return WithLink([&](IShellLinkW* link) { return SUCCEEDED(link->SetPath(target.c_str())) && SaveLink(link, linkPath); });
}

bool MakeItemLink(const std::wstring& linkPath)
{
    // The item list from SHGetSpecialFolderLocation is freed after use, whether or not the save
    // succeeded.
    return WithLink([&](IShellLinkW* link) {
        LPITEMIDLIST controls = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_CONTROLS, &controls)))
            return false;
        bool ok = SUCCEEDED(link->SetIDList(controls)) && SaveLink(link, linkPath);
        CoTaskMemFree(controls);
        return ok;
    });
}

std::wstring ProgramFile(const wchar_t* name)
{
    // The name is appended with no separator added here.
    return std::wstring(ProgramFolder().GetString()) + name;
}

std::string ToAnsi(const std::wstring& text)
{
    // The count includes the terminating null; a failed conversion returns 0 and the one-character
    // buffer then trims to an empty string. E.g. L"ab" gives 3 bytes, and resize drops the null to
    // leave "ab".
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), bytes, nullptr, nullptr);
    ansi.resize(ansi.size() - 1);
    return ansi;
}

// Keeps an item when the marker occurs in its name or its registry identifier, copying matches in
// list order.
std::vector<SysRepairItem> ItemsWith(const SysRepairItemList& items, const std::wstring& marker)
{
    std::vector<SysRepairItem> found;
    for (const SysRepairItem& item : items)
    {
        if (std::wstring(item.name).find(marker) != std::wstring::npos ||
            std::wstring(item.registry.identifier).find(marker) != std::wstring::npos)
            found.push_back(item);
    }
    return found;
}
