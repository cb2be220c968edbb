#pragma once
// A unit of work for the framework's task queue: run once (on the task thread, or on the window
// thread when marked so), then completed with a code. Reference-counted; the queue holds one
// reference while the task is queued or being run.
#include <windows.h>

class CTaskQueue;

namespace ZerIvurid {

class IBaseTask
{
public:
    // Kinds of task.
    enum Kind
    {
        kActionTask = 1,
        kNotifyTask = 2,
    };
    // Completion codes given to OnFinished.
    enum FinishCode
    {
        kFinishedFailed = 1,  // Run returned 0
        kCancelled = 2,       // never run
        kFinishedOk = 3,      // Run returned non-zero
    };
    static const int kDefaultPriority = 0x10000;

    explicit IBaseTask(int nKind);
    virtual ~IBaseTask();
    IBaseTask(const IBaseTask&) = delete;
    IBaseTask& operator=(const IBaseTask&) = delete;

    // Does the work; non-zero for success. The base does nothing and returns 0.
    virtual BOOL Run(CTaskQueue* pQueue);
    // Completion with one of the FinishCode values. The base does nothing.
    virtual void OnFinished(CTaskQueue* pQueue, int nCode);

    int GetNumber() const { return m_nNumber; }
    void SetNumber(int nNumber) { m_nNumber = nNumber; }
    int GetKind() const { return m_nKind; }
    int GetPriority() const { return m_nPriority; }
    void SetPriority(int nPriority) { m_nPriority = nPriority; }
    BOOL RunsOnWindowThread() const { return m_bRunOnWindowThread; }

    LONG AddRef();
    // Deletes the task when the last reference goes; returns the count left.
    LONG Release();

protected:
    int m_nNumber = 0;
    int m_nKind;
    int m_nPriority = kDefaultPriority;
    BOOL m_bRunOnWindowThread = FALSE;
    volatile LONG m_nRefCount = 0;
};

}  // namespace ZerIvurid
