// The optimisation client after a stop: the scan's late end starts no later stage and reports no
// end of scan, and no new scan starts while a pass is still out.
#include <gtest/gtest.h>

#include "FakeOptimiser.h"
#include "shell/ShellGlobals.h"
#include "interfaces/WorkerMessage.h"
#include "tests/engines/RequestCapture.h"
#include "youhuajiashu/Zazovavaopt.h"
#include "Waits.h"

namespace {

TEST(OptimiseClient, StopThenDelayedEndStartsNothingAndRefusesAScanMeanwhile)
{
    FakeOptimiser fake;
    fake.asyncScan = true;
    fake.endDelayAfterStopMs = 600;
    OptimiseItemRecord header;
    header.n[OptimiseItemRecord::kId] = 1;
    header.n[OptimiseItemRecord::kLevel] = 1;
    header.name = L"系统加速";
    fake.sysItems = {header};
    InstallFakeClients(&fake);
    CZazovavaopt* client = g_pOptimiseRunopt;
    RequestCapture cap;
    client->m_hWnd = cap.Window();
    client->m_pTarget = cap.Target();
    client->m_nMode = 1;
    for (INT32& flag : client->m_nFlags)
        flag = 1;

    ASSERT_EQ(client->StartScan(), 1);
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestOptimiseItem) == 2; }, mt_test::kHangMs));
    client->StopEngines();
    EXPECT_TRUE(client->IsScanPending());
    // A start now would count the coming end against the new scan.
    EXPECT_EQ(client->StartScan(), 0);
    EXPECT_EQ(fake.Scans(), 1);

    ASSERT_TRUE(cap.PumpUntil([&] { return !client->IsScanPending(); }, mt_test::kHangMs));
    // Once the client's end handling has returned to the engine, a stage it started has started.
    ASSERT_TRUE(cap.PumpUntil([&] { return fake.ScanEnds() == 1; }, mt_test::kHangMs));
    ASSERT_TRUE(cap.PumpPosted());
    EXPECT_EQ(fake.Enums(), 0) << "no boot stage after the stop";
    EXPECT_EQ(fake.CategoryScans(), 0) << "no category stage after the stop";
    EXPECT_EQ(cap.Count(kRequestOptimiseEnd), 0);

    // Nothing is out any more: a new scan starts and reports again.
    size_t seen = cap.requests.size();
    ASSERT_EQ(client->StartScan(), 1);
    EXPECT_TRUE(cap.PumpUntil([&] { return cap.requests.size() > seen; }, mt_test::kHangMs));
    client->StopEngines();
    RemoveFakeClients();
}

}  // namespace
