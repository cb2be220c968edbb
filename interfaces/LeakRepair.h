// Boundary of the leak-repair engine (REVizi.dll): its task, its callback and the records they
// exchange. Byte layouts are the engine's; texts are wide and NUL-terminated.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "interfaces/EngineLog.h"

enum { kLeakRepairPayloadSize = 920, kLeakRepairFirstCode = 28, kLeakRepairLastType = 8 };

class ILeakRepairCallback {
public:
    // Runs on the engine's threads; returns 1.
    virtual int OnMessage(int type, void* data) = 0;
};

// One patch as the engine reports it (notification type 1).
struct LeakRepairItem {
    INT32 reserved0;
    INT32 reserved1;
    INT32 missing;     // nonzero when the patch is missing
    INT32 patchId;     // above 0
    WCHAR kb[128];
    WCHAR title[256];
    WCHAR summary[64];
    INT32 severity;    // 3 or more: high risk
    INT32 downloadSize;
};

// Types 3, 4, 5 and 8.
struct LeakProgressData {
    INT32 patchId;
    UINT32 total;
    UINT32 done;
};

struct LeakRepairInitBlock {
    WCHAR rulePath[266];
    WCHAR tempFolder[260];
    ILeakRepairCallback* callback;
    ILog* log;
};

// One queued notification: the worker-request code (28 + type for types 0 to 8, else 0) and the
// engine's record copied by value.
struct LeakRepairMessage {
    INT32 code;
    BYTE payload[kLeakRepairPayloadSize];
};

static_assert(sizeof(LeakRepairItem) == kLeakRepairPayloadSize, "LeakRepairItem");
static_assert(offsetof(LeakRepairItem, kb) == 16, "kb at 16");
static_assert(offsetof(LeakRepairItem, title) == 272, "title at 272");
static_assert(offsetof(LeakRepairItem, summary) == 784, "summary at 784");
static_assert(offsetof(LeakRepairItem, severity) == 912, "severity at 912");
static_assert(sizeof(LeakRepairMessage) == 4 + kLeakRepairPayloadSize, "LeakRepairMessage");
static_assert(offsetof(LeakRepairInitBlock, tempFolder) == 532, "temp folder at 532");
#if defined(__i386__)
static_assert(offsetof(LeakRepairInitBlock, callback) == 1052, "callback at 1052");
static_assert(offsetof(LeakRepairInitBlock, log) == 1056, "log at 1056");
static_assert(sizeof(LeakRepairInitBlock) == 1060, "LeakRepairInitBlock");
#endif

class ILeakRepairTask {
public:
    virtual int Init(LeakRepairInitBlock* block) = 0;         // 0
    virtual int Scan(int kind) = 0;                           // 1, always -1
    virtual void StopJob() = 0;                               // 2
    virtual int Repair(int count, const INT32* patchIds) = 0; // 3
    virtual void ResetJob() = 0;                              // 4
    virtual void Uninit() = 0;                                // 5
};

extern "C" {
typedef ILeakRepairTask*(__cdecl* PFN_GetLeakRepairTask)();
typedef void(__cdecl* PFN_FreeLeakRepairTask)(ILeakRepairTask* task);
}
