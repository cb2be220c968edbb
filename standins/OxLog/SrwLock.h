// Scoped holds of a slim reader/writer lock, so that no path leaves one held.
#pragma once

#include <windows.h>

namespace oxlog {

class ExclusiveLock
{
public:
    explicit ExclusiveLock(SRWLOCK& l) : l_(l) { AcquireSRWLockExclusive(&l_); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&l_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& l_;
};

// For a lock only ever held for a few instructions: a blocked acquire sleeps in the kernel and must
// be woken again, which costs far more than waiting out the holder (under Wine, several writes).
inline void AcquireExclusiveSpinning(SRWLOCK& l)
{
    for (int round = 0; round < 4000; ++round)
    {
        if (TryAcquireSRWLockExclusive(&l)) return;
        YieldProcessor();
    }
    AcquireSRWLockExclusive(&l);
}

class SpinningExclusiveLock
{
public:
    explicit SpinningExclusiveLock(SRWLOCK& l) : l_(l) { AcquireExclusiveSpinning(l_); }
    ~SpinningExclusiveLock() { ReleaseSRWLockExclusive(&l_); }
    SpinningExclusiveLock(const SpinningExclusiveLock&) = delete;
    SpinningExclusiveLock& operator=(const SpinningExclusiveLock&) = delete;

private:
    SRWLOCK& l_;
};

class SharedLock
{
public:
    explicit SharedLock(SRWLOCK& l) : l_(l) { AcquireSRWLockShared(&l_); }
    ~SharedLock() { ReleaseSRWLockShared(&l_); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SRWLOCK& l_;
};

}  // namespace oxlog
