// Walks a folder tree by absolute paths (the process's current directory is never changed, so
// several walks may run at once). Paths are narrow, in the ANSI code page; a file or folder whose
// name has no exact ANSI form is left out, and a folder reached again (a link loop) is not entered.
#pragma once

#include <windows.h>
#include <map>
#include <string>
#include <vector>

#include "platform/HandleOwners.h"
#include "sysrepair/FileStamp.h"

// A file a walk found, with what its folder's listing told of it.
struct ListedFile
{
    std::string path;
    FileStamp stamp;
};

class CBrowseDir
{
public:
    // The root starts as the process's current directory.
    CBrowseDir();
    virtual ~CBrowseDir();

    // The root becomes the folder's full path with a trailing backslash; FALSE when the full path
    // cannot be formed (260 characters at most) or is not an existing folder.
    BOOL SetRootDir(const char* folder);
    const std::string& GetRootDir() const { return m_root; }

    // OnFolder (root, none), then every matching file to OnFile; FALSE when OnFile stopped the walk.
    BOOL Browse(const char* pattern, bool recursive);
    // OnFolder (root, none), then the matching files: each folder's files before its subfolders'.
    std::vector<std::string> CollectFiles(const char* pattern, bool recursive);
    // The same files in the same order, each with its stamp (known where the folder was listed
    // through its handle).
    std::vector<ListedFile> CollectListedFiles(const char* pattern, bool recursive);

protected:
    // TRUE to go on.
    virtual BOOL OnFile(const char* path);
    // parent is null for the root.
    virtual void OnFolder(const char* path, const char* parent);

    // `listing` is the folder opened by its loop check; null lists it by path.
    BOOL WalkDir(const std::string& folder, HANDLE listing, const char* pattern, bool recursive);
    void ListFiles(const std::string& folder, HANDLE listing, const char* pattern, bool recursive,
                   std::vector<ListedFile>& files);

private:
    // A folder entered, under its file index. Its volume is asked only when another folder has the
    // same index: under Wine the volume costs a round trip to the mount manager, the index nothing.
    struct Visit
    {
        std::string path;
        unsigned long long volume = 0;
        bool volumeKnown = false;
    };

    // Files of one folder matching the pattern, and its subfolders (paths end in a backslash).
    void ReadFolder(const std::string& folder, HANDLE listing, const char* pattern, std::vector<ListedFile>* files,
                    std::vector<std::string>* folders) const;
    // On a first visit, `listing` takes the folder's handle, opened for listing where it may be.
    bool FirstVisit(const std::string& folder, CKernelHandle& listing);

    std::string m_root;
    std::map<unsigned long long, std::vector<Visit>> m_visited;
};
