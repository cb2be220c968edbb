/*
 * Builds a zeroed init block with the list and "temp\" paths, creates the relay's queue event, and
 * loads the engine library from the program folder to get its task. It then sets the callback and
 * log, raises the relay's running flag, runs Init and starts the relay thread. Each step must
 * succeed before the next one runs; on a failure it logs and returns the matching Result with
 * pTask null.
 */
#include "face/source/LeakTaskSetup.h"

#include <cstring>
#include <cwchar>

#include "face/source/LeakRelayLink.h"
#include "face/source/LeakRepairLibrary.h"
#include "face/source/LeakRepairTexts.h"
#include "framework/DuiSystem.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/OxLog.h"
#include "platform/ProgramFolder.h"

namespace {

const char kModule[] = "漏洞修复";

}  // namespace

CLeakTaskSetup::Result CLeakTaskSetup::Start(CLeakRepairLibrary& library, CLeakRelayLink& link, ILog* pLog,
                                             const WorkerRequestTarget& target, HANDLE hStopEvent,
                                             const char* pszSource, ILeakRepairTask*& pTask)
{
    // Cleared first, so every early return hands back null.
    pTask = nullptr;
    LeakRepairInitBlock block;
    std::memset(&block, 0, sizeof(block));
    CString strFolder = DuiSystem::GetExePath();
    CString strList = strFolder + CLeakRepairTexts::ListFileForThisMachine();
    CString strTemp = strFolder + L"temp\\";
    // A cut path would name another file: a folder too long for the block sets nothing up.
    if (strList.GetLength() >= static_cast<int>(ARRAYSIZE(block.rulePath)) ||
        strTemp.GetLength() >= static_cast<int>(ARRAYSIZE(block.tempFolder)))
    {
        Error(kModule, "[%s(%d)] 程序路径过长", pszSource, __LINE__);
        return kPathTooLong;
    }
    // The length checks above require strictly less than the array size, which leaves room for the
    // NUL that wcscpy writes.
    std::wcscpy(block.rulePath, strList.GetString());
    std::wcscpy(block.tempFolder, strTemp.GetString());
    if (!link.CreateQueueEvent())
    {
        Info(kModule, "[%s(%d)] 初化错误", pszSource, __LINE__);
        return kNoEvent;
    }
    // The engine lives beside the program itself, whatever folder the framework was given; lists,
    // "temp\" and logs in the program folder.
    ILeakRepairTask* pNew = library.Load(ProgramFolder()) ? library.GetTask() : nullptr;
    if (!pNew)
    {
        Info(kModule, "[%s(%d)] 创建漏洞修复对象失败", pszSource, __LINE__);
        return kNoTask;
    }
    block.callback = link.Callback();
    block.log = pLog;
    // The flag goes up before Init and comes down on both later failures, so a failed start never
    // leaves it set.
    link.SetRunning(true);
    if (!pNew->Init(&block))
    {
        Info(kModule, "[%s(%d)] 初始化漏洞修复对象失败", pszSource, __LINE__);
        link.SetRunning(false);
        Free(library, pNew);
        return kInitFailed;
    }
    if (!link.Start(target.hwnd, target.target, hStopEvent))
    {
        Info(kModule, "[%s(%d)] 创建消息线程失败", pszSource, __LINE__);
        link.SetRunning(false);
        Free(library, pNew);
        return kNoRelay;
    }
    pTask = pNew;
    return kReady;
}

void CLeakTaskSetup::Free(CLeakRepairLibrary& library, ILeakRepairTask*& pTask)
{
    if (!pTask)
        return;
    // Uninit runs before the library frees the task, and the caller's pointer is then nulled, so a
    // second Free does nothing.
    pTask->Uninit();
    library.FreeTask(pTask);
    pTask = nullptr;
}
