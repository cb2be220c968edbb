/*
 * Tests the framework's base object through LayoutObject, which chains setters the way controls
 * do: the root handles "id" and "name", and the derived setter takes its own names only when the
 * root answers E_FAIL. The cases cover the process-wide id counter, the root's defaults and id
 * parsing. They also load XML elements, where the last "pos" applies and is applied after every
 * other attribute, match by id or name, and expand string references. That last test writes a
 * resource index into a temporary folder and starts the framework against it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "framework/DuiObject.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"

namespace {

// A derived object in the manner of the controls: its setter tries the root first and handles its
// own names only when the root answers E_FAIL. "pos" is laid out against a 200 x 100 parent.
class LayoutObject : public CDuiObject
{
public:
    // Records in `applied` every name that was accepted, whether the root or this class took it.
    // When the root accepts, its own result is passed back unchanged; an own name returns the
    // loading flag instead, so a test can tell whose answer it received.
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override
    {
        HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
        // Any answer other than E_FAIL counts as the root's, not only success.
        if (hr != E_FAIL)
        {
            applied.push_back(std::wstring(strName));
            return hr;
        }
        if (strName == L"width")
            width = ParseDecimalInt(strValue);
        else if (strName == L"height")
            height = ParseDecimalInt(strValue);
        else if (strName == L"pos")
        {
            // The raw text is kept even when the list yields no rectangle.
            posText = strValue;
            PosList list;
            ParsePosList(strValue, list);
            // The load test expects "|-50,10" with width 100 and height 20 to give (50,10,150,30)
            // against this parent, so width and height must already be set when "pos" arrives.
            RECT rcParent = {0, 0, 200, 100};
            // Starts from the current rectangle, and SetRect runs only when ApplyPosList succeeds,
            // so a failed position leaves m_rc as it was.
            RECT rc = m_rc;
            if (ApplyPosList(list, rcParent, width, height, rc))
                SetRect(rc);
        }
        else if (strName == L"title")
        {
            title = strValue;
            // Expansion runs on the stored copy, so `title` holds the expanded text while the
            // caller's value is untouched.
            ExpandStringRefs(title);
        }
        else
            return E_FAIL;
        applied.push_back(std::wstring(strName));
        // TRUE while loading and FALSE for a change at run time, as the setter-chain test checks.
        return bLoading;
    }
    // Counted so the load tests can check that OnInit runs once per successful LoadXmlNode and
    // never for an empty node.
    BOOL OnInit() override
    {
        ++initCalls;
        return TRUE;
    }

    // Names in the order they were accepted; names the whole chain refused never appear.
    std::vector<std::wstring> applied;
    int width = 0, height = 0, initCalls = 0;
    CString posText, title;
};

// True when pugixml parsed the text without error, since its parse result converts to bool.
bool LoadElement(pugi::xml_document& doc, const wchar_t* xml)
{
    return static_cast<bool>(doc.load_string(xml));
}

// Runs first: nothing in this process has created a framework object yet.
TEST(DuiObjectIds, FirstObjectsTakeTheCounterFrom1000)
{
    // ASSERT, so a counter already moved by another test stops here instead of failing every line
    // below.
    ASSERT_EQ(CDuiObject::PeekNextObjectId(), 1000u);
    LayoutObject a, b;
    EXPECT_EQ(a.GetID(), 1000u);
    EXPECT_EQ(b.GetID(), 1001u);
    EXPECT_EQ(CDuiObject::PeekNextObjectId(), 1002u);
}

TEST(DuiObject, RootDefaults)
{
    LayoutObject o;
    EXPECT_FALSE(o.IsClass(L"div"));
    EXPECT_EQ(o.GetClassName(), nullptr);
    EXPECT_EQ(o.GetBaseClassName(), nullptr);
    EXPECT_EQ(o.OnMessage(1, 2, 3, 4), 0);
    EXPECT_EQ(o.OnControlUpdate(CRect(0, 0, 1, 1), TRUE, nullptr), 0);
    EXPECT_TRUE(o.GetName().IsEmpty());
    EXPECT_TRUE(o.GetRect().IsRectNull());
    EXPECT_EQ(o.GetDuiHandler(), nullptr);
}

struct SetterCase
{
    const wchar_t* name;
    const wchar_t* value;
    HRESULT result;
    UINT id;  // 0: the id must stay as constructed
};

class DuiObjectSetterTest : public ::testing::TestWithParam<SetterCase>
{};

TEST_P(DuiObjectSetterTest, RootHandlesIdAndName)
{
    const SetterCase& c = GetParam();
    LayoutObject o;
    UINT before = o.GetID();
    // Calls the root setter directly, bypassing LayoutObject, which is why "title" yields E_FAIL
    // here even though LayoutObject handles it.
    EXPECT_EQ(o.CDuiObject::SetAttribute(c.name, c.value, TRUE), c.result);
    EXPECT_EQ(o.GetID(), c.id ? c.id : before);
    if (CString(c.name) == L"name")
        EXPECT_EQ(o.GetName(), CString(c.value));
}

// " 7x" gives 7, so leading space is skipped and parsing stops at the first non-digit; "-1" wraps
// to 0xFFFFFFFF in the unsigned id; "ID" fails because names are case-sensitive; an empty name
// fails.
INSTANTIATE_TEST_SUITE_P(Attributes, DuiObjectSetterTest,
                         ::testing::Values(SetterCase{L"id", L"42", 1, 42}, SetterCase{L"id", L" 7x", 1, 7},
                                           SetterCase{L"id", L"-1", 1, 0xFFFFFFFFu},
                                           SetterCase{L"name", L"button.close", 1, 0},
                                           SetterCase{L"ID", L"42", E_FAIL, 0},
                                           SetterCase{L"title", L"x", E_FAIL, 0},
                                           SetterCase{L"", L"", E_FAIL, 0}));

TEST(DuiObject, MalformedIdBecomesZero)
{
    LayoutObject o;
    // Text with no digits is still accepted, with result 1, and sets the id to 0.
    EXPECT_EQ(o.SetAttribute(L"id", L"abc", FALSE), 1);
    EXPECT_EQ(o.GetID(), 0u);
}

TEST(DuiObject, SetterChainTriesTheRootFirstThenOwnNames)
{
    LayoutObject o;
    EXPECT_EQ(o.SetAttribute(L"name", L"n", TRUE), 1);      // the root's answer
    EXPECT_EQ(o.SetAttribute(L"width", L"5", TRUE), TRUE);  // own name, loading flag
    EXPECT_EQ(o.SetAttribute(L"width", L"5", FALSE), FALSE);
    EXPECT_EQ(o.SetAttribute(L"nobody", L"x", TRUE), E_FAIL);
    EXPECT_EQ(o.applied, (std::vector<std::wstring>{L"name", L"width", L"width"}));
}

struct LoadCase
{
    const wchar_t* xml;
    RECT rect;
    const wchar_t* name;
    std::vector<std::wstring> applied;
};

class DuiObjectLoadTest : public ::testing::TestWithParam<LoadCase>
{};

// Expects the last "pos" to be applied after every other attribute, wherever it stands in the
// element.
TEST_P(DuiObjectLoadTest, AppliesAttributesWithPosLast)
{
    const LoadCase& c = GetParam();
    pugi::xml_document doc;
    ASSERT_TRUE(LoadElement(doc, c.xml));
    LayoutObject o;
    EXPECT_TRUE(o.LoadXmlNode(doc.first_child()));
    EXPECT_EQ(o.initCalls, 1);
    CRect rc = o.GetRect();
    EXPECT_EQ(rc, CRect(c.rect)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    EXPECT_EQ(o.GetName(), CString(c.name));
    EXPECT_EQ(o.applied, c.applied);
}

// In the second case the empty last "pos" discards the earlier one and is never passed to the
// setter, since "pos" is missing from `applied`; the third case shows width and height applied
// before "pos".
INSTANTIATE_TEST_SUITE_P(
    Elements, DuiObjectLoadTest,
    ::testing::Values(
        // Two "pos": only the last applies.
        LoadCase{L"<a pos=\"0,0,10,10\" pos=\"1,2,3,4\"/>", {1, 2, 3, 4}, L"", {L"pos"}},
        // The last "pos" is empty: none applies.
        LoadCase{L"<a pos=\"1,2,3,4\" name=\"x\" pos=\"\"/>", {0, 0, 0, 0}, L"x", {L"name"}},
        // "width" after "pos" still sizes a two-item position.
        LoadCase{L"<a pos=\"|-50,10\" width=\"100\" height=\"20\"/>", {50, 10, 150, 30}, L"", {L"width", L"height", L"pos"}},
        // An unknown attribute changes nothing and does not stop the following ones.
        LoadCase{L"<a bogus=\"1\" name=\"b.c\" id=\"77\"/>", {0, 0, 0, 0}, L"b.c", {L"name", L"id"}}));

TEST(DuiObject, EmptyNodeLoadsNothing)
{
    LayoutObject o;
    // A default pugi::xml_node is empty: the load fails and OnInit is not called.
    EXPECT_FALSE(o.LoadXmlNode(pugi::xml_node()));
    EXPECT_EQ(o.initCalls, 0);
}

TEST(DuiObject, UnknownAttributeLeavesTheObjectUnchanged)
{
    pugi::xml_document doc;
    ASSERT_TRUE(LoadElement(doc, L"<a bogus=\"1\"/>"));
    LayoutObject o;
    o.SetName(L"keep");
    UINT id = o.GetID();
    EXPECT_TRUE(o.LoadXmlNode(doc.first_child()));
    EXPECT_EQ(o.GetID(), id);
    EXPECT_EQ(o.GetName(), CString(L"keep"));
    EXPECT_TRUE(o.applied.empty());
}

struct MatchCase
{
    UINT id;
    const wchar_t* name;
    BOOL match;
};

class MatchesIdOrNameTest : public ::testing::TestWithParam<MatchCase>
{};

// Going by the cases: with a query id of 0 or an empty query name the answer is FALSE, even when
// the other part matches; otherwise a match on either id or name suffices, and names compare
// case-sensitively ("X" fails).
TEST_P(MatchesIdOrNameTest, NeedsANonZeroIdAndANonEmptyName)
{
    LayoutObject o;
    o.SetID(5);
    o.SetName(L"x");
    EXPECT_EQ(o.MatchesIdOrName(GetParam().id, GetParam().name), GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(Pairs, MatchesIdOrNameTest,
                         ::testing::Values(MatchCase{0, L"x", FALSE}, MatchCase{5, L"", FALSE},
                                           MatchCase{5, L"y", TRUE}, MatchCase{6, L"x", TRUE},
                                           MatchCase{6, L"X", FALSE}, MatchCase{5, L"x", TRUE}));

TEST(DuiObject, ExpandsStringReferencesThroughTheResourceIndex)
{
    CString text(L"[A] and [B]");
    // No DuiSystem instance exists yet, so no reference is resolved.
    CDuiObject::ExpandStringRefs(text);  // no framework: unchanged
    EXPECT_EQ(text, CString(L"[A] and [B]"));

    mt_test::TempDir dir;
    // The framework is pointed at this temporary folder as its exe path, and the index is written
    // below it at the subfolder path built here, ending in "xml\\resource.xml".
    std::wstring xmlDir = dir.Path() + L"DARuvuRA\\";
    CreateDirectoryW(xmlDir.c_str(), nullptr);
    xmlDir += L"xml\\";
    CreateDirectoryW(xmlDir.c_str(), nullptr);
    // One "str" resource, A with value x; [B] has no entry and must stay as written.
    const char index[] = "<root><res type=\"str\" name=\"A\" value=\"x\"/></root>";
    HANDLE h = CreateFileW((xmlDir + L"resource.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // sizeof minus one leaves out the string's terminating NUL.
    WriteFile(h, index, sizeof(index) - 1, &written, nullptr);
    CloseHandle(h);

    // The exe path is set before Instance so that the system reads the index from the temporary
    // folder.
    DuiSystem::SetExePath(CString(dir.Path().c_str()));
    DuiSystem::Instance();
    LayoutObject o;
    EXPECT_EQ(o.SetAttribute(L"title", L"[A] and [B]", TRUE), TRUE);
    EXPECT_EQ(o.title, CString(L"x and [B]"));
    // Releasing the instance and clearing the path leaves later tests with no framework, as the
    // first half of this test assumes.
    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
}

}  // namespace
