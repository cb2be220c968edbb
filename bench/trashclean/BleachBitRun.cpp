/*
 * Runs BleachBit natively over a set of folders through HostShell and reads back how many files it
 * reports. The constructor needs a working host shell and a Windows form of the program that
 * exists. It makes an options folder with a cleaners subfolder and picks an output file.
 * Available() turns true only when all of this succeeds. Each Run writes a cleaner file with one
 * option per root, each deleting files ending in .tmp under that root. It then runs the program
 * with that options folder and every option selected, and parses the count from the captured
 * output.
 */
#include "BleachBitRun.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUnixProgram[] = "/usr/bin/bleachbit";
const wchar_t kCleanerId[] = L"mtbench";

std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Only the characters that matter inside a double-quoted attribute are escaped. A single quote
// passes through unchanged.
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// The count after the last "Files deleted:" or "Files to be deleted:" line; -1 when there is none.
long long ReportedFiles(const std::string& output)
{
    // "Files deleted:" is tried first, so a clean run's count wins. rfind takes the last
    // occurrence, and atoll skips the spaces after the label. For example, "Files deleted: 1250"
    // gives 1250.
    for (const char* label : {"Files deleted:", "Files to be deleted:"})
    {
        size_t at = output.rfind(label);
        if (at != std::string::npos) return std::atoll(output.c_str() + at + std::strlen(label));
    }
    return -1;
}

}  // namespace

BleachBitRun::BleachBitRun(const std::wstring& scratch) : m_host(scratch)
{
    if (!m_host.Available())
    {
        m_why = m_host.Why();
        return;
    }
    // An empty result means the path has no Windows form.
    std::wstring program = HostShell::WindowsPath(kUnixProgram);
    if (program.empty() || GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        m_why = "BleachBit is not installed (Debian package bleachbit)";
        return;
    }
    m_options = scratch + L"\\bleachbit-options";
    CreateDirectoryW(m_options.c_str(), nullptr);
    CreateDirectoryW((m_options + L"\\cleaners").c_str(), nullptr);
    m_output = scratch + L"\\bleachbit-output.txt";
    m_program = program;
}

bool BleachBitRun::WriteCleaner(const std::vector<std::wstring>& roots)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cleaner id=\"" + Utf8(kCleanerId) +
                      "\">\n  <label>benchmark</label>\n";
    for (size_t i = 0; i < roots.size(); ++i)
    {
        // A root without a Unix form fails the whole cleaner, so Run returns -1.
        std::string unix = HostShell::UnixPath(roots[i]);
        if (unix.empty()) return false;
        // The option ids c0, c1 and so on are what Run names on the command line as mtbench.c0,
        // mtbench.c1, etc.
        std::string id = "c" + std::to_string(i);
        xml += "  <option id=\"" + id + "\">\n    <label>" + id + "</label>\n    <description>" + id +
               "</description>\n    <action command=\"delete\" search=\"walk.files\" path=\"" + XmlEscaped(unix) +
               "\" regex=\"\\.tmp$\"/>\n  </option>\n";
    }
    xml += "</cleaner>\n";
    return HostShell::WriteText(m_options + L"\\cleaners\\" + kCleanerId + L".xml", xml);
}

double BleachBitRun::Run(bool clean, const std::vector<std::wstring>& roots, long long& files)
{
    // `files` stays -1 unless the run completes.
    files = -1;
    if (!Available() || !WriteCleaner(roots)) return -1;
    std::string args;
    for (size_t i = 0; i < roots.size(); ++i) args += " " + Utf8(kCleanerId) + ".c" + std::to_string(i);
    // LC_ALL=C.UTF-8 keeps the messages untranslated, so the labels ReportedFiles looks for
    // appear. Paths are single-quoted, and 2>&1 captures errors in the same file.
    double took = m_host.Run("LC_ALL=C.UTF-8 BLEACHBIT_TEST_OPTIONS_DIR='" + HostShell::UnixPath(m_options) + "' " +
                             kUnixProgram + (clean ? " --clean" : " --preview") + args + " >'" +
                             HostShell::UnixPath(m_output) + "' 2>&1");
    if (took >= 0) files = ReportedFiles(HostShell::ReadText(m_output));
    return took;
}
