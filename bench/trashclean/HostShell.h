// A shell script run natively beside the benchmark: Wine starts a Unix program as a child process
// like any other, but gives no handle to wait on, so the script leaves its start and end times and
// its exit code in a file that appears whole when it is done, and the benchmark waits for that file.
#pragma once

#include <string>

class HostShell
{
public:
    // `scratch`: a folder of the benchmark's own for the script and its times.
    explicit HostShell(const std::wstring& scratch);
    // False where the program does not run under Wine.
    bool Available() const { return !m_shell.empty(); }
    const std::string& Why() const { return m_why; }

    // Runs `body` (sh) and returns the seconds from its start to its end, negative when it could
    // not start, did not end within a bound far beyond any run of the benchmark's, or exited non-zero.
    double Run(const std::string& body);

    // The Unix form of a Windows path, or of a Unix path the Windows form; empty when there is none.
    static std::string UnixPath(const std::wstring& windowsPath);
    static std::wstring WindowsPath(const char* unixPath);
    // Whole text files handed to or taken from what runs on the host side.
    static bool WriteText(const std::wstring& path, const std::string& text);
    static std::string ReadText(const std::wstring& path);

private:
    std::wstring m_shell;   // quoted Windows form of /bin/sh
    std::wstring m_script;  // Windows form
    std::wstring m_done;    // Windows form
    std::string m_why;
};
