// Deletes the found files of one folder, and only those files: the folder and each file must be
// where the scan listed them (CCheckedFolder), the folder at or below the item's resolved root. The
// folder stays open (no one may rename it meanwhile) while its files go. Each file is opened for
// DELETE with no sharing by that rule, so a platform that follows a file link all the same cannot
// hand the link's target outside to the delete. The delete itself is the handle's disposition, so
// nothing can be swapped in between the check and the delete.
#pragma once

#include <string>

#include <windows.h>

#include "standins/ZIRoravUdere/CheckedFolder.h"

class CSafeDeleter
{
public:
    enum Outcome
    {
        kDeleted,
        kInUse,
        kVanished,
        kDenied,
        kElsewhere,
        kFailed
    };

    // `folder` ("\\?\" form) as the scan listed it; `root`: the resolved root it was found under.
    // Anything but kDeleted is the outcome of every file of the folder; `detail` (ANSI) completes it.
    Outcome OpenFolder(const std::wstring& folder, const std::wstring& root, std::string& detail);
    // One file of the open folder by its name and the attributes the scan saw.
    Outcome Delete(const wchar_t* name, size_t length, DWORD attributes, std::string& detail);
    // Lets the folder go (others may rename or remove it again).
    void CloseFolder() { m_folder.Close(); }
    static const char* Reason(Outcome outcome);

private:
    Outcome FromPlace(CCheckedFolder::Place place) const;

    CCheckedFolder m_folder;
};
