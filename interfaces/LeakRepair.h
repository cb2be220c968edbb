// Boundary of the leak-repair engine (REVizi.dll): its task, its callback and the records they
// exchange. Byte layouts are the engine's; texts are wide and NUL-terminated.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "interfaces/EngineLog.h"

enum
{
    kLeakRepairPayloadSize = 920,
    kLeakRepairFirstCode = 28,
    kLeakRepairLastType = 8
};

// Notification types. Every OnMessage gets a zeroed buffer of kLeakRepairPayloadSize bytes with the
// type's record at its start (type 2 too), so a receiver may always copy the whole payload.
enum LeakNotifyType
{
    kLeakScanTotal = 0,         // INT32: number of patches the scan checks (N)
    kLeakScanItem = 1,          // LeakRepairItem; exactly N of them follow type 0
    kLeakScanDone = 2,          // nothing
    kLeakDownloadStart = 3,     // LeakProgressData (patchId)
    kLeakDownloadProgress = 4,  // LeakProgressData; at most one per whole percent, the last always
    kLeakDownloaded = 5,        // LeakProgressData (patchId): size and SHA-256 verified
    kLeakFailed = 6,            // LeakFailureData
    kLeakRebootNeeded = 7,      // LeakProgressData (patchId), after that patch's type 8
    kLeakInstalled = 8,         // LeakProgressData (patchId)
};

// The codes of the worker requests the leak relays send: kLeakRepairFirstCode + the type. A record
// whose type is out of range, or one a page put into the queue itself (its fence), comes as 0.
enum LeakRelayRequest
{
    kLeakRequestQueued = 0,
    kLeakRequestScanTotal = kLeakRepairFirstCode + kLeakScanTotal,
    kLeakRequestScanItem = kLeakRepairFirstCode + kLeakScanItem,
    kLeakRequestScanDone = kLeakRepairFirstCode + kLeakScanDone,
    kLeakRequestDownloadStart = kLeakRepairFirstCode + kLeakDownloadStart,
    kLeakRequestDownloadProgress = kLeakRepairFirstCode + kLeakDownloadProgress,
    kLeakRequestDownloaded = kLeakRepairFirstCode + kLeakDownloaded,
    kLeakRequestFailed = kLeakRepairFirstCode + kLeakFailed,
    kLeakRequestRebootNeeded = kLeakRepairFirstCode + kLeakRebootNeeded,
    kLeakRequestInstalled = kLeakRepairFirstCode + kLeakInstalled,
};

// Where a patch failed (LeakFailureData::stage).
enum LeakFailureStage
{
    kLeakStageDownload = 1,
    kLeakStageVerify = 2,
    kLeakStageInstall = 3
};

class ILeakRepairCallback
{
public:
    // Runs on the engine's threads; returns 1.
    virtual int OnMessage(int type, void* data) = 0;
};

// One patch as the engine reports it (notification type 1).
struct LeakRepairItem
{
    INT32 reserved0;
    INT32 reserved1;
    INT32 missing;  // nonzero when the patch is missing
    INT32 patchId;  // above 0
    WCHAR kb[128];
    WCHAR title[256];
    WCHAR summary[64];
    INT32 severity;  // 3 or more: high risk
    INT32 downloadSize;
};

// Types 3, 4, 5, 7 and 8.
struct LeakProgressData
{
    INT32 patchId;
    UINT32 total;
    UINT32 done;
};

// Type 6. error: a Win32 error code for stages 1 and 2 (ERROR_NOT_SUPPORTED for a source that is not
// a local file, ERROR_FILE_TOO_LARGE / ERROR_HANDLE_EOF for a copy longer / shorter than listed,
// ERROR_CRC for a SHA-256 mismatch, ERROR_NOT_FOUND for an id the list does not offer here); for
// stage 3 the installer's exit code, or ERROR_INSTALL_FAILURE when it reported success but the
// patch's rule still finds it missing.
struct LeakFailureData
{
    INT32 patchId;
    INT32 stage;
    UINT32 error;
};

struct LeakRepairInitBlock
{
    WCHAR rulePath[266];
    WCHAR tempFolder[260];
    ILeakRepairCallback* callback;
    ILog* log;
};

// One queued notification: the worker-request code (28 + type for types 0 to 8, else 0) and the
// engine's record copied by value.
struct LeakRepairMessage
{
    INT32 code;
    BYTE payload[kLeakRepairPayloadSize];
};

static_assert(sizeof(LeakRepairItem) == kLeakRepairPayloadSize, "LeakRepairItem");
static_assert(offsetof(LeakRepairItem, missing) == 8, "missing at 8");
static_assert(offsetof(LeakRepairItem, patchId) == 12, "patch id at 12");
static_assert(offsetof(LeakRepairItem, downloadSize) == 916, "download size at 916");
static_assert(sizeof(LeakProgressData) == 12 && offsetof(LeakProgressData, done) == 8, "LeakProgressData");
static_assert(sizeof(LeakFailureData) == 12 && offsetof(LeakFailureData, error) == 8, "LeakFailureData");
static_assert(offsetof(LeakRepairItem, kb) == 16, "kb at 16");
static_assert(offsetof(LeakRepairItem, title) == 272, "title at 272");
static_assert(offsetof(LeakRepairItem, summary) == 784, "summary at 784");
static_assert(offsetof(LeakRepairItem, severity) == 912, "severity at 912");
static_assert(sizeof(LeakRepairMessage) == 4 + kLeakRepairPayloadSize, "LeakRepairMessage");
static_assert(offsetof(LeakRepairInitBlock, tempFolder) == 532, "temp folder at 532");
#if defined(__i386__)
static_assert(offsetof(LeakRepairInitBlock, rulePath) == 0, "rule path at 0");
static_assert(offsetof(LeakRepairInitBlock, callback) == 1052, "callback at 1052");
static_assert(offsetof(LeakRepairInitBlock, log) == 1056, "log at 1056");
static_assert(sizeof(LeakRepairInitBlock) == 1060, "LeakRepairInitBlock");
#elif defined(_WIN64)
static_assert(offsetof(LeakRepairInitBlock, callback) == 1056, "pointers on their natural boundary");
static_assert(sizeof(LeakRepairInitBlock) == 1072, "LeakRepairInitBlock");
#endif

// Scan and Repair return at once; the work runs on one engine thread per task. StopJob returns within
// 2 s and no callback of the stopped job follows it; the task then takes no new job until ResetJob.
// Repair during a repair appends its ids. Uninit joins every engine thread: no OnMessage and no ILog
// call follows it. Never call Uninit or Free from inside OnMessage.
class ILeakRepairTask
{
public:
    virtual int Init(LeakRepairInitBlock* block) = 0;          // 0
    virtual int Scan(int kind) = 0;                            // 1, always -1
    virtual void StopJob() = 0;                                // 2
    virtual int Repair(int count, const INT32* patchIds) = 0;  // 3, ids copied before it returns
    virtual void ResetJob() = 0;                               // 4
    virtual void Uninit() = 0;                                 // 5
};

// The two exports of REVizi.dll (undecorated names). Free uninitialises a task that is still
// running before it deletes it; null is ignored.
extern "C" {
ILeakRepairTask* __cdecl GetLeakRepairTask();
void __cdecl FreeLeakRepairTask(ILeakRepairTask* task);
typedef ILeakRepairTask*(__cdecl* PFN_GetLeakRepairTask)();
typedef void(__cdecl* PFN_FreeLeakRepairTask)(ILeakRepairTask* task);
}
