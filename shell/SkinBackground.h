#pragma once
// The user's window background, kept under HKCU "Software\MorvelTavrin\ZerIvurid\Config":
// "BkType" (0 built-in image, 1 colour, 2 image file), "BkPicRes", "BkColor", "BkPicFile".
// Every handler of the program answers the control "skin.wnd" with this one routine; the framework
// asks the first handler (the main window's) for the stored choice and reports a new one:
//   code 1: wParam = INT32* that receives the kind;
//   code 2: wParam = kind, lParam = UINT32* (kinds 0, 1) or CString* (kind 2) that receives its value;
//   code 3: wParam = kind, lParam = the value (kind 2: CString* of the file) to store.
// Returns 1 when handled, 0 otherwise; a null target is not handled and nothing is written.
#include <windows.h>

#include "platform/String.h"

extern const wchar_t kSkinBackgroundKey[];

LRESULT OnSkinBackground(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
