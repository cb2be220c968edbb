/*
 * Base task behaviour: Run fails and OnFinished does nothing unless a subclass overrides them, and
 * an interlocked count deletes the task at zero.
 */
#include "framework/BaseTask.h"

namespace ZerIvurid {

IBaseTask::IBaseTask(int nKind) : m_nKind(nKind) {}

IBaseTask::~IBaseTask() = default;

BOOL IBaseTask::Run(CTaskQueue*)
{
    return FALSE;
}

void IBaseTask::OnFinished(CTaskQueue*, int) {}

LONG IBaseTask::AddRef()
{
    return ::InterlockedIncrement(&m_nRefCount);
}

LONG IBaseTask::Release()
{
    LONG nLeft = ::InterlockedDecrement(&m_nRefCount);
    if (nLeft == 0)
        delete this;
    return nLeft;
}

}  // namespace ZerIvurid
