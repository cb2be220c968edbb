// BleachBit, the Debian package, run natively on the benchmark's own trees: the peer our clean-up
// engine is held against. The benchmark runs under Wine, which starts a Unix program as a child
// process like any other; the trees' paths go over as Unix paths in a cleaner file of our own (one
// option per category), kept in an options folder of its own so that the user's settings are
// neither read nor changed.
#pragma once

#include <string>
#include <vector>

#include "HostShell.h"

class BleachBitRun
{
public:
    // `scratch`: a folder of the benchmark's own for the options folder and the output.
    explicit BleachBitRun(const std::wstring& scratch);
    // False where BleachBit is not installed or the program does not run under Wine.
    bool Available() const { return !m_program.empty(); }
    const std::string& Why() const { return m_why; }

    // Seconds from start to exit of one "--preview" (clean = false) or "--clean" run over `roots`,
    // negative on failure; `files` gets the count BleachBit reports.
    double Run(bool clean, const std::vector<std::wstring>& roots, long long& files);

private:
    bool WriteCleaner(const std::vector<std::wstring>& roots);

    HostShell m_host;
    std::wstring m_program;  // Windows form of /usr/bin/bleachbit
    std::wstring m_options;  // options folder (Windows form)
    std::wstring m_output;   // what BleachBit prints goes here
    std::string m_why;
};
