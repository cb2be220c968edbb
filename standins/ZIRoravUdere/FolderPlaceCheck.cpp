/*
 * Run starts helper threads and works alongside them on the calling thread. Each Work claims
 * slices through m_next and opens the slice's folder once with its own CCheckedFolder. It then
 * records a Verdict for each file by opening it with attribute-only access. Run returns only after
 * every helper is joined.
 */
#include "standins/ZIRoravUdere/FolderPlaceCheck.h"

#include <new>
#include <system_error>
#include <thread>

namespace {

// Reading its attributes is all a check asks, which no sharing of another opener refuses.
const ACCESS_MASK kCheckAccess = FILE_READ_ATTRIBUTES;
const ULONG kCheckSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

CFolderPlaceCheck::CFolderPlaceCheck(const ItemFindings& findings, const std::atomic<bool>& stop)
    : m_findings(findings),
      m_stop(stop),
      m_slices(SliceByFolder(findings.files)),
      m_verdicts(findings.files.size())
{
}

bool CFolderPlaceCheck::Run(unsigned threads)
{
    std::vector<std::thread> helpers;
    // t starts at 1 because the caller's thread is the first worker, and no more helpers start
    // than there are slices: 4 threads and 2 slices start 1 helper.
    for (unsigned t = 1; t < threads && t < m_slices.size(); ++t)
    {
        try
        {
            helpers.emplace_back([this] { Work(); });
        }
        catch (const std::system_error&)
        {
            break;  // fewer threads: the others take what this one would have
        }
    }
    Work();
    for (std::thread& helper : helpers) helper.join();
    // The flag is read after the joins, so a stop that came even after the last verdict was
    // written still makes the result false.
    return !m_stop.load();
}

void CFolderPlaceCheck::Work()
{
    CCheckedFolder folder;
    while (!m_stop.load(std::memory_order_relaxed))
    {
        size_t slice = m_next.fetch_add(1);
        if (slice >= m_slices.size()) break;
        try
        {
            RunSlice(m_slices[slice], folder);
        }
        catch (const std::bad_alloc&)
        {
            // The slice's files not reached keep no place of their own and are not counted.
        }
    }
}

void CFolderPlaceCheck::RunSlice(const Slice& slice, CCheckedFolder& folder)
{
    const FoundFile& first = m_findings.files[slice.begin];
    std::string folderDetail;
    const CCheckedFolder::Place folderPlace =
        folder.Open(m_findings.folders[first.folder], m_findings.roots[first.rootIndex], folderDetail);
    CKernelHandle file;
    for (size_t i = slice.begin; i < slice.end && !m_stop.load(std::memory_order_relaxed); ++i)
    {
        Verdict& verdict = m_verdicts[i];
        // A folder that is not kHere passes its place to each of its files, marked ofFolder, and
        // none of them is opened.
        if (folderPlace != CCheckedFolder::kHere)
        {
            verdict.place = folderPlace;
            verdict.ofFolder = true;
            verdict.detail = folderDetail;
            continue;
        }
        const FoundFile& found = m_findings.files[i];
        verdict.place = folder.OpenFile(m_findings.names.c_str() + found.nameOffset, found.nameLength, kCheckAccess,
                                        kCheckSharing, file, verdict.detail);
        // The handle serves only to learn the place, so it is closed before the next file reuses
        // it.
        file.Close();
    }
    folder.Close();
}
