// A downloaded package in the temporary folder: "<id>.<serial>.part", never named from list text.
// The serial is unique in the process, so two tasks fetching one patch never meet on a name. While
// an owner lives its path is registered, so that the sweeps of other tasks leave it alone; the
// owner deletes the file when it goes.
#pragma once

#include <windows.h>

#include <string>

#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

class PartFile
{
public:
    PartFile() = default;
    ~PartFile() { Discard(); }
    PartFile(PartFile&& other) noexcept;
    PartFile& operator=(PartFile&& other) noexcept;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates the file new (an existing file of that name, planted or not, is an error) and opens it
    // for writing, shared with nobody, into `writer`. 0 or a Win32 error.
    DWORD Create(const std::wstring& folder, INT32 patchId, CKernelHandle* writer);
    const std::wstring& Path() const { return m_path; }
    // Deletes the file (when it can: a running image stays for the next sweep) and forgets it.
    void Discard();

    // Deletes every "<digits>.<digits>.part" of `folder` that no owner in this process holds.
    static void Sweep(const std::wstring& folder);
    // Creates the folder and its missing parents.
    static bool EnsureFolder(const std::wstring& folder);

private:
    std::wstring m_path;
};
