// The patch list ("REVizi_X64.xml" / "REVizi_X86.xml"):
//   <patchlist [base="folder of relative sources"]>
//     <patch id="" kb="" title="" summary="" severity="1-4" size="" sha256="" source=""
//            [reboot="1"] [arch="x86|x64|arm64|any"] [os-min="6.1"] [os-max="10.0"]>
//       <rule .../>   (see PatchRule.h)
//     </patch>
//   </patchlist>
// An unusable entry is skipped with a warning; the rest of the list stays usable.
#pragma once

#include <string>
#include <vector>

#include "standins/REVizi/LeakLog.h"
#include "standins/REVizi/OsIdentity.h"
#include "standins/REVizi/PatchEntry.h"

class PatchList
{
public:
    enum
    {
        kKbChars = 127,
        kTitleChars = 255,
        kSummaryChars = 63
    };

    // False with the reason (already logged) when the file is missing, empty, not XML or has
    // another root.
    bool Load(const std::wstring& path, const OsIdentity& os, const LeakLog& log);

    const std::vector<PatchEntry>& Entries() const { return m_entries; }
    // Entries that apply to this machine, in list order.
    size_t ApplicableCount() const;
    const PatchEntry* Find(INT32 id) const;
    // Folder that relative sources are read from, ending with a backslash.
    const std::wstring& BaseFolder() const { return m_base; }

    // Cuts to at most `max` characters without splitting a surrogate pair.
    static std::wstring Cut(const wchar_t* text, size_t max);

private:
    bool ParseEntry(const pugi::xml_node& node, const OsIdentity& os, PatchEntry* entry, std::wstring* reason) const;

    std::vector<PatchEntry> m_entries;
    std::wstring m_base;
};
