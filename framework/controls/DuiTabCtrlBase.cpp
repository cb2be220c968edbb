// Attributes, loading of tabs and pages, the tab operations, layout and selection of the tab control.
#include "framework/controls/DuiTabCtrlBase.h"

#include <algorithm>

#include "framework/DuiDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlImageValue.h"
#include "framework/controls/DuiPanel.h"

namespace {

HRESULT LoadingResult(BOOL bLoading)
{
    // Success codes for attribute handlers: 1 while the skin is loading, 0 afterwards;
    // SetAttribute treats only E_FAIL as a name that is not handled here.
    return bLoading ? 1 : 0;
}

// A frame count of -1 asks for the usual three frames; anything else below 1 would divide by zero.
int NormaliseFrameCount(int nImageCount)
{
    // For example, -1 gives 3, both 0 and -5 give 1, and 4 stays 4.
    if (nImageCount == -1)
        return 3;
    return nImageCount < 1 ? 1 : nImageCount;
}

Gdiplus::ARGB ReadColor(const CString& strValue, Gdiplus::ARGB clrCurrent)
{
    // A value with a comma goes to ParseColor, which gets the current colour as its fallback; any
    // other value is read as hex.
    return strValue.Find(L',') >= 0 ? ParseColor(strValue, clrCurrent) : ParseHexColor(strValue);
}

CString AttributeText(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    // A missing attribute yields pugixml's empty value, so the result is an empty CString and
    // never a null.
    return CString(xmlNode.attribute(pszName).value());
}

// "1", "true" or an empty value keep a tab visible.
BOOL IsVisibleValue(const CString& strValue)
{
    // Any other text, such as "0", "false" or "yes", hides the tab.
    return (strValue.IsEmpty() || strValue == L"1" || strValue == L"true") ? TRUE : FALSE;
}

}  // namespace

CDuiTabCtrlBase::CDuiTabCtrlBase(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // Runs after the base constructor, so these defaults replace whatever the base set for
    // alignment and frame count.
    InitDefaults();
}

CDuiTabCtrlBase::CDuiTabCtrlBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                 const CString& strTitle, BOOL bIsVisible, BOOL bIsDisable, BOOL bRresponse,
                                 const CString& strFont, int nFontWidth, int nFontStyle)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, bRresponse, strFont,
                       nFontWidth, nFontStyle)
{
    InitDefaults();
}

// The pages go with the child list, the tab images with the last record that shares them.
CDuiTabCtrlBase::~CDuiTabCtrlBase() = default;

void CDuiTabCtrlBase::InitDefaults()
{
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    // InsertTabWithImageIndex divides the control's own image into this many frames.
    m_nImagePicCount = 3;
}

// ---- attributes ----------------------------------------------------------------------------------------

HRESULT CDuiTabCtrlBase::LoadImageAttribute(const CString& strValue, BOOL bLoading,
                                            std::unique_ptr<Gdiplus::Image>& pImage, CSize& sizeFrame, int nFrames)
{
    // A value that does not load keeps the image there was.
    std::unique_ptr<Gdiplus::Image> pLoaded = LoadControlImage(strValue, m_nImageUseECM);
    // On failure both pImage and sizeFrame keep their old values and E_FAIL goes back to the
    // caller.
    if (!pLoaded)
        return E_FAIL;
    // Integer division: a 121-pixel image with 2 frames gives 60-pixel frames, and the last pixel
    // column is dropped.
    sizeFrame = CSize(static_cast<int>(pLoaded->GetWidth()) / nFrames, static_cast<int>(pLoaded->GetHeight()));
    pImage = std::move(pLoaded);
    // Cleared here, as in InsertTabRecord and LayoutTabs, after anything that changes what is
    // drawn.
    m_bUpdate = FALSE;
    return LoadingResult(bLoading);
}

HRESULT CDuiTabCtrlBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // Only E_FAIL, which stands for a name the base does not handle, falls through; any other base
    // result is returned as it is.
    if (hr != E_FAIL)
        return hr;

    struct IntField
    {
        const wchar_t* pszName;
        int CDuiTabCtrlBase::*pField;
    };
    // Each row binds an attribute name to an int member through a pointer to member, so a new
    // integer attribute needs only one row here.
    static const IntField kIntFields[] = {
        {L"item-width", &CDuiTabCtrlBase::m_itemWidthSetting},
        {L"item-width-min", &CDuiTabCtrlBase::m_itemWidthMin},
        {L"item-height", &CDuiTabCtrlBase::m_itemHeightSetting},
        {L"item-height-min", &CDuiTabCtrlBase::m_itemHeightMin},
        {L"tab-height", &CDuiTabCtrlBase::m_tabHeight},
        {L"tab-width", &CDuiTabCtrlBase::m_tabWidth},
        // The skins spell these with one d.
        {L"tab-left-pading", &CDuiTabCtrlBase::m_leftInset},
        {L"tab-right-pading", &CDuiTabCtrlBase::m_rightInset},
        {L"tab-top-pading", &CDuiTabCtrlBase::m_topInset},
        {L"tab-bottom-pading", &CDuiTabCtrlBase::m_bottomInset},
        {L"animate", &CDuiTabCtrlBase::m_animate},
        {L"animate-count", &CDuiTabCtrlBase::m_animateCount},
        {L"width-lt", &CDuiTabCtrlBase::m_cornerLeftTopWidth},
        {L"height-lt", &CDuiTabCtrlBase::m_cornerLeftTopHeight},
        {L"width-rb", &CDuiTabCtrlBase::m_cornerRightBottomWidth},
        {L"height-rb", &CDuiTabCtrlBase::m_cornerRightBottomHeight},
        {L"tab-tip", &CDuiTabCtrlBase::m_tabTip},
    };
    for (const IntField& field : kIntFields)
    {
        if (strName == field.pszName)
        {
            // Stored without any range check, and the call returns 1 whether or not the skin is
            // loading.
            this->*field.pField = ParseDecimalInt(strValue);
            return 1;
        }
    }

    struct ColorField
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CDuiTabCtrlBase::*pField;
    };
    static const ColorField kColorFields[] = {
        {L"crtext", &CDuiTabCtrlBase::m_textColor},
        {L"crhover", &CDuiTabCtrlBase::m_hoverTextColor},
        {L"crpush", &CDuiTabCtrlBase::m_pushTextColor},
    };
    for (const ColorField& field : kColorFields)
    {
        if (strName == field.pszName)
        {
            // The old value is passed in so that a comma form which fails to parse can fall back
            // on it.
            this->*field.pField = ReadColor(strValue, this->*field.pField);
            return 1;
        }
    }

    if (strName == L"tab-type")
    {
        // An unknown value returns E_FAIL and leaves the type unchanged; a known one returns 0
        // even while loading.
        if (strValue == L"horizontal")
            m_tabType = enTabHorizontal;
        else if (strValue == L"vertical")
            m_tabType = enTabVertical;
        else
            return E_FAIL;
        return 0;
    }
    if (strName == L"tabimg-mode")
    {
        static const wchar_t* const kModes[] = {L"normal", L"extrude", L"mid"};
        // The matched index becomes the mode: normal is 0, extrude is 1 and mid is 2.
        for (int i = 0; i < 3; ++i)
        {
            if (strValue == kModes[i])
            {
                m_tabImageMode = i;
                return 0;
            }
        }
        return E_FAIL;
    }
    if (strName == L"img-sep")
        return LoadImageAttribute(strValue, bLoading, m_separatorImage, m_separatorSize, 1);
    if (strName == L"img-hover")
    {
        // The copy is reset before the load, so it is dropped even when the new image fails and
        // m_hoverImage keeps the old one.
        m_hoverImageCopy.Reset();
        return LoadImageAttribute(strValue, bLoading, m_hoverImage, m_hoverFrameSize, 2);
    }
    // Four frames, so m_buttonFrameSize.cx is a quarter of the image width; PositionTabs places
    // buttons only while this image is set.
    if (strName == L"img-tabbtn")
        return LoadImageAttribute(strValue, bLoading, m_buttonImage, m_buttonFrameSize, 4);
    if (strName == L"tabbtnpos")
    {
        // An empty value counts as unhandled.
        if (strValue.IsEmpty())
            return E_FAIL;
        PosList list;
        // The count is stored, but all four list items are copied whatever it is; PlaceTabButton
        // reads the positions only when the count is at least 2.
        m_buttonPosCount = ParsePosList(strValue, list);
        for (int i = 0; i < 4; ++i)
            m_buttonPos[i] = list.items[i];
        return LoadingResult(bLoading);
    }
    return E_FAIL;
}

// ---- loading ---------------------------------------------------------------------------------------------

BOOL CDuiTabCtrlBase::LoadXmlNode(pugi::xml_node xmlNode)
{
    // The element from the skin is the final pass, so page visibility and the hidden-tab layout
    // are settled at its end.
    return LoadTabsFromNode(xmlNode, TRUE);
}

BOOL CDuiTabCtrlBase::LoadTabsFromNode(pugi::xml_node xmlNode, BOOL bFinal)
{
    // The attribute pass runs "pos" before any tab of this element exists: the layout it triggers
    // finds no tab and leaves no tab current, so a skin marks "active" where a page must show at once.
    if (!CControlBaseFont::LoadXmlNode(xmlNode))
        return FALSE;

    BOOL bVertical = m_tabType == enTabVertical;
    // With a hover image and no size set, the strip takes its thickness from the hover frame: an
    // 80x30 frame on a horizontal strip gives tab-height 30.
    if (m_hoverImage)
    {
        if (!bVertical && m_tabHeight == 0)
            m_tabHeight = m_hoverFrameSize.cy;
        if (bVertical && m_tabWidth == 0)
            m_tabWidth = m_hoverFrameSize.cx;
    }
    // Restarted from the settings on every pass, including passes over nested tabxml files.
    m_itemWidth = m_itemWidthSetting;
    m_itemHeight = m_itemHeightSetting;
    if (m_hoverImage)
    {
        // Likewise an item-width of 0 becomes the hover frame width, 80 in the example above.
        if (!bVertical && m_itemWidthSetting == 0)
            m_itemWidth = m_hoverFrameSize.cx;
        if (bVertical && m_itemHeightSetting == 0)
            m_itemHeight = m_hoverFrameSize.cy;
    }

    // Indexes continue after tabs that already exist, because each new tab is appended.
    int nItem = GetTabCount();
    BOOL bAllVisible = TRUE;
    for (pugi::xml_node xmlTab = xmlNode.child(L"tab"); xmlTab; xmlTab = xmlTab.next_sibling(L"tab"))
    {
        CString strName = AttributeText(xmlTab, L"name");
        // A tab whose name is already present is skipped; unnamed tabs are never skipped, since an
        // empty name matches nothing.
        if (GetTabIndexByName(strName) >= 0)
            continue;
        CString strTabXml = AttributeText(xmlTab, L"tabxml");
        if (!strTabXml.IsEmpty())
        {
            LoadTabXml(strTabXml);
            // The file added an unknown number of tabs, so the next index is read again from the
            // count.
            nItem = GetTabCount();
            continue;
        }
        // LoadOneTab appends, so the new record lands at nItem, the count before the call.
        LoadOneTab(xmlTab, nItem, bAllVisible);
        ++nItem;
    }

    // Nested files pass FALSE and leave the pages to the ShowCurrentPage call in LoadTabXml.
    if (bFinal)
    {
        for (int i = 0; i < GetTabCount(); ++i)
        {
            if (m_tabs[i].page)
                m_tabs[i].page->DoSetVisible(i == m_currentTab);
        }
        if (!bAllVisible)
            LayoutTabs();
    }
    return TRUE;
}

void CDuiTabCtrlBase::LoadOneTab(pugi::xml_node xmlTab, int nItem, BOOL& bAllVisible)
{
    CString strId = AttributeText(xmlTab, L"id");
    // Without an id, the tab's id is its index.
    int nItemID = strId.IsEmpty() ? nItem : ParseDecimalInt(strId);
    CString strName = AttributeText(xmlTab, L"name");
    CString strAction = AttributeText(xmlTab, L"action");
    ExpandStringRefs(strAction);
    CString strOutLink = AttributeText(xmlTab, L"outlink");
    BOOL bOutLink = (strOutLink == L"1" || strOutLink == L"true") ? TRUE : FALSE;
    CString strImage = AttributeText(xmlTab, L"image");
    // Only a value that begins with "skin:" is resolved through the system's skin table.
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
    CString strImageIndex = AttributeText(xmlTab, L"img-index");
    // -1 means no index was given, and the branch below depends on it.
    int nImageIndex = strImageIndex.IsEmpty() ? -1 : ParseDecimalInt(strImageIndex);
    CString strImageCount = AttributeText(xmlTab, L"img-count");
    // Without img-count the image has three frames.
    int nImageCount = strImageCount.IsEmpty() ? 3 : ParseDecimalInt(strImageCount);
    CString strVisible = AttributeText(xmlTab, L"visible");
    // "show" is read only when "visible" is missing or empty.
    if (strVisible.IsEmpty())
        strVisible = AttributeText(xmlTab, L"show");
    BOOL bVisible = IsVisibleValue(strVisible);
    // Only the exact text "true" marks the tab active; "1" does not.
    BOOL bActive = AttributeText(xmlTab, L"active") == L"true";
    CString strDivFile = AttributeText(xmlTab, L"div");
    BOOL bScroll = AttributeText(xmlTab, L"scroll") == L"1";
    int nShowIconNum = ParseDecimalInt(AttributeText(xmlTab, L"show-icon-num"));

    // A page is made for every tab; it comes back null when the panel tag does not create a
    // CDuiPanel.
    CDuiPanel* pPage = CreatePage(xmlTab, strName, bScroll, strDivFile);
    CString strText;
    if (pPage)
    {
        // The page has already loaded this tab element, so its title is the tab's caption text.
        strText = pPage->GetTitle();
    }
    else
    {
        strText = AttributeText(xmlTab, L"title");
        ExpandStringRefs(strText);
    }

    // The image value picks the source: "tab.png" contains a dot and loads a file; an empty value
    // with img-index 2 uses frame 2 of the control image; "105" loads PNG resource 105; with
    // neither, the tab has no image.
    if (strImage.Find(L'.') >= 0)
        InsertTabFromFile(-1, nItemID, strName, strText, strAction, strImage, pPage, nImageCount, bOutLink, 0,
                          KeepsShowIconNum() ? nShowIconNum : 0);
    else if (nImageIndex != -1)
        InsertTabWithImageIndex(-1, nItemID, strName, strText, strAction, nImageIndex, pPage, bOutLink, 0);
    else if (!strImage.IsEmpty())
        InsertTabWithResourceImage(-1, nItemID, strName, strText, strAction,
                                   static_cast<UINT>(ParseDecimalInt(strImage)), pPage, nImageCount, bOutLink, 0,
                                   L"PNG");
    else
        InsertTabFromFile(-1, nItemID, strName, strText, strAction, CString(), pPage, nImageCount, bOutLink, 0, 0);

    // Guards the index before the record is changed.
    if (!IsValidTab(nItem))
        return;
    m_tabs[nItem].visible = bVisible;
    if (!bVisible)
        bAllVisible = FALSE;
    if (bActive)
    {
        // The active tab becomes both the hover tab and the current one; when several tabs are
        // active, the last one wins.
        m_hoverTab = nItem;
        m_currentTab = nItem;
    }
    // A hidden first tab hands the selection on to the next one.
    if (!bVisible && m_currentTab == nItem)
    {
        m_currentTab = nItem + 1;
        m_hoverTab = nItem + 1;
    }
}

CDuiPanel* CDuiTabCtrlBase::CreatePage(pugi::xml_node xmlTab, const CString& strName, BOOL bScroll,
                                       const CString& strDivFile)
{
    CControlBase* pControl = CreateChildControl(CDuiPanel::kClassTag);
    auto* pPage = dynamic_cast<CDuiPanel*>(pControl);
    // Whatever the tag created is deleted when it is not a panel, so the tab gets no page.
    if (!pPage)
    {
        delete pControl;
        return nullptr;
    }
    pPage->SetName(strName);
    // Set before any XML is loaded, so a "scroll" attribute in the file or element is applied
    // after it.
    pPage->SetAttribute(L"scroll", bScroll ? L"1" : L"0", TRUE);
    // Added to the child list before loading; that list owns the page from now on.
    AddControl(pPage);
    if (!strDivFile.IsEmpty())
        pPage->LoadXmlFile(strDivFile);
    // Every attribute and child of the "tab" element applies to the page as well: its title is the
    // caption, its "tip" the tab's tool tip, its "pos" the page's place.
    pPage->LoadXmlNode(xmlTab);
    // The file's controls were placed while the page had no place yet; now that the "tab" element
    // has given it one, they (and any bar among them, with its own pages) are placed again in it.
    if (!strDivFile.IsEmpty())
        pPage->ReapplyPos();
    return pPage;
}

CControlBase* CDuiTabCtrlBase::CreateChildControl(LPCWSTR lpszTag)
{
    // A control that is not yet tied to a window borrows the dialog host's window for its child.
    HWND hWnd = m_hWnd;
    if (!hWnd)
    {
        if (CDuiDialogHost* pHost = FindHostWindow())
            hWnd = pHost->GetDialogHwnd();
    }
    return DuiSystem::Instance()->CreateControlFromTag(lpszTag, hWnd, this);
}

int CDuiTabCtrlBase::LoadTabXml(const CString& strFileName)
{
    // Every existing page is hidden, with a repaint, before the file adds tabs.
    for (TabItemRecord& item : m_tabs)
    {
        if (item.page)
            item.page->SetVisible(FALSE);
    }
    // A file that names itself, or a ring of files, would load without end.
    if (m_nTabXmlDepth >= kMaxTabXmlDepth)
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiTabCtrl::LoadTabXml %s refused, nested too deep",
                            strFileName.GetString());
    }
    else
    {
        pugi::xml_document doc;
        // The file's root element must be named after the class tag, "tabctrl" for CDuiTabCtrl, or
        // nothing is loaded.
        LPCWSTR lpszRoot = GetClassName();
        if (lpszRoot && DuiSystem::Instance()->LoadXmlFile(doc, strFileName))
        {
            if (pugi::xml_node xmlRoot = doc.child(lpszRoot))
            {
                ++m_nTabXmlDepth;
                // FALSE keeps the nested pass from setting page visibility, which the calls below
                // handle for the whole control.
                LoadTabsFromNode(xmlRoot, FALSE);
                --m_nTabXmlDepth;
            }
        }
    }
    // Shown first without focus; LayoutTabs then calls ShowCurrentPage again with focus. The call
    // returns 1 even when the file was refused or failed to load.
    ShowCurrentPage(TRUE, FALSE);
    LayoutTabs();
    return 1;
}

// ---- tab operations ------------------------------------------------------------------------------------

TabItemRecord* CDuiTabCtrlBase::GetTabItem(int nItem)
{
    // Null for any index outside the tab list.
    return IsValidTab(nItem) ? &m_tabs[nItem] : nullptr;
}

int CDuiTabCtrlBase::GetTabIndexByName(const CString& strName) const
{
    // An empty name never matches, not even a tab with no name.
    if (strName.IsEmpty())
        return -1;
    for (int i = 0; i < GetTabCount(); ++i)
    {
        // With duplicate names, the first tab wins.
        if (m_tabs[i].name == strName)
            return i;
    }
    return -1;
}

void CDuiTabCtrlBase::SetTabVisible(int nItem, BOOL bVisible)
{
    if (!IsValidTab(nItem))
        return;
    m_tabs[nItem].visible = bVisible;
    // Laid out at once, so hidden tabs give up their space and a current tab past the end is
    // corrected.
    LayoutTabs();
}

BOOL CDuiTabCtrlBase::GetTabVisible(int nItem) const
{
    return IsValidTab(nItem) ? m_tabs[nItem].visible : FALSE;
}

void CDuiTabCtrlBase::SetTabVisibleByName(const CString& strName, BOOL bVisible)
{
    // An unknown name gives -1, which SetTabVisible ignores.
    SetTabVisible(GetTabIndexByName(strName), bVisible);
}

BOOL CDuiTabCtrlBase::GetTabVisibleByName(const CString& strName) const
{
    // FALSE for an unknown name.
    return GetTabVisible(GetTabIndexByName(strName));
}

int CDuiTabCtrlBase::InsertTabFromFile(int nItem, int nItemID, const CString& strName, const CString& strText,
                                       const CString& strAction, const CString& strImage, CDuiPanel* pPage,
                                       int nImageCount, BOOL bOutLink, int nItemWidth, int nShowIconNum)
{
    TabItemRecord item;
    item.id = nItemID;
    item.name = strName;
    item.text = strText;
    item.action = strAction;
    item.page = pPage;
    item.outlink = bOutLink;
    item.imageIndex = -1;
    item.frameCount = NormaliseFrameCount(nImageCount);
    item.showIconNum = nShowIconNum;
    if (!strImage.IsEmpty())
    {
        std::shared_ptr<Gdiplus::Image> pImage;
        // The image comes from the system's shared cache; records hold it through shared_ptr, so
        // tabs with the same file share one image.
        if (DuiSystem::Instance()->LoadSharedImage(strImage, m_nImageUseECM, pImage))
        {
            item.image = pImage;
            // For example, a 270-pixel image with 3 frames gives 90-pixel frames.
            item.frameWidth = static_cast<int>(pImage->GetWidth()) / item.frameCount;
            item.frameHeight = static_cast<int>(pImage->GetHeight());
        }
    }
    // The width comes from the argument, then the image frame, then the hover frame: with no
    // argument, no image and an 80-pixel hover frame, the tab is 80 wide.
    int nWidth = nItemWidth != 0 ? nItemWidth : (item.frameWidth != 0 ? item.frameWidth : m_hoverFrameSize.cx);
    // A provisional rectangle of full control height; PositionTabs replaces it, and keeps its
    // width only while m_itemWidth is still 0.
    item.rect = CRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    return InsertTabRecord(nItem, item);
}

int CDuiTabCtrlBase::InsertTabWithResourceImage(int nItem, int nItemID, const CString& strName,
                                                const CString& strText, const CString& strAction, UINT nResourceID,
                                                CDuiPanel* pPage, int nImageCount, BOOL bOutLink, int nItemWidth,
                                                const CString& strType)
{
    TabItemRecord item;
    item.id = nItemID;
    item.name = strName;
    item.text = strText;
    item.action = strAction;
    item.page = pPage;
    item.outlink = bOutLink;
    item.imageIndex = -1;
    item.frameCount = NormaliseFrameCount(nImageCount);
    Gdiplus::Image* pImage = nullptr;
    if (LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) && pImage)
    {
        // The record's shared_ptr takes ownership of the resource image.
        item.image.reset(pImage);
        item.frameWidth = static_cast<int>(pImage->GetWidth()) / item.frameCount;
        item.frameHeight = static_cast<int>(pImage->GetHeight());
    }
    // There is no hover fallback here, so a tab with neither an image nor a width starts 0 wide.
    int nWidth = nItemWidth != 0 ? nItemWidth : item.frameWidth;
    item.rect = CRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    return InsertTabRecord(nItem, item);
}

int CDuiTabCtrlBase::InsertTabWithImageIndex(int nItem, int nItemID, const CString& strName,
                                             const CString& strText, const CString& strAction, int nImageIndex,
                                             CDuiPanel* pPage, BOOL bOutLink, int nItemWidth)
{
    TabItemRecord item;
    item.id = nItemID;
    item.name = strName;
    item.text = strText;
    item.action = strAction;
    item.page = pPage;
    item.outlink = bOutLink;
    item.frameCount = 1;
    item.imageIndex = nImageIndex;
    // The control's own image is split into m_nImagePicCount frames; the check on the count keeps
    // this from dividing by zero.
    if (m_pImage && m_nImagePicCount > 0)
    {
        item.frameWidth = static_cast<int>(m_pImage->GetWidth()) / m_nImagePicCount;
        item.frameHeight = static_cast<int>(m_pImage->GetHeight());
    }
    int nWidth = nItemWidth != 0 ? nItemWidth : item.frameWidth;
    item.rect = CRect(m_rc.left, m_rc.top, m_rc.left + nWidth, m_rc.bottom);
    return InsertTabRecord(nItem, item);
}

int CDuiTabCtrlBase::InsertTabRecord(int nItem, const TabItemRecord& itemInfo)
{
    // One separator rectangle is added for each tab after the first, so n insertions give n-1
    // separators.
    if (!m_tabs.empty())
        m_separatorRects.push_back(CRect(0, 0, 0, 0));
    // Any index outside the list, -1 included, appends.
    if (nItem < 0 || nItem >= GetTabCount())
        m_tabs.push_back(itemInfo);
    else
        m_tabs.insert(m_tabs.begin() + nItem, itemInfo);
    // Every tab is placed here, hidden ones too; LayoutTabs, reached through the size setters
    // below only when the size changes, is what skips hidden tabs.
    PositionTabs(FALSE);
    for (TabItemRecord& item : m_tabs)
        item.buttonState = 0;
    if (m_tabType == enTabVertical)
        SetItemHeight(m_itemHeightSetting, m_itemHeightMin, TRUE);
    else
        SetItemWidth(m_itemWidthSetting, m_itemWidthMin, TRUE);
    // Always returns 1.
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return 1;
}

void CDuiTabCtrlBase::DeleteTab(int nItem)
{
    if (!IsValidTab(nItem))
        return;
    // The page leaves the child list before its record is erased.
    if (CDuiPanel* pPage = m_tabs[nItem].page)
        RemoveControl(pPage);
    m_tabs.erase(m_tabs.begin() + nItem);
    // Later tabs move down one index: the current and the previous tab follow their tabs, so that
    // removing an earlier tab neither selects another tab silently nor slides the wrong pages.
    if (nItem == m_currentTab || nItem == m_previousTab)
        StopSlide();
    // With tabs 0 to 4, current 3 and previous 1, deleting 1 clears the previous tab and moves
    // current to 2. Deleting 3 keeps current at 3, which is now the former tab 4, or is past the
    // end and is corrected by LayoutTabs.
    if (nItem == m_previousTab)
        m_previousTab = -1;
    else if (nItem < m_previousTab)
        --m_previousTab;
    if (nItem < m_currentTab)
        --m_currentTab;
    // The tab count changed, so each tab's share of the strip is worked out again without its own
    // layout, before the single layout below.
    if (m_tabType == enTabVertical)
        SetItemHeight(m_itemHeightSetting, m_itemHeightMin, FALSE);
    else
        SetItemWidth(m_itemWidthSetting, m_itemWidthMin, FALSE);
    LayoutTabs();
}

void CDuiTabCtrlBase::DeleteTabByName(const CString& strName)
{
    int nItem = GetTabIndexByName(strName);
    if (IsValidTab(nItem))
    {
        DeleteTab(nItem);
        return;
    }
    // An unknown name still refreshes the sizes and the layout.
    if (m_tabType == enTabVertical)
        SetItemHeight(m_itemHeightSetting, m_itemHeightMin, FALSE);
    else
        SetItemWidth(m_itemWidthSetting, m_itemWidthMin, FALSE);
    LayoutTabs();
}

// ---- layout ----------------------------------------------------------------------------------------------

int CDuiTabCtrlBase::CellSizeAlongStrip(int nSetting, int nMin, int nSpan) const
{
    // Without a minimum, the setting is used as it is, even 0.
    if (nMin <= 0)
        return nSetting;
    // Hidden tabs take their share too.
    int nShare = nSpan / GetTabCount();
    int nSize = nShare < nSetting ? nShare : nSetting;
    return nShare < nMin ? nMin : nSize;
}

void CDuiTabCtrlBase::SetItemWidth(int nTabItemWidth, int nTabItemMinWidth, BOOL bRefresh)
{
    m_itemWidthSetting = nTabItemWidth;
    m_itemWidthMin = nTabItemMinWidth;
    if (m_tabs.empty())
        return;
    // The span is the control width less the left and right insets.
    int nWidth = CellSizeAlongStrip(nTabItemWidth, nTabItemMinWidth, m_rc.Width() - m_leftInset - m_rightInset);
    // Only a change in size causes a layout, even with bRefresh set.
    if (nWidth != m_itemWidth)
    {
        m_itemWidth = nWidth;
        if (bRefresh)
            LayoutTabs();
    }
}

void CDuiTabCtrlBase::SetItemHeight(int nTabItemHeight, int nTabItemMinHeight, BOOL bRefresh)
{
    m_itemHeightSetting = nTabItemHeight;
    m_itemHeightMin = nTabItemMinHeight;
    if (m_tabs.empty())
        return;
    int nHeight = CellSizeAlongStrip(nTabItemHeight, nTabItemMinHeight, m_rc.Height() - m_topInset - m_bottomInset);
    if (nHeight != m_itemHeight)
    {
        m_itemHeight = nHeight;
        if (bRefresh)
            LayoutTabs();
    }
}

void CDuiTabCtrlBase::PlaceTabButton(TabItemRecord& item) const
{
    // The button is placed relative to the control's left and top, so buttonRect is in control
    // coordinates while item.rect is in the same coordinates as m_rc.
    int tx = item.rect.left - m_rc.left;
    int ty = item.rect.top - m_rc.top;
    int w = item.rect.Width();
    int h = item.rect.Height();
    int x = 0;
    int y = 0;
    // With fewer than two positions, the button sits 3 pixels in from the tab's right edge and 6
    // pixels down: on a 90-pixel tab with a 16-pixel button, x is tx + 71.
    if (m_buttonPosCount < 2)
    {
        x = tx + w - m_buttonFrameSize.cx - 3;
        y = ty + 6;
    }
    else
    {
        // The first position is resolved across the tab width and the second across the tab
        // height, with 3 more pixels down.
        x = tx + ResolvePosItem(m_buttonPos[0], 0, w);
        y = ty + 3 + ResolvePosItem(m_buttonPos[1], 0, h);
    }
    item.buttonRect = CRect(x, y, x + m_buttonFrameSize.cx, y + m_buttonFrameSize.cy);
}

void CDuiTabCtrlBase::PositionTabs(BOOL bSkipHidden)
{
    // Tabs start inside the left and top insets and then run along one axis.
    int x = m_rc.left + m_leftInset;
    int y = m_rc.top + m_topInset;
    int nLast = GetTabCount() - 1;
    for (int i = 0; i <= nLast; ++i)
    {
        TabItemRecord& item = m_tabs[i];
        // There are fewer separator rectangles than tabs, so the last tab gets a null pointer.
        CRect* pSeparator = i < static_cast<int>(m_separatorRects.size()) ? &m_separatorRects[i] : nullptr;
        // Hidden tabs are given empty rectangles and take no space.
        if (bSkipHidden && !item.visible)
        {
            item.rect.SetRectEmpty();
            item.buttonRect.SetRectEmpty();
            if (pSeparator)
                pSeparator->SetRectEmpty();
            continue;
        }
        if (m_tabType == enTabVertical)
        {
            // A height of 0 takes the frame height of the first tab placed and keeps it, so every
            // later tab shares it.
            if (m_itemHeight == 0)
                m_itemHeight = item.frameHeight;
            // A strip width of 0 takes the current width of the first tab placed.
            if (m_tabWidth == 0)
                m_tabWidth = item.rect.Width();
            item.rect = CRect(x, y, x + m_tabWidth, y + m_itemHeight);
            y += m_itemHeight;
            if (i != nLast && m_separatorImage)
            {
                if (pSeparator)
                    *pSeparator = CRect(x, y, x + m_separatorSize.cx, y + m_separatorSize.cy);
                // Tabs stack down the strip with separators between them: with a top inset of 5, a
                // height of 30 and a 2-pixel separator, tab 0 spans 5 to 35, the separator 35 to
                // 37, and tab 1 starts at 37.
                y += m_separatorSize.cy;
            }
        }
        else
        {
            // A width of 0 takes the first tab's provisional width from insertion and keeps it for
            // all later tabs.
            if (m_itemWidth == 0)
                m_itemWidth = item.rect.Width();
            if (m_tabHeight == 0)
                m_tabHeight = item.frameHeight;
            // Horizontal tabs run left to right in the same way: with a left inset of 5, a width
            // of 80 and a 2-pixel separator, tab 1 starts at 87.
            item.rect = CRect(x, y, x + m_itemWidth, y + m_tabHeight);
            x += m_itemWidth;
            if (i != nLast && m_separatorImage)
            {
                if (pSeparator)
                    *pSeparator = CRect(x, y, x + m_separatorSize.cx, y + m_separatorSize.cy);
                x += m_separatorSize.cx;
            }
        }
        if (m_buttonImage)
            PlaceTabButton(item);
    }
}

void CDuiTabCtrlBase::LayoutTabs()
{
    PositionTabs(TRUE);
    // A current tab past the end moves to the last visible tab that is not an outlink, or to -1
    // when there is none.
    if (m_currentTab >= GetTabCount())
    {
        m_currentTab = -1;
        for (int i = GetTabCount() - 1; i >= 0; --i)
        {
            if (m_tabs[i].visible && !m_tabs[i].outlink)
            {
                m_currentTab = i;
                break;
            }
        }
    }
    // A hover index past the end is cleared.
    if (m_hoverTab >= GetTabCount())
        m_hoverTab = -1;
    ShowCurrentPage(TRUE, TRUE);
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
}

void CDuiTabCtrlBase::SetRectOnly(const CRect& rc)
{
    // The rectangle is stored first, because the size setters and PositionTabs read m_rc.
    m_rc = rc;
    if (m_tabType == enTabVertical)
        SetItemHeight(m_itemHeightSetting, m_itemHeightMin, FALSE);
    else
        SetItemWidth(m_itemWidthSetting, m_itemWidthMin, FALSE);
    LayoutTabs();
}

void CDuiTabCtrlBase::DoSetVisible(BOOL bIsVisible)
{
    // A page shows only when this control is visible and the page belongs to the current tab.
    m_bIsVisible = bIsVisible;
    for (int i = 0; i < GetTabCount(); ++i)
    {
        if (CDuiPanel* pPage = m_tabs[i].page)
            pPage->DoSetVisible(bIsVisible && i == m_currentTab);
    }
}

void CDuiTabCtrlBase::ShowCurrentPage(BOOL bRepaintPages, BOOL bFocus)
{
    // Pages whose tab was inserted at run time may be missing.
    for (int i = 0; i < GetTabCount(); ++i)
    {
        CDuiPanel* pPage = m_tabs[i].page;
        if (!pPage)
            continue;
        // A current tab of -1 shows no page.
        BOOL bShow = i == m_currentTab;
        if (bRepaintPages)
            pPage->SetVisible(bShow);
        else
            pPage->DoSetVisible(bShow);
        // The host window gets focus only on the pass for the page being shown.
        if (bShow && bFocus)
            FocusHostWindow();
    }
}

// ---- selection -------------------------------------------------------------------------------------------

int CDuiTabCtrlBase::SelectTab(int nItem)
{
    // Returns the tab that was current before the call, even when nothing changes.
    int nResult = m_currentTab;
    // A hidden tab can be selected: the shell shows pages whose tabs are not in the strip.
    if (nItem == m_currentTab || !IsValidTab(nItem))
        return nResult;
    m_hoverTab = -1;
    // An outlink tab only notifies the parent: the current tab and the pages stay as they were.
    if (m_tabs[nItem].outlink)
    {
        SendToParent(MSG_BUTTON_DOWN, nItem, 0);
        RepaintViaParent(FALSE);
        return nResult;
    }
    ActivateTab(nItem);
    RepaintViaParent(FALSE);
    return nResult;
}

void CDuiTabCtrlBase::ActivateTab(int nItem)
{
    // Kept before the message, because the handler may change m_currentTab.
    int nBefore = m_currentTab;
    m_previousTab = m_currentTab;
    m_currentTab = nItem;
    // Synchronous: the handler sees the new current tab and may select another one, which then
    // wins; the pages follow the current tab as it is after the message.
    SendToParent(MSG_BUTTON_DOWN, nItem, 0);
    ShowCurrentPage(TRUE, TRUE);
    StartSlide(nBefore, nItem);
}

void CDuiTabCtrlBase::StartSlide(int nBeforeMessage, int nSelected)
{
    if (!m_animate)
        return;
    // Clicking 2 from 0 while the handler selects 0 again sets previous to 0, which equals
    // current, so the slide stops. If the handler selects 3 instead, the slide runs from 0 to 3.
    if (m_currentTab != nSelected)
    {
        // The handler selected another tab: the page the user saw before this call slides out, not
        // the one that was current only while the message ran.
        m_previousTab = nBeforeMessage;
        if (m_previousTab == m_currentTab)
        {
            StopSlide();
            return;
        }
    }
    // A slide starts from offset 0 and advances on each OnTimerTick.
    m_slideOffsetX = 0;
    m_slideOffsetY = 0;
    m_bRunTime = TRUE;
}

void CDuiTabCtrlBase::StopSlide()
{
    m_bRunTime = FALSE;
    m_slideOffsetX = 0;
    m_slideOffsetY = 0;
}

BOOL CDuiTabCtrlBase::SlidePagesReady() const
{
    // Both indexes must be valid and both tabs must have pages.
    return IsValidTab(m_previousTab) && IsValidTab(m_currentTab) && m_tabs[m_previousTab].page &&
           m_tabs[m_currentTab].page;
}

BOOL CDuiTabCtrlBase::OnTimerTick()
{
    // FALSE when no slide runs; TRUE on every tick that does work.
    if (!m_bRunTime)
        return FALSE;
    // A record inserted at run time may have no page: nothing to compose, the slide ends.
    if (!SlidePagesReady())
    {
        StopSlide();
        RepaintViaParent(FALSE);
        return TRUE;
    }
    BOOL bVertical = m_tabType == enTabVertical;
    int nExtent = bVertical ? m_rc.Height() : m_rc.Width();
    int nCount = std::max(m_animateCount, 1);
    // At least a pixel a tick, or a control narrower than the count (or not laid out) never ends.
    int nStep = std::max(nExtent / nCount, 1);
    int& nOffset = bVertical ? m_slideOffsetY : m_slideOffsetX;
    // The tick that reaches the edge ends the slide: its paint is the plain new page.
    if (m_currentTab > m_previousTab)
    {
        nOffset += nStep;
        // The offset is left where it ended; StartSlide or StopSlide sets it back to 0.
        if (nOffset >= nExtent)
            m_bRunTime = FALSE;
    }
    else
    {
        nOffset -= nStep;
        if (nOffset + nExtent <= 0)
            m_bRunTime = FALSE;
    }
    // The parent repaints on every tick, including the last one, which shows only the new page.
    RepaintViaParent(FALSE);
    return TRUE;
}
