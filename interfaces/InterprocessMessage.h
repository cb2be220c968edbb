// The hand-over between two instances of the program: a second instance writes one record into a
// named, paging-file-backed mapping and broadcasts a registered window message; the running
// instance's first dialog reads the record during that broadcast. Strings are UTF-16, NUL-terminated
// inside their fields; the sender zero-fills the record before writing.
#pragma once

#include <stddef.h>
#include <windows.h>

#define MT_INTERPROCESS_MAPPING_NAME L"DF034858-1608-4147-0604-4A0CD86F6C9F"
#define MT_INTERPROCESS_MESSAGE_NAME L"##ZERIVURID_APPLICATION##"
// Control id the sender writes and the receiver requires.
#define MT_INTERPROCESS_UID 100

struct InterprocessMessageRecord
{
    WCHAR szAppName[128];     // up to 127 characters
    UINT32 uID;               // MT_INTERPROCESS_UID
    WCHAR szControlName[64];  // the sender leaves it empty
    UINT32 uMsg;
    UINT32 wParam;
    INT32 lParam;
    WCHAR szInfo[10240];  // up to 10,239 characters
    UINT32 uSpare;        // zero
};

// The record a handler receives as control MT_INTERPROCESS_UID (lParam), or null. Other senders use
// that id too (the first "item" row of a menu is numbered 100 and sends lParam 0): a reader takes
// the record only through this and ignores a null one.
inline const InterprocessMessageRecord* HandOverRecordOf(UINT uID, LPARAM lParam)
{
    return (uID == MT_INTERPROCESS_UID && lParam != 0) ? reinterpret_cast<const InterprocessMessageRecord*>(lParam)
                                                       : nullptr;
}

// The mapping is twice the record; the record lies at its start.
#define MT_INTERPROCESS_MAPPING_SIZE 41768u

static_assert(sizeof(InterprocessMessageRecord) == 20884, "record size");
static_assert(offsetof(InterprocessMessageRecord, uID) == 256, "uID");
static_assert(offsetof(InterprocessMessageRecord, szControlName) == 260, "control name");
static_assert(offsetof(InterprocessMessageRecord, uMsg) == 388, "message");
static_assert(offsetof(InterprocessMessageRecord, wParam) == 392, "wParam");
static_assert(offsetof(InterprocessMessageRecord, lParam) == 396, "lParam");
static_assert(offsetof(InterprocessMessageRecord, szInfo) == 400, "text");
static_assert(offsetof(InterprocessMessageRecord, uSpare) == 20880, "spare");
static_assert(MT_INTERPROCESS_MAPPING_SIZE == 2 * sizeof(InterprocessMessageRecord), "mapping size");
#if defined(__i386__)
static_assert(sizeof(InterprocessMessageRecord) == 20884, "record size, 32-bit");
#endif
