/*
 * Walks a folder tree for CBrowseDir by absolute narrow paths. Before a folder is entered,
 * FirstVisit opens it and files it under its file index in m_visited, asking its volume only when
 * two folders share an index, so a folder reached twice is skipped; the handle it opened is kept
 * for listing. ReadFolder gives one folder's matching files and subfolders, from one handle
 * listing with stamps where the pattern allows it, else from listings by path. WalkDir hands the
 * files to OnFile and recurses, ListFiles gathers them; both take each folder's files before
 * entering its subfolders, and every walk starts with m_visited cleared.
 */
#include "sysrepair/BrowseDir.h"

#include <cwchar>

#include "sysrepair/RepairText.h"

namespace {

// Owner of one directory search.
class FindHandle
{
public:
    // Takes the handle FindFirstFileExW returned; a failed search (INVALID_HANDLE_VALUE) is held
    // but never closed.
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

// True only for the "." and ".." entries a listing gives for the folder itself and its parent;
// walking them would loop or climb out of the tree.
bool IsDotEntry(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Adds a backslash unless the path already ends in one or in "/": "C:\Data" becomes "C:\Data\",
// "C:/Data/" stays, and an empty path becomes "\".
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
    // Traces: "*.lnk" gives tail ".lnk"; "*" and "*.*" give an empty tail that every name matches;
    // "a*" fails on its first character, "*.tar.gz" on its inner dot, "*.txt?" on its wildcard.
    if (pattern.empty() || pattern[0] != L'*')
        return false;
    tail = pattern.substr(1);
    // "*.*" is made the same as "*" here, so names with no dot match it as well.
    if (tail == L".*")
        tail.clear();
    return tail.find_first_of(L"*?<>\"") == std::wstring::npos &&
           (tail.empty() || (tail.find(L'.', 1) == std::wstring::npos && tail.back() != L'.'));
}

// Compares only the last tail.size() characters, ordinally and ignoring case: "Report.LNK" ends
// with ".lnk" because its last four, ".LNK", compare equal; a name shorter than the tail never
// matches.
bool EndsWith(const wchar_t* name, const std::wstring& tail)
{
    const std::size_t length = wcslen(name);
    return length >= tail.size() &&
           CompareStringOrdinal(name + length - tail.size(), static_cast<int>(tail.size()), tail.c_str(),
                                static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

// The 8.3 name is tried only when present: "longname.html" fails ".htm" by its long name but can
// match by a short name such as "LONGNA~1.HTM".
bool MatchesTail(const WIN32_FIND_DATAW& data, const std::wstring& tail)
{
    return EndsWith(data.cFileName, tail) || (data.cAlternateFileName[0] && EndsWith(data.cAlternateFileName, tail));
}

// Basic listings leave the alternate name out.
template <typename Fn>
void ForEachEntry(const std::wstring& search, FINDEX_INFO_LEVELS level, Fn&& onEntry)
{
    // Lists by path; a search that finds nothing or cannot open the folder gives no entry, and
    // every entry is given a default-built FileStamp rather than the listing's times and size.
    WIN32_FIND_DATAW data;
    FindHandle find(
        FindFirstFileExW(search.c_str(), level, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find.IsValid())
        return;
    do {
        if (!IsDotEntry(data.cFileName))
            onEntry(data, FileStamp());
    } while (FindNextFileW(find.Get(), &data));
}

// FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder rather than a file; full sharing keeps
// other opens of it from failing.
HANDLE OpenFolder(const std::string& folder, DWORD access)
{
    return CreateFileW(AnsiToWide(folder).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Every entry of a folder opened for listing, as a listing by path gives them (names, 8.3 names,
// attributes, in the same order), each with its stamp; false when this handle cannot list it, before
// any entry is given.
template <typename Fn>
bool ForEachEntryOf(HANDLE folder, Fn&& onEntry)
{
    // 8-byte aligned, as the records are.
    std::vector<ULONGLONG> buffer(64 * 1024 / sizeof(ULONGLONG));
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG));
    // The first call restarts the listing at the folder's first entry, even on a handle already
    // listed; later calls go on from where the last batch stopped.
    FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
    bool listed = false;
    while (GetFileInformationByHandleEx(folder, query, buffer.data(), bytes))
    {
        listed = true;
        query = FileIdBothDirectoryInfo;
        const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
        for (;;)
        {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            // Zeroed so that the names copied below, which carry no NUL of their own, end in one.
            WIN32_FIND_DATAW data = {};
            data.dwFileAttributes = info->FileAttributes;
            const std::size_t chars = info->FileNameLength / sizeof(wchar_t);
            const std::size_t shortChars = info->ShortNameLength / sizeof(wchar_t);
            // A record whose name would leave no room for the NUL in cFileName (MAX_PATH) or
            // cAlternateFileName (14) is skipped.
            if (chars < MAX_PATH && shortChars < 14)
            {
                wmemcpy(data.cFileName, info->FileName, chars);
                wmemcpy(data.cAlternateFileName, info->ShortName, shortChars);
                FileStamp stamp;
                stamp.fileId = static_cast<unsigned long long>(info->FileId.QuadPart);
                stamp.lastWrite = info->LastWriteTime.QuadPart;
                stamp.lastChange = info->ChangeTime.QuadPart;
                stamp.size = info->EndOfFile.QuadPart;
                stamp.known = true;
                if (!IsDotEntry(data.cFileName))
                    onEntry(data, stamp);
            }
            // A zero offset marks the last record in this buffer; the outer loop then asks for the
            // next batch.
            if (!info->NextEntryOffset)
                break;
            at += info->NextEntryOffset;
        }
    }
    // The call fails at the end of the listing; ERROR_NO_MORE_FILES on the very first call is an
    // empty folder and still a success, while any other first failure returns false before onEntry
    // has run, so the caller can list by path instead.
    return listed || GetLastError() == ERROR_NO_MORE_FILES;
}

// The file index alone (NtQueryInformationFile's FileInternalInformation), without the volume.
bool FileIndex(HANDLE handle, unsigned long long& index)
{
    using QueryFn = LONG(NTAPI*)(HANDLE, void* status, void* info, ULONG length, int infoClass);
    constexpr int kFileInternalInformation = 6;
    // NtQueryInformationFile is looked up in the loaded ntdll at run time; without it no index is
    // given.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto query = ntdll ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")))
                       : nullptr;
    ULONG_PTR status[2] = {};
    LARGE_INTEGER number = {};
    // A negative NTSTATUS is a failure; status takes the two-word I/O status block, number the
    // 64-bit index.
    if (!query || query(handle, status, &number, sizeof(number), kFileInternalInformation) < 0)
        return false;
    index = static_cast<unsigned long long>(number.QuadPart);
    return true;
}

// The volume serial number; with the file index it tells apart two folders whose indexes clash.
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
    // The first call asks the size with its NUL, the second returns the length without it: for
    // "C:\Work" size is 8 and length 7, giving "C:\Work\". A failed second call (0) or a longer
    // directory (length not below size) empties m_root, which then becomes "\".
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
    // On every FALSE the root keeps its old value.
    if (!folder || !folder[0])
        return FALSE;
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(folder, MAX_PATH, full, nullptr);
    // GetFullPathNameA returns the needed size when the buffer is too small, so a length of
    // MAX_PATH or more means the full path did not fit.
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
    // Each walk forgets the folders of the previous one; the root gets OnFolder before its loop
    // check, and when that check fails the root is still walked, listed by path through a null
    // handle.
    m_visited.clear();
    OnFolder(m_root.c_str(), nullptr);
    CKernelHandle listing;
    FirstVisit(m_root, listing);
    return WalkDir(m_root, listing.Get(), pattern, recursive);
}

std::vector<std::string> CBrowseDir::CollectFiles(const char* pattern, bool recursive)
{
    std::vector<std::string> paths;
    for (ListedFile& file : CollectListedFiles(pattern, recursive))
        paths.push_back(std::move(file.path));
    return paths;
}

std::vector<ListedFile> CBrowseDir::CollectListedFiles(const char* pattern, bool recursive)
{
    // Same start as Browse: m_visited cleared, the root announced, then listed through its handle
    // where FirstVisit gave one.
    m_visited.clear();
    std::vector<ListedFile> files;
    OnFolder(m_root.c_str(), nullptr);
    CKernelHandle listing;
    FirstVisit(m_root, listing);
    ListFiles(m_root, listing.Get(), pattern, recursive, files);
    return files;
}

// By default every file is taken and the walk goes on.
BOOL CBrowseDir::OnFile(const char*)
{
    return TRUE;
}

void CBrowseDir::OnFolder(const char*, const char*) {}

BOOL CBrowseDir::WalkDir(const std::string& folder, HANDLE listing, const char* pattern, bool recursive)
{
    std::vector<ListedFile> files;
    std::vector<std::string> folders;
    ReadFolder(folder, listing, pattern, &files, recursive ? &folders : nullptr);
    // All of this folder's files reach OnFile before any subfolder is entered.
    for (const ListedFile& file : files)
    {
        // FALSE stops the walk here and in every caller up the recursion, with no OnFolder for the
        // remaining subfolders.
        if (!OnFile(file.path.c_str()))
            return FALSE;
    }
    for (const std::string& sub : folders)
    {
        // This handle stays open while the whole subtree is walked, so one handle per level of
        // depth is open at once.
        CKernelHandle subListing;
        // A subfolder already entered, or one that cannot be opened or indexed, is skipped without
        // OnFolder.
        if (!FirstVisit(sub, subListing))
            continue;
        OnFolder(sub.c_str(), folder.c_str());
        if (!WalkDir(sub, subListing.Get(), pattern, recursive))
            return FALSE;
    }
    return TRUE;
}

void CBrowseDir::ListFiles(const std::string& folder, HANDLE listing, const char* pattern, bool recursive,
                           std::vector<ListedFile>& files)
{
    std::vector<std::string> folders;
    ReadFolder(folder, listing, pattern, &files, recursive ? &folders : nullptr);
    for (const std::string& sub : folders)
    {
        CKernelHandle subListing;
        if (!FirstVisit(sub, subListing))
            continue;
        OnFolder(sub.c_str(), folder.c_str());
        ListFiles(sub, subListing.Get(), pattern, recursive, files);
    }
}

void CBrowseDir::ReadFolder(const std::string& folder, HANDLE listing, const char* pattern,
                            std::vector<ListedFile>* files, std::vector<std::string>* folders) const
{
    // An empty wide path lists nothing.
    std::wstring base = AnsiToWide(folder);
    if (base.empty())
        return;
    // Builds the narrow path of one entry; a folder's trailing backslash counts against
    // kMaxPathChars (259): under a 250-character base a 9-character name passes as a file (259)
    // but fails as a folder (260). A name with no exact ANSI form is refused too.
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
    // A null pattern lists every file.
    const std::wstring wildcard = AnsiToWide(pattern ? pattern : "*");
    std::wstring tail;
    // Every folder of a walk is listed for its subfolders anyway: that one listing also serves the
    // files when the pattern allows it, and it goes through the handle the folder's loop check
    // opened (a listing by path opens the folder once more).
    if (files && TailOfPattern(wildcard, tail))
    {
        // Folders are kept only on a recursive walk, files only when their long or 8.3 name ends
        // in the tail.
        auto onEntry = [&](const WIN32_FIND_DATAW& data, const FileStamp& stamp) {
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            std::string path;
            if (!(isFolder ? folders != nullptr : MatchesTail(data, tail)) || !join(data, isFolder, path))
                return;
            if (isFolder)
                folders->push_back(std::move(path));
            else
                files->push_back({std::move(path), stamp});
        };
        // The handle listing serves both lists and gives real stamps; a failure before any entry
        // falls through to listings by path.
        if (listing && listing != INVALID_HANDLE_VALUE && ForEachEntryOf(listing, onEntry))
            return;
        // With no usable handle a recursive walk takes one path listing of everything;
        // FindExInfoStandard keeps the 8.3 names MatchesTail also tries.
        if (folders)
        {
            ForEachEntry(base + L"*", FindExInfoStandard, onEntry);
            return;
        }
    }
    // Other patterns, or a failed handle listing on a non-recursive walk, use the file system's
    // own matching; folders the pattern finds are dropped.
    if (files)
    {
        ForEachEntry(base + wildcard, FindExInfoBasic, [&](const WIN32_FIND_DATAW& data, const FileStamp& stamp) {
            std::string path;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && join(data, false, path))
                files->push_back({std::move(path), stamp});
        });
    }
    // Subfolders come from a second path listing of everything, since the pattern would hide
    // folders that do not match it.
    if (folders)
    {
        ForEachEntry(base + L"*", FindExInfoBasic, [&](const WIN32_FIND_DATAW& data, const FileStamp&) {
            std::string path;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && join(data, true, path))
                folders->push_back(std::move(path));
        });
    }
}

bool CBrowseDir::FirstVisit(const std::string& folder, CKernelHandle& listing)
{
    CKernelHandle handle(OpenFolder(folder, FILE_LIST_DIRECTORY));
    // A folder that may not be listed is still entered, as before: its listing finds nothing.
    if (!handle.IsValid())
        handle.Reset(OpenFolder(folder, 0));
    unsigned long long index = 0;
    // A folder that cannot be opened at all, or whose index cannot be read, is never entered.
    if (!handle.IsValid() || !FileIndex(handle.Get(), index))
        return false;
    std::vector<Visit>& seen = m_visited[index];
    // The first folder with an index is entered at once; its volume is left unasked until a later
    // folder shares the index.
    if (seen.empty())
    {
        seen.push_back(Visit{folder});
        listing = std::move(handle);
        return true;
    }
    Visit visit{folder};
    // A clash needs the new folder's volume; without it the folder is not entered.
    visit.volumeKnown = VolumeOf(handle.Get(), visit.volume);
    if (!visit.volumeKnown)
        return false;
    // Earlier visits with an unknown volume are reopened by path and asked now, and the answer is
    // kept: index 5 on one volume, then index 5 on another, asks the first once and enters both.
    for (Visit& earlier : seen)
    {
        if (!earlier.volumeKnown)
        {
            CKernelHandle again(OpenFolder(earlier.path, 0));
            earlier.volumeKnown = again.IsValid() && VolumeOf(again.Get(), earlier.volume);
        }
        // The same index on the same volume is the same folder reached again: it is not entered
        // and its handle closes on return.
        if (earlier.volumeKnown && earlier.volume == visit.volume)
            return false;
    }
    seen.push_back(visit);
    listing = std::move(handle);
    return true;
}
