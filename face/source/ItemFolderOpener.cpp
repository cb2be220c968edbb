/*
 * Takes the folder part of a path, checks that it is an existing directory and asks the launcher
 * to open it, reporting which step stopped it.
 */
#include "face/source/ItemFolderOpener.h"

#include <shlwapi.h>

CString CItemFolderOpener::FolderOf(const CString& strPath)
{
    int nSlash = strPath.ReverseFind(L'\\');
    if (nSlash < 0)
        return CString();
    CString strFolder = strPath.Left(nSlash);
    // "C:\a.exe" gives "C:", which becomes "C:\"; "\\srv\share\a.exe" gives "\\srv\share"
    // unchanged.
    if (strFolder.GetLength() == 2 && strFolder[1] == L':')
        strFolder += L"\\";
    return strFolder;
}

CItemFolderOpener::Result CItemFolderOpener::Open(const CString& strPath, Launch pfnLaunch)
{
    CString strFolder = FolderOf(strPath);
    if (strFolder.IsEmpty())
        return Result::kNoFolder;
    if (!::PathIsDirectoryW(strFolder.GetString()))
        return Result::kNotADirectory;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // The shell shows no error dialog; a failure only shows as kShellFailed.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = strFolder.GetString();
    info.nShow = SW_SHOWNORMAL;
    if (!pfnLaunch || !pfnLaunch(&info))
        return Result::kShellFailed;
    return Result::kOpened;
}
