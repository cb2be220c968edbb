#include "standins/OxLog/LogFile.h"

#include "standins/OxLog/SrwLock.h"

namespace oxlog {
namespace {

// One write takes a few microseconds; a waiter whose line is in the next batch spins about that
// long before it sleeps, since a sleep and a wake-up cost more than the write itself.
constexpr int kSpinRounds = 2000;
// A waiter looks up this often whether the writer still makes progress.
constexpr DWORD kWaitSliceMs = 500;
// A writer that has written nothing for this long is taken to be stuck or gone (a thread ended
// inside WriteFile, as at process exit): the next waiter writes in its place rather than hang.
constexpr ULONGLONG kStalledWriterMs = 5000;

}  // namespace

void LogFile::Write(const std::string& line)
{
    unsigned long long mine;
    {
        SpinningExclusiveLock hold(lock_);
        gathered_ += line;
        mine = gatheredBatch_;
        if (!writing_)
        {
            WriteGathered();
            return;
        }
    }
    if (SpinUntilWritten(mine)) return;
    SpinningExclusiveLock hold(lock_);
    unsigned long long lastSeen = writtenBatch_;
    ULONGLONG lastProgress = GetTickCount64();
    while (writtenBatch_ < mine)
    {
        if (!writing_)
        {
            WriteGathered();
            continue;
        }
        SleepConditionVariableSRW(&written_, &lock_, kWaitSliceMs, 0);
        const ULONGLONG now = GetTickCount64();
        if (writtenBatch_ != lastSeen)
        {
            lastSeen = writtenBatch_;
            lastProgress = now;
        }
        else if (writing_ && now - lastProgress >= kStalledWriterMs)
        {
            // Our line is still gathered: write it ourselves. Once the stalled writer has taken
            // it, nothing but that writer can put it in the file; stop waiting for it.
            if (mine < gatheredBatch_) return;
            writing_ = false;
        }
    }
}

bool LogFile::SpinUntilWritten(unsigned long long mine) const
{
    for (int round = 0; round < kSpinRounds; ++round)
    {
        if (writtenBatch_ >= mine) return true;
        if (!writing_) return false;
        YieldProcessor();
    }
    return false;
}

void LogFile::WriteGathered()
{
    writing_ = true;
    const unsigned long long turn = ++turn_;
    const unsigned long long batch = gatheredBatch_++;
    std::string out;
    out.swap(gathered_);
    gathered_.swap(spare_);
    ReleaseSRWLockExclusive(&lock_);
    WriteAll(out);
    AcquireExclusiveSpinning(lock_);
    if (batch > writtenBatch_) writtenBatch_ = batch;
    if (turn == turn_) writing_ = false;
    out.clear();
    if (out.capacity() > spare_.capacity()) spare_.swap(out);
    WakeAllConditionVariable(&written_);
}

void LogFile::WriteAll(const std::string& bytes)
{
    // The file was opened for appending only: the system puts each write at the end, also when
    // another process logs to the same file.
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0)
    {
        DWORD written = 0;
        if (!WriteFile(handle_.Get(), at, DWORD(left), &written, nullptr) || written == 0) return;
        at += written;
        left -= written;
    }
}

}  // namespace oxlog
