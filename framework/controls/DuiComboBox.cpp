/*
 * Extends the edit control into a combo box: it keeps its own item records and a chosen value, and
 * shows the chosen item's name as its title. The drop-down is a popup window that OpenList creates
 * and fills on demand from the records and an optional XML file, and CloseList ends by posting
 * WM_CLOSE. Because the popup object may be gone once its window is, every use goes through
 * GetOpenList, which checks the window and the object bound to it. The list reports choices and
 * deletions back as WM_DUI_POPUP_NOTIFY; RunAction updates the value and title and forwards each
 * report to the page under the combo box's id.
 */
#include "framework/controls/DuiComboBox.h"

#include <algorithm>
#include <cwchar>

#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/DuiSystem.h"
#include "framework/FrameworkLog.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ChildWindowPlacer.h"
#include "framework/controls/ComboDropList.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

// Default colours for an item's name and description when the item gives none.
const Gdiplus::ARGB kItemTextDefault = 0xFF001423;
const Gdiplus::ARGB kItemDescDefault = 0xFFFFFFFF;

CString ExpandedAttribute(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    CString strValue = xmlNode.attribute(pszName).value();
    CDuiObject::ExpandStringRefs(strValue);
    return strValue;
}

Gdiplus::ARGB ColorAttribute(pugi::xml_node xmlNode, const wchar_t* pszName, Gdiplus::ARGB clrDefault)
{
    pugi::xml_attribute attr = xmlNode.attribute(pszName);
    // A missing attribute keeps the default; one that is present is parsed with the default as
    // fallback.
    return attr ? ParseColor(attr.value(), clrDefault) : clrDefault;
}

}  // namespace

CDuiComboBox::CDuiComboBox(HWND hWnd, CDuiObject* pParent) : CDuiEdit(hWnd, pParent)
{
    // Typed text is off until "readonly" turns it on.
    m_bReadOnly = TRUE;
}

CDuiComboBox::~CDuiComboBox()
{
    // A list still open would report to a control that is gone.
    if (CDlgPopup* pPopup = GetOpenList() ? m_pListPopup : nullptr)
        pPopup->SetOwnerControl(nullptr);
    CloseList();
}

BOOL CDuiComboBox::IsClass(LPCWSTR lpszName) const
{
    // Answers both to its own tag and to "edit", so a search for edit controls also finds combo
    // boxes.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, L"edit") == 0)) ? TRUE : FALSE;
}

// ---- attributes and loading ----------------------------------------------------------------------------

BOOL CDuiComboBox::SplitImageValue(const CString& strValue, UINT& nResourceID, CString& strFile)
{
    CString strImage;
    // When the value does not resolve, both outputs are left as they were.
    if (!ResolveImageValue(strValue, strImage))
        return FALSE;
    // "head.png" becomes a file with resource id 0; "305" becomes resource 305 with no file.
    if (strImage.Find(L'.') >= 0)
    {
        strFile = strImage;
        nResourceID = 0;
    }
    else
    {
        nResourceID = static_cast<UINT>(ParseDecimalInt(strImage));
        strFile.Empty();
    }
    return TRUE;
}

BOOL CDuiComboBox::SetHeadImage(const CString& strImage)
{
    return SplitImageValue(strImage, m_nHeadImageID, m_strHeadImageFile);
}

BOOL CDuiComboBox::SetDelImage(const CString& strImage)
{
    return SplitImageValue(strImage, m_nDeleteImageID, m_strDeleteImageFile);
}

HRESULT CDuiComboBox::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The edit control takes its own attributes first; only its E_FAIL falls through.
    HRESULT hr = CDuiEdit::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"head-image")
        return SetHeadImage(strValue) ? 1 : E_FAIL;
    if (strName == L"del-image")
        return SetDelImage(strValue) ? 1 : E_FAIL;
    if (strName == L"img-scroll")
    {
        m_strImageScroll = strValue;
        ExpandStringRefs(m_strImageScroll);
        return 1;
    }
    if (strName == L"value")
    {
        CString strComboValue = strValue;
        ExpandStringRefs(strComboValue);
        // While loading the items that follow choose the title; a value set on a loaded combo box
        // (the window's stored control values) shows its item at once.
        if (bLoading)
            m_strComboValue = strComboValue;
        else
            SetComboValue(strComboValue);
        return 1;
    }
    if (strName == L"xml")
    {
        m_strXmlFile = strValue;
        ExpandStringRefs(m_strXmlFile);
        return 1;
    }
    if (strName == L"list-height")
    {
        // A negative height becomes 0; OpenList still gives the window at least one pixel.
        m_nListHeight = std::max(0, ParseDecimalInt(strValue));
        return 1;
    }
    if (strName == L"crhover")
    {
        m_clrHover = ParseColor(strValue, m_clrHover);
        return 1;
    }
    return E_FAIL;
}

void CDuiComboBox::ResolveItemImage(const CString& strImage, ComboItemRecord& item)
{
    if (strImage.IsEmpty())
        return;
    CString strFile = strImage;
    // Only a "skin:" prefix at the very start is resolved through the skin table.
    if (strFile.Find(L"skin:") == 0)
        strFile = DuiSystem::Instance()->ResolveSkin(strFile);
    // A file name leaves nImageIndex as it was, so AddItem's index survives alongside the file.
    if (strFile.Find(L'.') >= 0)
    {
        item.strImageFile = strFile;
    }
    else
    {
        item.nImageIndex = ParseDecimalInt(strFile);
        item.strImageFile.Empty();
    }
}

BOOL CDuiComboBox::LoadXmlNode(pugi::xml_node xmlNode)
{
    // If the edit part fails to load, no items are read.
    if (!CDuiEdit::LoadXmlNode(xmlNode))
        return FALSE;
    for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
    {
        ComboItemRecord item;
        item.strName = ExpandedAttribute(xmlItem, L"name");
        item.strDesc = ExpandedAttribute(xmlItem, L"desc");
        item.strValue = ExpandedAttribute(xmlItem, L"value");
        item.clrText = ColorAttribute(xmlItem, L"crtext", kItemTextDefault);
        item.clrDesc = ColorAttribute(xmlItem, L"crdesc", kItemDescDefault);
        ResolveItemImage(xmlItem.attribute(L"image").value(), item);
        m_vecItem.push_back(item);
        // Each match sets the title in turn: the last one shows at start-up.
        if (!item.strValue.IsEmpty() && item.strValue == m_strComboValue)
            SetTitle(item.strName);
    }
    return TRUE;
}

// ---- items and value -----------------------------------------------------------------------------------

int CDuiComboBox::AddItem(const CString& strName, const CString& strDesc, const CString& strValue, int nImageIndex,
                          const CString& strImage, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc)
{
    ComboItemRecord item;
    item.nImageIndex = nImageIndex;
    item.strName = strName;
    item.strDesc = strDesc;
    item.strValue = strValue;
    item.clrText = clrText;
    item.clrDesc = clrDesc;
    // Image text wins over nImageIndex only when it has no dot; a file keeps both.
    ResolveItemImage(strImage, item);
    m_vecItem.push_back(item);
    if (!strValue.IsEmpty() && strValue == m_strComboValue)
        SetTitle(strName);
    // While the list is open the item is added there too and its result returned; otherwise 0.
    if (IComboDropList* pList = GetOpenList())
        return pList->AddItem(item.strName, item.strDesc, item.strValue, item.nImageIndex, item.strImageFile,
                              item.clrText, item.clrDesc);
    return 0;
}

void CDuiComboBox::SetComboValue(const CString& strValue)
{
    // The value is kept even when no item carries it; the title is then left empty.
    m_strComboValue = strValue;
    if (IComboDropList* pList = GetOpenList())
        pList->SelectItemByValue(strValue);
    DoSetTitle(CString());
    // Unlike loading, the first matching item names the title.
    for (const ComboItemRecord& item : m_vecItem)
    {
        if (item.strValue == strValue)
        {
            DoSetTitle(item.strName);
            break;
        }
    }
    RepaintViaParent(TRUE);
}

void CDuiComboBox::ClearItems()
{
    // Clearing also resets the drop button and box looks and closes any open list.
    m_vecItem.clear();
    m_buttonState = enSmallNormal;
    m_EditState = enBoxNormal;
    RepaintViaParent(TRUE);
    CloseList();
}

// ---- the list ------------------------------------------------------------------------------------------

IComboDropList* CDuiComboBox::GetOpenList() const
{
    // The popup deletes itself once its window is gone; only a window still bound to it tells that
    // the object lives.
    if (!m_pPopupList || !m_hListWnd || !::IsWindow(m_hListWnd) ||
        CWnd::FromHandlePermanent(m_hListWnd) != static_cast<CWnd*>(m_pListPopup))
        return nullptr;
    return m_pPopupList;
}

void CDuiComboBox::ForgetPopupList()
{
    m_pPopupList = nullptr;
    m_pListPopup = nullptr;
    m_hListWnd = nullptr;
}

void CDuiComboBox::CloseList()
{
    IComboDropList* pList = GetOpenList();
    // Taken before ForgetPopupList clears the members, which happens even when the list is already
    // gone.
    CDlgPopup* pPopup = m_pListPopup;
    HWND hList = m_hListWnd;
    ForgetPopupList();
    if (!pList)
        return;
    // The host dialog drops its record of the popup before the window closes.
    if (auto* pDialog = dynamic_cast<CDlgBase*>(FindHostDialog(FALSE)))
        pDialog->ForgetPopup(pPopup);
    // Posted: this may run inside the list's own handler, which must finish on a live window.
    ::PostMessageW(hList, WM_CLOSE, 0, 0);
}

void CDuiComboBox::OpenList()
{
    IComboDropList* pList = CreateComboDropList();
    if (!pList)
    {
        // Without a list object nothing is opened and the members stay cleared.
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiComboBox %s: no drop-down list to open", GetName().GetString());
        return;
    }
    CDlgPopup* pPopup = pList->GetPopup();
    // Owner set first, so the list's reports reach this control.
    pPopup->SetOwnerControl(this);
    pList->SetListSize(m_rc.Width(), m_nListHeight);
    pList->SetScrollImage(m_strImageScroll);
    // A resource id wins over a file name for both the head and the delete image.
    if (m_nHeadImageID != 0)
        pList->SetHeadImageResource(m_nHeadImageID, L"PNG");
    else if (!m_strHeadImageFile.IsEmpty())
        pList->SetHeadImageFile(m_strHeadImageFile);
    if (m_nDeleteImageID != 0)
        pList->SetDeleteImageResource(m_nDeleteImageID, L"PNG");
    else if (!m_strDeleteImageFile.IsEmpty())
        pList->SetDeleteImageFile(m_strDeleteImageFile);

    // Under the box, where the box is seen (panels scroll their content).
    CRect rcBox = CChildWindowPlacer::Compute(this, m_rc).rcWindow;
    // The list starts at the box's bottom edge: a box ending at y 200 with "list-height" 0 gets a
    // window from 200 to 201.
    CRect rcList(rcBox.left, rcBox.bottom, rcBox.right, rcBox.bottom + std::max(m_nListHeight, 1));
    // Opened through the host dialog when there is one, otherwise through the control itself.
    if (auto* pDialog = dynamic_cast<CDlgBase*>(FindHostDialog(FALSE)))
        pDialog->OpenPopup(pPopup, rcList, WM_DUI_POPUP_NOTIFY, FALSE);
    else
        OpenPopup(pPopup, rcList, WM_DUI_POPUP_NOTIFY, FALSE);
    HWND hList = pPopup->GetSafeHwnd();
    if (!hList)
    {
        // No window: the object never became a popup, so nothing deletes it but us.
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiComboBox %s: drop-down list window not created", GetName().GetString());
        delete pPopup;
        return;
    }
    // The members are set only once a window exists, so GetOpenList never sees a list without one.
    m_pPopupList = pList;
    m_pListPopup = pPopup;
    m_hListWnd = hList;

    pList->SetFont(m_strFont, m_nFontWidth, m_fontStyle);
    pList->SetHoverColor(m_clrHover);
    for (const ComboItemRecord& item : m_vecItem)
        pList->AddItem(item.strName, item.strDesc, item.strValue, item.nImageIndex, item.strImageFile, item.clrText,
                       item.clrDesc);
    // Items from the XML file come after the stored records.
    if (!m_strXmlFile.IsEmpty())
        pList->LoadXmlFile(m_strXmlFile);
    // Marks the stored value's row in the list and sets the title from the records again.
    SetComboValue(m_strComboValue);
    ::ShowWindow(hList, SW_SHOW);
}

BOOL CDuiComboBox::TakeListNotification(WPARAM wParam, LPARAM lParam)
{
    IComboDropList* pList = GetOpenList();
    // With no open list the report is still passed on to the page.
    if (!pList)
        return TRUE;
    // The list sends the row index in lParam; -1 or any other negative names no row.
    int nIndex = static_cast<int>(lParam);
    if (wParam == kListChoice)
    {
        CString strName;
        CString strValue;
        // A row counts only when the list gives both its name and its value.
        BOOL bRow = nIndex >= 0 && pList->GetItemName(nIndex, strName) && pList->GetItemValue(nIndex, strValue);
        // Closed first, so the list is gone whether or not a row was chosen.
        CloseList();
        // Enter on an empty list names no row: nothing is chosen, nothing reaches the page.
        if (!bRow)
            return FALSE;
        m_strComboValue = strValue;
        SetTitle(strName);
        m_buttonState = enSmallNormal;
        m_EditState = enBoxNormal;
        RepaintViaParent(TRUE);
        return TRUE;
    }
    // Deletion is honoured only when a delete image is configured, and acts on the open list's
    // row.
    if (wParam == kListDelete && (m_nDeleteImageID != 0 || !m_strDeleteImageFile.IsEmpty()))
        pList->DeleteItem(nIndex);
    return TRUE;
}

LRESULT CDuiComboBox::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DUI_POPUP_NOTIFY)
    {
        // The page sees the list's reports with the combo box's id as the message code.
        if (!TakeListNotification(wParam, lParam))
            return 0;
        // The report goes on to the page with the combo box's id as both uID and uMsg.
        return CDuiEdit::RunAction(GetID(), GetID(), wParam, lParam);
    }
    // A message with this control's id and lParam 1, as the drop-button part sends and OnKeyDown
    // imitates, opens the list unless it is already open.
    if (uMsg == GetID() && lParam == 1 && !IsListOpen())
        OpenList();
    return CDuiEdit::RunAction(uID, uMsg, wParam, lParam);
}

BOOL CDuiComboBox::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    // Only the down arrow with no key flags, on a focused combo box with m_bDown set; every other
    // key is declined.
    if (!m_bDown || nChar != VK_DOWN || nFlags != 0 || !IsFocusControl())
        return FALSE;
    // Sent as a drop-button click, so RunAction opens the list as a mouse click would.
    SendToParent(GetID(), kSmallImagePart, 1);
    return TRUE;
}
