// Turns a folder rule's path text into the folder the engine may walk, or refuses it. A root is
// walked only when it is a plain local folder reached without any link, and is neither a drive
// root nor one of the folders whose loss would harm the machine (the system, profile and program
// folders) nor above one of them.
#pragma once

#include <string>
#include <vector>

class CRootResolver
{
public:
    enum Outcome
    {
        kResolved,
        kMissing,
        kRefused
    };

    // Collects the protected folders; built per scan on the engine's thread.
    CRootResolver();

    // `resolved` gets "\\?\C:\..." as the file system names the folder; `reason` (ANSI) why not.
    Outcome Resolve(const std::wstring& pathText, std::wstring& resolved, std::string& reason) const;

    // %NAME% expanded from the environment, or from the known folders for the names that are not
    // environment variables (INTERNETCACHE, HISTORY, COOKIES, RECENT, LOCALAPPDATALOW).
    static bool ExpandVariables(const std::wstring& text, std::wstring& out, std::wstring& undefinedName);
    // "C:\a\b" with nothing relative, no device or UNC form, no "." or "..", no stream or wildcard.
    static bool IsPlainAbsolute(const std::wstring& path, std::string& reason);

    const std::vector<std::wstring>& ProtectedFolders() const { return m_protected; }

private:
    void AddProtected(const std::wstring& path);

    std::vector<std::wstring> m_protected;  // "\\?\" forms, literal and resolved
};
