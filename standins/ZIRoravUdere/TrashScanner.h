// Walks the folders of the clean items of one scan. Each folder is read from disk once per scan:
// where the roots of the scan overlap (the same folder resolved from two texts, or one root inside
// another), the listing of a shared folder is kept for the later walk, and a file that qualifies
// for several items counts under the first one only. Links to folders are never entered, and a file
// counts only where the deleter would find it (CFolderPlaceCheck, after the item's walk): a link to
// a file, which some platforms list as a plain file, is not junk, nor is its target.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "standins/ZIRoravUdere/CleanRules.h"
#include "standins/ZIRoravUdere/FoundFile.h"

class CEngineLogWriter;
class CRootResolver;

class CTrashScanner
{
public:
    CTrashScanner(const CRootResolver& resolver, CEngineLogWriter& log, const std::atomic<bool>& stop);

    // Resolves every folder of `items` (in scan order) once; refusals are logged here.
    void Plan(const std::vector<const CleanItemRule*>& items);
    // Walks the planned item at `index`; false when a stop cut the walk short.
    bool Scan(size_t index, ItemFindings& out);

private:
    struct Walk
    {
        size_t item;
        const FolderRule* rule;
        std::wstring root;  // resolved; empty when refused or missing
        UINT32 rootIndex;   // in the item's findings
    };
    struct Entry
    {
        std::wstring name;
        DWORD attributes;
        INT64 size;
        UINT64 lastWrite;
    };
    enum ListStatus
    {
        kListed,
        kStopped,
        kGone,
        kUnreadable
    };

    bool RunWalk(size_t walkIndex, ItemFindings& out);
    template <class Visit>
    ListStatus ForEachEntry(const std::wstring& dir, size_t walkIndex, Visit&& visit, DWORD& error);
    bool KeepFilesWhereListed(ItemFindings& out);
    bool NeededLater(const std::wstring& dir, size_t walkIndex) const;
    bool AnyOverlap() const;

    const CRootResolver& m_resolver;
    CEngineLogWriter& m_log;
    const std::atomic<bool>& m_stop;
    std::vector<const CleanItemRule*> m_items;
    std::vector<Walk> m_walks;
    std::vector<std::vector<std::wstring>> m_itemRoots;  // per item, resolved roots in rule order
    std::vector<int> m_itemRefusals;
    bool m_shared = false;
    std::unordered_set<std::wstring> m_claimed;                       // folded file paths
    std::unordered_map<std::wstring, std::vector<Entry>> m_listings;  // folded folder paths
    UINT64 m_now = 0;
};
