// Scheduled tasks of every folder of the task scheduler. Disabling re-registers the task's own
// definition with its Enabled setting cleared (the scheduler's put_Enabled is not relied on). The
// scheduler offers no change notification of its own; its store on disk is watched instead.
#pragma once

#include "standins/MVOptimize/RunSource.h"

namespace mvopt {

class TaskSource : public RunSource
{
public:
    int Kind() const override { return kRunKindTask; }
    int Code() const override { return kSourceTask; }
    bool List(bool details, const Emit& emit) override;
    void Watch(ChangeWatch& watch) const override;
    int SetState(int enable, const RunItemRecord& item) override;
    int Delete(const RunItemRecord& item) override;
};

}  // namespace mvopt
