// Startup commands in the Run keys of the user and of the machine (both registry views). A disabled
// command moves, unchanged, into a key of this engine under the same root and view.
#pragma once

#include "standins/MVOptimize/RunSource.h"

namespace mvopt {

class RunValueSource : public RunSource
{
public:
    int Kind() const override { return kRunKindStartup; }
    int Code() const override { return kSourceRunValue; }
    bool List(bool details, const Emit& emit) override;
    void Watch(ChangeWatch& watch) const override;
    int SetState(int enable, const RunItemRecord& item) override;
    int Delete(const RunItemRecord& item) override;

    static const wchar_t kRunKey[];
    static const wchar_t kDisabledKey[];
};

}  // namespace mvopt
