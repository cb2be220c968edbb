// Result tree: levels, hidden flags, row rectangles, the scroll range and the scroll offset.
#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/controls/Area.h"
#include "framework/controls/DuiScrollVertical.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

int CDuiTreeCtrlMorvel::RowHeightOfLevel(int nLevel) const
{
    return nLevel <= 0 ? m_nRowHeight : (nLevel == 1 ? m_nLevel1RowHeight : m_nLevel2RowHeight);
}

int CDuiTreeCtrlMorvel::CheckOffset(int nRowHeight, int nItemHeight) const
{
    if (nRowHeight < 2 * nItemHeight || m_uVAlignment == DUI_VALIGN_MIDDLE)
        return (nRowHeight - nItemHeight) / 2 + 1;
    return 3;
}

void CDuiTreeCtrlMorvel::ComputeLevelsAndHidden()
{
    const int n = m_store.GetCount();
    m_vecLevel.assign(static_cast<size_t>(n), 0);
    // Parent index of each node: -2 for a top-level node, -1 for a parent id that no node has.
    std::vector<int> vecParent(static_cast<size_t>(n), -2);
    for (int i = 0; i < n; ++i)
    {
        int nParentId = m_store.At(i).nParentId;
        if (nParentId != 0)
            vecParent[static_cast<size_t>(i)] = m_store.FindIndex(nParentId);
    }

    // Each node is settled once: walk up until a settled node, a top or a node of the walk's own
    // trail. A node below its parent has the parent's level plus one and is hidden when the parent
    // is collapsed or hidden. The nodes of a loop each reach every node of the loop: their level is
    // the loop's length and they are hidden when any of them is collapsed.
    enum : char
    {
        kNew = 0,
        kOnTrail = 1,
        kSettled = 2
    };
    std::vector<char> vecState(static_cast<size_t>(n), kNew);
    std::vector<int> vecTrailPos(static_cast<size_t>(n), 0);
    std::vector<int> trail;
    auto settleBelow = [&](int nChild, int nParent) {
        TreeNodeRecord& parent = m_store.At(nParent);
        m_vecLevel[static_cast<size_t>(nChild)] = m_vecLevel[static_cast<size_t>(nParent)] + 1;
        m_store.At(nChild).bHide = parent.bCollapse || parent.bHide;
    };
    for (int i = 0; i < n; ++i)
    {
        if (vecState[static_cast<size_t>(i)] != kNew)
            continue;
        trail.clear();
        int j = i;
        while (j >= 0 && vecState[static_cast<size_t>(j)] == kNew)
        {
            vecState[static_cast<size_t>(j)] = kOnTrail;
            vecTrailPos[static_cast<size_t>(j)] = static_cast<int>(trail.size());
            trail.push_back(j);
            j = vecParent[static_cast<size_t>(j)];
        }
        int nTail = static_cast<int>(trail.size());  // trail[0 .. nTail) are settled below their parents
        if (j >= 0 && vecState[static_cast<size_t>(j)] == kOnTrail)
        {
            int nLoopStart = vecTrailPos[static_cast<size_t>(j)];
            int nLength = nTail - nLoopStart;
            BOOL bCollapsed = FALSE;
            for (int k = nLoopStart; k < nTail; ++k)
                bCollapsed = bCollapsed || m_store.At(trail[static_cast<size_t>(k)]).bCollapse;
            for (int k = nLoopStart; k < nTail; ++k)
            {
                m_vecLevel[static_cast<size_t>(trail[static_cast<size_t>(k)])] = nLength;
                m_store.At(trail[static_cast<size_t>(k)]).bHide = bCollapsed;
            }
            nTail = nLoopStart;
        }
        else if (nTail > 0)
        {
            int nTop = trail[static_cast<size_t>(nTail - 1)];
            if (j >= 0)
            {
                settleBelow(nTop, j);
            }
            else
            {
                m_vecLevel[static_cast<size_t>(nTop)] = j == -1 ? 1 : 0;
                m_store.At(nTop).bHide = FALSE;
            }
            --nTail;
        }
        for (int k = nTail - 1; k >= 0; --k)
            settleBelow(trail[static_cast<size_t>(k)], trail[static_cast<size_t>(k + 1)]);
        for (int nNode : trail)
            vecState[static_cast<size_t>(nNode)] = kSettled;
    }
}

void CDuiTreeCtrlMorvel::LayoutNodeRow(int nIndex, int nTop)
{
    TreeNodeRecord& node = m_store.At(nIndex);
    const int nLevel = m_vecLevel[static_cast<size_t>(nIndex)];
    const int h = RowHeightOfLevel(nLevel);
    const BOOL bHasChildren = m_store.HasChildren(node.nId);
    node.rcRow = CRect(0, nTop, m_rc.Width() - m_nScrollWidth, ClampToInt(static_cast<long long>(nTop) + h));

    const long long nToggle = m_imageToggle.IsLoaded() ? m_imageToggle.sizeFrame.cx : 0;
    const long long g = nToggle * nLevel + (bHasChildren ? nToggle : 0);
    node.rcCheck.SetRectEmpty();
    if (node.nCheck != -1 && m_imageCheck.IsLoaded())
    {
        // The clickable box of a deeper row follows the indent, wherever the page draws it.
        const CSize& box = nLevel == 0 ? m_imageCheck.sizeFrame : m_imageCheckSmall.sizeFrame;
        long long nLeft = nLevel == 0 ? node.nCheckBoxPosX : g + 15LL * nLevel - 5;
        int nBoxTop = nTop + CheckOffset(h, box.cy);
        node.rcCheck = CRect(ClampToInt(nLeft), nBoxTop, ClampToInt(nLeft + box.cx), nBoxTop + box.cy);
    }
    for (TreeItemRecord& item : node.vecItems)
    {
        item.rc.top = node.rcRow.top;
        item.rc.bottom = node.rcRow.bottom;
    }
    if (nToggle > 0 && bHasChildren && !node.vecItems.empty())
        node.vecItems[0].rc.left = ClampToInt((nLevel + 1LL) * nToggle);
}

void CDuiTreeCtrlMorvel::ShiftNode(TreeNodeRecord& node, int dy)
{
    node.rcRow.OffsetRect(0, dy);
    if (!node.rcCheck.IsRectEmpty())
        node.rcCheck.OffsetRect(0, dy);
    for (TreeItemRecord& item : node.vecItems)
    {
        item.rc.top += dy;
        item.rc.bottom += dy;
    }
}

void CDuiTreeCtrlMorvel::LayoutRows()
{
    ComputeLevelsAndHidden();
    const int n = m_store.GetCount();
    // Controls of rows that a collapse hid go out of sight with them.
    for (int i = 0; i < n; ++i)
    {
        TreeNodeRecord& node = m_store.At(i);
        if (!node.bHide)
            continue;
        for (TreeItemRecord& item : node.vecItems)
        {
            for (CControlBase* pControl : item.vecControl)
                ShowCellControl(pControl, FALSE);
        }
    }

    m_vecRows.clear();
    m_vecRowTop.clear();
    m_vecRowOfIndex.assign(static_cast<size_t>(n), -1);
    long long y = 0;
    for (int i = 0; i < n; ++i)
    {
        if (m_store.At(i).bHide)
            continue;
        m_vecRowOfIndex[static_cast<size_t>(i)] = static_cast<int>(m_vecRows.size());
        m_vecRows.push_back(i);
        m_vecRowTop.push_back(ClampToInt(y));
        LayoutNodeRow(i, ClampToInt(y));
        y += RowHeightOfLevel(m_vecLevel[static_cast<size_t>(i)]);
    }
    m_nTotalHeight = ClampToInt(y);
    m_nVisibleRowCount = static_cast<int>(m_vecRows.size());
    UpdateScrollRange();
    RequestRepaint();
}

BOOL CDuiTreeCtrlMorvel::LayoutInsertedNode(int nIndex)
{
    TreeNodeRecord& node = m_store.At(nIndex);
    const int nParentIndex = node.nParentId != 0 ? m_store.FindIndex(node.nParentId) : -1;
    // The parent lies before the new node, so its entries have not moved.
    int nLevel = 0;
    node.bHide = FALSE;
    if (node.nParentId != 0)
        nLevel = 1;
    if (nParentIndex >= 0)
    {
        const TreeNodeRecord& parent = m_store.At(nParentIndex);
        nLevel = m_vecLevel[static_cast<size_t>(nParentIndex)] + 1;
        node.bHide = parent.bCollapse || parent.bHide;
    }
    m_vecLevel.insert(m_vecLevel.begin() + nIndex, nLevel);
    m_vecRowOfIndex.insert(m_vecRowOfIndex.begin() + nIndex, -1);
    const size_t r = static_cast<size_t>(RowAtOrAfterIndex(nIndex));
    for (size_t k = r; k < m_vecRows.size(); ++k)
        ++m_vecRows[k];
    if (!node.bHide)
    {
        const int h = RowHeightOfLevel(nLevel);
        const int nTop = r < m_vecRowTop.size() ? m_vecRowTop[r] : m_nTotalHeight;
        m_vecRows.insert(m_vecRows.begin() + static_cast<long long>(r), nIndex);
        m_vecRowTop.insert(m_vecRowTop.begin() + static_cast<long long>(r), nTop);
        for (size_t k = r + 1; k < m_vecRows.size(); ++k)
        {
            m_vecRowTop[k] = ClampToInt(static_cast<long long>(m_vecRowTop[k]) + h);
            ShiftNode(m_store.At(m_vecRows[k]), h);
            m_vecRowOfIndex[static_cast<size_t>(m_vecRows[k])] = static_cast<int>(k);
        }
        m_vecRowOfIndex[static_cast<size_t>(nIndex)] = static_cast<int>(r);
        LayoutNodeRow(nIndex, nTop);
        m_nTotalHeight = ClampToInt(static_cast<long long>(m_nTotalHeight) + h);
    }
    m_nVisibleRowCount = static_cast<int>(m_vecRows.size());
    // Row indexes from the new one on name other nodes now (the hover row among them).
    BOOL bShows = NodeRowMayShow(nIndex) || nIndex <= m_nHoverRow;
    // A parent that gained its first child indents its first cell and its check box, and shows
    // its toggle.
    if (nParentIndex >= 0 && m_store.GetChildCount(m_store.At(nIndex).nParentId) == 1)
    {
        int nParentRow = m_vecRowOfIndex[static_cast<size_t>(nParentIndex)];
        if (nParentRow >= 0)
            LayoutNodeRow(nParentIndex, m_vecRowTop[static_cast<size_t>(nParentRow)]);
        bShows = bShows || NodeRowMayShow(nParentIndex);
    }
    UpdateScrollRange();
    return bShows;
}

void CDuiTreeCtrlMorvel::UpdateScrollRange()
{
    CDuiScrollVertical* pBar = GetVScrollBar();
    pBar->DoSetVisible(m_rc.Height() < m_nTotalHeight);
    if (pBar->GetScrollMaxRange() != m_nTotalHeight)
        pBar->SetScrollMaxRange(m_nTotalHeight);
    // Fewer rows than before (a delete, a collapse, a clear) must not leave the position past them.
    int nPos = pBar->GetScrollCurrentPos();
    int nClamped = std::max(0, std::min(nPos, std::max(m_nTotalHeight, 0)));
    if (nClamped != nPos)
        pBar->SetScrollCurrentPos(nClamped);
}

int CDuiTreeCtrlMorvel::RowAtOrAfterIndex(int nIndex) const
{
    return static_cast<int>(std::lower_bound(m_vecRows.begin(), m_vecRows.end(), nIndex) - m_vecRows.begin());
}

int CDuiTreeCtrlMorvel::RowAtContentY(long long y) const
{
    if (m_vecRows.empty() || y < 0 || y >= m_nTotalHeight)
        return -1;
    auto it = std::upper_bound(m_vecRowTop.begin(), m_vecRowTop.end(), y);
    return static_cast<int>(it - m_vecRowTop.begin()) - 1;
}

int CDuiTreeCtrlMorvel::SumVisibleHeights(int nFrom, int nTo) const
{
    nFrom = std::max(nFrom, 0);
    nTo = std::min(nTo, m_store.GetCount() - 1);
    if (nFrom > nTo)
        return 0;
    auto topOf = [this](int r) {
        return static_cast<size_t>(r) < m_vecRowTop.size() ? m_vecRowTop[static_cast<size_t>(r)] : m_nTotalHeight;
    };
    return topOf(RowAtOrAfterIndex(nTo + 1)) - topOf(RowAtOrAfterIndex(nFrom));
}

int CDuiTreeCtrlMorvel::RowsHeight(int nFrom, int nLast, BOOL bByIndex) const
{
    nFrom = std::max(nFrom, 0);
    if (bByIndex)
    {
        nLast = std::min(nLast, m_store.GetCount() - 1);
        long long nSum = 0;
        for (int i = nFrom; i <= nLast && static_cast<size_t>(i) < m_vecLevel.size(); ++i)
            nSum += RowHeightOfLevel(m_vecLevel[static_cast<size_t>(i)]);
        return ClampToInt(nSum);
    }
    nLast = std::min(nLast, static_cast<int>(m_vecRows.size()) - 1);
    if (nFrom > nLast)
        return 0;
    int nEnd = static_cast<size_t>(nLast + 1) < m_vecRowTop.size() ? m_vecRowTop[static_cast<size_t>(nLast + 1)]
                                                                   : m_nTotalHeight;
    return nEnd - m_vecRowTop[static_cast<size_t>(nFrom)];
}

void CDuiTreeCtrlMorvel::ExpandAncestors(int nIndex)
{
    // Parent links may loop: the walk takes at most one step per node.
    int nSteps = m_store.GetCount();
    int nParentId = m_store.At(nIndex).nParentId;
    while (nParentId != 0 && nSteps-- > 0)
    {
        int nParent = m_store.FindIndex(nParentId);
        if (nParent < 0)
            break;
        TreeNodeRecord& parent = m_store.At(nParent);
        parent.bCollapse = FALSE;
        nParentId = parent.nParentId;
    }
}

void CDuiTreeCtrlMorvel::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    GetVScrollBar()->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    m_pArea->SetRect(CRect(rc.left, rc.top, rc.right - m_nScrollWidth, rc.bottom));
    LayoutRows();
}

// ---- scrolling ------------------------------------------------------------------------------------------

int CDuiTreeCtrlMorvel::ComputeScrollOffset()
{
    CDuiScrollVertical* pBar = GetVScrollBar();
    const int nMax = pBar->GetScrollMaxRange();
    const int nPos = pBar->GetScrollCurrentPos();
    // Products of a position and a span of 10,000 rows pass int32: 64 bits throughout. A span of 0
    // or less (every row fits) scrolls nothing.
    const long long nSpan = static_cast<long long>(m_nTotalHeight) - m_rc.Height();
    long long nClamped = std::max(0, std::min(nPos, std::max(nMax, 0)));
    long long nOffset = 0;
    if (m_bScrollSync)
    {
        m_bScrollSync = FALSE;
        nOffset = std::max<long long>(0, std::min<long long>(m_nScrollOffset, std::max<long long>(nSpan, 0)));
        nClamped = (nSpan > 0 && nMax > 0) ? std::min<long long>(nMax, nOffset * nMax / nSpan) : 0;
    }
    else if (nMax >= 1)
    {
        nOffset = static_cast<long long>(std::trunc(static_cast<double>(nSpan) * static_cast<double>(nClamped) / nMax));
    }
    if (nOffset < 0)
    {
        nOffset = 0;
        nClamped = 0;
    }
    if (nClamped != nPos)
        pBar->SetScrollCurrentPos(static_cast<int>(nClamped));
    return ClampToInt(nOffset);
}

CDuiTreeCtrlMorvel::PaintFrame CDuiTreeCtrlMorvel::ComputePaintFrame()
{
    PaintFrame frame;
    frame.nWidth = m_rc.Width() - m_nScrollWidth;
    m_nScrollOffset = ComputeScrollOffset();
    // The first visible row is the first whose bottom reaches the offset.
    int nFirst = 0;
    if (!m_vecRowTop.empty())
    {
        auto it = std::lower_bound(m_vecRowTop.begin() + 1, m_vecRowTop.end(), m_nScrollOffset);
        nFirst = static_cast<int>(it - m_vecRowTop.begin()) - 1;
        frame.nTopCut = std::max(0, m_nScrollOffset - m_vecRowTop[static_cast<size_t>(nFirst)]);
    }
    m_nFirstViewRow = nFirst;
    frame.nFirstRow = nFirst;
    // Tall enough for any first row scrolled partly away, so the bitmap keeps its size while the
    // tree scrolls.
    int nTallest = std::max(m_nRowHeight, std::max(m_nLevel1RowHeight, m_nLevel2RowHeight));
    frame.nCacheHeight = ClampToInt(static_cast<long long>(std::max(m_rc.Height(), 0)) + nTallest);
    return frame;
}
