/*
 * Keeps the nodes as owned pointers in display order, with an id-to-index table offset by the id
 * base and a map from each parent id to its children's ids. Add and RemoveAt edit the array,
 * reindex every node after the change point and mark the cached shape stale. GetShape recomputes
 * the shape only then, in one walk over the parent links that settles each node once.
 */
#include "framework/controls/TreeNodeStore.h"

#include <algorithm>
#include <utility>

namespace {

const std::vector<int> kNoChildren;

}  // namespace

int CTreeNodeStore::FindIndex(int nId) const
{
    // Computed in 64 bits so a small id cannot overflow; after a Clear at next id 11, id 5 gives
    // slot -6 and so -1.
    long long nSlot = static_cast<long long>(nId) - m_nIdBase;
    if (nSlot < 0 || nSlot >= static_cast<long long>(m_vecIndexById.size()))
        return -1;
    return m_vecIndexById[static_cast<size_t>(nSlot)];
}

TreeNodeRecord* CTreeNodeStore::Find(int nId)
{
    int nIndex = FindIndex(nId);
    return nIndex >= 0 ? m_vecNodes[static_cast<size_t>(nIndex)].get() : nullptr;
}

void CTreeNodeStore::SetIndexOf(int nId, int nIndex)
{
    long long nSlot = static_cast<long long>(nId) - m_nIdBase;
    if (nSlot >= 0 && nSlot < static_cast<long long>(m_vecIndexById.size()))
        m_vecIndexById[static_cast<size_t>(nSlot)] = nIndex;
}

void CTreeNodeStore::Reindex(int nFrom)
{
    for (int i = std::max(nFrom, 0); i < GetCount(); ++i)
        SetIndexOf(m_vecNodes[static_cast<size_t>(i)]->nId, i);
}

int CTreeNodeStore::LastDescendantIndex(int nId) const
{
    int nResult = -1;
    int nCurrent = nId;
    // A chain of last children is at most as long as the array, unless the links loop.
    for (int nSteps = 0; nSteps <= GetCount(); ++nSteps)
    {
        auto it = m_mapChildren.find(nCurrent);
        if (it == m_mapChildren.end() || it->second.empty())
            break;
        int nLast = it->second.back();
        // The largest index along the chain wins, since the array order need not follow the chain
        // when children came before their parent.
        nResult = std::max(nResult, FindIndex(nLast));
        // A node listed as its own last child would otherwise repeat until the step bound.
        if (nLast == nCurrent)
            break;
        nCurrent = nLast;
    }
    return nResult;
}

int CTreeNodeStore::Add(int nParentId, TreeNodeRecord record)
{
    int nId = m_nNextId++;
    record.nId = nId;
    record.nParentId = nParentId;

    int nPos = GetCount();
    int nParentIndex = nParentId != 0 ? FindIndex(nParentId) : -1;
    // With A (id 1) at index 0 and its child B at 1, another child of 1 goes to max(1, 0) + 1 = 2,
    // right behind B; an unknown parent leaves nPos at the end.
    if (nParentIndex >= 0)
    {
        // Children that were added before their parent existed can sit in front of it; a new
        // child still goes behind the parent.
        nPos = std::max(LastDescendantIndex(nParentId), nParentIndex) + 1;
    }

    m_vecNodes.insert(m_vecNodes.begin() + nPos, std::make_unique<TreeNodeRecord>(std::move(record)));
    // Ids are handed out consecutively from the base, so the new id's slot is exactly the next
    // entry; Reindex then corrects the nodes the insert pushed down.
    m_vecIndexById.push_back(nPos);
    Reindex(nPos + 1);
    // The new node follows every existing child of its parent in the array.
    m_mapChildren[nParentId].push_back(nId);
    m_bShapeValid = false;
    return nId;
}

BOOL CTreeNodeStore::RemoveAt(int nIndex)
{
    if (!IsValidIndex(nIndex))
        return FALSE;
    // node refers into the array, so its ids are used before the erase below destroys it.
    const TreeNodeRecord& node = At(nIndex);
    auto it = m_mapChildren.find(node.nParentId);
    if (it != m_mapChildren.end())
    {
        std::vector<int>& children = it->second;
        children.erase(std::remove(children.begin(), children.end(), node.nId), children.end());
        // An empty list is dropped, so lookups find no entry rather than an empty one.
        if (children.empty())
            m_mapChildren.erase(it);
    }
    SetIndexOf(node.nId, -1);
    m_vecNodes.erase(m_vecNodes.begin() + nIndex);
    Reindex(nIndex);
    m_bShapeValid = false;
    return TRUE;
}

void CTreeNodeStore::Clear()
{
    m_vecNodes.clear();
    m_vecIndexById.clear();
    // Moving the base to the next id puts every old id below it, so FindIndex returns -1 for them
    // with no table entries.
    m_nIdBase = m_nNextId;
    m_mapChildren.clear();
    m_bShapeValid = false;
}

int CTreeNodeStore::GetChildCount(int nId) const
{
    auto it = m_mapChildren.find(nId);
    return it == m_mapChildren.end() ? 0 : static_cast<int>(it->second.size());
}

int CTreeNodeStore::GetFirstChild(int nId) const
{
    auto it = m_mapChildren.find(nId);
    return (it == m_mapChildren.end() || it->second.empty()) ? 0 : it->second.front();
}

const std::vector<int>& CTreeNodeStore::GetChildren(int nId) const
{
    auto it = m_mapChildren.find(nId);
    return it == m_mapChildren.end() ? kNoChildren : it->second;
}

int CTreeNodeStore::FindByName(const CString& strName) const
{
    for (const auto& pNode : m_vecNodes)
    {
        if (pNode->strName == strName)
            return pNode->nId;
    }
    return 0;
}

const CTreeNodeStore::Shape& CTreeNodeStore::GetShape()
{
    if (!m_bShapeValid)
        ComputeShape();
    return m_shape;
}

void CTreeNodeStore::ComputeShape()
{
    const int n = GetCount();
    Shape& shape = m_shape;
    shape.vecParent.assign(static_cast<size_t>(n), -1);
    shape.vecDepth.assign(static_cast<size_t>(n), 0);
    shape.vecMissingTop.assign(static_cast<size_t>(n), 0);
    shape.vecOrder.clear();
    shape.vecOrder.reserve(static_cast<size_t>(n));

    std::vector<char> vecMissingParent(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
    {
        int nParentId = At(i).nParentId;
        if (nParentId == 0)
            continue;
        // A non-zero parent id that no node has leaves -1 and marks the node as a top whose parent
        // is missing.
        shape.vecParent[static_cast<size_t>(i)] = FindIndex(nParentId);
        vecMissingParent[static_cast<size_t>(i)] = shape.vecParent[static_cast<size_t>(i)] < 0;
    }

    // Each node is settled once: walk up until a settled node, a top or the walk's own trail (a
    // loop, cut at the last node reached), then settle the trail from the top down.
    enum : char
    {
        kNew = 0,
        kOnTrail = 1,
        kSettled = 2
    };
    std::vector<char> vecState(static_cast<size_t>(n), kNew);
    std::vector<int> trail;
    for (int i = 0; i < n; ++i)
    {
        if (vecState[static_cast<size_t>(i)] != kNew)
            continue;
        trail.clear();
        int j = i;
        while (j >= 0 && vecState[static_cast<size_t>(j)] == kNew)
        {
            vecState[static_cast<size_t>(j)] = kOnTrail;
            trail.push_back(j);
            j = shape.vecParent[static_cast<size_t>(j)];
        }
        int nTop = trail.back();
        int nDepth = 0;
        char bMissing = vecMissingParent[static_cast<size_t>(nTop)];
        // Hanging off a settled node continues its depth and missing-top flag; for A -> B -> A
        // walked from A, B's link is cut, B becomes a top at depth 0 and A gets depth 1.
        if (j >= 0 && vecState[static_cast<size_t>(j)] == kSettled)
        {
            nDepth = shape.vecDepth[static_cast<size_t>(j)] + 1;
            bMissing = shape.vecMissingTop[static_cast<size_t>(j)];
        }
        else if (j >= 0)
        {
            shape.vecParent[static_cast<size_t>(nTop)] = -1;
            bMissing = 0;
        }
        // Settling from the top down puts each parent into vecOrder before its children.
        for (auto it = trail.rbegin(); it != trail.rend(); ++it, ++nDepth)
        {
            shape.vecDepth[static_cast<size_t>(*it)] = nDepth;
            shape.vecMissingTop[static_cast<size_t>(*it)] = bMissing;
            vecState[static_cast<size_t>(*it)] = kSettled;
            shape.vecOrder.push_back(*it);
        }
    }
    m_bShapeValid = true;
}
