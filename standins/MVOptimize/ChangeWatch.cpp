#include "standins/MVOptimize/ChangeWatch.h"

#include "platform/HandleOwners.h"
#include "standins/MVOptimize/RegKey.h"

namespace mvopt {

namespace {

const DWORD kKeyChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
const DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

// The path without its last part; empty for a path of one part.
CString ParentPath(const CString& path)
{
    int cut = path.ReverseFind(L'\\');
    return cut > 0 ? path.Left(cut) : CString();
}

CString WithoutTrailingSlash(const CString& folder)
{
    CString trimmed = folder;
    while (trimmed.GetLength() > 3 && trimmed[trimmed.GetLength() - 1] == L'\\')
        trimmed = trimmed.Left(trimmed.GetLength() - 1);
    return trimmed;
}

bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

struct ChangeWatch::KeyWatch
{
    RegKey key;
    CKernelHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

ChangeWatch::ChangeWatch() = default;
ChangeWatch::~ChangeWatch() = default;

// A folder's change notification, closed with its owner.
class ChangeWatch::FolderWatch
{
public:
    FolderWatch(const CString& folder, DWORD filter, bool bTree)
        : m_h(FindFirstChangeNotificationW(folder, bTree ? TRUE : FALSE, filter))
    {
    }
    ~FolderWatch()
    {
        if (IsValid()) FindCloseChangeNotification(m_h);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_h;
};

void ChangeWatch::Clear()
{
    m_events.clear();
    m_keys.clear();
    m_folders.clear();
    m_bComplete = true;
}

ChangeWatch::Armed ChangeWatch::ArmKey(HKEY root, const CString& path, REGSAM view, DWORD filter, bool bTree)
{
    std::unique_ptr<KeyWatch> watch(new KeyWatch);
    if (!watch->event.IsValid()) return Armed::kFailed;
    LONG opened = watch->key.TryOpen(root, path, KEY_NOTIFY | view);
    if (opened == ERROR_FILE_NOT_FOUND) return Armed::kMissing;
    if (opened != ERROR_SUCCESS) return Armed::kFailed;
    // Without REG_NOTIFY_THREAD_AGNOSTIC a watch also fires when the thread that armed it ends:
    // that costs one listing more, never a stale count.
    if (RegNotifyChangeKeyValue(watch->key.Get(), bTree ? TRUE : FALSE, filter, watch->event.Get(), TRUE) != ERROR_SUCCESS)
        return Armed::kFailed;
    m_events.push_back(watch->event.Get());
    m_keys.push_back(std::move(watch));
    return Armed::kWatched;
}

bool ChangeWatch::ArmFolder(const CString& folder, DWORD filter, bool bTree)
{
    std::unique_ptr<FolderWatch> watch(new FolderWatch(folder, filter, bTree));
    if (!watch->IsValid()) return false;
    m_events.push_back(watch->Get());
    m_folders.push_back(std::move(watch));
    return true;
}

void ChangeWatch::AddKey(HKEY root, const CString& path, REGSAM view, bool bTree)
{
    const Armed key = ArmKey(root, path, view, kKeyChanges, bTree);
    // The key itself going, or the first missing part of its path being made, is a change of the
    // names in the nearest parent that is there (the root at the latest).
    Armed parent = Armed::kMissing;
    for (CString above = ParentPath(path); parent == Armed::kMissing; above = ParentPath(above))
    {
        parent = ArmKey(root, above, view, REG_NOTIFY_CHANGE_NAME, false);
        if (above.IsEmpty()) break;
    }
    m_bComplete = m_bComplete && key != Armed::kFailed && parent == Armed::kWatched;
}

void ChangeWatch::AddFolder(const CString& folder, bool bTree)
{
    CString path = WithoutTrailingSlash(folder);
    if (path.IsEmpty())
    {
        m_bComplete = false;
        return;
    }
    bool armed = IsFolder(path) && ArmFolder(path, kFolderChanges, bTree);
    bool parentArmed = false;
    for (CString parent = ParentPath(path); !parent.IsEmpty() && !parentArmed; parent = ParentPath(parent))
        parentArmed = IsFolder(parent) && ArmFolder(parent.GetLength() == 2 ? parent + L"\\" : parent,
                                                    FILE_NOTIFY_CHANGE_DIR_NAME, false);
    m_bComplete = m_bComplete && parentArmed && (armed || !IsFolder(path));
}

bool ChangeWatch::Fired() const
{
    // Too many places to wait on at once cannot be watched: taken as changed every time.
    if (m_events.size() > MAXIMUM_WAIT_OBJECTS) return true;
    return !m_events.empty() && WaitForMultipleObjects((DWORD)m_events.size(), m_events.data(), FALSE, 0) != WAIT_TIMEOUT;
}

}  // namespace mvopt
