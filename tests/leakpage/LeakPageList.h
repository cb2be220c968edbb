// A patch list of the test's own for the page: packages built from patchstub.exe next to it, rules
// under a registry key of the test (removed with it), the stand-in's run counter kept as it was.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace leakpage {

// One entry of the fixture list.
struct FixturePatch
{
    INT32 nId = 0;
    int nSeverity = 4;
    bool bMissing = true;     // false: the rule's value is set before the scan
    size_t nFileSize = 0;     // exact package size (0: the stub with its trailer)
    std::wstring strKb;       // default "<id>"
    std::wstring strTitle;    // default "补丁<id>"
    std::wstring strSummary;  // default "摘要<id>"
    DWORD dwDelayMs = 0;      // how long its installer runs
    int nExitCode = 0;
    bool bCorrupt = false;  // one byte of the package differs from what the list says: its check fails
};

class FixtureList
{
public:
    FixtureList();
    ~FixtureList();
    FixtureList(const FixtureList&) = delete;
    FixtureList& operator=(const FixtureList&) = delete;

    // "REVizi_X64.xml" in the folder (ending in a backslash), packages in its "pkg\".
    void Write(const std::wstring& strFolder, const std::vector<FixturePatch>& patches);
    // The patch's installer has marked it (its rule's value is set).
    bool Installed(INT32 nId) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace leakpage
