#pragma once
// One row of a menu ("menuitem"): a plain command, a check item ("select"), a radio item (a check
// item with a "group"), a separator, or an item whose element has children, which opens those
// children as a sub-menu beside itself while the mouse rests on it.
//
// A plain item reports its click (code 2) to the menu, which closes; a check item reports code 4 on
// the press with its old state and lParam 1 and toggles on the release, and the menu stays open.
// Everything a state can look like is drawn once into a strip of cells, one per state.
#include <windows.h>
#include <gdiplus.h>

#include "framework/ControlBaseFont.h"

class CDuiMenu;

class CMenuItem : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"menuitem";

    // Drawn states.
    enum State
    {
        kNormal = 0,
        kHover = 1,
        kPressedOrChecked = 2,
        kDisabled = 3,
        kHoverChecked = 4,
        kDisabledChecked = 5,
    };

    CMenuItem(HWND hWnd, CDuiObject* pParent);
    // The form a menu's AddItem uses: left is the width of the menu's image column.
    CMenuItem(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle, int nLeft,
              BOOL bSelect, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    // An open sub-menu goes first (closed, and it forgets this item).
    ~CMenuItem() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The attributes; an element with child elements makes a sub-menu item; a "menu" attribute
    // includes that file's items into the menu being loaded, before this item.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // Check items only; a disabled item keeps its state. A change unchecks the rest of the group.
    BOOL SetCheck(BOOL bCheck);
    BOOL GetCheck() const { return m_bCheck; }
    // Every other visible, enabled "menuitem" of the same group among the siblings is unchecked.
    void UncheckGroup();
    // The value of the checked visible enabled sibling of the group; empty without one.
    CString GetGroupValue() const;
    CDuiMenu* GetOwnerMenu() const;
    void OpenSubMenu();

    int GetState() const { return m_enButtonState; }
    BOOL IsSelect() const { return m_bSelect; }
    BOOL IsSeparator() const { return m_bIsSeparator; }
    BOOL IsPopup() const { return m_bIsPopup; }
    CDuiMenu* GetPopupMenu() const { return m_pPopupMenu; }
    // The sub-menu that was open here is going: forget it (called by its destructor).
    void ForgetPopupMenu(const CDuiMenu* pMenu);
    CString GetMenuXml() const { return m_strMenuXml; }
    void SetMenuXml(const CString& strMenuXml) { m_strMenuXml = strMenuXml; }
    CString GetGroupName() const { return m_strGroupName; }
    CString GetValue() const { return m_strValue; }
    Gdiplus::ARGB GetHoverColor() const { return m_clrHover; }

    // What the menu's layout hands its items (images stay the menu's).
    void SetLeft(int nLeft) { m_nLeft = nLeft; }
    void SetFrameWidth(int nFrameWidth) { m_nFrameWidth = nFrameWidth; }
    void SetHoverColor(Gdiplus::ARGB clrHover) { m_clrHover = clrHover; }
    void SetHoverImage(Gdiplus::Image* pImage, const CSize& size);
    void SetPopupArrowImage(Gdiplus::Image* pImage, const CSize& sizeFrame);

private:
    void SetState(int nState);
    int RestingState() const;
    // Number of cells in the drawing strip and of frames in the item's own image.
    int CellCount() const;
    int ImageFrameCount() const;
    void DrawCell(HDC hDC, Gdiplus::Graphics& graphics, int nCell, int xCell);
    void CloseSubMenu();

    int m_enButtonState = kNormal;
    BOOL m_bCheck = FALSE;
    BOOL m_bDown = FALSE;
    BOOL m_bSelect = FALSE;
    BOOL m_bIsSeparator = FALSE;
    BOOL m_bIsPopup = FALSE;
    CDuiMenu* m_pPopupMenu = nullptr;  // not owned: the sub-menu deletes itself with its window
    CString m_strMenuXml;
    int m_nLeft = 30;
    int m_nFrameWidth = 0;
    CString m_strGroupName;
    CString m_strValue;
    Gdiplus::ARGB m_clrHover = 0xFE479CEB;
    Gdiplus::Image* m_pImageHover = nullptr;  // the menu's
    CSize m_sizeHover;
    Gdiplus::Image* m_pImagePopupArrow = nullptr;  // the menu's
    CSize m_sizePopupArrow;                        // frame width, height
};
