#pragma once
// Routines that every page handler of the program shares with the main window's handler.
#include <windows.h>

#include "platform/String.h"

class CDlgBase;

// The trace line every handler writes for each control message but mouse moves (code 7):
// "<class>::OnDuiMessage:uID=..., name=..., msg=..., wParam=..., lParam=..." at level 1.
void TraceDuiMessage(const wchar_t* pszClassName, UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                     LPARAM lParam);

// The command text of a hand-over (control id 100, lParam the record from the running instance's
// receiver), read within its field: a text without terminator is cut at the field's end.
CString HandoverCommandText(LPARAM lParamRecord);

// Finds "dlg_main" and brings it to the front: foreground, SW_SHOWNORMAL, SW_SHOW, top of the
// window order. FALSE when there is no such dialog or window.
BOOL BringMainDialogToFront();

// The answer of every handler but the main one to a hand-over: an empty command brings the main
// dialog to the front, any other is left to the main handler; once the exit has begun, nothing.
// Returns 1.
LRESULT ShowMainDialog(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The main dialog's window: "dlg_main" when it has one, else the first dialog's; null without.
HWND MainDialogWindow();
