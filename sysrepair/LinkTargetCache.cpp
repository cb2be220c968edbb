#include "sysrepair/LinkTargetCache.h"

#include <windows.h>

namespace {

// Links seen by a process are few; a process that meets more starts over rather than grow.
constexpr std::size_t kMaxEntries = 16384;

}  // namespace

LinkTargetCache::LinkTargetCache(long long settleTime) : m_settleTime(settleTime) {}

std::wstring LinkTargetCache::Key(const std::wstring& linkPath)
{
    std::wstring key = linkPath;
    CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

bool LinkTargetCache::Find(const std::wstring& linkPath, const FileStamp& stamp, std::wstring& target) const
{
    if (!stamp.known)
        return false;
    const std::wstring key = Key(linkPath);
    CriticalSectionLock lock(m_lock);
    auto found = m_entries.find(key);
    if (found == m_entries.end() || found->second.stamp != stamp)
        return false;
    target = found->second.target;
    return true;
}

void LinkTargetCache::Keep(const std::wstring& linkPath, const FileStamp& stamp, long long readAt,
                           const std::wstring& target)
{
    const long long settled = readAt - m_settleTime;
    if (!stamp.known || stamp.lastWrite > settled || stamp.lastChange > settled)
        return;
    std::wstring key = Key(linkPath);
    CriticalSectionLock lock(m_lock);
    if (m_entries.size() >= kMaxEntries && !m_entries.count(key))
        m_entries.clear();
    m_entries[std::move(key)] = Entry{stamp, target};
}

LinkTargetCache& LinkTargetCache::Shared()
{
    // Never destroyed, as the rule cache: a scan thread let go at exit must not meet it torn down.
    static LinkTargetCache* const cache = new LinkTargetCache();
    return *cache;
}
