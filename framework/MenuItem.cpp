/*
 * Turns one menu row into a control: SetAttribute and LoadXmlNode configure it; the mouse handlers
 * move it between drawn states through SetState and SetCheck, and both repaint via the parent. A
 * check with a group unchecks the matching siblings, which SiblingsOf finds from the parent's
 * kind. An item with child elements builds a CDuiMenu on hover, loads its children by the item's
 * name and places it beside the item; m_pPopupMenu tracks it until CloseSubMenu or ForgetPopupMenu
 * clears it. DrawControl renders every state once into a strip of cells and copies out the cell
 * for the current state.
 */
#include "framework/MenuItem.h"

#include <algorithm>
#include <cwchar>

#include "pugixml.hpp"

#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiMenu.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"

namespace {

const Gdiplus::ARGB kTitleColor = 0xFF666666;
const int kArrowRightMargin = 6;
const int kTitleShift = 12;
// Upper bound on the steps GetOwnerMenu takes up the owner and parent links, so a cycle in those
// links cannot loop forever.
const int kMaxWalk = 4096;

CString DefaultFace()
{
    // Asks DuiSystem for its default face; without a DuiSystem instance the face is an empty
    // CString.
    return DuiSystem::HasInstance() ? DuiSystem::Instance()->ChooseDefaultFont(CString()) : CString();
}

}  // namespace

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CMenuItem::CMenuItem(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
                     int nLeft, BOOL bSelect, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable),
      m_bSelect(bSelect),
      m_nLeft(nLeft)
{
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CMenuItem::~CMenuItem()
{
    CloseSubMenu();
}

BOOL CMenuItem::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && std::wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// ================================================================================================
// Attributes and loading
// ================================================================================================

HRESULT CMenuItem::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class sees every attribute first; only its E_FAIL (name not recognised) lets this
    // class try its own names, and any other result is returned unchanged.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"select")
    {
        // Stored as parsed, so any nonzero number makes a check item.
        m_bSelect = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"separator")
    {
        m_bIsSeparator = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"menu")
    {
        m_strMenuXml = strValue;
        ExpandStringRefs(m_strMenuXml);
        return 1;
    }
    if (strName == L"check")
    {
        // An empty "check" value counts as an unrecognised attribute.
        if (strValue.IsEmpty())
            return E_FAIL;
        // Only the exact text "true" checks. SetCheck ignores the value unless "select" is already
        // set and the item is enabled, so "select" has to be applied before "check".
        SetCheck(strValue == L"true");
        return bLoading ? 1 : 0;
    }
    if (strName == L"group")
    {
        m_strGroupName = strValue;
        ExpandStringRefs(m_strGroupName);
        return 1;
    }
    if (strName == L"value")
    {
        m_strValue = strValue;
        ExpandStringRefs(m_strValue);
        return 1;
    }
    if (strName == L"crhover")
    {
        // The current hover color is passed as the fallback for ParseColor.
        m_clrHover = ParseColor(strValue, m_clrHover);
        return 1;
    }
    return E_FAIL;
}

BOOL CMenuItem::LoadXmlNode(pugi::xml_node xmlNode)
{
    if (!CControlBaseFont::LoadXmlNode(xmlNode))
        return FALSE;
    // Any child element, and not text or comments, makes this a sub-menu item; its children are
    // loaded later, by this item's name, when the sub-menu opens.
    for (pugi::xml_node child = xmlNode.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_element)
        {
            m_bIsPopup = TRUE;
            break;
        }
    }
    // The included items come before this one: the menu appends this item after its load returns.
    if (xmlNode.attribute(L"menu") && !m_strMenuXml.IsEmpty())
    {
        // Files are included only when the parent is a CDuiMenu; under any other parent the
        // attribute is stored and nothing else happens.
        if (auto* pMenu = dynamic_cast<CDuiMenu*>(m_pParent))
            pMenu->IncludeMenuFile(m_strMenuXml);
    }
    return TRUE;
}

// ================================================================================================
// State
// ================================================================================================

int CMenuItem::RestingState() const
{
    // Hover and press are never resting states: a check item rests checked (2) or normal (0), and
    // any other item rests normal.
    return (m_bSelect && m_bCheck) ? kPressedOrChecked : kNormal;
}

void CMenuItem::SetState(int nState)
{
    // Same state: nothing changes and no repaint is requested.
    if (m_enButtonState == nState)
        return;
    m_enButtonState = nState;
    RepaintViaParent(TRUE);
}

BOOL CMenuItem::SetCheck(BOOL bCheck)
{
    // A plain or disabled item ignores the request and reports its current check.
    if (!m_bSelect || m_bIsDisable)
        return m_bCheck;
    BOOL bNew = bCheck ? TRUE : FALSE;
    BOOL bChanged = bNew != m_bCheck;
    m_bCheck = bNew;
    // The drawn state follows the check and replaces any hover look; OnLButtonUp sets hover again
    // after calling this.
    m_enButtonState = m_bCheck ? kPressedOrChecked : kNormal;
    // Only an actual change touches the group, so checking an already checked radio item leaves
    // the others as they are.
    if (bChanged && !m_strGroupName.IsEmpty())
        UncheckGroup();
    RepaintViaParent(TRUE);
    return m_bCheck;
}

namespace {

const std::vector<CControlBase*>* SiblingsOf(CDuiObject* pParent)
{
    // The parent's kind picks the sibling list: a popup's controls, a dialog's body controls or a
    // control's children; any other parent gives null, and then the group calls do nothing.
    if (auto* pPopup = dynamic_cast<CDlgPopup*>(pParent))
        return &pPopup->GetControls();
    if (auto* pDialog = dynamic_cast<CDlgBase*>(pParent))
        return &pDialog->GetBodyControls();
    if (auto* pControl = dynamic_cast<CControlBase*>(pParent))
        return &pControl->GetControls();
    return nullptr;
}

}  // namespace

void CMenuItem::UncheckGroup()
{
    const std::vector<CControlBase*>* pSiblings = SiblingsOf(m_pParent);
    if (!pSiblings)
        return;
    for (CControlBase* pControl : *pSiblings)
    {
        auto* pItem = dynamic_cast<CMenuItem*>(pControl);
        // Hidden or disabled members of the group keep their check.
        if (!pItem || pItem == this || !pItem->GetVisible() || pItem->GetDisable() ||
            pItem->m_strGroupName != m_strGroupName)
            continue;
        // The fields are set directly rather than through SetCheck, which would call UncheckGroup
        // again from each sibling.
        pItem->m_bCheck = FALSE;
        pItem->m_enButtonState = kNormal;
        pItem->RepaintViaParent(TRUE);
    }
}

CString CMenuItem::GetGroupValue() const
{
    const std::vector<CControlBase*>* pSiblings = SiblingsOf(m_pParent);
    if (!pSiblings)
        return CString();
    for (CControlBase* pControl : *pSiblings)
    {
        auto* pItem = dynamic_cast<CMenuItem*>(pControl);
        // The first match in sibling order wins, and this item itself can be that match.
        if (pItem && pItem->GetVisible() && !pItem->GetDisable() && pItem->m_bCheck &&
            pItem->m_strGroupName == m_strGroupName)
            return pItem->m_strValue;
    }
    return CString();
}

void CMenuItem::DoSetDisable(BOOL bIsDisable)
{
    BOOL bNew = bIsDisable ? TRUE : FALSE;
    // Both sides are reduced to TRUE or FALSE, so any nonzero value and TRUE count as the same
    // setting.
    if ((m_bIsDisable ? TRUE : FALSE) == bNew)
        return;
    m_bIsDisable = bNew;
    if (bNew)
        m_enButtonState = (m_bSelect && m_bCheck) ? kDisabledChecked : kDisabled;
    else
        m_enButtonState = RestingState();
    RepaintViaParent(TRUE);
}

CDuiMenu* CMenuItem::GetOwnerMenu() const
{
    CDuiObject* pObject = m_pParent;
    for (int i = 0; pObject && i < kMaxWalk; ++i)
    {
        // The walk stops at the first object of class "menu"; dialog hosts lead to their owner
        // object, controls to their parent, and anything else ends the walk with null.
        if (pObject->IsClass(L"menu"))
            return dynamic_cast<CDuiMenu*>(pObject);
        if (auto* pHost = dynamic_cast<CDuiDialogHost*>(pObject))
            pObject = pHost->GetOwnerObject();
        else if (auto* pControl = dynamic_cast<CControlBase*>(pObject))
            pObject = pControl->GetParent();
        else
            pObject = nullptr;
    }
    return nullptr;
}

void CMenuItem::SetHoverImage(Gdiplus::Image* pImage, const CSize& size)
{
    m_pImageHover = pImage;
    m_sizeHover = size;
}

void CMenuItem::SetPopupArrowImage(Gdiplus::Image* pImage, const CSize& sizeFrame)
{
    m_pImagePopupArrow = pImage;
    m_sizePopupArrow = sizeFrame;
}

// ================================================================================================
// Sub-menu
// ================================================================================================

void CMenuItem::ForgetPopupMenu(const CDuiMenu* pMenu)
{
    // Cleared only when pMenu is the sub-menu currently recorded here.
    if (pMenu && m_pPopupMenu == pMenu)
        m_pPopupMenu = nullptr;
}

void CMenuItem::CloseSubMenu()
{
    CDuiMenu* pMenu = m_pPopupMenu;
    // The member is cleared before closing, so anything reached during the close finds no open
    // sub-menu.
    m_pPopupMenu = nullptr;
    if (!pMenu)
        return;
    // The base close: the sub-menu's own one would close this item's menu too.
    pMenu->SetOwnerControl(nullptr);
    pMenu->CDlgPopup::Close();
}

void CMenuItem::OpenSubMenu()
{
    // An unnamed item has nothing to look its children up by (an empty name would load the root).
    if (m_pPopupMenu || !m_bIsPopup || m_strName.IsEmpty())
        return;
    CDuiMenu* pParentMenu = GetOwnerMenu();
    HWND hMenuWnd = pParentMenu ? pParentMenu->GetSafeHwnd() : nullptr;
    // Deleted here if loading fails; once loaded, the new menu is no longer deleted by this item.
    auto* pMenu = new CDuiMenu(DefaultFace(), 12, 0);
    pMenu->SetAutoClose(FALSE);
    pMenu->SetOwnerControl(this);
    pMenu->SetRowHoverColor(m_clrHover);

    // The item's top-right corner in the menu's client coordinates, moved into screen coordinates
    // when the menu has a window.
    POINT ptAnchor = {m_rc.right, m_rc.top};
    if (hMenuWnd)
        ::ClientToScreen(hMenuWnd, &ptAnchor);
    int nItemWidth = m_rc.Width();
    CString strXmlFile = m_strMenuXml;
    // Without a "menu" file of its own, the sub-menu reads the parent menu's file and finds its
    // rows under this item's name.
    if (strXmlFile.IsEmpty() && pParentMenu)
        strXmlFile = pParentMenu->GetXmlFile();
    if (pParentMenu)
    {
        // The parent menu stops closing itself automatically while the sub-menu is open;
        // OnMouseMove and OnLButtonUp turn it back on.
        pParentMenu->SetAutoClose(FALSE);
        pMenu->CopyChangeRecords(*pParentMenu);
    }
    CDuiDialogHost* pHost = FindHostDialog(TRUE);
    HWND hParent = pHost ? pHost->GetDialogHwnd() : nullptr;
    m_pPopupMenu = pMenu;
    if (!pMenu->LoadMenu(strXmlFile, hParent, ptAnchor.x, ptAnchor.y, CDuiMenu::kMenuMessage, m_strName))
    {
        m_pPopupMenu = nullptr;
        pMenu->SetOwnerControl(nullptr);
        delete pMenu;
        return;
    }
    CRect rc;
    pMenu->GetWindowRect(&rc);
    int x = rc.left;
    int y = rc.top;
    // Beyond the right edge it opens on the item's left; beyond the bottom it ends level with the item.
    if (rc.right > ::GetSystemMetrics(SM_CXSCREEN))
        x -= rc.Width() + nItemWidth;
    // Example: screen 1080 high, sub-menu at y 1000 and 300 high, item 24 high: y becomes 1000 -
    // 276 = 724, so the sub-menu ends at 1024, the item's bottom.
    if (rc.bottom > ::GetSystemMetrics(SM_CYSCREEN))
        y -= rc.Height() - m_rc.Height();
    ::SetWindowPos(pMenu->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pMenu->ShowWindow(SW_SHOW);
    // Automatic closing is enabled only after the sub-menu has been positioned and shown.
    pMenu->SetAutoClose(TRUE);
}

// ================================================================================================
// Mouse
// ================================================================================================

BOOL CMenuItem::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    if (m_rc.PtInRect(point))
    {
        // While the button is held, moving the pointer does not change the drawn state.
        if (!m_bDown)
        {
            if (m_bSelect)
            {
                // Check items show hover but never open a sub-menu.
                SetState(m_bCheck ? kHoverChecked : kHover);
            }
            else
            {
                SetState(kHover);
                if (m_bIsPopup)
                    OpenSubMenu();
            }
        }
        return TRUE;
    }
    if (m_pPopupMenu)
    {
        CDuiMenu* pMenu = GetOwnerMenu();
        CMenuItem* pOther = pMenu ? pMenu->MenuItemAt(point) : nullptr;
        // The sub-menu closes only when the pointer is over another item of the owner menu;
        // anywhere else, such as over the sub-menu itself, it stays open.
        if (pOther && pOther != this)
        {
            CloseSubMenu();
            pMenu->SetAutoClose(TRUE);
            if (pMenu->GetSafeHwnd())
                ::SetForegroundWindow(pMenu->GetSafeHwnd());
        }
    }
    SetState(RestingState());
    return FALSE;
}

BOOL CMenuItem::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    m_bDown = TRUE;
    if (m_bSelect)
    {
        SetState(m_bCheck ? kHoverChecked : kHover);
        // Reports the check as it was before this press; the toggle happens on the release.
        SendToParent(MSG_CHECK_TOGGLED, m_bCheck, 1);
    }
    else
    {
        SetState(kPressedOrChecked);
        SendToParent(MSG_BUTTON_DOWN, 0, 0);
    }
    return TRUE;
}

BOOL CMenuItem::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    BOOL bWasDown = m_bDown;
    m_bDown = FALSE;
    if (m_rc.PtInRect(point))
    {
        if (m_bSelect)
        {
            // The toggle needs the press to have started here. A radio item (non-empty group) is
            // only ever set to checked, so clicking a checked one keeps it checked.
            if (bWasDown)
                SetCheck(m_strGroupName.IsEmpty() ? !m_bCheck : TRUE);
            SetState(m_bCheck ? kHoverChecked : kHover);
            return TRUE;
        }
        SetState(kHover);
        // The menu may close, or a handler run a modal loop, inside this call: the item is still
        // alive afterwards (the menu is deleted only once its window's message has returned).
        SendToParent(MSG_BUTTON_UP, 0, 0);
        return TRUE;
    }
    if (m_bIsPopup)
    {
        // A release outside this sub-menu item gives the owner menu automatic closing and the
        // foreground back.
        if (CDuiMenu* pMenu = GetOwnerMenu())
        {
            pMenu->SetAutoClose(TRUE);
            if (pMenu->GetSafeHwnd())
                ::SetForegroundWindow(pMenu->GetSafeHwnd());
        }
    }
    SetState(RestingState());
    return FALSE;
}

// ================================================================================================
// Drawing
// ================================================================================================

int CMenuItem::CellCount() const
{
    if (m_bIsSeparator)
        return 1;
    // A check item has cells for all six states; a plain item uses only 0 to 3 (normal, hover,
    // pressed, disabled).
    return m_bSelect ? 6 : 4;
}

int CMenuItem::ImageFrameCount() const
{
    // The test order matters: a sub-menu item without an arrow image uses its own image as a
    // two-frame arrow, even if it is also a check item.
    if (m_bIsPopup && !m_pImagePopupArrow)
        return 2;
    if (m_bIsSeparator)
        return 1;
    if (m_bSelect)
        return 6;
    return std::max(1, m_nImagePicCount);
}

void CMenuItem::DrawCell(HDC, Gdiplus::Graphics& graphics, int nCell, int xCell)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // A plain item's pressed cell (2) gets the hover fill; for a check item, cell 2 is the checked
    // look without hover.
    BOOL bHover = nCell == kHover || nCell == kHoverChecked || (nCell == kPressedOrChecked && !m_bSelect);
    if (bHover && !m_bIsSeparator)
    {
        // The fill leaves m_nFrameWidth uncovered on each side of the cell.
        int nFillWidth = nWidth - 2 * m_nFrameWidth;
        if (m_pImageHover)
        {
            graphics.DrawImage(m_pImageHover, Gdiplus::Rect(xCell + m_nFrameWidth, 0, nFillWidth, nHeight), 0, 0,
                               m_sizeHover.cx, m_sizeHover.cy, Gdiplus::UnitPixel);
        }
        else
        {
            Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrHover)};
            graphics.FillRectangle(&brush, xCell + m_nFrameWidth, 0, nFillWidth, nHeight);
        }
    }

    if (Gdiplus::Image* pImage = m_pImage.get())
    {
        int nImageWidth = static_cast<int>(pImage->GetWidth());
        int nImageHeight = static_cast<int>(pImage->GetHeight());
        int nFrames = ImageFrameCount();
        // Example: a 96-pixel-wide image with 6 frames gives 16-pixel frames.
        int nFrameWidth = nImageWidth / nFrames;
        int yImage = (nHeight - nImageHeight) / 2;
        if (m_bIsSeparator)
        {
            Gdiplus::TextureBrush brush(pImage);
            graphics.FillRectangle(&brush, xCell, yImage, nWidth - 2 * m_nFrameWidth, nImageHeight);
        }
        else if (m_bIsPopup && !m_pImagePopupArrow)
        {
            // The arrow frame follows the cell's parity: even cells take the first frame and odd
            // cells the second.
            graphics.DrawImage(pImage, Gdiplus::Rect(xCell + nWidth - nFrameWidth - kArrowRightMargin, yImage, nFrameWidth, nImageHeight),
                               (nCell % 2) * nFrameWidth, 0, nFrameWidth, nImageHeight, Gdiplus::UnitPixel);
        }
        else
        {
            // Cells past the image's frame count fall back to frame 0; the frame is centred in the
            // left column, which is m_nLeft wide.
            int nFrame = nCell < nFrames ? nCell : 0;
            graphics.DrawImage(pImage, Gdiplus::Rect(xCell + (m_nLeft - nFrameWidth) / 2, yImage, nFrameWidth, nImageHeight),
                               nFrame * nFrameWidth, 0, nFrameWidth, nImageHeight, Gdiplus::UnitPixel);
        }
    }
    if (m_bIsPopup && m_pImagePopupArrow && m_sizePopupArrow.cx > 0)
    {
        graphics.DrawImage(m_pImagePopupArrow,
                           Gdiplus::Rect(xCell + nWidth - m_sizePopupArrow.cx - kArrowRightMargin,
                                         (nHeight - m_sizePopupArrow.cy) / 2, m_sizePopupArrow.cx,
                                         m_sizePopupArrow.cy),
                           (nCell % 2) * m_sizePopupArrow.cx, 0, m_sizePopupArrow.cx, m_sizePopupArrow.cy,
                           Gdiplus::UnitPixel);
    }

    if (!m_strTitle.IsEmpty())
    {
        Gdiplus::FontFamily family(m_strFont.IsEmpty() ? DefaultFace() : m_strFont);
        Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        Gdiplus::Size sizeText;
        GetTextBounds(sizeText, font, &format, m_strTitle);
        Gdiplus::Point ptOffset;
        // The title is aligned within the area to the right of the image column.
        CalcAlignOffset(ptOffset, nWidth - m_nLeft, nHeight, sizeText.Width, sizeText.Height,
                        static_cast<UINT>(ConvertHAlign(m_uAlignment)), ConvertVAlign(m_uVAlignment));
        Gdiplus::SolidBrush brush{Gdiplus::Color(kTitleColor)};
        Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(xCell + m_nLeft + ptOffset.X - kTitleShift),
                              static_cast<Gdiplus::REAL>(ptOffset.Y + 1),
                              static_cast<Gdiplus::REAL>(nWidth - m_nLeft - ptOffset.X),
                              static_cast<Gdiplus::REAL>(sizeText.Height));
        graphics.DrawString(m_strTitle, m_strTitle.GetLength(), &font, rcText, &format, &brush);
    }
}

void CMenuItem::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // A menu without "width" and without "item" rows is 0 wide: nothing to draw.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    int nCells = CellCount();
    // The strip is nCells item-widths wide; when BeginCacheRender returns TRUE, every cell first
    // gets the background copy and then its own drawing.
    if (BeginCacheRender(hDC, nWidth * nCells, nHeight))
    {
        for (int i = 0; i < nCells; ++i)
            CopyBackgroundToCache(hDC, i * nWidth);
        Gdiplus::Graphics graphics(GetCacheDC());
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        for (int i = 0; i < nCells; ++i)
            DrawCell(hDC, graphics, i, i * nWidth);
    }
    // The state is clamped to a cell inside the strip, and a separator always shows cell 0.
    int nState = m_bIsSeparator ? 0 : std::min(std::max(m_enButtonState, 0), nCells - 1);
    CopyCacheToDest(hDC, nState * nWidth);
}
