// Files in the Startup folders of the user and of all users; shortcuts name their target. A disabled
// file moves, unchanged, into a folder of this engine beside the user's or all users' data.
#pragma once

#include "standins/MVOptimize/RunSource.h"

namespace mvopt {

class StartupFolderSource : public RunSource
{
public:
    int Kind() const override { return kRunKindStartup; }
    int Code() const override { return kSourceStartupFile; }
    bool List(bool details, const Emit& emit) override;
    void Watch(ChangeWatch& watch) const override;
    int SetState(int enable, const RunItemRecord& item) override;
    int Delete(const RunItemRecord& item) override;

    enum FolderCode
    {
        kUserFolder = 1,
        kCommonFolder = 2
    };
    // The Startup folder, or the disabled folder, of a folder code; ends in a backslash.
    static CString Folder(int code, bool enabled);
};

}  // namespace mvopt
