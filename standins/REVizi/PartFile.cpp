/*
 * Names downloads "<id>.<serial>.part" from a process-wide counter and keeps a process-wide set of
 * the paths still owned. Create registers a path before the file exists, Discard deletes the file
 * and unregisters it, and Sweep deletes only matching files the set does not hold. All three share
 * one lock-guarded registry, so tasks on different threads can sweep one folder without deleting
 * each other's live downloads.
 */
#include "standins/REVizi/PartFile.h"

#include <set>

namespace {

// A function-local static, so every PartFile in the process shares one set.
class PartRegistry
{
public:
    static PartRegistry& Instance()
    {
        static PartRegistry registry;
        return registry;
    }
    void Add(const std::wstring& path)
    {
        CriticalSectionLock hold(m_lock);
        m_paths.insert(Key(path));
    }
    void Remove(const std::wstring& path)
    {
        CriticalSectionLock hold(m_lock);
        m_paths.erase(Key(path));
    }
    bool Holds(const std::wstring& path)
    {
        CriticalSectionLock hold(m_lock);
        return m_paths.count(Key(path)) != 0;
    }

private:
    // Paths are stored lowercased, so Holds still matches when the directory listing spells a name
    // in a different case than Create did.
    static std::wstring Key(std::wstring path)
    {
        for (wchar_t& c : path) c = wchar_t(towlower(c));
        return path;
    }
    CriticalSection m_lock;
    std::set<std::wstring> m_paths;
};

LONG g_serial = 0;

// Accepts digits, a dot, digits, a dot, then "part" in any case: "17.3.part" passes, while
// "17..part" and "a.1.part" fail because each part needs at least one leading digit.
bool IsOurName(const wchar_t* name)
{
    const wchar_t* p = name;
    for (int part = 0; part < 2; ++part)
    {
        if (*p < L'0' || *p > L'9') return false;
        while (*p >= L'0' && *p <= L'9') ++p;
        if (*p++ != L'.') return false;
    }
    return _wcsicmp(p, L"part") == 0;
}

class FindHandle
{
public:
    explicit FindHandle(HANDLE h) : m_h(h) {}
    ~FindHandle()
    {
        if (m_h != INVALID_HANDLE_VALUE) FindClose(m_h);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

}  // namespace

// The source's path is cleared so that its destructor's Discard finds it empty and leaves the file
// alone.
PartFile::PartFile(PartFile&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }

PartFile& PartFile::operator=(PartFile&& other) noexcept
{
    if (this != &other)
    {
        // Deletes the file this object already owned before taking over the other one.
        Discard();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

DWORD PartFile::Create(const std::wstring& folder, INT32 patchId, CKernelHandle* writer)
{
    Discard();
    if (!EnsureFolder(folder)) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    LONG serial = InterlockedIncrement(&g_serial);
    // The folder is joined without a separator, so it must end with one: "C:\Temp\", id 42 and
    // serial 7 give "C:\Temp\42.7.part".
    std::wstring path = folder + std::to_wstring(patchId) + L"." + std::to_wstring(serial) + L".part";
    // Registered first: a sweep running between the create and the registration must not take it.
    PartRegistry::Instance().Add(path);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        DWORD error = GetLastError();
        PartRegistry::Instance().Remove(path);
        return error ? error : ERROR_CANNOT_MAKE;
    }
    m_path = path;
    writer->Reset(h);
    return ERROR_SUCCESS;
}

void PartFile::Discard()
{
    if (m_path.empty()) return;
    // The registration is dropped even when the delete fails, so a later Sweep can remove a file
    // that stayed behind.
    DeleteFileW(m_path.c_str());
    PartRegistry::Instance().Remove(m_path);
    m_path.clear();
}

void PartFile::Sweep(const std::wstring& folder)
{
    // An empty folder would make the pattern a bare "*.part", searched in the current directory.
    if (folder.empty()) return;
    WIN32_FIND_DATAW found;
    FindHandle find(FindFirstFileW((folder + L"*.part").c_str(), &found));
    if (find.Get() == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!IsOurName(found.cFileName)) continue;
        std::wstring path = folder + found.cFileName;
        if (!PartRegistry::Instance().Holds(path)) DeleteFileW(path.c_str());
    } while (FindNextFileW(find.Get(), &found));
}

bool PartFile::EnsureFolder(const std::wstring& folder)
{
    DWORD attrs = GetFileAttributesW(folder.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES)
    {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) return true;
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    std::wstring trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
    size_t slash = trimmed.find_last_of(L"\\/");
    // Recursion stops at a drive root such as "C:\" (the character before the slash is a colon) or
    // at a leading slash. For "C:\a\b\", it first creates "C:\a" and then "C:\a\b".
    if (slash != std::wstring::npos && slash > 0 && trimmed[slash - 1] != L':' && slash + 1 < trimmed.size())
    {
        if (!EnsureFolder(trimmed.substr(0, slash + 1))) return false;
    }
    // ERROR_ALREADY_EXISTS counts as success, because another thread may create the same folder at
    // the same moment.
    return CreateDirectoryW(trimmed.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
