#include "sysrepair/BrowseDir.h"

#include "platform/HandleOwners.h"
#include "sysrepair/RepairText.h"

namespace {

// Owner of one directory search.
class FindHandle
{
public:
    explicit FindHandle(HANDLE handle) : m_handle(handle) {}
    ~FindHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// Paths the record fields and the plain file API can hold.
constexpr std::size_t kMaxPathChars = MAX_PATH - 1;

bool IsDotEntry(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

void AppendBackslash(std::string& path)
{
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
}

// A pattern made of "*" and a plain tail ("*.lnk", "*"): one listing of the whole folder can
// answer it, as the file system does, by the tail of the long name or of the 8.3 alternate name,
// without regard to case. FALSE for any other pattern (other wildcards, a dot inside or at the end
// of the tail), whose finer matching rules are left to the file system.
bool TailOfPattern(const std::wstring& pattern, std::wstring& tail)
{
    if (pattern.empty() || pattern[0] != L'*')
        return false;
    tail = pattern.substr(1);
    if (tail == L".*")
        tail.clear();
    return tail.find_first_of(L"*?<>\"") == std::wstring::npos &&
           (tail.empty() || (tail.find(L'.', 1) == std::wstring::npos && tail.back() != L'.'));
}

bool EndsWith(const wchar_t* name, const std::wstring& tail)
{
    const std::size_t length = wcslen(name);
    return length >= tail.size() &&
           CompareStringOrdinal(name + length - tail.size(), static_cast<int>(tail.size()), tail.c_str(),
                                static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

bool MatchesTail(const WIN32_FIND_DATAW& data, const std::wstring& tail)
{
    return EndsWith(data.cFileName, tail) || (data.cAlternateFileName[0] && EndsWith(data.cAlternateFileName, tail));
}

// Basic listings leave the alternate name out.
template <typename Fn>
void ForEachEntry(const std::wstring& search, FINDEX_INFO_LEVELS level, Fn&& onEntry)
{
    WIN32_FIND_DATAW data;
    FindHandle find(
        FindFirstFileExW(search.c_str(), level, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find.IsValid())
        return;
    do {
        if (!IsDotEntry(data.cFileName))
            onEntry(data);
    } while (FindNextFileW(find.Get(), &data));
}

HANDLE OpenFolder(const std::string& folder)
{
    return CreateFileW(AnsiToWide(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The file index alone (NtQueryInformationFile's FileInternalInformation), without the volume.
bool FileIndex(HANDLE handle, unsigned long long& index)
{
    using QueryFn = LONG(NTAPI*)(HANDLE, void* status, void* info, ULONG length, int infoClass);
    constexpr int kFileInternalInformation = 6;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto query = ntdll ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")))
                       : nullptr;
    ULONG_PTR status[2] = {};
    LARGE_INTEGER number = {};
    if (!query || query(handle, status, &number, sizeof(number), kFileInternalInformation) < 0)
        return false;
    index = static_cast<unsigned long long>(number.QuadPart);
    return true;
}

bool VolumeOf(HANDLE handle, unsigned long long& volume)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    volume = info.dwVolumeSerialNumber;
    return true;
}

}  // namespace

CBrowseDir::CBrowseDir()
{
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size > 0)
    {
        m_root.assign(size, '\0');
        DWORD length = GetCurrentDirectoryA(size, m_root.data());
        m_root.resize(length < size ? length : 0);
    }
    AppendBackslash(m_root);
}

CBrowseDir::~CBrowseDir() = default;

BOOL CBrowseDir::SetRootDir(const char* folder)
{
    if (!folder || !folder[0])
        return FALSE;
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(folder, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    m_root.assign(full, length);
    AppendBackslash(m_root);
    return TRUE;
}

BOOL CBrowseDir::Browse(const char* pattern, bool recursive)
{
    m_visited.clear();
    OnFolder(m_root.c_str(), nullptr);
    FirstVisit(m_root);
    return WalkDir(m_root, pattern, recursive);
}

std::vector<std::string> CBrowseDir::CollectFiles(const char* pattern, bool recursive)
{
    m_visited.clear();
    std::vector<std::string> files;
    OnFolder(m_root.c_str(), nullptr);
    FirstVisit(m_root);
    ListFiles(m_root, pattern, recursive, files);
    return files;
}

BOOL CBrowseDir::OnFile(const char*)
{
    return TRUE;
}

void CBrowseDir::OnFolder(const char*, const char*) {}

BOOL CBrowseDir::WalkDir(const std::string& folder, const char* pattern, bool recursive)
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
    ReadFolder(folder, pattern, &files, recursive ? &folders : nullptr);
    for (const std::string& file : files)
    {
        if (!OnFile(file.c_str()))
            return FALSE;
    }
    for (const std::string& sub : folders)
    {
        if (!FirstVisit(sub))
            continue;
        OnFolder(sub.c_str(), folder.c_str());
        if (!WalkDir(sub, pattern, recursive))
            return FALSE;
    }
    return TRUE;
}

void CBrowseDir::ListFiles(const std::string& folder, const char* pattern, bool recursive,
                           std::vector<std::string>& files)
{
    std::vector<std::string> folders;
    ReadFolder(folder, pattern, &files, recursive ? &folders : nullptr);
    for (const std::string& sub : folders)
    {
        if (!FirstVisit(sub))
            continue;
        OnFolder(sub.c_str(), folder.c_str());
        ListFiles(sub, pattern, recursive, files);
    }
}

void CBrowseDir::ReadFolder(const std::string& folder, const char* pattern, std::vector<std::string>* files,
                            std::vector<std::string>* folders) const
{
    std::wstring base = AnsiToWide(folder);
    if (base.empty())
        return;
    auto join = [&](const WIN32_FIND_DATAW& data, bool asFolder, std::string& path) {
        std::wstring wide = base + data.cFileName;
        if (asFolder)
            wide += L'\\';
        std::string name;
        if (wide.size() > kMaxPathChars || !WideToAnsiExact(data.cFileName, name))
            return false;
        path = folder + name;
        if (asFolder)
            path += '\\';
        return true;
    };
    const std::wstring wildcard = AnsiToWide(pattern ? pattern : "*");
    std::wstring tail;
    // Every folder of a walk is listed for its subfolders anyway: that one listing also serves the
    // files when the pattern allows it.
    if (files && folders && TailOfPattern(wildcard, tail))
    {
        ForEachEntry(base + L"*", FindExInfoStandard, [&](const WIN32_FIND_DATAW& data) {
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            std::string path;
            if ((isFolder || MatchesTail(data, tail)) && join(data, isFolder, path))
                (isFolder ? folders : files)->push_back(std::move(path));
        });
        return;
    }
    if (files)
    {
        ForEachEntry(base + wildcard, FindExInfoBasic, [&](const WIN32_FIND_DATAW& data) {
            std::string path;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && join(data, false, path))
                files->push_back(std::move(path));
        });
    }
    if (folders)
    {
        ForEachEntry(base + L"*", FindExInfoBasic, [&](const WIN32_FIND_DATAW& data) {
            std::string path;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && join(data, true, path))
                folders->push_back(std::move(path));
        });
    }
}

bool CBrowseDir::FirstVisit(const std::string& folder)
{
    CKernelHandle handle(OpenFolder(folder));
    unsigned long long index = 0;
    if (!handle.IsValid() || !FileIndex(handle.Get(), index))
        return false;
    std::vector<Visit>& seen = m_visited[index];
    if (seen.empty())
    {
        seen.push_back(Visit{folder});
        return true;
    }
    Visit visit{folder};
    visit.volumeKnown = VolumeOf(handle.Get(), visit.volume);
    if (!visit.volumeKnown)
        return false;
    for (Visit& earlier : seen)
    {
        if (!earlier.volumeKnown)
        {
            CKernelHandle again(OpenFolder(earlier.path));
            earlier.volumeKnown = again.IsValid() && VolumeOf(again.Get(), earlier.volume);
        }
        if (earlier.volumeKnown && earlier.volume == visit.volume)
            return false;
    }
    seen.push_back(visit);
    return true;
}
