// One open log file shared by every module announced on it. A caller returns only once its line is
// in the file (a crash right after loses nothing), yet the callers do not queue for one WriteFile
// each: while one thread writes, the lines of the others gather and go out together in the next
// write, in the order they arrived.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/HandleOwners.h"

namespace oxlog {

class LogFile
{
public:
    LogFile(std::wstring key, HANDLE handle) : key_(std::move(key)),
                                               handle_(handle) {}
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    const std::wstring& Key() const { return key_; }
    // Appends one whole line; lines never interleave.
    void Write(const std::string& line);

private:
    // With lock_ held and no writer at work: writes everything gathered, the lock released meanwhile.
    void WriteGathered();
    // Without the lock: true once batch `mine` is written, false when it is not yet and no thread
    // writes (the caller then writes itself) or when the writer takes longer than a short spin.
    bool SpinUntilWritten(unsigned long long mine) const;
    void WriteAll(const std::string& bytes);

    std::wstring key_;
    CKernelHandle handle_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE written_ = CONDITION_VARIABLE_INIT;
    std::string gathered_;  // lines waiting for the next write
    std::string spare_;     // keeps a buffer's capacity from one write to the next
    // Batches are numbered: the gathered lines go out as batch gatheredBatch_; every batch up to
    // writtenBatch_ has been written.
    unsigned long long gatheredBatch_ = 1;
    std::atomic<unsigned long long> writtenBatch_{0};
    // Whether a thread is writing, and which turn it is: a turn taken over from a stalled writer
    // is no longer that writer's to end.
    std::atomic<bool> writing_{false};
    unsigned long long turn_ = 0;
};

}  // namespace oxlog
