#pragma once
// The check-up result store: "Config.xml" in the program folder holds the last completed check-up
// and the support QQ number. The check-up page writes it after a one-click repair; the home page and
// every page's support label read it.
//
//   <Root>
//     <TijianJieguo> ShouciTijian, ShangciTijianShijian, Fenshu, WentiGeshu, WeiChuliWentiGetshu
//     <QQ> QQ1
//
// Keys are read below the root, whatever its name. Paths and texts go to the XML library as UTF-8,
// so the program folder may hold any characters. Reads share one parse of the file until it changes
// (shell/ResultStoreCache.h).
#include <windows.h>

#include <string>

#include "platform/String.h"

struct CheckupResultRecord
{
    INT32 firstCheckPending;  // ShouciTijian: nonzero while no check-up has completed
    INT32 lastCheckTime;      // ShangciTijianShijian: seconds since 1970
    INT32 score;              // Fenshu: 0 to 100
    INT32 problemCount;       // WentiGeshu
    INT32 unhandledCount;     // WeiChuliWentiGetshu ("Getshu", unlike WentiGeshu)
    INT32 supportQQ;          // QQ1
};

// Writes the whole file from the record; 1 on success. The new content goes to "Config.xml.tmp"
// first and replaces the file only once it is complete: a failure (logged) returns 0 and leaves the
// previous file as it was.
int WriteCheckupResult(CheckupResultRecord record);
// Fills the record field by field in the order above, each stored before the next is read; a
// missing file, a parse error or a missing key ends the reading and keeps the rest. 1, or 0 when
// the reader cannot be created.
int ReadCheckupResult(CheckupResultRecord* pRecord);
// The text of QQ.QQ1; empty when it cannot be read.
CString ReadSupportQQ();

std::string IntToString(int nValue);
std::string LongToString(long nValue);

// The full path of the store: the program folder + "Config.xml".
CString CheckupResultPath();
