#include "standins/ZIRoravUdere/TrashScanner.h"

#include <cwchar>

#include "standins/ZIRoravUdere/EngineLogWriter.h"
#include "standins/ZIRoravUdere/FindHandle.h"
#include "standins/ZIRoravUdere/FolderPlaceCheck.h"
#include "standins/ZIRoravUdere/LongPath.h"
#include "standins/ZIRoravUdere/RootResolver.h"

namespace {

const UINT64 kTicksPerDay = 864000000000ULL;  // 100 ns units
// Threads that check where the found files are, the scan's own among them.
const unsigned kCheckThreads = 4;

UINT64 Ticks(const FILETIME& t) { return (UINT64(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool IsDotName(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool Excluded(const CleanItemRule& item, const wchar_t* name)
{
    for (const CWildcardMask& mask : item.excludes)
        if (mask.Matches(name)) return true;
    return false;
}

}  // namespace

CTrashScanner::CTrashScanner(const CRootResolver& resolver, CEngineLogWriter& log, const std::atomic<bool>& stop)
    : m_resolver(resolver),
      m_log(log),
      m_stop(stop)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    m_now = Ticks(now);
}

void CTrashScanner::Plan(const std::vector<const CleanItemRule*>& items)
{
    m_items = items;
    m_walks.clear();
    m_itemRoots.assign(items.size(), std::vector<std::wstring>());
    m_itemRefusals.assign(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i)
    {
        for (const FolderRule& rule : items[i]->folders)
        {
            std::wstring resolved;
            std::string reason;
            CRootResolver::Outcome outcome = m_resolver.Resolve(rule.pathText, resolved, reason);
            if (outcome == CRootResolver::kRefused)
            {
                m_log.Warn("扫描：项目 %d 拒绝目录 %s：%s", items[i]->id, CEngineLogWriter::Ansi(rule.pathText).c_str(),
                           reason.c_str());
                ++m_itemRefusals[i];
            }
            else if (outcome == CRootResolver::kMissing)
            {
                m_log.Trace("扫描：项目 %d 的目录 %s 不存在", items[i]->id, CEngineLogWriter::Ansi(rule.pathText).c_str());
            }
            UINT32 rootIndex = UINT32(m_itemRoots[i].size());
            m_itemRoots[i].push_back(resolved);
            m_walks.push_back(Walk{i, &rule, resolved, rootIndex});
        }
    }
    m_shared = AnyOverlap();
    m_claimed.clear();
    m_listings.clear();
}

// Two walks overlap when one visits a folder the other visits too.
bool CTrashScanner::AnyOverlap() const
{
    for (size_t a = 0; a < m_walks.size(); ++a)
    {
        if (m_walks[a].root.empty()) continue;
        for (size_t b = a + 1; b < m_walks.size(); ++b)
        {
            const Walk& x = m_walks[a];
            const Walk& y = m_walks[b];
            if (y.root.empty()) continue;
            if (longpath::Equal(x.root, y.root)) return true;
            if (x.rule->recursive && longpath::IsBelow(y.root, x.root)) return true;
            if (y.rule->recursive && longpath::IsBelow(x.root, y.root)) return true;
        }
    }
    return false;
}

bool CTrashScanner::NeededLater(const std::wstring& dir, size_t walkIndex) const
{
    for (size_t w = walkIndex + 1; w < m_walks.size(); ++w)
    {
        const Walk& later = m_walks[w];
        if (later.root.empty()) continue;
        if (longpath::Equal(dir, later.root) || (later.rule->recursive && longpath::IsBelow(dir, later.root)))
            return true;
    }
    return false;
}

template <class Visit>
CTrashScanner::ListStatus CTrashScanner::ForEachEntry(const std::wstring& dir, size_t walkIndex, Visit&& visit,
                                                      DWORD& error)
{
    std::wstring key;
    std::vector<Entry>* keep = nullptr;
    if (m_shared)
    {
        key = longpath::FoldCase(dir);
        auto cached = m_listings.find(key);
        if (cached != m_listings.end())
        {
            for (const Entry& e : cached->second)
                if (!visit(e.name.c_str(), e.attributes, e.size, e.lastWrite)) return kStopped;
            return kListed;
        }
        if (NeededLater(dir, walkIndex)) keep = &m_listings[key];
    }

    WIN32_FIND_DATAW data;
    std::wstring pattern = dir + L"\\*";
    FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH));
    if (!find.Valid())
    {
        error = GetLastError();
        if (keep) m_listings.erase(key);
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return kListed;
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) return kGone;
        return kUnreadable;
    }
    do {
        INT64 size = INT64((UINT64(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        UINT64 lastWrite = Ticks(data.ftLastWriteTime);
        if (keep) keep->push_back(Entry{data.cFileName, data.dwFileAttributes, size, lastWrite});
        if (!visit(data.cFileName, data.dwFileAttributes, size, lastWrite)) return kStopped;
    } while (FindNextFileW(find.Get(), &data));
    error = GetLastError();
    if (error != ERROR_NO_MORE_FILES)
    {
        if (keep) m_listings.erase(key);
        return kUnreadable;
    }
    return kListed;
}

bool CTrashScanner::Scan(size_t index, ItemFindings& out)
{
    out = ItemFindings();
    if (index >= m_items.size()) return true;
    out.roots = m_itemRoots[index];
    out.skipped = m_itemRefusals[index];
    for (size_t w = 0; w < m_walks.size(); ++w)
    {
        if (m_walks[w].item != index || m_walks[w].root.empty()) continue;
        if (!RunWalk(w, out)) return false;
    }
    return KeepFilesWhereListed(out);
}

bool CTrashScanner::KeepFilesWhereListed(ItemFindings& out)
{
    CFolderPlaceCheck check(out, m_stop);
    if (!check.Run(kCheckThreads)) return false;
    const std::vector<CFolderPlaceCheck::Verdict>& verdicts = check.Verdicts();
    std::vector<FoundFile> kept;
    kept.reserve(out.files.size());
    UINT32 refusedFolder = UINT32(-1);
    for (size_t i = 0; i < out.files.size(); ++i)
    {
        const FoundFile& file = out.files[i];
        const CFolderPlaceCheck::Verdict& verdict = verdicts[i];
        if (verdict.place == CCheckedFolder::kHere)
        {
            kept.push_back(file);
        }
        else if (verdict.ofFolder)
        {
            if (file.folder == refusedFolder) continue;
            refusedFolder = file.folder;
            ++out.skipped;
            m_log.Warn("扫描：跳过目录 %s 中的文件：实际位置不明或不在清理目录内（%s）",
                       CEngineLogWriter::Ansi(out.folders[file.folder]).c_str(), verdict.detail.c_str());
        }
        else
        {
            m_log.Trace("扫描：跳过 %s：%s（%s）", CEngineLogWriter::Ansi(out.PathOf(file)).c_str(),
                        verdict.place == CCheckedFolder::kElsewhere ? "实际位置不在清理目录内" : "无法确定实际位置",
                        verdict.detail.c_str());
        }
    }
    out.files = std::move(kept);
    out.Recount();
    return true;
}

bool CTrashScanner::RunWalk(size_t walkIndex, ItemFindings& out)
{
    const Walk& walk = m_walks[walkIndex];
    const CleanItemRule& item = *m_items[walk.item];
    const FolderRule& rule = *walk.rule;
    const UINT64 ageLimit = rule.minAgeDays ? m_now - UINT64(rule.minAgeDays) * kTicksPerDay : 0;

    std::vector<std::wstring> pending{walk.root};
    while (!pending.empty())
    {
        if (m_stop.load(std::memory_order_relaxed)) return false;
        std::wstring dir = std::move(pending.back());
        pending.pop_back();
        const UINT32 noFolder = UINT32(-1);
        UINT32 folder = noFolder;  // entered in the findings with its first file
        auto visit = [&](const wchar_t* name, DWORD attributes, INT64 size, UINT64 lastWrite) -> bool {
            if (m_stop.load(std::memory_order_relaxed)) return false;
            if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                if (IsDotName(name) || Excluded(item, name)) return true;
                if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                {
                    m_log.Trace("扫描：不进入链接目录 %s\\%s", CEngineLogWriter::Ansi(dir).c_str(),
                                CEngineLogWriter::Ansi(name).c_str());
                    return true;
                }
                if (rule.recursive) pending.push_back(dir + L"\\" + name);
                return true;
            }
            // A reparse file (a link, a placeholder of a cloud or deduplicated file) is not junk.
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
            if (!rule.masks.Matches(name) || Excluded(item, name)) return true;
            if (ageLimit && lastWrite > ageLimit) return true;
            if (m_shared && !m_claimed.insert(longpath::FoldCase(dir + L"\\" + name)).second) return true;
            if (folder == noFolder)
            {
                folder = UINT32(out.folders.size());
                out.folders.push_back(dir);
            }
            FoundFile file;
            file.folder = folder;
            file.nameOffset = UINT32(out.names.size());
            file.nameLength = UINT32(std::wcslen(name));
            file.rootIndex = walk.rootIndex;
            file.size = size;
            file.attributes = attributes;
            out.names.append(name, file.nameLength);
            out.files.push_back(file);
            out.bytes += size;
            out.count += 1;
            return true;
        };
        DWORD error = 0;
        ListStatus status = ForEachEntry(dir, walkIndex, visit, error);
        if (status == kStopped) return false;
        if (status == kUnreadable)
        {
            ++out.skipped;
            m_log.Warn("扫描：跳过目录 %s：无法列出（错误 %lu）", CEngineLogWriter::Ansi(dir).c_str(), error);
        }
        else if (status == kGone)
        {
            m_log.Trace("扫描：目录 %s 已不存在", CEngineLogWriter::Ansi(dir).c_str());
        }
    }
    return true;
}
