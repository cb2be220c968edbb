// The two engine callback queues: what each notification type leaves in the queue, exact payload
// copies, no record lost or repeated under concurrent producers, and the waking rules of the relay.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Waits.h"
#include "loudongxiufu/MVCLeakRepairCallback.h"
#include "loudongxiufu/TaskCleanCallback.h"

namespace {

// `size` readable bytes that end exactly at a no-access page.
class GuardedPayload
{
public:
    // Needs `size` no larger than one page. The guard page then starts right after the last
    // readable byte, so any read past `size` faults.
    explicit GuardedPayload(size_t size)
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        m_page = si.dwPageSize;
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, m_page * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
        data = m_base + m_page - size;
        // The pattern runs 1, 8, 15, ... modulo 256, so a zeroed or shifted copy fails the memcmp.
        for (size_t i = 0; i < size; ++i) data[i] = (BYTE)(i * 7 + 1);
    }
    ~GuardedPayload() { VirtualFree(m_base, 0, MEM_RELEASE); }
    BYTE* data;

private:
    // Start of the two-page block, kept for VirtualFree.
    BYTE* m_base;
    size_t m_page;
};

struct TrashCase
{
    int type;
    bool withData;
    size_t queued;  // records in the queue afterwards (one record was queued before)
    // The value CountedNotifications must report afterwards.
    int counted;
};

TEST(TaskCleanCallback, TypeTable)
{
    // Every case first queues one type-3 record. Types 0 and 5 leave 0 records, so they empty what
    // was queued. Types 1, 3, 6, 8 and 9 append a second record. Type 2 queues nothing but counts
    // once. All other types leave the first record alone.
    const TrashCase cases[] = {
        {0, true, 0, 0},
        {5, false, 0, 0},
        {1, true, 2, 0},
        {3, false, 2, 0},
        {6, true, 2, 0},
        {8, true, 2, 0},
        {9, false, 2, 0},
        {2, true, 1, 1},
        {4, true, 1, 0},
        {7, true, 1, 0},
        {10, true, 1, 0},
        {-1, true, 1, 0},
    };
    GuardedPayload payload(kTrashCleanPayloadSize);
    for (const TrashCase& c : cases)
    {
        CTaskCleanCallback cb;
        TrashCleanMessage first = {};
        first.type = 3;
        ASSERT_EQ(cb.PushMessage(&first), 1);
        EXPECT_EQ(cb.OnMessage(c.type, c.withData ? payload.data : nullptr), 1);
        std::vector<TrashCleanMessage> taken;
        cb.TakeAll(taken);
        ASSERT_EQ(taken.size(), c.queued) << "type " << c.type;
        EXPECT_EQ(cb.CountedNotifications(), c.counted) << "type " << c.type;
        if (c.queued == 2)
        {
            const TrashCleanMessage& m = taken[1];
            EXPECT_EQ(m.type, c.type);
            EXPECT_EQ(m.reserved, 0);
            if (c.withData)
            {
                EXPECT_EQ(std::memcmp(m.payload, payload.data, kTrashCleanPayloadSize), 0);
            }
            else
            {
                // A type queued without data must carry an all-zero payload.
                std::vector<BYTE> zero(kTrashCleanPayloadSize, 0);
                EXPECT_EQ(std::memcmp(m.payload, zero.data(), zero.size()), 0);
            }
        }
    }
    CTaskCleanCallback cb;
    // A null message is refused with 0.
    EXPECT_EQ(cb.PushMessage(nullptr), 0);
}

TEST(LeakRepairCallback, TypeTable)
{
    struct Case
    {
        int type;
        bool withData;
        int code;  // -1: nothing queued
    };
    // Types 0 to 8 queue code type + 28, so 0 gives 28, 1 gives 29 and 8 gives 36. Types 9, -3 and
    // 100 queue code 0. Null data queues nothing, yet OnMessage still returns 1.
    const Case cases[] = {{0, true, 28}, {1, true, 29}, {8, true, 36}, {9, true, 0}, {-3, true, 0}, {100, true, 0}, {1, false, -1}};
    GuardedPayload payload(kLeakRepairPayloadSize);
    for (const Case& c : cases)
    {
        MVCLeakRepairCallback cb;
        EXPECT_EQ(cb.OnMessage(c.type, c.withData ? payload.data : nullptr), 1);
        std::vector<LeakRepairMessage> taken;
        BOOL any = cb.TakeAll(taken);
        if (c.code < 0)
        {
            EXPECT_FALSE(any);
            EXPECT_TRUE(taken.empty());
            continue;
        }
        ASSERT_EQ(taken.size(), 1u) << "type " << c.type;
        EXPECT_EQ(taken[0].code, c.code);
        EXPECT_EQ(std::memcmp(taken[0].payload, payload.data, kLeakRepairPayloadSize), 0);
    }
}

TEST(Queues, EmptyTakeLeavesTheCallersListAlone)
{
    CTaskCleanCallback trash;
    std::vector<TrashCleanMessage> mine(2);
    mine[0].type = 42;
    // An empty take returns false without clearing the caller's vector.
    EXPECT_FALSE(trash.TakeAll(mine));
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].type, 42);
    MVCLeakRepairCallback leak;
    std::vector<LeakRepairMessage> theirs(1);
    theirs[0].code = 7;
    EXPECT_FALSE(leak.TakeAll(theirs));
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].code, 7);
}

// A record numbered by producer and sequence, in the first payload bytes.
template <typename Msg>
void Stamp(BYTE* data, int producer, int seq)
{
    // The producer goes in bytes 0 to 3 and the sequence number in the next int, which the relay
    // reads back from the same offsets.
    std::memcpy(data, &producer, sizeof(int));
    std::memcpy(data + sizeof(int), &seq, sizeof(int));
}

template <typename Callback, typename Msg, size_t PayloadSize>
void StressQueue(int queuedType)
{
    // 4 × 50000 = 200000 records must come out exactly once.
    const int kProducers = 4, kPushes = 50000;
    Callback cb;
    // Without its event the leak callback's wait returns at once, so the relay would spin instead
    // of block.
    if constexpr (std::is_same<Callback, MVCLeakRepairCallback>::value) cb.CreateQueueEvent();
    std::atomic<bool> producing(true);
    std::vector<int> next(kProducers, 0);
    int total = 0;
    bool ordered = true;
    std::thread relay([&] {
        std::vector<Msg> taken;
        for (;;)
        {
            // Read before the wait and take. Once it is false every push has completed, so an
            // empty take after it proves the queue is drained and the loop can end.
            bool last = !producing.load();
            cb.WaitForMessage(last ? 0 : 1000);
            if (cb.TakeAll(taken))
            {
                for (const Msg& m : taken)
                {
                    int producer, seq;
                    std::memcpy(&producer, m.payload, sizeof(int));
                    std::memcpy(&seq, m.payload + sizeof(int), sizeof(int));
                    // Each producer's numbers must arrive as 0, 1, 2, ... A loss, repeat or
                    // reordering breaks the sequence and clears `ordered`.
                    if (producer < 0 || producer >= kProducers || seq != next[producer]) ordered = false;
                    else ++next[producer];
                    ++total;
                }
                taken.clear();
            }
            else if (last)
            {
                break;
            }
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back([&cb, p, queuedType] {
            std::vector<BYTE> data(PayloadSize, 0);
            for (int i = 0; i < kPushes; ++i)
            {
                Stamp<Msg>(data.data(), p, i);
                cb.OnMessage(queuedType, data.data());
            }
        });
    }
    for (auto& t : producers) t.join();
    producing = false;
    // Wakes a relay blocked in its 1000 ms wait, so it reads `producing` as false.
    cb.SignalEvent();
    relay.join();
    // `next`, `total` and `ordered` are written only by the relay and read after the join.
    EXPECT_TRUE(ordered);
    EXPECT_EQ(total, kProducers * kPushes);
    for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next[p], kPushes);
    std::vector<Msg> rest;
    // Nothing may remain after the relay's final empty take.
    EXPECT_FALSE(cb.TakeAll(rest));
}

TEST(Queues, FourProducersEachRecordOnceInOrder)
{
    StressQueue<CTaskCleanCallback, TrashCleanMessage, kTrashCleanPayloadSize>(kTrashItemScanned);
    StressQueue<MVCLeakRepairCallback, LeakRepairMessage, kLeakRepairPayloadSize>(1);
}

TEST(Queues, ThreePushesComeOutInOneTakeInOrder)
{
    MVCLeakRepairCallback cb;
    ASSERT_EQ(cb.CreateQueueEvent(), 1);
    std::vector<BYTE> data(kLeakRepairPayloadSize, 0);
    for (int i = 0; i < 3; ++i)
    {
        data[0] = (BYTE)i;
        cb.OnMessage(i, data.data());
    }
    ASSERT_EQ(cb.WaitForMessage(0), 1);
    std::vector<LeakRepairMessage> taken;
    ASSERT_TRUE(cb.TakeAll(taken));
    ASSERT_EQ(taken.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // Types 0, 1 and 2 become codes 28, 29 and 30, in push order, with each payload kept.
        EXPECT_EQ(taken[i].code, 28 + i);
        EXPECT_EQ(taken[i].payload[0], i);
    }
}

template <typename Callback>
void PushOne(Callback& cb);
template <>
void PushOne(CTaskCleanCallback& cb)
{
    std::vector<BYTE> data(kTrashCleanPayloadSize, 1);
    cb.OnMessage(kTrashItemScanned, data.data());
}
template <>
void PushOne(MVCLeakRepairCallback& cb)
{
    std::vector<BYTE> data(kLeakRepairPayloadSize, 1);
    cb.OnMessage(1, data.data());
}

template <typename Callback>
void PushAfterTakeWakes()
{
    Callback cb;
    if constexpr (std::is_same<Callback, MVCLeakRepairCallback>::value) cb.CreateQueueEvent();
    PushOne(cb);
    // Consumes the signal left by the first push, so the later wait can only be ended by the
    // second push.
    cb.WaitForMessage(0);
    using Msg = typename std::conditional<std::is_same<Callback, CTaskCleanCallback>::value, TrashCleanMessage,
                                          LeakRepairMessage>::type;
    std::vector<Msg> taken;
    ASSERT_TRUE(cb.TakeAll(taken));
    std::thread producer([&] {
        // Pacing, not a wait: the push usually lands while the wait below runs. One that comes
        // first still passes (the wait then returns at once); only a push that wakes nobody fails.
        Sleep(30);
        PushOne(cb);
    });
    DWORD start = GetTickCount();
    cb.WaitForMessage(mt_test::kHangMs);
    // Unsigned subtraction stays correct when the tick count wraps.
    DWORD waited = GetTickCount() - start;
    producer.join();
    // A wait that ran to its bound means the push after the take set no event.
    EXPECT_LT(waited, mt_test::kHangMs) << "the wait ran to its bound: the push did not wake it";
    EXPECT_TRUE(cb.TakeAll(taken));
    EXPECT_EQ(taken.size(), 1u);
}

TEST(Queues, PushAfterATakeWakesTheWait)
{
    PushAfterTakeWakes<CTaskCleanCallback>();
    PushAfterTakeWakes<MVCLeakRepairCallback>();
}

// A record pushed straight into the leak queue wakes a relay waiting without a time limit.
TEST(Queues, LeakPushMessageSetsTheEvent)
{
    MVCLeakRepairCallback leak;
    ASSERT_EQ(leak.CreateQueueEvent(), 1);
    std::atomic<bool> woken(false);
    std::thread relay([&] {
        leak.WaitForMessage(INFINITE);
        woken = true;
    });
    Sleep(30);  // pacing, as above: a push before the relay waits still has to wake it
    LeakRepairMessage message = {};
    message.code = 30;
    // PushMessage, not OnMessage, must set the event here.
    leak.PushMessage(&message);
    bool wokeByPush = mt_test::WaitUntil([&] { return woken.load(); });
    if (!wokeByPush) leak.SignalEvent();  // never leave the thread waiting
    relay.join();
    EXPECT_TRUE(wokeByPush);
    std::vector<LeakRepairMessage> taken;
    ASSERT_TRUE(leak.TakeAll(taken));
    EXPECT_EQ(taken[0].code, 30);
}

TEST(Queues, SignalWakesAnInfiniteWaitAlsoAfterASecondEventCreation)
{
    MVCLeakRepairCallback leak;
    ASSERT_EQ(leak.CreateQueueEvent(), 1);
    CTaskCleanCallback trash;
    std::atomic<int> woken(0);
    std::thread leakWaiter([&] { leak.WaitForMessage(INFINITE); ++woken; });
    std::thread trashWaiter([&] { trash.WaitForMessage(INFINITE); ++woken; });
    // Pacing, not a wait: the set-up below usually runs while both relays wait; one that runs
    // before them takes the same path as a fresh start.
    Sleep(50);
    // Set-up runs again while the relays wait: the events they wait on must stay the ones signalled.
    ASSERT_EQ(leak.CreateQueueEvent(), 1);
    // A second creation also returns 1. The waiters must still be woken by the signals below, so
    // the event they wait on must not be replaced.
    ASSERT_EQ(trash.CreateEvent(), 1);
    EXPECT_EQ(woken.load(), 0);
    leak.SignalEvent();
    EXPECT_EQ(trash.SignalEvent(), 1);
    mt_test::WaitUntil([&] { return woken.load() == 2; });
    EXPECT_EQ(woken.load(), 2);
    leakWaiter.join();
    trashWaiter.join();
}

TEST(Queues, WithoutEventTheLeakWaitReturnsAtOnce)
{
    MVCLeakRepairCallback leak;
    // Returns 0 rather than blocking.
    EXPECT_EQ(leak.WaitForMessage(INFINITE), 0);  // comes back: there is nothing to wait on
    std::vector<BYTE> data(kLeakRepairPayloadSize, 0);
    leak.OnMessage(2, data.data());  // still queued and delivered
    std::vector<LeakRepairMessage> taken;
    EXPECT_TRUE(leak.TakeAll(taken));
}

// The page's teardown: clear the relay's flag, signal, join within a bound, then destroy.
TEST(Queues, ClearedFlagAndSignalEndTheRelayBeforeDestruction)
{
    auto leak = std::make_unique<MVCLeakRepairCallback>();
    ASSERT_EQ(leak->CreateQueueEvent(), 1);
    std::atomic<bool> running(true);
    std::atomic<int> delivered(0);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread relay([&] {
        std::vector<LeakRepairMessage> taken;
        while (running.load())
        {
            // The flag is checked only after each wake, so `running` must be cleared before
            // SignalEvent or the relay waits again.
            leak->WaitForMessage(INFINITE);
            taken.clear();
            if (leak->TakeAll(taken)) delivered += (int)taken.size();
        }
        SetEvent(done);
    });
    PushOne(*leak);
    mt_test::WaitUntil([&] { return delivered.load() != 0; });
    EXPECT_EQ(delivered.load(), 1);
    running = false;
    leak->SignalEvent();
    // `done` is manual-reset, so it stays set however late this wait runs.
    EXPECT_EQ(WaitForSingleObject(done, mt_test::kHangMs), WAIT_OBJECT_0);
    relay.join();
    // Destroyed only after the join, so the callback outlives every call the relay makes.
    leak.reset();
    CloseHandle(done);
}

}  // namespace
