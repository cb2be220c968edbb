// The layer the product's result tree builds on: a second tree class over the shared base, with its
// own level rule and class names, loads nodes and items through the shared loaders.
#include <gtest/gtest.h>

#include <cwchar>

#include "TreeFixtures.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/DuiTreeBase.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// The least a result tree needs: its class names, node elements without images, and a level in which
// a node whose parent is gone counts one step.
class ResultTreeProbe : public CDuiTreeBase
{
public:
    using CDuiTreeBase::CDuiTreeBase;
    BOOL IsClass(LPCWSTR lpszName) const override
    {
        return (lpszName && (wcscmp(lpszName, L"treectrlmorvel") == 0 || wcscmp(lpszName, L"div") == 0)) ? TRUE : FALSE;
    }
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override
    {
        if (!CDuiTreeBase::LoadXmlNode(xmlNode))
            return FALSE;
        TreeColumnRecord column;
        column.rc = CRect(0, 0, 200, 30);
        m_vecColumns.push_back(column);
        LoadNodeElements(xmlNode, 0);
        return TRUE;
    }
    int Level(int nId)
    {
        int nIndex = FindNodeIndex(nId);
        const CTreeNodeStore::Shape& shape = m_store.GetShape();
        return nIndex < 0 ? 0 : shape.vecDepth[static_cast<size_t>(nIndex)] + shape.vecMissingTop[static_cast<size_t>(nIndex)];
    }
    void Delete(int nId)
    {
        int nIndex = FindNodeIndex(nId);
        DiscardNodeControls(nIndex);
        m_store.RemoveAt(nIndex);
    }

protected:
    int LoadNodeElement(pugi::xml_node xmlNode, int nParentId) override
    {
        TreeNodeRecord record;
        record.strName = xmlNode.attribute(L"id").value();
        CString strCheck = xmlNode.attribute(L"check").value();
        record.nCheck = strCheck.IsEmpty() ? -1 : ParseDecimalInt(strCheck);
        int nId = m_store.Add(nParentId, record);
        int nColumn = 0;
        for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
            LoadItemElement(xmlItem, nId, nColumn++);
        return nId;
    }
};

}  // namespace

TEST(TreeSharedLayer, ASecondTreeClassLoadsThroughTheSharedLayer)
{
    TestDialogHost host;
    auto* pTree = new ResultTreeProbe(nullptr, &host);
    host.AddControl(pTree);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(L"<treectrlmorvel pos=\"0,0,300,200\">"
                                L"<node id=\"group\" check=\"1\"><item title=\"系统垃圾\"/>"
                                L"  <node id=\"item\"><item link=\"详情\" linkaction=\"link:x\"><text title=\"t\"/></item></node>"
                                L"</node></treectrlmorvel>"));
    ASSERT_TRUE(pTree->LoadXmlNode(doc.first_child()));

    EXPECT_TRUE(pTree->IsClass(L"treectrlmorvel"));
    EXPECT_TRUE(pTree->IsClass(L"div"));
    EXPECT_FALSE(pTree->IsClass(L"treectrl"));
    int nGroup = pTree->FindNodeByName(L"group"), nItem = pTree->FindNodeByName(L"item");
    EXPECT_EQ(1, nGroup);
    EXPECT_EQ(1, pTree->GetNodeCheck(nGroup));
    EXPECT_EQ(std::wstring(L"系统垃圾"), pTree->GetNodeItem(nGroup, 0)->strTitle.GetString());
    const TreeItemRecord* pLink = pTree->GetNodeItem(nItem, 0);
    ASSERT_NE(nullptr, pLink);
    EXPECT_EQ(std::wstring(L"详情"), pLink->strLink.GetString());
    ASSERT_EQ(1u, pLink->vecControl.size());
    EXPECT_EQ(pTree, pLink->vecControl[0]->GetParent());
    EXPECT_EQ(1, pTree->Level(nItem));

    // The product's rule: a node whose parent was deleted is at level 1.
    pTree->Delete(nGroup);
    EXPECT_EQ(1, pTree->Level(nItem));
    EXPECT_EQ(nGroup, pTree->GetNode(nItem)->nParentId);
}
