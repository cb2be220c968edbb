// Mouse, keys and tool tips of the tab strip. The pages are children and get their input through
// the framework's child dispatch; only the strip is handled here.
#include "framework/controls/DuiTabCtrlBase.h"

#include "framework/DuiActionServices.h"
#include "framework/controls/DuiPanel.h"

BOOL CDuiTabCtrlBase::IsPointInTabButton(const TabItemRecord& item, CPoint point) const
{
    CRect rc = item.buttonRect;
    rc.OffsetRect(m_rc.left, m_rc.top);
    return rc.PtInRect(point) ? TRUE : FALSE;
}

BOOL CDuiTabCtrlBase::CanRespond(UINT, CPoint point)
{
    CRect rcBand = m_rc;
    if (m_tabType == enTabVertical)
        rcBand.right = m_rc.left + m_tabWidth;
    else
        rcBand.bottom = m_rc.top + m_tabHeight;
    if (!rcBand.PtInRect(point))
        return TRUE;
    // The empty part of the strip drags the window.
    for (const TabItemRecord& item : m_tabs)
    {
        if (item.visible && item.rect.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

void CDuiTabCtrlBase::HandleTabTooltip(int nItem)
{
    const TabItemRecord& item = m_tabs[nItem];
    if (item.textClipped)
    {
        ShowTabTooltip(nItem, item.text);
        return;
    }
    CString strTip = item.page ? item.page->GetTooltip() : CString();
    if (!strTip.IsEmpty())
        ShowTabTooltip(nItem, strTip);
    else
        ClearTabTooltip();
}

void CDuiTabCtrlBase::ShowTabTooltip(int nItem, const CString& strTooltip)
{
    if (nItem == m_tooltipTab || !IsValidTab(nItem))
        return;
    const TabItemRecord& item = m_tabs[nItem];
    BOOL bPageTip = item.page && !item.page->GetTooltip().IsEmpty();
    if (item.textClipped || bPageTip)
        ShowTooltip(this, strTooltip, item.rect, FALSE, m_nTipWidth);
    else
        ClearTooltip();
    m_tooltipTab = nItem;
}

void CDuiTabCtrlBase::ClearTabTooltip()
{
    if (!FindHostDialog(TRUE))
        return;
    ClearTooltip();
    m_tooltipTab = -1;
}

BOOL CDuiTabCtrlBase::OnMouseMove(UINT, CPoint point)
{
    int nOldHover = m_hoverTab;
    BOOL bButtonChanged = FALSE;
    if (!m_rc.PtInRect(point))
    {
        m_hoverTab = -1;
        m_tooltipTab = -1;
    }
    else
    {
        if (IsValidTab(m_hoverTab))
        {
            if (m_tabs[m_hoverTab].rect.PtInRect(point))
            {
                // Still on the hot tab: its tool tip shows now, once; nothing repaints.
                if (m_tabTip != 0)
                    HandleTabTooltip(m_hoverTab);
                return FALSE;
            }
            m_hoverTab = -1;
        }
        if (IsValidTab(m_currentTab) && m_tabs[m_currentTab].rect.PtInRect(point))
        {
            // The current tab is never hot.
            m_hoverTab = -1;
            if (m_tabTip != 0)
                HandleTabTooltip(m_currentTab);
        }
        else
        {
            for (int i = 0; i < GetTabCount(); ++i)
            {
                if (m_tabs[i].rect.PtInRect(point))
                {
                    m_hoverTab = i;
                    break;
                }
            }
        }
        if (m_buttonImage)
        {
            for (TabItemRecord& item : m_tabs)
            {
                int nState = IsPointInTabButton(item, point) ? 1 : 0;
                if (nState != item.buttonState)
                {
                    item.buttonState = nState;
                    bButtonChanged = TRUE;
                }
            }
        }
    }
    if (m_hoverTab == nOldHover && !bButtonChanged)
        return FALSE;
    // The hot look comes from the cached state copies.
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CDuiTabCtrlBase::OnLButtonDown(UINT, CPoint point)
{
    if (m_buttonImage && m_rc.PtInRect(point))
    {
        for (int i = 0; i < GetTabCount(); ++i)
        {
            if (IsPointInTabButton(m_tabs[i], point))
            {
                m_tabs[i].buttonState = 2;
                RepaintViaParent(FALSE);
                SendToParent(MSG_TAB_BUTTON, i, 0);
                return TRUE;
            }
        }
    }
    // Only the tab the mouse made hot can be clicked; the current tab is never hot.
    int nItem = m_hoverTab;
    if (!IsValidTab(nItem) || !m_tabs[nItem].rect.PtInRect(point) || nItem == m_currentTab)
        return FALSE;
    const TabItemRecord& item = m_tabs[nItem];
    if (!item.action.IsEmpty())
    {
        if (IDuiActionServices* pServices = GetDuiActionServices())
            pServices->QueueActionTask(GetID(), MSG_BUTTON_UP, nItem, 0, GetName(), item.action, m_pParent);
    }
    if (item.outlink)
    {
        m_hoverTab = -1;
        SendToParent(MSG_BUTTON_DOWN, nItem, 0);
    }
    else
    {
        m_hoverTab = -1;
        // The tool tip goes; tooltipTab keeps its value, so the same tab's tip is not shown again.
        ClearTooltip();
        ActivateTab(nItem);
    }
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CDuiTabCtrlBase::OnLButtonUp(UINT, CPoint)
{
    return FALSE;
}

BOOL CDuiTabCtrlBase::OnScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    if (!IsValidTab(m_currentTab))
        return FALSE;
    const TabItemRecord& item = m_tabs[m_currentTab];
    if (!item.page || !item.rect.PtInRect(point) || !item.page->GetVisible())
        return FALSE;
    // The point lies on the tab, outside the page, where the page's own dispatch would find no child:
    // the page itself scrolls.
    if (item.page->DispatchScroll(bVertical, nFlags, point))
        return TRUE;
    return item.page->OnScroll(bVertical, nFlags, point);
}

BOOL CDuiTabCtrlBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsValidTab(m_currentTab) || !m_tabs[m_currentTab].page)
        return FALSE;
    return m_tabs[m_currentTab].page->DispatchKeyDown(nChar, nRepCnt, nFlags);
}
