// The targets of the links earlier scans of this process read, each kept with the stamp the link's
// folder listing gave it. Opening a link file is most of a shortcut scan's cost, and a link's target
// is what its bytes say: a link whose stamp has not moved since it was read is not opened again.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/CriticalSection.h"
#include "sysrepair/FileStamp.h"

class LinkTargetCache
{
public:
    // A stamp is kept only when its write and change times are at least `settleTime` (FILETIME
    // units) older than the read: a link changed again within the resolution of its times could
    // otherwise show the stamp it had when it was read. Any change after that moves its change time.
    explicit LinkTargetCache(long long settleTime = kDefaultSettleTime);
    LinkTargetCache(const LinkTargetCache&) = delete;
    LinkTargetCache& operator=(const LinkTargetCache&) = delete;

    // The target kept for the link (named as the scan names it, in any letter case), when the stamp
    // its folder shows now is the one it was kept with; false when there is none or it moved.
    bool Find(const std::wstring& linkPath, const FileStamp& stamp, std::wstring& target) const;
    // Keeps a target read in full, the link's stamp taken before the read that started at `readAt`
    // (FILETIME units); a stamp not known, or too young, replaces nothing and keeps nothing.
    void Keep(const std::wstring& linkPath, const FileStamp& stamp, long long readAt, const std::wstring& target);

    // The process's one cache, shared by every scan; safe to call from several threads.
    static LinkTargetCache& Shared();

    // Two seconds: the coarsest write times a volume keeps.
    static constexpr long long kDefaultSettleTime = 2 * 10000000LL;

private:
    struct Entry
    {
        FileStamp stamp;
        std::wstring target;
    };
    static std::wstring Key(const std::wstring& linkPath);

    long long m_settleTime;
    mutable CriticalSection m_lock;
    std::unordered_map<std::wstring, Entry> m_entries;  // by lower-case path
};
