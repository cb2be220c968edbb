#pragma once
// What the combo box needs of its drop-down list: a popup window it opens under itself, fills with
// its items and asks for the chosen row. The list reports to the combo box with the popup's
// notification (CDlgPopup::NotifyOwner): the message the popup was opened with, wParam 11 and the
// row index for a choice, 12 and the row index for a delete button.
//
// Without a registered factory the combo box opens the framework's own list (CPopupList); tests
// register stand-ins here.
#include <windows.h>
#include <gdiplus.h>

#include "platform/String.h"

class CDlgPopup;
class CDuiObject;

// The window message every combo box opens its list with. It is not a control id: ids count up
// through 1025..1030, the dialog's own messages (1029 with wParam 1 ends a dialog with IDOK), and
// the popup sends this message to its parent window when it closes.
const UINT WM_DUI_POPUP_NOTIFY = WM_USER + 21;

class IComboDropList
{
public:
    virtual ~IComboDropList() = default;

    // The popup object (a CDlgPopup: it deletes itself once its window is gone).
    virtual CDlgPopup* GetPopup() = 0;
    virtual void SetListSize(int nWidth, int nHeight) = 0;
    virtual void SetScrollImage(const CString& strImage) = 0;
    virtual BOOL SetHeadImageResource(UINT nResourceID, const CString& strType) = 0;
    virtual BOOL SetHeadImageFile(const CString& strFile) = 0;
    virtual BOOL SetDeleteImageResource(UINT nResourceID, const CString& strType) = 0;
    virtual BOOL SetDeleteImageFile(const CString& strFile) = 0;
    virtual void SetFont(const CString& strFace, int nSize, int nStyle) = 0;
    virtual void SetHoverColor(Gdiplus::ARGB clrHover) = 0;
    // Appends a row; the number of rows.
    virtual int AddItem(const CString& strName, const CString& strDesc, const CString& strValue, int nImageIndex,
                        const CString& strImageFile, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc) = 0;
    virtual BOOL DeleteItem(int nIndex) = 0;
    virtual void SelectItemByValue(const CString& strValue) = 0;
    // FALSE for an index that names no row.
    virtual BOOL GetItemName(int nIndex, CString& strName) = 0;
    virtual BOOL GetItemValue(int nIndex, CString& strValue) = 0;
    // A popup definition loaded into the filled list.
    virtual BOOL LoadXmlFile(const CString& strFile) = 0;
};

using ComboDropListFactory = IComboDropList* (*)();

// Installs the factory (null: none) and returns the one it replaced.
ComboDropListFactory SetComboDropListFactory(ComboDropListFactory pfnFactory);
// A new, unopened list on the heap: the registered factory's (null when it made none), else the
// framework's own list.
IComboDropList* CreateComboDropList();
