#pragma once
// A skinned menu: a popup loaded from a menu file ("menu" root) whose rows are "menuitem" controls
// and the items of "item" elements, stacked from the top and as wide as the widest "item" title
// needs. Clicks on items reach the page handler of the control that opened the menu (or run the
// item's own action) and close the menu; check items keep it open; an item with children opens them
// as a sub-menu. Every menu is created on the heap and deletes itself with its window.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/DlgPopup.h"

class CDlgBase;
class CDuiHandler;
class CControlBase;
class CMenuItem;

// One pending change of a named item, applied when the menu's window is created.
struct MenuItemChangeRecord
{
    CString strName;
    CString strTitle;  // empty: unchanged
    int nVisible = 1;  // 0 hides the item
    int nDisable = 0;  // nonzero disables it
    int nCheck = -1;   // -1: unchanged
};

class CDuiMenu : public CDlgPopup
{
public:
    // Notification message of menus opened by "menu:" actions, the tray and sub-menus.
    static constexpr UINT kMenuMessage = WM_USER + 20;
    // Ids of the items of "item" elements, in document order.
    static constexpr UINT kFirstItemId = 100;

    CDuiMenu(const CString& strFont, int nFontWidth, int nFontStyle = 0);
    // A sub-menu tells the item that opened it, so the item never keeps a pointer to it.
    ~CDuiMenu() override;

    // ---- CDuiObject / CDlgPopup ---------------------------------------------------------------------
    BOOL IsClass(LPCWSTR lpszName) const override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The popup's load, then the window, the "item" rows and the layout.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    // Applies the change records.
    void OnInitPopup(const CRect& rcClient) override;
    void DrawTopLayer(HDC hDC, const CRect& rcClient) override;
    // Clicks (2) and check presses (4) run the item's action or reach the handler; a click closes
    // the menu unless the item opens a sub-menu.
    LRESULT ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Loss of activation: the parent menu either takes over (the mouse is back on it) or closes too.
    BOOL Close() override;

    // ---- loading --------------------------------------------------------------------------------------
    // Loads the file's "menu" root (or, with an item name, the first element below it with that name,
    // after the root's attributes) and creates the window, hidden, at (x, y) owned by hParent.
    BOOL LoadMenu(const CString& strXmlFile, HWND hParent, int x, int y, UINT uMessageID,
                  const CString& strItemName = CString());
    int AddItem(const CString& strTitle, UINT uID, const CString& strImage, BOOL bSelect, int nIndex = -1);
    int AddSeparator(int nIndex = -1);
    void LayoutItems();
    // The children of the included file's root go into this menu now. FALSE (with a level-4 log line)
    // for a file that is already being included on the way here, or one that does not load.
    BOOL IncludeMenuFile(const CString& strXmlFile);

    // ---- change records (before LoadMenu) ---------------------------------------------------------
    void SetItemTitle(const CString& strName, const CString& strTitle);
    void SetItemVisible(const CString& strName, BOOL bVisible);
    void SetItemDisable(const CString& strName, BOOL bDisable);
    void SetItemCheck(const CString& strName, int nCheck);
    const std::vector<MenuItemChangeRecord>& GetChangeRecords() const { return m_vecMenuItemValue; }
    void CopyChangeRecords(const CDuiMenu& menu) { m_vecMenuItemValue = menu.m_vecMenuItemValue; }

    // ---- relations --------------------------------------------------------------------------------
    // The nearest menu up from the owner control (through popups' owners and dialogs' parent
    // controls); null for a top menu.
    CDuiMenu* GetParentMenu() const;
    void SetAutoClose(BOOL bAutoClose) { m_bAutoClose = bAutoClose; }
    BOOL GetAutoClose() const { return m_bAutoClose; }
    // The first item (of this menu's own rows) in hover state.
    BOOL HasHoverItem() const;
    // The "menuitem" of this menu under a client point, or null.
    CMenuItem* MenuItemAt(CPoint point) const;

    // ---- look -------------------------------------------------------------------------------------
    CString GetXmlFile() const { return m_strXmlFile; }
    CString GetTitle() const { return m_strTitle; }
    CString GetFontFace() const { return m_strFont; }
    int GetFontSize() const { return m_nFontWidth; }
    int GetFontStyle() const { return m_nFontStyle; }
    int GetLeft() const { return m_nLeft; }
    int GetItemHeight() const { return m_nItemHeight; }
    int GetMenuWidth() const { return m_nMenuWidth; }
    Gdiplus::ARGB GetRowHoverColor() const { return m_clrRowHover; }
    void SetRowHoverColor(Gdiplus::ARGB clr) { m_clrRowHover = clr; }
    CPoint GetPosition() const { return m_point; }

    // ---- opening ----------------------------------------------------------------------------------
    // What a control's "menu:" action does: a menu owned by the control, loaded at ptScreen with the
    // dialog's window as parent, moved left by its width / up by its height on the far-edge marks, then
    // shown. Menus the control still has open are closed first, so one remains per control even where
    // the loss of activation does not close the earlier one. The menu, or null when it did not load.
    static CDuiMenu* OpenForControl(CControlBase* pOwner, const CString& strMenu, HWND hParent, CPoint ptScreen,
                                    BOOL bShiftLeft, BOOL bShiftUp);
    // The tray icon's menu: at the cursor, above it, kept on the screen; the tray handler bound.
    static CDuiMenu* OpenTrayMenu(CDlgBase* pDlg, const CString& strMenu, CDuiHandler* pTrayHandler);

private:
    HRESULT LoadMenuImage(const CString& strValue, std::unique_ptr<Gdiplus::Image>& pImage, CSize& size, int nFrames);
    void InsertControl(CControlBase* pControl, int nIndex);
    CMenuItem* FindMenuItem(const CString& strName) const;

    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth = 12;
    int m_nFontStyle = 0;
    int m_nLeft = 30;
    int m_nItemHeight = 30;
    int m_nMenuWidth = 113;
    int m_nFrameWidth = 0;
    int m_nTopHeight = 0;
    int m_nBottomHeight = 0;
    int m_nSepHeight = 4;
    HWND m_hParentWnd = nullptr;
    Gdiplus::ARGB m_clrRowHover = 0xFE479CEB;
    std::vector<MenuItemChangeRecord> m_vecMenuItemValue;
    std::unique_ptr<Gdiplus::Image> m_pImageRowHover;
    CSize m_sizeRowHover;
    std::unique_ptr<Gdiplus::Image> m_pImagePopupArrow;
    CSize m_sizePopupArrow;  // frame width, height
    // Menu files being included on the way to the item being loaded (a file that includes itself,
    // directly or through others, is refused).
    std::vector<CString> m_vecIncluding;
};
