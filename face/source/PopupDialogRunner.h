#pragma once
// The one routine that opens a page's popup dialog (feedback, about, home-page protection) modally:
// the dialog is created from its file, the handler bound to it for the length of the modal loop,
// and both are gone again when the loop ends, so nothing stays registered for a dialog that no
// longer exists.
//
// A request for a dialog that is already open (a second click queued while the first opened it, or
// a task message run by its modal loop) brings the open one to the front instead of nesting a
// second copy inside the first loop.
#include <windows.h>

class CDlgBase;
class CDuiObject;
class CDuiPageHandler;

class CPopupDialogRunner
{
public:
    // Runs the dialog named pszDialog modally with pHandler (taken over: registered for the dialog
    // while it runs, deleted afterwards, or at once when the dialog is not run). pParent is the
    // control or dialog the popup belongs to (null: none). Returns 1.
    static LRESULT Run(const wchar_t* pszDialog, CDuiObject* pParent, CDuiPageHandler* pHandler);
    // The dialog of that name while its modal loop runs, else null.
    static CDlgBase* OpenDialog(const wchar_t* pszDialog);
};
