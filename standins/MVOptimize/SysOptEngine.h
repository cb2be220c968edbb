// The system engine: settings of the system, the network and the disk, each read from the machine
// when a scan runs and written by Optimise.
#pragma once

#include <set>

#include "interfaces/MVOptimize.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "standins/MVOptimize/PassRunner.h"

namespace mvopt {

struct SettingSpec;

class SysOptEngine final : public ISysOptEng
{
public:
    int Scan(ISysOptimizeCallBack* callback) override;
    int ScanCategory(int category, ISysOptimizeCallBack* callback) override;
    int Reserved2(int, ISysOptimizeCallBack*) override { return 0; }
    int Optimise(int itemId) override;
    int Reserved4(const WCHAR*) override { return 0; }
    void Stop() override { m_passes.CancelAll(); }

    void Close() { m_passes.Close(); }

    // For the engine's own checks: whether a setting currently holds its optimal value.
    static bool IsOptimal(const SettingSpec& spec);

private:
    // Delivers category `category` (0: all) without the ids this cycle already delivered.
    void RunPass(int category, bool newCycle, ISysOptimizeCallBack* callback, const PassToken& token);
    void ReportItems(int category, ISysOptimizeCallBack* callback, const PassToken& token);
    bool Claim(int id);

    CriticalSection m_lock;
    std::set<int> m_delivered;  // ids delivered since the last whole scan started
    PassRunner m_passes;
};

}  // namespace mvopt
