/*
 * Opens the protection dialog modally and reports the lock state through a local flag the dialog's
 * handler writes.
 */
#include "face/source/HomePageProtectionOpener.h"

#include "face/source/DuiHandlerZhuyefanghu.h"
#include "face/source/PopupDialogRunner.h"

BOOL CHomePageProtectionOpener::Open(CDuiObject* pParent)
{
    BOOL bLocked = FALSE;
    auto* pHandler = new CDuiHandlerZhuyefanghu();
    pHandler->SetLockStateSink(&bLocked);
    CPopupDialogRunner::Run(CDuiHandlerZhuyefanghu::kDialogName, pParent, pHandler);
    return bLocked;
}
