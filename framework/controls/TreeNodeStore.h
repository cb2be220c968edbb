#pragma once
// The node array of a tree in display order, with what keeps its operations cheap on trees of
// thousands of nodes: the id counter, an id -> index table, and each parent's children in array
// order. It places new nodes after their parent's subtree, removes them, and computes the shape of
// the parent links (levels, a parents-first order) in one pass that is kept until the nodes change.
//
// Nothing here lays rows out or draws; the standard tree and the product's result tree build their
// own layouts on top of it.
//
// Parent links come from callers and are not trusted: a node may name itself, a node that does not
// exist, or a node with a later id. Every walk is iterative and bounded by the node count, and a
// link that closes a loop is treated as absent by the shape computation.
//
// The parent and node ids of a stored record belong to the store: changed through a record pointer
// they would no longer match the children lists.
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/controls/TreeRecords.h"

class CTreeNodeStore
{
public:
    // The shape of the parent links, one entry per node index.
    struct Shape
    {
        std::vector<int> vecParent;       // index of the parent the walks follow; -1 at a top
        std::vector<int> vecDepth;        // ancestors along those links
        std::vector<int> vecOrder;        // every index, each after its parent's
        std::vector<char> vecMissingTop;  // the chain's top names a parent id no node has
    };

    CTreeNodeStore() = default;
    CTreeNodeStore(const CTreeNodeStore&) = delete;
    CTreeNodeStore& operator=(const CTreeNodeStore&) = delete;

    int GetCount() const { return static_cast<int>(m_vecNodes.size()); }
    BOOL IsEmpty() const { return m_vecNodes.empty(); }
    BOOL IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetCount(); }
    TreeNodeRecord& At(int nIndex) { return *m_vecNodes[static_cast<size_t>(nIndex)]; }
    const TreeNodeRecord& At(int nIndex) const { return *m_vecNodes[static_cast<size_t>(nIndex)]; }

    // Array index of the node, -1 when no node has the id.
    int FindIndex(int nId) const;
    // The record, null when no node has the id. Valid until the array changes.
    TreeNodeRecord* Find(int nId);
    // The id the next added node receives. Ids start at 1 and are never given twice.
    int GetNextId() const { return m_nNextId; }

    // Gives the record the next id and inserts it: after the last node of the parent's subtree,
    // after the parent when it has no children, at the end for a top-level node or a parent id that
    // no node has. Returns the id.
    int Add(int nParentId, TreeNodeRecord record);
    // Removes the one node at the index; its children keep their parent id. FALSE for a bad index.
    BOOL RemoveAt(int nIndex);
    // Removes every node; the id counter goes on.
    void Clear();

    // Index of the last node of the subtree below the id (its last child, that child's last
    // descendant and so on), -1 when it has no children.
    int LastDescendantIndex(int nId) const;
    int GetChildCount(int nId) const;
    BOOL HasChildren(int nId) const { return GetChildCount(nId) > 0; }
    // Id of the first node in array order with that parent, 0 when none.
    int GetFirstChild(int nId) const;
    // Ids of the nodes with that parent, in array order (empty when none).
    const std::vector<int>& GetChildren(int nId) const;
    // Id of the first node whose name equals the text (case-sensitive), 0 when none.
    int FindByName(const CString& strName) const;

    // The shape of the current nodes; computed once after every change.
    const Shape& GetShape();

private:
    void Reindex(int nFrom);
    void SetIndexOf(int nId, int nIndex);
    void ComputeShape();

    // One heap block per record: an insert moves pointers, not records, and a tree of tens of
    // thousands of nodes never needs one array of all records, which the heap would hand back to
    // the system at every growth and the next nodes would fault in afresh, page by page.
    std::vector<std::unique_ptr<TreeNodeRecord>> m_vecNodes;
    int m_nNextId = 1;
    // Ids below the base were given before the last Clear; index of id (base + i) at entry i.
    int m_nIdBase = 1;
    std::vector<int> m_vecIndexById;
    std::unordered_map<int, std::vector<int>> m_mapChildren;  // parent id -> child ids
    Shape m_shape;
    bool m_bShapeValid = false;
};
