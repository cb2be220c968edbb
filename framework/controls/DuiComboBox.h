#pragma once
// Combo box ("combobox"): an edit box (read-only unless "readonly" says otherwise) that shows the
// name of the chosen item, with its small image as the drop-down arrow. A press on it, or the Down
// arrow while it is active and focused, opens the drop-down list under it, filled with a fresh copy
// of the items. Choosing a row sets the value and the shown name and closes the list; the page
// then sees (own id, 11, row) with the combo box's id as the message code, as it sees its
// presses; a delete button removes the row from the open list only.
//
// The list closes itself later (the close is posted): a choice arrives inside the list's own
// button-up or Enter handler, which must not lose its window under it. An index that names no row
// closes the list and changes nothing.
#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "framework/controls/ComboItemRecord.h"
#include "framework/controls/DuiEdit.h"

class CDlgPopup;
class IComboDropList;

class CDuiComboBox : public CDuiEdit
{
public:
    static constexpr const wchar_t* kClassTag = L"combobox";
    // wParam of the list's notifications.
    static constexpr WPARAM kListChoice = 11;
    static constexpr WPARAM kListDelete = 12;

    CDuiComboBox(HWND hWnd, CDuiObject* pParent);
    ~CDuiComboBox() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return L"edit"; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Appends an item; the name becomes the title when the value matches the current one. Returns
    // the open list's row count when a list is open, else 0.
    int AddItem(const CString& strName, const CString& strDesc, const CString& strValue, int nImageIndex,
                const CString& strImage, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc);
    // The value; the title becomes the first matching item's name (empty without one).
    void SetComboValue(const CString& strValue);
    CString GetComboValue() const { return m_strComboValue; }
    void ClearItems();
    BOOL SetHeadImage(const CString& strImage);
    BOOL SetDelImage(const CString& strImage);

    const std::vector<ComboItemRecord>& GetItems() const { return m_vecItem; }
    // The open list, or null once it is closed or closing.
    IComboDropList* GetOpenList() const;
    BOOL IsListOpen() const { return GetOpenList() != nullptr; }
    int GetListHeight() const { return m_nListHeight; }
    CString GetListFile() const { return m_strXmlFile; }
    CString GetScrollImage() const { return m_strImageScroll; }
    Gdiplus::ARGB GetHoverColor() const { return m_clrHover; }
    // The list's destruction tells the combo box here (a list that goes by itself).
    void ForgetPopupList();

private:
    void OpenList();
    // Posts the close of the open list and forgets it.
    void CloseList();
    // Acts on a notification of the list; FALSE when it must not reach the page.
    BOOL TakeListNotification(WPARAM wParam, LPARAM lParam);
    // Applies the item image rule to the record (skin names resolved; a number is an index).
    static void ResolveItemImage(const CString& strImage, ComboItemRecord& item);
    static BOOL SplitImageValue(const CString& strValue, UINT& nResourceID, CString& strFile);

    UINT m_nHeadImageID = 0;
    UINT m_nDeleteImageID = 0;
    CString m_strHeadImageFile;
    CString m_strDeleteImageFile;
    int m_nListHeight = 0;
    CString m_strImageScroll;
    CString m_strXmlFile;
    IComboDropList* m_pPopupList = nullptr;  // not owned: the popup deletes itself
    CDlgPopup* m_pListPopup = nullptr;       // the same object as a window
    HWND m_hListWnd = nullptr;               // its window: the object lives while it is bound
    std::vector<ComboItemRecord> m_vecItem;
    CString m_strComboValue;
    Gdiplus::ARGB m_clrHover = 0xE10093D1;
};
