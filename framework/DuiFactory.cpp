/*
 * Keeps the ordered list of factory entries that turns XML tags into new controls.
 * RegisterControlFactories fills it with the framework's classes, AddControlFactory and
 * InsertControlFactory extend it, and CreateControlFromTag asks each entry in turn until one
 * builds a control. The list owns its entries: UnregisterControlFactory and
 * ReleaseControlFactories call an entry's release function when it has one and then delete it, and
 * the destructor releases whatever remains.
 */
#include "framework/DuiFactory.h"

#include <algorithm>

#include "framework/MenuItem.h"

#include "framework/controls/Area.h"
#include "framework/controls/CheckButton.h"
#include "framework/controls/DuiActiveX.h"
#include "framework/controls/Circle.h"
#include "framework/controls/DuiAnimateImage.h"
#include "framework/controls/DuiButton.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiEdit.h"
#include "framework/controls/DuiFlashCtrl.h"
#include "framework/controls/DuiFrame.h"
#include "framework/controls/DuiGridCtrl.h"
#include "framework/controls/DuiLayout.h"
#include "framework/controls/DuiListCtrl.h"
#include "framework/controls/DuiMediaPlayer.h"
#include "framework/controls/DuiNativeWnd.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/DuiPicture.h"
#include "framework/controls/DuiProgress.h"
#include "framework/controls/DuiRadioButton.h"
#include "framework/controls/DuiRichEdit.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiSlider.h"
#include "framework/controls/DuiTabCtrl.h"
#include "framework/controls/DuiText.h"
#include "framework/controls/DuiTreeCtrl.h"
#include "framework/controls/DuiWebBrowserCtrl.h"
#include "framework/controls/HideButton.h"
#include "framework/controls/ImageButton.h"
#include "framework/controls/ImageString.h"
#include "framework/controls/LinkButton.h"
#include "framework/controls/Rectangle.h"
#include "framework/controls/SelectBox.h"
#include "framework/controls/TextButton.h"

DuiFactory::~DuiFactory()
{
    // After an earlier ReleaseControlFactories the list is already empty, so nothing is freed
    // twice.
    ReleaseControlFactories();
}

void DuiFactory::RegisterControlFactories()
{
    // Table order. The product's rows are not the framework's to know: the application inserts them
    // at their places (three of them before "circle") once the framework stands.
    AddControlFactory(NewControlFactoryEntry<CDuiPanel>());
    AddControlFactory(NewControlFactoryEntry<CDuiLayout>());
    AddControlFactory(NewControlFactoryEntry<CDuiNativeWnd>());
    AddControlFactory(NewControlFactoryEntry<CDuiButton>());
    AddControlFactory(NewControlFactoryEntry<CImageButton>());
    AddControlFactory(NewControlFactoryEntry<CCheckButton>());
    AddControlFactory(NewControlFactoryEntry<CDuiRadioButton>());
    AddControlFactory(NewControlFactoryEntry<CHideButton>());
    AddControlFactory(NewControlFactoryEntry<CLinkButton>());
    AddControlFactory(NewControlFactoryEntry<CTextButton>());
    AddControlFactory(NewControlFactoryEntry<CDuiListCtrl>());
    AddControlFactory(NewControlFactoryEntry<CDuiGridCtrl>());
    AddControlFactory(NewControlFactoryEntry<CDuiTreeCtrl>());
    AddControlFactory(NewControlFactoryEntry<CArea>());
    AddControlFactory(NewControlFactoryEntry<CDuiFrame>());
    AddControlFactory(NewControlFactoryEntry<CImageString>());
    AddControlFactory(NewControlFactoryEntry<CRectangle>());
    AddControlFactory(NewControlFactoryEntry<CDuiAnimateImage>());
    AddControlFactory(NewControlFactoryEntry<CDuiScrollVertical>());
    AddControlFactory(NewControlFactoryEntry<CDuiScrollHorizontal>());
    AddControlFactory(NewControlFactoryEntry<CSelectBox>());
    AddControlFactory(NewControlFactoryEntry<CDuiPicture>());
    AddControlFactory(NewControlFactoryEntry<CDuiProgress>());
    AddControlFactory(NewControlFactoryEntry<CDuiSlider>());
    AddControlFactory(NewControlFactoryEntry<CDuiTabCtrl>());
    AddControlFactory(NewControlFactoryEntry<CDuiText>());
    AddControlFactory(NewControlFactoryEntry<CMenuItem>());
    AddControlFactory(NewControlFactoryEntry<CDuiEdit>());
    AddControlFactory(NewControlFactoryEntry<CDuiRichEdit>());
    AddControlFactory(NewControlFactoryEntry<CDuiComboBox>());
    AddControlFactory(NewControlFactoryEntry<CDuiActiveX>());
    AddControlFactory(NewControlFactoryEntry<CDuiWebBrowserCtrl>());
    AddControlFactory(NewControlFactoryEntry<CDuiFlashCtrl>());
    AddControlFactory(NewControlFactoryEntry<CDuiMediaPlayer>());
    AddControlFactory(NewControlFactoryEntry<CCircle>());
}

void DuiFactory::AddControlFactory(ControlFactoryEntry* pEntry)
{
    // A null pointer or one already in the list leaves the list unchanged; the entry is not
    // stored.
    if (!pEntry || std::find(m_vecControlFactory.begin(), m_vecControlFactory.end(), pEntry) != m_vecControlFactory.end())
        return;
    m_vecControlFactory.push_back(pEntry);
}

void DuiFactory::InsertControlFactory(ControlFactoryEntry* pEntry, LPCWSTR lpszBeforeTag)
{
    if (!pEntry || std::find(m_vecControlFactory.begin(), m_vecControlFactory.end(), pEntry) != m_vecControlFactory.end())
        return;
    // Linear search by tag: entries without a class name function never match, and a null
    // lpszBeforeTag matches nothing, so the entry then goes to the end.
    auto itPlace = m_vecControlFactory.begin();
    for (; itPlace != m_vecControlFactory.end(); ++itPlace)
    {
        LPCWSTR lpszName = (*itPlace)->pfnGetClassName ? (*itPlace)->pfnGetClassName() : nullptr;
        if (lpszName && lpszBeforeTag && wcscmp(lpszName, lpszBeforeTag) == 0)
            break;
    }
    // When no tag matched, itPlace is end() and this insert is an append.
    m_vecControlFactory.insert(itPlace, pEntry);
}

LPCWSTR DuiFactory::GetControlFactoryTag(size_t nIndex) const
{
    // Past the end or without a class name function the answer is null, so a caller can walk
    // indexes 0 to GetControlFactoryCount() - 1 without reading past the list.
    if (nIndex >= m_vecControlFactory.size() || !m_vecControlFactory[nIndex]->pfnGetClassName)
        return nullptr;
    return m_vecControlFactory[nIndex]->pfnGetClassName();
}

CControlBase* DuiFactory::CreateControlFromTag(LPCWSTR lpszTag, HWND hWnd, CDuiObject* pParent) const
{
    for (ControlFactoryEntry* pEntry : m_vecControlFactory)
    {
        // Entries without a create function are skipped; the first non-null control ends the
        // search, so an earlier entry accepting the tag hides any later one.
        if (CControlBase* pControl = pEntry->pfnCreate ? pEntry->pfnCreate(lpszTag, hWnd, pParent) : nullptr)
            return pControl;
    }
    return nullptr;
}

BOOL DuiFactory::UnregisterControlFactory(LPCWSTR lpszTag)
{
    for (auto it = m_vecControlFactory.begin(); it != m_vecControlFactory.end(); ++it)
    {
        LPCWSTR lpszName = (*it)->pfnGetClassName ? (*it)->pfnGetClassName() : nullptr;
        if (lpszName && lpszTag && wcscmp(lpszName, lpszTag) == 0)
        {
            ControlFactoryEntry* pEntry = *it;
            // The entry leaves the list before its release function runs and it is deleted;
            // returning right away avoids touching the iterator that erase invalidated.
            m_vecControlFactory.erase(it);
            if (pEntry->pfnRelease)
                pEntry->pfnRelease();
            delete pEntry;
            return TRUE;
        }
    }
    // FALSE also for a null tag, which matches no entry.
    return FALSE;
}

void DuiFactory::ReleaseControlFactories()
{
    for (ControlFactoryEntry* pEntry : m_vecControlFactory)
    {
        if (pEntry->pfnRelease)
            pEntry->pfnRelease();
        delete pEntry;
    }
    // Clearing drops the deleted pointers, so a later call or the destructor finds an empty list.
    m_vecControlFactory.clear();
}
