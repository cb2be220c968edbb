// Where a listed folder and its files really are, by the one rule the scan counts by and the
// deleter deletes by. The folder is opened without following a link and is "here" only when it is
// a plain folder whose real path is the path it was listed under, at or below the root it was
// found under; while it stays open no one may rename it. Each file is opened by its bare name
// relative to that handle, again without following a link, and is "here" only when its real path
// is that folder and name. A platform that follows a file link all the same, and lists it as a
// plain file (Wine does both for a host link), shows the link's target there instead.
#pragma once

#include <windows.h>

#include <string>

#include "platform/HandleOwners.h"

class CCheckedFolder
{
public:
    enum Place
    {
        kHere,
        kElsewhere,
        kNotOpened,  // Error() says why
        kUnresolved  // opened, but its real path could not be had
    };

    // `folder` ("\\?\" form) as listed; `root`: the resolved root it was found under. `detail`
    // (ANSI) completes anything but kHere.
    Place Open(const std::wstring& folder, const std::wstring& root, std::string& detail);
    // One file of the open folder, opened for `access` with `share`; `file` holds it when it opened.
    Place OpenFile(const wchar_t* name, size_t length, ACCESS_MASK access, ULONG share, CKernelHandle& file,
                   std::string& detail);
    void Close() { m_folder.Close(); }
    // The error of the last kNotOpened.
    DWORD Error() const { return m_error; }

private:
    Place NotOpened(DWORD error, std::string& detail);

    CKernelHandle m_folder;
    std::wstring m_folderPath;  // as resolved, "\\?\" form
    std::wstring m_expected;    // scratch: the path a file must resolve to
    DWORD m_error = 0;
};
