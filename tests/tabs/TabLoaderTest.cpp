// Loading tabs and pages from XML: ids, names, visibility, the current tab and the shown page, the
// tab images and "show-icon-num", "tabxml" files, and the page built from the "tab" element.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TabFixtures.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/DuiTabCtrl.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"

using namespace tabs_test;

namespace {

// Wraps the tab elements in a bar element of the given tag, so that the tag name also closes the
// element. The bar's name is always "bar" and the attributes follow it, separated by a space.
std::wstring Element(const wchar_t* pszTag, const std::wstring& strAttributes, const std::wstring& strTabs)
{
    return L"<" + std::wstring(pszTag) + L" name=\"bar\" " + strAttributes + L">" + strTabs + L"</" + pszTag + L">";
}

// Joins one field of every tab with commas, in index order from 0 to GetTabCount() - 1. The result
// is empty when the bar has no tabs, so expected strings can end with "ids=" and nothing after it.
template <class F>
std::string Join(CDuiTabCtrlBase& tabs, F field)
{
    std::ostringstream os;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        os << (i ? "," : "") << field(*tabs.GetTabItem(i));
    return os.str();
}

// Folds everything the loader tables check into one line, so that a failing case prints the whole
// state at once. An example is "n=2 ids=0,1 names=a,b vis=0,1 cur=1 shown=1".
std::string Describe(CDuiTabCtrlBase& tabs)
{
    std::ostringstream os;
    os << "n=" << tabs.GetTabCount();
    os << " ids=" << Join(tabs, [](const TabItemRecord& t) { return t.id; });
    os << " names=" << Join(tabs, [](const TabItemRecord& t) { return Narrow(t.name.GetString()); });
    os << " vis=" << Join(tabs, [](const TabItemRecord& t) { return t.visible ? 1 : 0; });
    os << " cur=" << tabs.GetCurrentTab() << " shown=";
    // The list from ShownPages is joined by hand because it is a vector of ints, not tab records,
    // so Join does not apply.
    std::vector<int> shown = ShownPages(tabs);
    for (size_t i = 0; i < shown.size(); ++i)
        os << (i ? "," : "") << shown[i];
    return os.str();
}

// Builds the per-tab image line for the image table: frame width, frame count, the show-icon-num
// that was kept, and the outlink flag as 0 or 1.
std::string DescribeImages(CDuiTabCtrlBase& tabs)
{
    std::ostringstream os;
    os << "fw=" << Join(tabs, [](const TabItemRecord& t) { return t.frameWidth; });
    os << " frames=" << Join(tabs, [](const TabItemRecord& t) { return t.frameCount; });
    os << " icons=" << Join(tabs, [](const TabItemRecord& t) { return t.showIconNum; });
    os << " links=" << Join(tabs, [](const TabItemRecord& t) { return t.outlink ? 1 : 0; });
    return os.str();
}

class TabLoad : public ::testing::Test
{
protected:
    // The dynamic_cast yields null when the control made from the XML is not a CDuiTabCtrlBase, so
    // every caller asserts on the result before using it.
    CDuiTabCtrlBase* Load(const wchar_t* pszTag, const std::wstring& strAttributes, const std::wstring& strTabs)
    {
        std::wstring xml = Element(pszTag, strAttributes, strTabs);
        return dynamic_cast<CDuiTabCtrlBase*>(host.AddFromXml(xml.c_str()));
    }

    // Files written through folder are found by bare name from the tabxml, div and image
    // attributes in these tests, so each test writes its files before it loads the bar.
    ProgramFolder folder;
    mt_test::TestDialogHost host;
};

// One row of the loader table; expected is compared with Describe's output for both tags.
struct LoaderCase
{
    const char* label;
    const wchar_t* attributes;
    const wchar_t* tabs;
    const char* expected;
};

const wchar_t kPos[] = L"pos=\"0,0,400,300\"";

// Worked reading of the rows. A tab with id="" gets its index, as a tab with no id does. The
// second "a" is dropped, so the unnamed tabs take ids 1 and 2. Only active="true" selects, so "1"
// does not. For visibility, "visible" decides when it is non-empty, otherwise "show" does. So tab
// c (visible="" show="0") is hidden, while tab d (visible="true" show="0") is shown and becomes
// current.
const LoaderCase kLoaderCases[] = {
    {"id defaults to the index", L"",
     L"<tab name=\"a\"/><tab name=\"b\" id=\"7\"/><tab name=\"c\" id=\"\"/>",
     "n=3 ids=0,7,2 names=a,b,c vis=1,1,1 cur=0 shown=0"},
    {"a repeated name skips tab and page, empty names do not", L"",
     L"<tab name=\"a\"/><tab name=\"a\"/><tab/><tab/>", "n=3 ids=0,1,2 names=a,, vis=1,1,1 cur=0 shown=0"},
    {"active only when exactly true", L"",
     L"<tab name=\"a\"/><tab name=\"b\" active=\"1\"/><tab name=\"c\" active=\"true\"/>",
     "n=3 ids=0,1,2 names=a,b,c vis=1,1,1 cur=2 shown=2"},
    {"visible, else show; hidden tabs hand the selection on", L"",
     L"<tab name=\"a\" visible=\"0\"/><tab name=\"b\" show=\"false\"/><tab name=\"c\" visible=\"\" show=\"0\"/>"
     L"<tab name=\"d\" visible=\"true\" show=\"0\"/>",
     "n=4 ids=0,1,2,3 names=a,b,c,d vis=0,0,0,1 cur=3 shown=3"},
    {"hidden first tab without pos", L"", L"<tab name=\"a\" visible=\"false\"/><tab name=\"b\"/>",
     "n=2 ids=0,1 names=a,b vis=0,1 cur=1 shown=1"},
    {"hidden first tab with pos: nothing current", kPos, L"<tab name=\"a\" visible=\"false\"/><tab name=\"b\"/>",
     "n=2 ids=0,1 names=a,b vis=0,1 cur=-1 shown="},
    {"pos without active: nothing current", kPos, L"<tab name=\"a\"/><tab name=\"b\"/>",
     "n=2 ids=0,1 names=a,b vis=1,1 cur=-1 shown="},
    {"pos with active", kPos, L"<tab name=\"a\"/><tab name=\"b\" active=\"true\"/>",
     "n=2 ids=0,1 names=a,b vis=1,1 cur=1 shown=1"},
    {"tabxml tabs advance the index", L"", L"<tab tabxml=\"more.xml\" name=\"ignored\"/><tab name=\"z\"/>",
     "n=3 ids=0,1,2 names=x,y,z vis=1,1,1 cur=0 shown=0"},
    // Its layout ran with no tab yet, as "pos" does.
    {"a missing tabxml file adds nothing", L"", L"<tab tabxml=\"absent.xml\"/><tab name=\"z\"/>",
     "n=1 ids=0 names=z vis=1 cur=-1 shown="},
};

// Each loader row runs once per tag through Combine, which gives twenty tests from ten rows.
class TabLoaderTable : public TabLoad, public ::testing::WithParamInterface<std::tuple<LoaderCase, const wchar_t*>>
{
};

TEST_P(TabLoaderTable, CountIdsNamesVisibilityCurrentAndShownPage)
{
    const LoaderCase& c = std::get<0>(GetParam());
    const wchar_t* pszTag = std::get<1>(GetParam());
    // more.xml is written with the tag under test as its root, because a bar reads only its own
    // root from a tabxml file. Its two tabs x and y replace the referencing tab, and its own name
    // "ignored" is never used.
    std::wstring strMore = L"<" + std::wstring(pszTag) + L"><tab name=\"x\"/><tab name=\"y\"/></" + pszTag + L">";
    folder.WriteText(L"more.xml", strMore);
    CDuiTabCtrlBase* pTabs = Load(pszTag, c.attributes, c.tabs);
    ASSERT_NE(nullptr, pTabs);
    EXPECT_EQ(c.expected, Describe(*pTabs)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(BothTags, TabLoaderTable,
                         ::testing::Combine(::testing::ValuesIn(kLoaderCases),
                                            ::testing::Values(L"tabctrl", L"tabctrlmorvel")));

// standard and product hold the DescribeImages output expected from each tag for the same tab
// markup.
struct ImageCase
{
    const char* label;
    const wchar_t* tab;
    const char* standard;  // "tabctrl"
    const char* product;   // "tabctrlmorvel"
};

// The numbers show a file image of 120 pixels split into frames. The default of 3 frames gives 40,
// img-count 2 gives 60, and 0 becomes 1 frame of 120. Without an image the frame width is 0 and
// the count stays 3. Only the product tag keeps show-icon-num, and only for a file image.
const ImageCase kImageCases[] = {
    {"file image of three frames", L"<tab image=\"tab3.png\" show-icon-num=\"3\"/>",
     "fw=40 frames=3 icons=0 links=0", "fw=40 frames=3 icons=3 links=0"},
    {"img-count 2", L"<tab image=\"tab3.png\" img-count=\"2\"/>", "fw=60 frames=2 icons=0 links=0",
     "fw=60 frames=2 icons=0 links=0"},
    {"img-count -1 reads as 3", L"<tab image=\"tab3.png\" img-count=\"-1\"/>", "fw=40 frames=3 icons=0 links=0",
     "fw=40 frames=3 icons=0 links=0"},
    {"img-count 0 reads as 1, no division by zero", L"<tab image=\"tab3.png\" img-count=\"0\"/>",
     "fw=120 frames=1 icons=0 links=0", "fw=120 frames=1 icons=0 links=0"},
    {"no image keeps no show-icon-num", L"<tab show-icon-num=\"3\"/>", "fw=0 frames=3 icons=0 links=0",
     "fw=0 frames=3 icons=0 links=0"},
    {"image index keeps no show-icon-num", L"<tab img-index=\"1\" show-icon-num=\"3\"/>",
     "fw=40 frames=1 icons=0 links=0", "fw=40 frames=1 icons=0 links=0"},
    {"PNG resource keeps no show-icon-num", L"<tab image=\"301\" show-icon-num=\"3\"/>",
     "fw=40 frames=3 icons=0 links=0", "fw=40 frames=3 icons=0 links=0"},
    {"a resource id is looked up as PNG only", L"<tab image=\"320\"/>", "fw=0 frames=3 icons=0 links=0",
     "fw=0 frames=3 icons=0 links=0"},
    {"a file that does not load", L"<tab image=\"absent.png\"/>", "fw=0 frames=3 icons=0 links=0",
     "fw=0 frames=3 icons=0 links=0"},
    {"outlink 1 and true; yes is no link",
     L"<tab outlink=\"1\"/><tab outlink=\"true\"/><tab outlink=\"yes\"/>",
     "fw=0,0,0 frames=3,3,3 icons=0,0,0 links=1,1,0", "fw=0,0,0 frames=3,3,3 icons=0,0,0 links=1,1,0"},
};

class TabImageTable : public TabLoad, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(TabImageTable, FrameSizesShowIconNumAndLinks)
{
    const ImageCase& c = GetParam();
    // The control's own strip (three frames of 40) serves "img-index" tabs.
    CDuiTabCtrlBase* pStandard = Load(L"tabctrl", L"image=\"strip.png\"", c.tab);
    CDuiTabCtrlBase* pProduct = Load(L"tabctrlmorvel", L"image=\"strip.png\"", c.tab);
    // Both bars are loaded in the same host before either is checked, so a null from either tag
    // fails the case before DescribeImages dereferences it.
    ASSERT_TRUE(pStandard && pProduct);
    EXPECT_EQ(c.standard, DescribeImages(*pStandard)) << c.label;
    EXPECT_EQ(c.product, DescribeImages(*pProduct)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabImageTable, ::testing::ValuesIn(kImageCases));

// Each tag reads only tabxml files whose root is its own tag. A file with the other root adds no
// tab, so the counts are 0, 0 and 1.
TEST_F(TabLoad, EachTagTakesOnlyItsOwnRootFromATabXmlFile)
{
    folder.WriteText(L"std.xml", L"<tabctrl><tab name=\"x\"/></tabctrl>");
    folder.WriteText(L"product.xml", L"<tabctrlmorvel><tab name=\"x\"/></tabctrlmorvel>");
    CDuiTabCtrlBase* pProductWithStd = Load(L"tabctrlmorvel", L"", L"<tab tabxml=\"std.xml\"/>");
    CDuiTabCtrlBase* pStdWithProduct = Load(L"tabctrl", L"", L"<tab tabxml=\"product.xml\"/>");
    CDuiTabCtrlBase* pProduct = Load(L"tabctrlmorvel", L"", L"<tab tabxml=\"product.xml\"/>");
    ASSERT_TRUE(pProductWithStd && pStdWithProduct && pProduct);
    EXPECT_EQ(0, pProductWithStd->GetTabCount());
    EXPECT_EQ(0, pStdWithProduct->GetTabCount());
    EXPECT_EQ(1, pProduct->GetTabCount());
}

// Every file adds one plain tab before naming the next file. The self-reference and the two-file
// ring therefore both grow by one tab per level until the depth limit stops them.
TEST_F(TabLoad, ATabXmlFileNamingItselfStopsAtTheDepthLimit)
{
    folder.WriteText(L"self.xml", L"<tabctrl><tab/><tab tabxml=\"self.xml\"/></tabctrl>");
    folder.WriteText(L"ring1.xml", L"<tabctrl><tab/><tab tabxml=\"ring2.xml\"/></tabctrl>");
    folder.WriteText(L"ring2.xml", L"<tabctrl><tab/><tab tabxml=\"ring1.xml\"/></tabctrl>");
    CDuiTabCtrlBase* pSelf = Load(L"tabctrl", L"", L"<tab tabxml=\"self.xml\"/>");
    CDuiTabCtrlBase* pRing = Load(L"tabctrl", L"", L"<tab tabxml=\"ring1.xml\"/>");
    ASSERT_TRUE(pSelf && pRing);
    // One tab per nesting level that was allowed to load.
    EXPECT_EQ(CDuiTabCtrlBase::kMaxTabXmlDepth, pSelf->GetTabCount());
    EXPECT_EQ(CDuiTabCtrlBase::kMaxTabXmlDepth, pRing->GetTabCount());
}

// The tab's title becomes the item text, while its name and tip go to the page. The page rectangle
// (0,30,400,300) comes from pos="0,30,-0,-0" inside the 400 x 300 bar. The page holds controls
// from both the div file and the tab element's children.
TEST_F(TabLoad, ThePageLoadsItsDivFileThenTheTabElement)
{
    folder.WriteText(L"page.xml", L"<div><rect name=\"from.file\" pos=\"0,0,10,10\"/></div>");
    CDuiTabCtrlBase* pTabs =
        Load(L"tabctrl", kPos,
             L"<tab name=\"p\" title=\"Caption\" tip=\"Page tip\" div=\"page.xml\" scroll=\"1\" active=\"true\" "
             L"pos=\"0,30,-0,-0\"><rect name=\"from.tab\" pos=\"0,0,10,10\"/></tab>");
    ASSERT_NE(nullptr, pTabs);
    TabItemRecord* pItem = pTabs->GetTabItem(0);
    ASSERT_NE(nullptr, pItem->page);
    CDuiPanel* pPage = pItem->page;
    EXPECT_EQ(L"Caption", std::wstring(pItem->text.GetString()));
    EXPECT_EQ(L"p", std::wstring(pPage->GetName().GetString()));
    EXPECT_EQ(L"Page tip", std::wstring(pPage->GetTooltip().GetString()));
    EXPECT_EQ(CRect(0, 30, 400, 300), pPage->GetRect());
    EXPECT_NE(nullptr, pPage->FindControl(L"from.file"));
    EXPECT_NE(nullptr, pPage->FindControl(L"from.tab"));
    EXPECT_EQ(pTabs, pPage->GetParent());
}

// The page's file is read before the "tab" element gives the page its place; its controls, a
// nested bar and that bar's own page included, end up placed against the page, not against the empty
// rectangle the page had while its file was read.
class TabPageFileLayout : public TabLoad, public ::testing::WithParamInterface<const wchar_t*>
{
};

// Trace with the page at (100,30,400,300). "fill" is 10 in from each edge, giving
// (110,40,390,290). "corner" covers the last 20 on each axis, giving (380,280,400,300). The nested
// bar "sub" starts 100 down at y 130, its page another 20 down at y 150, and "inner.rect" is inset
// 5, giving (105,155,395,295).
TEST_P(TabPageFileLayout, ControlsFromThePageFileArePlacedInThePage)
{
    folder.WriteText(L"inner.xml", L"<div><rect name=\"inner.rect\" pos=\"5,5,-5,-5\"/></div>");
    folder.WriteText(L"page.xml", L"<div><rect name=\"fill\" pos=\"10,10,-10,-10\"/>"
                                  L"<rect name=\"corner\" pos=\"-20,-20,-0,-0\"/>"
                                  L"<tabctrl name=\"sub\" pos=\"0,100,-0,-0\">"
                                  L"<tab name=\"subpage\" div=\"inner.xml\" pos=\"0,20,-0,-0\"/></tabctrl></div>");
    std::wstring strTab = L"<tab name=\"p\" div=\"page.xml\" pos=\"100,30,-0,-0\"/>";
    CDuiTabCtrlBase* pTabs = Load(GetParam(), kPos, strTab);
    ASSERT_NE(nullptr, pTabs);
    struct Expected
    {
        const wchar_t* name;
        CRect rect;
    };
    const Expected kExpected[] = {
        {L"p", CRect(100, 30, 400, 300)},
        {L"fill", CRect(110, 40, 390, 290)},
        {L"corner", CRect(380, 280, 400, 300)},
        {L"sub", CRect(100, 130, 400, 300)},
        {L"subpage", CRect(100, 150, 400, 300)},
        {L"inner.rect", CRect(105, 155, 395, 295)},
    };
    for (const Expected& e : kExpected)
    {
        // FindControl on the outer bar reaches controls inside its page and inside the nested
        // bar's page.
        CControlBase* pControl = pTabs->FindControl(e.name);
        ASSERT_NE(nullptr, pControl) << Narrow(e.name);
        EXPECT_EQ(e.rect, pControl->GetRect()) << Narrow(e.name);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTags, TabPageFileLayout, ::testing::Values(L"tabctrl", L"tabctrlmorvel"));

// The product bar answers IsClass and GetClassName only with its own tag and is not a CDuiTabCtrl,
// so code that tests for either type tells the two apart.
TEST_F(TabLoad, ProductBarAnswersOnlyItsOwnTag)
{
    CDuiTabCtrlBase* pProduct = Load(L"tabctrlmorvel", L"", L"");
    CDuiTabCtrlBase* pStandard = Load(L"tabctrl", L"", L"");
    ASSERT_TRUE(pProduct && pStandard);
    EXPECT_TRUE(pProduct->IsClass(L"tabctrlmorvel"));
    EXPECT_FALSE(pProduct->IsClass(L"tabctrl"));
    EXPECT_TRUE(pStandard->IsClass(L"tabctrl"));
    EXPECT_FALSE(pStandard->IsClass(L"tabctrlmorvel"));
    EXPECT_EQ(std::wstring(L"tabctrlmorvel"), pProduct->GetClassName());
    EXPECT_EQ(nullptr, dynamic_cast<CDuiTabCtrl*>(pProduct));
}

// Hiding the panel hides the standard bar and leaves it with no shown page. The product bar stays
// visible with page 0 still shown.
TEST_F(TabLoad, APanelPassesItsVisibilityToTheStandardControlOnly)
{
    CControlBase* pPanel = host.AddFromXml(
        L"<div pos=\"0,0,400,300\"><tabctrl name=\"s\" pos=\"0,0,-0,-0\"><tab active=\"true\"/></tabctrl>"
        L"<tabctrlmorvel name=\"m\" pos=\"0,0,-0,-0\"><tab active=\"true\"/></tabctrlmorvel></div>");
    ASSERT_NE(nullptr, pPanel);
    auto* pStandard = dynamic_cast<CDuiTabCtrlBase*>(pPanel->FindControl(L"s"));
    auto* pProduct = dynamic_cast<CDuiTabCtrlBase*>(pPanel->FindControl(L"m"));
    ASSERT_TRUE(pStandard && pProduct);
    pPanel->SetVisible(FALSE);
    EXPECT_FALSE(pStandard->GetVisible());
    EXPECT_TRUE(ShownPages(*pStandard).empty());
    EXPECT_TRUE(pProduct->GetVisible());
    EXPECT_EQ(std::vector<int>{0}, ShownPages(*pProduct));
}

}  // namespace
