// Checks where the files of one item's findings really are, by the rule the deleter deletes by
// (CCheckedFolder), on a few threads of its own, a slice at a time: the files of one folder that
// the scan listed together, at most a slice's worth, each slice through its own folder handle.
// Each check waits on the file system (under Wine, three calls to its server, which serves one call
// at a time), and the other threads' checks go on meanwhile.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "standins/ZIRoravUdere/CheckedFolder.h"
#include "standins/ZIRoravUdere/FolderSlices.h"
#include "standins/ZIRoravUdere/FoundFile.h"

class CFolderPlaceCheck
{
public:
    struct Verdict
    {
        CCheckedFolder::Place place = CCheckedFolder::kNotOpened;
        bool ofFolder = false;  // the folder's check failed, so its files were not opened
        std::string detail;     // ANSI; completes anything but kHere
    };

    // `findings` and `stop` outlive the check.
    CFolderPlaceCheck(const ItemFindings& findings, const std::atomic<bool>& stop);
    // Checks every file on at most `threads` threads, the caller's among them; false when a stop
    // came first (the verdicts are then incomplete).
    bool Run(unsigned threads);
    // By file, in the findings' order.
    const std::vector<Verdict>& Verdicts() const { return m_verdicts; }

private:
    using Slice = FolderSlice;

    void Work();
    void RunSlice(const Slice& slice, CCheckedFolder& folder);

    const ItemFindings& m_findings;
    const std::atomic<bool>& m_stop;
    std::vector<Slice> m_slices;
    std::vector<Verdict> m_verdicts;  // a slice's are written only by the thread running it
    std::atomic<size_t> m_next{0};    // the next slice a thread takes
};
