// Boundary of the trash-clean engine (ZIRoravUdere.dll): its task, its callback and the records
// they exchange. Byte layouts are the engine's; texts are wide and NUL-terminated.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "interfaces/EngineLog.h"

enum
{
    kTrashCleanPayloadSize = 2080,
    kTrashTitleChars = 256,  // 255 characters and the NUL
    kTrashNameChars = 258,   // 257 characters and the NUL
    kTrashPathChars = 1024,  // 1,023 characters and the NUL
};

// Notification types the engine passes to ITrashCleanCallback::OnMessage. The engine sends only
// 1, 3, 6, 8 and 9; the others are what a queue must tolerate. The trash relays send each record
// to its page as a worker request with its type as the code.
enum TrashCleanNotification
{
    kTrashResetBeforeScan = 0,  // drop pending notifications
    kTrashScanFinished = 1,
    kTrashCounted = 2,  // only counted
    kTrashItemScanned = 3,
    kTrashNotQueued4 = 4,        // never queued
    kTrashResetBeforeClean = 5,  // drop pending notifications
    kTrashCleanFinished = 6,
    kTrashNotQueued7 = 7,  // never queued
    kTrashItemCleaned = 8,
    kTrashFileCleaned = 9,
};

struct TrashCleanType
{
    INT32 categoryId;
    WCHAR title[kTrashTitleChars];
};

struct TrashCleanItem
{
    INT32 categoryId;  // the engine's own note; callers do not read it
    INT32 itemId;
    WCHAR name[kTrashNameChars];
};

// What the engine passes as `data`: always a whole record, zero-filled, then by type:
//   3 item scanned: categoryId, itemId, sizeBytes, fileCount, runSerial (the scan's);
//   1 scan finished: runSerial;
//   9 file deleted: categoryId, itemId, sizeBytes (that file's), runSerial (the clean's), path
//     (without "\\?\", cut);
//   8 item cleaned (every file it had is gone): categoryId, itemId, sizeBytes, fileCount, runSerial;
//   6 clean finished: sizeBytes freed, fileCount deleted, runSerial, skippedCount.
// The n-th StartScan of a task is scan n; cleans are numbered apart. A stop cuts a job between
// files: a cut scan sends no 1, a cut clean no 6; a stop after the last item (or file) cuts nothing.
struct TrashCleanEventData
{
    INT32 categoryId;
    INT32 itemId;
    INT64 sizeBytes;
    INT64 fileCount;
    INT32 runSerial;
    INT32 skippedCount;
    WCHAR path[kTrashPathChars];
};

// One queued notification: the engine's record copied by value.
struct TrashCleanMessage
{
    INT32 type;
    INT32 reserved;  // always 0
    BYTE payload[kTrashCleanPayloadSize];
};

// The same layout on both targets: no member is pointer-sized.
static_assert(sizeof(TrashCleanType) == 516, "TrashCleanType");
static_assert(offsetof(TrashCleanType, title) == 4, "title at 4");
static_assert(sizeof(TrashCleanItem) == 524, "TrashCleanItem");
static_assert(offsetof(TrashCleanItem, itemId) == 4, "item id at 4");
static_assert(offsetof(TrashCleanItem, name) == 8, "name at 8");
static_assert(sizeof(TrashCleanEventData) == kTrashCleanPayloadSize, "TrashCleanEventData");
static_assert(offsetof(TrashCleanEventData, itemId) == 4, "item id at 4");
static_assert(offsetof(TrashCleanEventData, sizeBytes) == 8, "size at 8");
static_assert(offsetof(TrashCleanEventData, fileCount) == 16, "files at 16");
static_assert(offsetof(TrashCleanEventData, runSerial) == 24, "run serial at 24");
static_assert(offsetof(TrashCleanEventData, skippedCount) == 28, "skipped at 28");
static_assert(offsetof(TrashCleanEventData, path) == 32, "path at 32");
static_assert(sizeof(TrashCleanMessage) == 8 + kTrashCleanPayloadSize, "TrashCleanMessage");
static_assert(offsetof(TrashCleanMessage, payload) == 8, "payload after type and reserved");
#if defined(__i386__)
static_assert(sizeof(TrashCleanType) == 516 && sizeof(TrashCleanItem) == 524, "32-bit records");
static_assert(sizeof(TrashCleanEventData) == 2080, "32-bit TrashCleanEventData");
static_assert(sizeof(TrashCleanMessage) == 2088, "32-bit TrashCleanMessage");
#endif

class ITrashCleanCallback
{
public:
    // Runs on the engine's threads; returns 1.
    virtual int OnMessage(int type, void* data) = 0;
};

// Exactly these eight slots and no virtual destructor: the task is returned with
// FreeTrashCleanTask, never deleted by the caller.
class ITrashCleanTask
{
public:
    virtual int Init(const WCHAR* rulePath, ILog* log, ITrashCleanCallback* callback) = 0;  // 0
    virtual TrashCleanItem* GetItems(int* count) = 0;                                       // 1
    virtual TrashCleanType* GetTypes(int* count) = 0;                                       // 2
    virtual void FreeArray(void* array) = 0;                                                // 3
    // 4 and 6 copy `itemIds` before returning; nonzero (the run's serial) when a job was queued.
    virtual int StartScan(int count, const INT32* itemIds) = 0;  // 4
    // 5 and 7 return once that kind's job has ended and none of its callbacks can follow.
    virtual void StopScan() = 0;                                  // 5
    virtual int StartClean(int count, const INT32* itemIds) = 0;  // 6
    virtual void StopClean() = 0;                                 // 7
};

extern "C" {
typedef ITrashCleanTask*(__cdecl* PFN_GetTrashCleanTask)();
typedef void(__cdecl* PFN_FreeTrashCleanTask)(ITrashCleanTask* task);
}
