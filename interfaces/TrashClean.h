// Boundary of the trash-clean engine (ZIRoravUdere.dll): its task, its callback and the records
// they exchange. Byte layouts are the engine's; texts are wide and NUL-terminated.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "interfaces/EngineLog.h"

enum { kTrashCleanPayloadSize = 2080 };

// Notification types the engine passes to ITrashCleanCallback::OnMessage.
enum TrashCleanNotification {
    kTrashResetBeforeScan = 0,  // drop pending notifications
    kTrashScanFinished = 1,
    kTrashCounted = 2,          // only counted
    kTrashItemScanned = 3,
    kTrashResetBeforeClean = 5, // drop pending notifications
    kTrashCleanFinished = 6,
    kTrashItemCleaned = 8,
    kTrashFileCleaned = 9,
};

struct TrashCleanType {
    INT32 categoryId;
    WCHAR title[256];
};

struct TrashCleanItem {
    INT32 reserved;
    INT32 itemId;
    WCHAR name[258];
};

// What the engine passes as `data`, by type: 3 fills categoryId, itemId, size and files; 8 itemId;
// 9 path; 1 and 6 nothing the program reads.
struct TrashCleanEventData {
    INT32 categoryId;
    INT32 itemId;
    INT64 sizeBytes;
    INT64 fileCount;
    BYTE reserved[8];
    WCHAR path[1024];
};

// One queued notification: the engine's record copied by value.
struct TrashCleanMessage {
    INT32 type;
    INT32 reserved;  // always 0
    BYTE payload[kTrashCleanPayloadSize];
};

static_assert(sizeof(TrashCleanType) == 516, "TrashCleanType");
static_assert(sizeof(TrashCleanItem) == 524, "TrashCleanItem");
static_assert(sizeof(TrashCleanEventData) == kTrashCleanPayloadSize, "TrashCleanEventData");
static_assert(offsetof(TrashCleanEventData, sizeBytes) == 8, "size at 8");
static_assert(offsetof(TrashCleanEventData, fileCount) == 16, "files at 16");
static_assert(offsetof(TrashCleanEventData, path) == 32, "path at 32");
static_assert(sizeof(TrashCleanMessage) == 8 + kTrashCleanPayloadSize, "TrashCleanMessage");
static_assert(offsetof(TrashCleanMessage, payload) == 8, "payload after type and reserved");
#if defined(__i386__)
static_assert(sizeof(TrashCleanMessage) == 2088, "32-bit TrashCleanMessage");
#endif

class ITrashCleanCallback {
public:
    // Runs on the engine's threads; returns 1.
    virtual int OnMessage(int type, void* data) = 0;
};

class ITrashCleanTask {
public:
    virtual int Init(const WCHAR* rulePath, ILog* log, ITrashCleanCallback* callback) = 0;  // 0
    virtual TrashCleanItem* GetItems(int* count) = 0;                                      // 1
    virtual TrashCleanType* GetTypes(int* count) = 0;                                      // 2
    virtual void FreeArray(void* array) = 0;                                               // 3
    virtual int StartScan(int count, const INT32* itemIds) = 0;                            // 4
    virtual void StopScan() = 0;                                                           // 5
    virtual int StartClean(int count, const INT32* itemIds) = 0;                           // 6
    virtual void StopClean() = 0;                                                          // 7
};

extern "C" {
typedef ITrashCleanTask*(__cdecl* PFN_GetTrashCleanTask)();
typedef void(__cdecl* PFN_FreeTrashCleanTask)(ITrashCleanTask* task);
}
