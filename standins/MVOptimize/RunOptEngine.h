// The run engine: lists and changes startup items, scheduled tasks and services.
#pragma once

#include <memory>
#include <vector>

#include "interfaces/MVOptimize.h"
#include "standins/MVOptimize/PassRunner.h"
#include "standins/MVOptimize/RunSource.h"
#include "standins/MVOptimize/SourceCount.h"

namespace mvopt {

class RunOptEngine final : public IRunOptEng
{
public:
    RunOptEngine();
    int Enum(int reserved, IEnumRunCallBack* callback) override;
    int SetRunState(int enable, RunItemRecord* item) override;
    int Reserved2() override { return 0; }
    int Delete(RunItemRecord* item) override;
    int GetCount(int category) override;
    int Reserved5() override { return 0; }
    void Stop() override { m_passes.CancelAll(); }
    void StopAll() override { m_passes.CancelAll(); }

    // Stops every pass and joins its thread.
    void Close() { m_passes.Close(); }

private:
    // The source an item names, with its index; null when none does.
    RunSource* SourceOf(const RunItemRecord& item, size_t& index);
    void RunEnum(IEnumRunCallBack* callback, const PassToken& token);
    void ListItems(IEnumRunCallBack* callback, const PassToken& token);

    std::vector<std::unique_ptr<RunSource>> m_sources;   // in delivery order: kinds 1, 1, 2, 3
    std::vector<std::unique_ptr<SourceCount>> m_counts;  // one per source, in the same order
    PassRunner m_passes;
};

}  // namespace mvopt
