// Win32 services. Services whose program lies in the Windows folder belong to the system and carry
// the skip flag. Disabling sets a service to demand start and keeps its own start type in a key of
// this engine, from which restoring takes it back. A service's configuration changes without any
// notification to watch, so the engine's count of services is believed only for a short while.
#pragma once

#include <vector>

#include "standins/MVOptimize/RunSource.h"

namespace mvopt {

class ServiceSource : public RunSource
{
public:
    int Kind() const override { return kRunKindService; }
    int Code() const override { return kSourceService; }
    bool List(bool details, const Emit& emit) override;
    void Watch(ChangeWatch& watch) const override;
    int SetState(int enable, const RunItemRecord& item) override;
    int Delete(const RunItemRecord& item) override;

    static const wchar_t kSavedStartKey[];

private:
    void Collect(bool details, std::vector<RunItemRecord>& items);
};

}  // namespace mvopt
