// Change notifications on the registry keys and folders a listing reads, armed before the listing:
// once one has fired, what was read from those places may be out of date. A place that does not
// exist yet is watched through its nearest existing parent, which fires when the first missing
// part of the path is made; a place that is there is also watched through its parent, which fires
// when the place itself goes.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/String.h"

namespace mvopt {

class ChangeWatch
{
public:
    ChangeWatch();
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Drops every watch.
    void Clear();
    // Watches the values and subkeys of one key in one registry view; with bTree also everything
    // below its subkeys.
    void AddKey(HKEY root, const CString& path, REGSAM view, bool bTree = false);
    // Watches the files and folders directly inside one folder; with bTree also everything below its
    // subfolders.
    void AddFolder(const CString& folder, bool bTree = false);

    // At least one place was added, and every place added is watched.
    bool Complete() const { return m_bComplete && !m_events.empty(); }
    // A watched place may have changed since it was added (never, when nothing is watched).
    bool Fired() const;

private:
    struct KeyWatch;
    class FolderWatch;
    enum class Armed
    {
        kWatched,
        kMissing,
        kFailed
    };
    Armed ArmKey(HKEY root, const CString& path, REGSAM view, DWORD filter, bool bTree);
    bool ArmFolder(const CString& folder, DWORD filter, bool bTree);

    std::vector<std::unique_ptr<KeyWatch>> m_keys;
    std::vector<std::unique_ptr<FolderWatch>> m_folders;
    std::vector<HANDLE> m_events;  // one per watch, borrowed from its owner above
    bool m_bComplete = true;
};

}  // namespace mvopt
