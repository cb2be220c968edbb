#pragma once
// The second start's side of the hand-over (interfaces/InterprocessMessage.h): the running instance
// is first allowed to take the foreground, then gets the command line.
#include <windows.h>

#include "platform/String.h"

class CInstanceHandover
{
public:
    // The running instance's process: the first other process that shows a top-level window and
    // runs an image of this program's file name (the single-instance mutex names no owner); 0 when
    // there is none.
    static DWORD FindRunningInstance();

    // Windows lets a process bring its window to the front only while it is allowed to: the
    // running instance does so when it gets the command, from the background. The foreground
    // process, which a program the user has just started is, allows it first; then the hand-over
    // (message 0, wParam the application id, lParam 1). FALSE when the record could not be
    // written.
    static BOOL HandOver(UINT nAppId, const CString& strAppName, const CString& strCommand);
};
