// Boundary of the optimiser library MVOptimize.dll: its two engines, their callbacks and the records
// they exchange. The library is loaded at run time; its four exports are undecorated C functions.
//
// Records hold reference-counted strings that cross the module and thread boundary: every module
// allocates them from the one shared C runtime and counts references with interlocked operations.
// A copy never shares the empty text of another module (each module has its own), so a record
// copied out of the library stays valid after the library is unloaded.
#pragma once

#include <stddef.h>
#include <windows.h>

#include "platform/String.h"

enum
{
    kOptimiserVersion = 6
};

// Kinds of a run item (integer 2).
enum RunItemKind
{
    kRunKindStartup = 1,
    kRunKindTask = 2,
    kRunKindService = 3
};

// Category arguments of IRunOptEng::GetCount and ISysOptEng::ScanCategory.
enum OptimiserCategory
{
    kCategoryAll = -1,
    kCategorySystem = 1,   // system engine; run engine: startup items
    kCategoryNetwork = 2,  // system engine; run engine: tasks
    kCategoryDisk = 3,     // system engine; run engine: services
};

// The boot header the client puts before the system engine's item of id 1.
enum
{
    kBootHeaderId = 0xFFFF
};

inline void CopyRecordText(CString& to, const CString& from)
{
    if (from.IsEmpty()) to.Empty();
    else to = from;
}

// One startup item, scheduled task or service.
struct RunItemRecord
{
    enum Int
    {
        kRow = 0,       // set by the page that stores the record
        kId = 1,        // engine's number, unique in a listing, never kBootHeaderId
        kKind = 2,      // RunItemKind
        kAdvice = 3,    // 0..4
        kState = 4,     // nonzero: starts with the system
        kSkip = 7,      // nonzero: not delivered
        kPresent = 9,   // 0: the program file is missing
        kDeleted = 10,  // page's mark
        kIntCount = 14
    };
    enum Text
    {
        kDescription = 1,  // description or command line
        kFolderPath = 2,   // program path whose folder is opened
        kProgram = 3,      // full program path
        kName = 6,         // display name
        kTextCount = 8
    };

    INT32 n[kIntCount];
    CString s[kTextCount];

    RunItemRecord()
    {
        static const INT32 defaults[kIntCount] = {0, 0, 0, 4, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0};
        for (int i = 0; i < kIntCount; ++i) n[i] = defaults[i];
    }
    RunItemRecord(const RunItemRecord& o) { *this = o; }
    RunItemRecord& operator=(const RunItemRecord& o)
    {
        if (this == &o) return *this;
        for (int i = 0; i < kIntCount; ++i) n[i] = o.n[i];
        for (int i = 0; i < kTextCount; ++i) CopyRecordText(s[i], o.s[i]);
        return *this;
    }
};

// One item of the system engine: a category header (level 1) or a setting (level 3).
struct OptimiseItemRecord
{
    enum Int
    {
        kOptimisable = 1,  // nonzero: can be optimised
        kId = 3,           // 1 for the first header
        kParent = 4,
        kLevel = 5,  // 1 header, 3 item
        kGain = 6,
        kIntCount = 8
    };
    INT32 n[kIntCount];
    CString name;
    CString description;

    OptimiseItemRecord()
    {
        for (int i = 0; i < kIntCount; ++i) n[i] = 0;
    }
    OptimiseItemRecord(const OptimiseItemRecord& o) { *this = o; }
    OptimiseItemRecord& operator=(const OptimiseItemRecord& o)
    {
        if (this == &o) return *this;
        for (int i = 0; i < kIntCount; ++i) n[i] = o.n[i];
        CopyRecordText(name, o.name);
        CopyRecordText(description, o.description);
        return *this;
    }
};

#if defined(__i386__)
static_assert(sizeof(RunItemRecord) == 88, "fourteen int32 and eight strings");
static_assert(offsetof(RunItemRecord, s) == 56, "strings follow the integers");
static_assert(sizeof(OptimiseItemRecord) == 40, "eight int32 and two strings");
static_assert(offsetof(OptimiseItemRecord, name) == 32, "name follows the integers");
#else
static_assert(sizeof(RunItemRecord) == 56 + 8 * sizeof(void*), "natural layout");
static_assert(offsetof(RunItemRecord, s) == 56, "strings follow the integers");
static_assert(sizeof(OptimiseItemRecord) == 32 + 2 * sizeof(void*), "natural layout");
static_assert(offsetof(OptimiseItemRecord, name) == 32, "name follows the integers");
#endif

// Callbacks the program implements. Items are borrowed for the call.
class IEnumRunCallBack
{
public:
    virtual int OnRunItem(const RunItemRecord* item) = 0;  // 0, returns 1
    virtual void OnEnumStart(int reserved) = 0;            // 1
    virtual void OnScanEnd() = 0;                          // 2
    virtual void OnRestoreEnd() = 0;                       // 3
    virtual void OnEnumProgress(int a, int b, int c) = 0;  // 4, ignored
};

class ISysOptimizeCallBack
{
public:
    virtual int OnSysOptItem(const OptimiseItemRecord* item) = 0;  // 0, returns 1
    virtual void OnScanStart() = 0;                                // 1
    virtual void OnScanEnd() = 0;                                  // 2
};

// Every started pass reports its start, its items and exactly one end, on a thread of the engine.
// A stopped pass reports no further start or item, and still its one end, promptly: the caller
// counts its passes by their ends. No slot blocks the caller.
class IRunOptEng
{
public:
    virtual int Enum(int reserved, IEnumRunCallBack* callback) = 0;  // 0: nonzero when started
    virtual int SetRunState(int enable, RunItemRecord* item) = 0;    // 1: 0 disable, 1 restore
    virtual int Reserved2() = 0;                                     // 2: returns 0
    virtual int Delete(RunItemRecord* item) = 0;                     // 3
    virtual int GetCount(int category) = 0;                          // 4: 1..3 or -1 for all
    virtual int Reserved5() = 0;                                     // 5: returns 0
    virtual void Stop() = 0;                                         // 6
    virtual void StopAll() = 0;                                      // 7
};

class ISysOptEng
{
public:
    virtual int Scan(ISysOptimizeCallBack* callback) = 0;                        // 0
    virtual int ScanCategory(int category, ISysOptimizeCallBack* callback) = 0;  // 1
    virtual int Reserved2(int category, ISysOptimizeCallBack* callback) = 0;     // 2: returns 0
    virtual int Optimise(int itemId) = 0;                                        // 3
    virtual int Reserved4(const WCHAR* text) = 0;                                // 4: returns 0
    virtual void Stop() = 0;                                                     // 5
};

extern "C" {
typedef IRunOptEng*(__cdecl* PFN_DllGetRunOptEng)(int version);
typedef void(__cdecl* PFN_DllFreeRunOptEng)(IRunOptEng* engine);
typedef ISysOptEng*(__cdecl* PFN_DllGetSysOptEng)(int version);
typedef void(__cdecl* PFN_DllFreeSysOptEng)(ISysOptEng* engine);
}
