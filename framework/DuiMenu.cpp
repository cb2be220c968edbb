/*
 * Builds and runs popup menus from XML menu files. LoadMenu reads a file's menu element, or one
 * named element in it, through the popup base loader, creates the window, adds the element's item
 * children as rows and lays them out; IncludeMenuFile loads included files and refuses any already
 * being loaded. LayoutItems stacks rows top to bottom and sizes the window to them. Item changes
 * requested beforehand are stored as records and applied in OnInitPopup. Choosing an item queues
 * its action or forwards it, then closes this menu and parents whose AutoClose is off.
 */
#include "framework/DuiMenu.h"

#include <cwchar>

#include "pugixml.hpp"

#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/FrameworkLog.h"
#include "framework/ImageLoaders.h"
#include "framework/MenuItem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/Rectangle.h"

namespace {

// Top and bottom margin used when the top-height or bottom-height attribute is zero.
const int kDefaultEdgeHeight = 2;
// Vertical space a separator row takes in LayoutItems.
const int kSeparatorAdvance = 4;
const Gdiplus::ARGB kSeparatorColor = 0xFEE3E5E6;
// Caps GetParentMenu at 4096 steps, so an owner chain that loops ends instead of spinning.
const int kMaxWalk = 4096;

// Returns the first element below root, in document order, whose name attribute equals strName;
// root itself is never tested, and an element is tested before its children. An empty node means
// no match.
pugi::xml_node FindNamedElement(const pugi::xml_node& root, const CString& strName)
{
    // Depth-first, document order.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        if (strName == child.attribute(L"name").value())
            return child;
        if (pugi::xml_node found = FindNamedElement(child, strName))
            return found;
    }
    return pugi::xml_node();
}

CString FileKey(const CString& strFile)
{
    // Include checks compare lower-cased keys, so two spellings differing only in case count as
    // one file.
    CString strKey = strFile;
    strKey.MakeLower();
    return strKey;
}

CString DefaultFace()
{
    // Without a DuiSystem instance the face is an empty string.
    return DuiSystem::HasInstance() ? DuiSystem::Instance()->ChooseDefaultFont(CString()) : CString();
}

}  // namespace

CDuiMenu::CDuiMenu(const CString& strFont, int nFontWidth, int nFontStyle)
    : m_strFont(strFont),
      m_nFontWidth(nFontWidth),
      m_nFontStyle(nFontStyle)
{
}

CDuiMenu::~CDuiMenu()
{
    // The owning menu item is told to forget this menu before it goes away.
    if (auto* pItem = dynamic_cast<CMenuItem*>(GetOwnerControl()))
        pItem->ForgetPopupMenu(this);
}

BOOL CDuiMenu::IsClass(LPCWSTR lpszName) const
{
    // Answers to both "menu" and "popup"; GetParentMenu stops its walk at the first object that
    // answers to "menu".
    return (lpszName && (std::wcscmp(lpszName, L"menu") == 0 || std::wcscmp(lpszName, L"popup") == 0)) ? TRUE
                                                                                                       : FALSE;
}

// ================================================================================================
// Attributes and loading
// ================================================================================================

HRESULT CDuiMenu::LoadMenuImage(const CString& strValue, std::unique_ptr<Gdiplus::Image>& pImage, CSize& size,
                                int nFrames)
{
    // A "skin:" value is resolved through DuiSystem first, and an empty result fails. A value with
    // a dot is loaded as a file, any other as a decimal resource id, tried as PNG and then as BMP.
    if (strValue.IsEmpty() || !DuiSystem::HasInstance())
        return E_FAIL;
    CString strImage = strValue;
    if (strImage.Left(5) == L"skin:")
    {
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    Gdiplus::Image* pLoaded = nullptr;
    if (strImage.Find(L'.') >= 0)
    {
        if (!DuiSystem::Instance()->LoadImageFile(strImage, m_nImageUseECM, pLoaded))
            pLoaded = nullptr;
    }
    else
    {
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        if (!LoadImageFromResource(nID, L"PNG", m_nImageUseECM, pLoaded) || !pLoaded)
        {
            // A failed PNG attempt may still have produced an object, which is deleted before the
            // BMP try.
            delete pLoaded;
            pLoaded = nullptr;
            if (!LoadImageFromResource(nID, L"BMP", m_nImageUseECM, pLoaded))
                pLoaded = nullptr;
        }
    }
    if (!pLoaded)
        return E_FAIL;
    pImage.reset(pLoaded);
    // The image is a strip of nFrames equal frames side by side, so size is one frame: a 32 by 16
    // strip with 2 frames gives 16 by 16. nFrames must not be zero.
    size = CSize(static_cast<int>(pLoaded->GetWidth()) / nFrames, static_cast<int>(pLoaded->GetHeight()));
    return S_OK;
}

HRESULT CDuiMenu::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The popup base gets the first chance; E_FAIL from it means it did not take the name, and
    // anything else is returned as is.
    HRESULT hr = CDlgPopup::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"title")
    {
        m_strTitle = strValue;
        ExpandStringRefs(m_strTitle);
        return 1;
    }
    if (strName == L"font")
    {
        m_strFont = strValue;
        ExpandStringRefs(m_strFont);
        return 1;
    }
    struct IntAttribute
    {
        const wchar_t* pszName;
        int CDuiMenu::*pField;
    };
    // Integer attributes map to fields through member pointers, so a new integer attribute only
    // needs a row here.
    static const IntAttribute kIntAttributes[] = {
        {L"fontwidth", &CDuiMenu::m_nFontWidth},
        {L"item-height", &CDuiMenu::m_nItemHeight},
        {L"frame-width", &CDuiMenu::m_nFrameWidth},
        {L"top-height", &CDuiMenu::m_nTopHeight},
        {L"bottom-height", &CDuiMenu::m_nBottomHeight},
        {L"left", &CDuiMenu::m_nLeft},
        {L"sep-height", &CDuiMenu::m_nSepHeight},
    };
    for (const IntAttribute& attribute : kIntAttributes)
    {
        if (strName == attribute.pszName)
        {
            this->*attribute.pField = ParseDecimalInt(strValue);
            return 1;
        }
    }
    if (strName == L"crrowhover")
    {
        m_clrRowHover = ParseColor(strValue, m_clrRowHover);
        return 1;
    }
    if (strName == L"img-rowhover")
        return SUCCEEDED(LoadMenuImage(strValue, m_pImageRowHover, m_sizeRowHover, 1)) ? (bLoading ? 1 : 0) : E_FAIL;
    if (strName == L"img-popuparrow")
        return SUCCEEDED(LoadMenuImage(strValue, m_pImagePopupArrow, m_sizePopupArrow, 2)) ? (bLoading ? 1 : 0)
                                                                                           : E_FAIL;
    return E_FAIL;
}

BOOL CDuiMenu::LoadMenu(const CString& strXmlFile, HWND hParent, int x, int y, UINT uMessageID,
                        const CString& strItemName)
{
    // Parent, position and message id are stored before anything can fail, so they stay set even
    // when FALSE is returned.
    m_hParentWnd = hParent;
    m_point = CPoint(x, y);
    m_uMessageID = uMessageID;
    pugi::xml_document doc;
    if (strXmlFile.IsEmpty() || !DuiSystem::HasInstance() || !DuiSystem::Instance()->LoadXmlFile(doc, strXmlFile))
        return FALSE;
    m_strXmlFile = strXmlFile;
    pugi::xml_node root = doc.child(L"menu");
    if (!root)
        return FALSE;
    // With no item name the whole menu element is loaded; with one, the root's attributes are
    // applied first and the named element is then loaded as the menu, so it starts from the root's
    // fonts and sizes.
    if (strItemName.IsEmpty())
        return LoadXmlNode(root);
    for (pugi::xml_attribute attr = root.first_attribute(); attr; attr = attr.next_attribute())
        SetAttribute(attr.name(), attr.value(), FALSE);
    pugi::xml_node node = FindNamedElement(root, strItemName);
    if (!node)
        return FALSE;
    return LoadXmlNode(node);
}

BOOL CDuiMenu::LoadXmlNode(pugi::xml_node xmlNode)
{
    // The starting rectangle uses the width and item height known so far; the XML load may change
    // m_nWidth, which then becomes the menu width.
    SetRect(CRect(0, 0, m_nMenuWidth, m_nItemHeight));
    // The file itself counts as being included: an item naming it must not load it again.
    m_vecIncluding.assign(1, FileKey(m_strXmlFile));
    BOOL bLoaded = CDlgPopup::LoadXmlNode(xmlNode);
    // The include stack exists only during this load, so includes requested later start with an
    // empty stack.
    m_vecIncluding.clear();
    if (!bLoaded)
        return FALSE;
    m_nMenuWidth = m_nWidth;
    // The window starts square at the menu width; LayoutItems resizes it to the real height of the
    // rows.
    if (!Create(m_hParentWnd, CRect(m_point.x, m_point.y, m_point.x + m_nMenuWidth, m_point.y + m_nMenuWidth),
                m_uMessageID))
        return FALSE;
    // Ids count up from kFirstItemId in file order and separators take none: item, separator, item
    // gives kFirstItemId and kFirstItemId + 1.
    UINT uID = kFirstItemId;
    for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
    {
        if (CString(xmlItem.attribute(L"type").value()) == L"separator")
        {
            AddSeparator(-1);
            continue;
        }
        CString strTitle = xmlItem.attribute(L"title").value();
        ExpandStringRefs(strTitle);
        AddItem(strTitle, uID++, xmlItem.attribute(L"image").value(), FALSE, -1);
    }
    // AddItem and AddSeparator already lay out after each row; this pass also covers an element
    // with no item children.
    LayoutItems();
    m_bOpened = TRUE;
    return TRUE;
}

BOOL CDuiMenu::IncludeMenuFile(const CString& strXmlFile)
{
    // m_vecIncluding holds the key of every file whose load is in progress, so a file that
    // includes itself, directly or through others, is refused.
    CString strKey = FileKey(strXmlFile);
    for (const CString& strLoading : m_vecIncluding)
    {
        if (strLoading == strKey)
        {
            DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiMenu include %s refused, it includes itself", strXmlFile.GetString());
            return FALSE;
        }
    }
    pugi::xml_document doc;
    if (!DuiSystem::HasInstance() || !DuiSystem::Instance()->LoadXmlFile(doc, strXmlFile))
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiMenu include %s failed", strXmlFile.GetString());
        return FALSE;
    }
    pugi::xml_node root = doc.child(L"menu");
    if (!root)
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiMenu include %s failed, not found menu node", strXmlFile.GetString());
        return FALSE;
    }
    // The key stays pushed while the children load, so includes nested inside them see it; nothing
    // returns between this push and the pop below.
    m_vecIncluding.push_back(strKey);
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        // Children are made by the factory with this menu as parent; unknown tags are skipped, and
        // children that fail to load are deleted and skipped.
        CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(child.name(), m_hWnd, this);
        if (!pControl)
            continue;
        if (!pControl->LoadXmlNode(child))
        {
            delete pControl;
            continue;
        }
        if (auto* pItem = dynamic_cast<CMenuItem*>(pControl))
            pItem->SetMenuXml(strXmlFile);
        // Areas and frames go to the area list, everything else to the control list that
        // LayoutItems arranges.
        if (pControl->IsClass(L"area") || pControl->IsClass(L"frame"))
            m_vecArea.push_back(pControl);
        else
            m_vecControl.push_back(pControl);
    }
    m_vecIncluding.pop_back();
    return TRUE;
}

// ================================================================================================
// Items and layout
// ================================================================================================

void CDuiMenu::InsertControl(CControlBase* pControl, int nIndex)
{
    // Any index outside the list, including -1, appends.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vecControl.size()))
        m_vecControl.push_back(pControl);
    else
        m_vecControl.insert(m_vecControl.begin() + nIndex, pControl);
}

int CDuiMenu::AddItem(const CString& strTitle, UINT uID, const CString& strImage, BOOL bSelect, int nIndex)
{
    auto* pItem = new CMenuItem(m_hWnd, this, uID, CRect(), strTitle, m_nLeft, bSelect);
    pItem->SetFont(m_strFont, m_nFontWidth, m_nFontStyle);
    // A dot means an image file; otherwise a non-empty value that parses to something other than
    // -1 is a PNG resource id, and anything else leaves the item without an image.
    if (strImage.Find(L'.') >= 0)
        pItem->SetImageFromFile(strImage);
    else if (!strImage.IsEmpty() && ParseDecimalInt(strImage) != -1)
        pItem->SetImageFromResource(static_cast<UINT>(ParseDecimalInt(strImage)), L"PNG");
    InsertControl(pItem, nIndex);

    // An "item" title never gets cut: the menu grows to the widest one.
    Gdiplus::FontFamily family(m_strFont);
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_nFontStyle, Gdiplus::UnitPixel);
    Gdiplus::Size sizeText;
    GetTextBoundsNoWrap(sizeText, font, strTitle);
    // The needed width is left indent plus text width plus 4: with m_nLeft 30 and a 100-pixel
    // title a 120-wide menu grows to 134. The width never shrinks here.
    if (m_nMenuWidth - m_nLeft - 4 < sizeText.Width)
        m_nMenuWidth = m_nLeft + sizeText.Width + 4;
    LayoutItems();
    // Returns the new number of controls, not the index of the item.
    return static_cast<int>(m_vecControl.size());
}

int CDuiMenu::AddSeparator(int nIndex)
{
    // The id -1 marks this rectangle as a separator for LayoutItems, which sets its real
    // rectangle.
    auto* pSeparator = new CRectangle(m_hWnd, this, static_cast<UINT>(-1), 0, 0, 0, 0, kSeparatorColor, TRUE);
    InsertControl(pSeparator, nIndex);
    LayoutItems();
    return static_cast<int>(m_vecControl.size());
}

void CDuiMenu::LayoutItems()
{
    // Rows stack down from the top margin. With top-height and bottom-height 0, item height 24 and
    // rows item, separator, item, y ends at 2 + 24 + 4 + 24 + 2 = 56, the window height.
    int y = m_nTopHeight != 0 ? m_nTopHeight : kDefaultEdgeHeight;
    std::vector<CControlBase*> vecOthers;
    for (CControlBase* pControl : m_vecControl)
    {
        if (auto* pItem = dynamic_cast<CMenuItem*>(pControl))
        {
            pItem->SetFrameWidth(m_nFrameWidth);
            // Hidden items get an empty rectangle and take no space.
            if (!pItem->GetVisible())
            {
                pItem->SetRect(CRect(0, 0, 0, 0));
                continue;
            }
            if (pItem->IsSeparator())
            {
                pItem->SetRect(CRect(m_nLeft + 1, y + 1, m_nMenuWidth - 1, y + 2));
                y += kSeparatorAdvance;
                continue;
            }
            // Normal rows are inset 4 pixels on each side; a loaded hover image takes the place of
            // the hover color.
            pItem->SetRect(CRect(4, y, m_nMenuWidth - 4, y + m_nItemHeight));
            pItem->SetLeft(m_nLeft);
            if (m_pImageRowHover)
                pItem->SetHoverImage(m_pImageRowHover.get(), m_sizeRowHover);
            else
                pItem->SetHoverColor(m_clrRowHover);
            if (m_pImagePopupArrow)
                pItem->SetPopupArrowImage(m_pImagePopupArrow.get(), m_sizePopupArrow);
            y += m_nItemHeight;
        }
        else if (pControl->GetID() == static_cast<UINT>(-1))
        {
            // A non-item control with id -1, such as one made by AddSeparator, becomes a one-pixel
            // line.
            pControl->SetRect(CRect(m_nLeft + 4, y + 1, m_nMenuWidth - 9, y + 2));
            y += kSeparatorAdvance;
        }
        else
        {
            // Other controls keep their own position rules and are repositioned only after the
            // menu's rectangle is final.
            vecOthers.push_back(pControl);
        }
    }
    y += m_nBottomHeight != 0 ? m_nBottomHeight : kDefaultEdgeHeight;
    m_nWidth = m_nMenuWidth;
    m_nHeight = y;
    if (m_hWnd)
    {
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        // The window is resized only when its size differs, keeping its position, z-order and
        // activation.
        if (rcWindow.Width() != m_nMenuWidth || rcWindow.Height() != y)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nMenuWidth, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetRect(CRect(0, 0, m_nMenuWidth, y));
    for (CControlBase* pControl : vecOthers)
        pControl->ReapplyPos();
    // The rows moved under the mouse: the item there takes its hover look now.
    if (IsWindowVisible())
        RefreshHover();
    Invalidate(TRUE);
}

CMenuItem* CDuiMenu::FindMenuItem(const CString& strName) const
{
    return dynamic_cast<CMenuItem*>(FindControlByName(strName));
}

void CDuiMenu::OnInitPopup(const CRect&)
{
    // Records apply in the order made, so a later title for the same name wins; records naming no
    // control are skipped. Visibility and disable records can only hide and disable, a check of -1
    // and an empty title change nothing.
    for (const MenuItemChangeRecord& record : m_vecMenuItemValue)
    {
        CControlBase* pControl = FindControlByName(record.strName);
        if (!pControl)
            continue;
        if (!record.strTitle.IsEmpty())
        {
            if (auto* pFontControl = dynamic_cast<CControlBaseFont*>(pControl))
                pFontControl->SetTitle(record.strTitle);
        }
        if (record.nVisible == 0)
            pControl->SetVisible(FALSE);
        if (record.nDisable != 0)
            pControl->SetDisable(TRUE);
        if (record.nCheck != -1)
        {
            if (auto* pItem = dynamic_cast<CMenuItem*>(pControl))
                pItem->SetCheck(record.nCheck);
        }
    }
    // Layout runs again only when records exist, since hiding an item changes the row positions.
    if (!m_vecMenuItemValue.empty())
        LayoutItems();
}

void CDuiMenu::DrawTopLayer(HDC, const CRect&) {}

// ================================================================================================
// Change records
// ================================================================================================

void CDuiMenu::SetItemTitle(const CString& strName, const CString& strTitle)
{
    // Each setter only appends a record with one field set; nothing on screen changes until
    // OnInitPopup applies it.
    MenuItemChangeRecord record;
    record.strName = strName;
    record.strTitle = strTitle;
    m_vecMenuItemValue.push_back(record);
}

void CDuiMenu::SetItemVisible(const CString& strName, BOOL bVisible)
{
    MenuItemChangeRecord record;
    record.strName = strName;
    record.nVisible = bVisible;
    m_vecMenuItemValue.push_back(record);
}

void CDuiMenu::SetItemDisable(const CString& strName, BOOL bDisable)
{
    MenuItemChangeRecord record;
    record.strName = strName;
    record.nDisable = bDisable;
    m_vecMenuItemValue.push_back(record);
}

void CDuiMenu::SetItemCheck(const CString& strName, int nCheck)
{
    MenuItemChangeRecord record;
    record.strName = strName;
    record.nCheck = nCheck;
    m_vecMenuItemValue.push_back(record);
}

// ================================================================================================
// Relations and closing
// ================================================================================================

CDuiMenu* CDuiMenu::GetParentMenu() const
{
    CDuiObject* pObject = GetOwnerControl();
    // Walks up from the owning control: a dialog host continues at its owner object, a control at
    // its parent, anything else ends the walk.
    for (int i = 0; pObject && i < kMaxWalk; ++i)
    {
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

BOOL CDuiMenu::HasHoverItem() const
{
    // Close uses this: a hovered row in the parent means the pointer went back to that menu.
    for (CControlBase* pControl : m_vecControl)
    {
        auto* pItem = dynamic_cast<CMenuItem*>(pControl);
        if (pItem && pItem->GetState() == CMenuItem::kHover)
            return TRUE;
    }
    return FALSE;
}

CMenuItem* CDuiMenu::MenuItemAt(CPoint point) const
{
    // The first menu item in list order whose area contains the point; null over margins,
    // rectangle separators and other controls.
    for (CControlBase* pControl : m_vecControl)
    {
        auto* pItem = dynamic_cast<CMenuItem*>(pControl);
        if (pItem && pItem->PtInControl(point))
            return pItem;
    }
    return nullptr;
}

LRESULT CDuiMenu::ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Only button releases and check toggles are acted on; every other message returns 0
    // untouched.
    if (uMsg != MSG_BUTTON_UP && uMsg != MSG_CHECK_TOGGLED)
        return 0;
    CControlBase* pControl = FindControlById(uID);
    if (!pControl)
        return 0;
    // A control with an action has it queued on DuiSystem with its name and host dialog instead of
    // going to a handler.
    if (!pControl->GetAction().IsEmpty())
    {
        if (DuiSystem::HasInstance())
            DuiSystem::Instance()->QueueActionTask(uID, uMsg, wParam, lParam, pControl->GetName(), pControl->GetAction(),
                                                   pControl->FindHostDialog(TRUE));
    }
    else
    {
        // The handler may run a modal dialog, in which this menu loses its window: the object stays
        // until this message of its window has been handled, and the walk below finds no owner then
        // when the owner went too.
        CDlgPopup::ForwardToControl(uID, uMsg, wParam, lParam);
    }
    if (uMsg != MSG_BUTTON_UP)
        return 0;
    auto* pItem = dynamic_cast<CMenuItem*>(pControl);
    // Releasing on an item that opens a sub-menu leaves this menu open.
    if (pItem && pItem->IsPopup())
        return 0;
    CDuiMenu* pParentMenu = GetParentMenu();
    if (pParentMenu && !pParentMenu->GetAutoClose())
    {
        // The menu the sub-menu came from closes as well, and through it every menu above it. A
        // press made up for the window behind it would close it by taking the activation, but that
        // window turns a press on empty space into the system's caption drag, which then follows
        // the mouse until the next button release.
        pParentMenu->SetAutoClose(TRUE);
        pParentMenu->Close();
    }
    // Closing is posted rather than done here; m_bOpened turns false at once, so OpenForControl no
    // longer counts this menu as open.
    PostMessage(WM_CLOSE);
    m_bOpened = FALSE;
    return 0;
}

BOOL CDuiMenu::Close()
{
    CDuiMenu* pParentMenu = GetParentMenu();
    // The parent is marked AutoClose before its Close runs, and that Close checks its own parent
    // the same way, so the chain closes upward.
    if (pParentMenu && !pParentMenu->GetAutoClose() && !pParentMenu->HasHoverItem())
    {
        // Activation went somewhere else than back to the parent menu: the whole chain closes.
        pParentMenu->SetAutoClose(TRUE);
        pParentMenu->Close();
    }
    if (auto* pItem = dynamic_cast<CMenuItem*>(GetOwnerControl()))
        pItem->ForgetPopupMenu(this);
    // The owner link is cut both ways before the base close.
    SetOwnerControl(nullptr);
    return CDlgPopup::Close();
}

// ================================================================================================
// Opening
// ================================================================================================

CDuiMenu* CDuiMenu::OpenForControl(CControlBase* pOwner, const CString& strMenu, HWND hParent, CPoint ptScreen,
                                   BOOL bShiftLeft, BOOL bShiftUp)
{
    // Every message code opens a menu (a press and its release open two): the earlier one goes, also
    // where the new menu's activation does not close it.
    for (CDlgPopup* pPopup : CDlgPopup::FindOwnedBy(pOwner))
    {
        // The base Close is called directly, so the old menu's parent chain is not closed with it.
        if (pPopup->IsClass(L"menu") && pPopup->IsOpened())
            pPopup->CDlgPopup::Close();
    }
    // The default face at size 12 with no style bits holds until the file's attributes change
    // them.
    auto* pMenu = new CDuiMenu(DefaultFace(), 12, 0);
    pMenu->SetOwnerControl(pOwner);
    if (!pMenu->LoadMenu(strMenu, hParent, ptScreen.x, ptScreen.y, kMenuMessage))
    {
        delete pMenu;
        return nullptr;
    }
    // A shift moves the menu by its own size so it opens left of or above the point: left 500 and
    // width 150 give left 350.
    if (bShiftLeft || bShiftUp)
    {
        CRect rc;
        pMenu->GetWindowRect(&rc);
        ::SetWindowPos(pMenu->m_hWnd, nullptr, rc.left - (bShiftLeft ? rc.Width() : 0),
                       rc.top - (bShiftUp ? rc.Height() : 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pMenu->ShowWindow(SW_SHOW);
    pMenu->SetAutoClose(TRUE);
    return pMenu;
}

CDuiMenu* CDuiMenu::OpenTrayMenu(CDlgBase* pDlg, const CString& strMenu, CDuiHandler* pTrayHandler)
{
    if (!pDlg || !pDlg->GetSafeHwnd())
        return nullptr;
    // An empty name falls back to "menu_tray".
    CString strName = strMenu.IsEmpty() ? CString(L"menu_tray") : strMenu;
    ::SetForegroundWindow(pDlg->GetSafeHwnd());
    auto* pMenu = new CDuiMenu(DefaultFace(), 12, 0);
    pMenu->SetOwnerControl(pDlg);
    // One way only: the tray handler stays bound to its own object.
    pMenu->m_pDuiHandler = pTrayHandler;
    POINT pt = {};
    ::GetCursorPos(&pt);
    if (!pMenu->LoadMenu(strName, pDlg->GetSafeHwnd(), pt.x, pt.y, kMenuMessage))
    {
        delete pMenu;
        return nullptr;
    }
    CRect rc;
    pMenu->GetWindowRect(&rc);
    int x = rc.left;
    // The menu's bottom goes to the cursor; it moves left by its width when its right edge passes
    // the screen width, and a negative top becomes 10: y = -30 gives -30 + 40 = 10.
    int y = rc.top - rc.Height();
    if (rc.right > ::GetSystemMetrics(SM_CXSCREEN))
        x -= rc.Width();
    if (y < 0)
        y += 10 - y;
    ::SetWindowPos(pMenu->m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pMenu->ShowWindow(SW_SHOW);
    return pMenu;
}
