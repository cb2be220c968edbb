// A shell link on the common desktop whose target does not exist: the system scan offers it for
// deletion. A read-only one is a deletion that fails for real (the file system refuses to delete a
// read-only file). The file goes with the object.
#pragma once

#include <string>

namespace checkup_e2e {

class DanglingShortcut
{
public:
    DanglingShortcut(const std::wstring& name, const std::wstring& missingTarget, bool bReadOnly = false);
    ~DanglingShortcut();
    DanglingShortcut(const DanglingShortcut&) = delete;
    DanglingShortcut& operator=(const DanglingShortcut&) = delete;
    bool Exists() const;
    const std::wstring& Path() const { return m_path; }
    bool ok = false;

private:
    std::wstring m_path;
};

}  // namespace checkup_e2e
