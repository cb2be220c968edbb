#pragma once
// The one way the home-page protection dialog "dlg_zhuyefanghu" is opened: from every page's
// "btnzhuyefanghu", the home page, the check-up's home-page row and the system repair page's
// home-page row. The dialog runs modally through the popup routine, which unregisters and deletes
// its handler (and the handlers of its confirmation popups) once the loop has ended, after the
// lock state has been taken from it.
#include <windows.h>

class CDuiObject;

class CHomePageProtectionOpener
{
public:
    // Runs the dialog modally; TRUE when it closed showing the home page locked (which needs the
    // protection driver). FALSE as well when the dialog could not be created or was already open.
    static BOOL Open(CDuiObject* pParent = nullptr);
};
