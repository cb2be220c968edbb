// The control factory: tags to classes, exact case, the entry list, rows put at their places, and no
// allocation for a tag that no entry takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "TestDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/Rectangle.h"

namespace {

// Checks the DuiSystem control factory. Each built-in tag must create a control of that class
// name, parented to the given host and not yet placed. Matching is case-exact, and an unknown,
// empty or null tag gives null without allocating. The same entry pointer added twice is listed
// once, "rect" can be removed and added back, and an inserted row lands before its anchor tag or
// else last. The counter here is raised by the replacement operator new below and is read before
// and after each refused lookup.
std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of the process, so that a refused tag can be shown to allocate nothing.
void* operator new(std::size_t n)
{
    // Incremented before malloc, so even an allocation that then fails is counted; it is atomic
    // because this replacement serves every thread of the process.
    ++g_allocations;
    // malloc(0) may return null, which would look like exhaustion, so a zero-size request asks for
    // one byte and a non-null pointer comes back.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Both delete forms are replaced alongside new, because memory taken with malloc must go back
// through free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

class BuiltTags : public ::testing::TestWithParam<const wchar_t*>
{
};

// For each tag in the table, the control reports that tag as its class name and as its class, has
// the host as parent, and has an empty rectangle and position string.
TEST_P(BuiltTags, CreateTheirClassUnloadedWithTheTagAsClassName)
{
    mt_test::TestDialogHost host;
    std::unique_ptr<CControlBase> control(DuiSystem::Instance()->CreateControlFromTag(GetParam(), nullptr, &host));
    ASSERT_TRUE(control);
    EXPECT_EQ(std::wstring(GetParam()), std::wstring(control->GetClassName()));
    EXPECT_TRUE(control->IsClass(GetParam()));
    EXPECT_EQ(&host, control->GetParent());
    EXPECT_TRUE(control->GetRect().IsRectNull());
    EXPECT_TRUE(control->GetPosStr().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, BuiltTags,
                         ::testing::Values(L"div", L"button", L"imgbtn", L"area", L"frame", L"rect", L"scrollv",
                                           L"scrollh", L"img"));

TEST(Factory, TagsAreExactAndUnknownOnesGiveNullWithoutAllocating)
{
    // The calls below pass null for the parent, so only the framework is started, with no host.
    mt_test::TestDialogHost::EnsureFramework();
    DuiSystem* pSystem = DuiSystem::Instance();
    // Case variants of listed tags ("DIV", "Rect"), "progressmorvel", the empty string and "dlg"
    // must all be refused, which shows the match is exact and case-sensitive.
    for (const wchar_t* pszTag : {L"DIV", L"progressmorvel", L"Rect", L"", L"dlg"})
    {
        // Read right before the call, so any allocation made during the lookup shows as a
        // difference, even one freed again.
        long nBefore = g_allocations.load();
        EXPECT_EQ(nullptr, pSystem->CreateControlFromTag(pszTag, nullptr, nullptr));
        // The tag is narrowed to a std::string only for the failure message, after the count is
        // taken.
        EXPECT_EQ(nBefore, g_allocations.load()) << std::string(CStringA(pszTag));
    }
    // A null tag is checked apart from the loop and without the allocation count.
    EXPECT_EQ(nullptr, pSystem->CreateControlFromTag(nullptr, nullptr, nullptr));
}

TEST(Factory, SamePointerIsListedOnceAndRectCanBeUnregisteredAndAddedAgain)
{
    mt_test::TestDialogHost::EnsureFramework();
    DuiSystem* pSystem = DuiSystem::Instance();
    // Taken first, so later counts are relative to whatever earlier tests left registered.
    size_t nEntries = pSystem->GetControlFactoryCount();

    ControlFactoryEntry* pEntry = NewControlFactoryEntry<CRectangle>();
    ASSERT_TRUE(pSystem->UnregisterControlFactory(L"rect"));
    EXPECT_EQ(nEntries - 1, pSystem->GetControlFactoryCount());
    EXPECT_EQ(nullptr, pSystem->CreateControlFromTag(L"rect", nullptr, nullptr));
    // A second removal of the same tag reports false, so only a present row is removed.
    EXPECT_FALSE(pSystem->UnregisterControlFactory(L"rect"));

    pSystem->AddControlFactory(pEntry);
    // Adding the same pointer twice brings the count back to nEntries, not nEntries + 1, so the
    // second add leaves the list unchanged.
    pSystem->AddControlFactory(pEntry);
    EXPECT_EQ(nEntries, pSystem->GetControlFactoryCount());
    std::unique_ptr<CControlBase> rect(pSystem->CreateControlFromTag(L"rect", nullptr, nullptr));
    ASSERT_TRUE(rect);
    EXPECT_EQ(std::wstring(L"rect"), rect->GetClassName());
}

namespace {

// A control of a tag no table row has, so that inserting it disturbs no lookup of the others.
class PlacedProbe : public CRectangle
{
public:
    static constexpr const wchar_t* kClassTag = L"placedprobe";
    using CRectangle::CRectangle;
    // The entry lists kClassTag as its tag, and this override makes the built control report the
    // same name.
    LPCWSTR GetClassName() const override { return kClassTag; }
};

// Copies every listed tag, in table order, into owned strings, so the snapshot stays valid after
// the list changes.
std::vector<std::wstring> ListedTags(const DuiSystem& system)
{
    std::vector<std::wstring> tags;
    for (size_t i = 0; i < system.GetControlFactoryCount(); ++i)
        tags.push_back(system.GetControlFactoryTag(i));
    return tags;
}

}  // namespace

// The tag the new row is to go before: listed ones, one that is not, none.
class InsertedRow : public ::testing::TestWithParam<const wchar_t*>
{
};

TEST_P(InsertedRow, StandsBeforeItsTagOrLastWhenTheTagIsNotListed)
{
    mt_test::TestDialogHost::EnsureFramework();
    DuiSystem* pSystem = DuiSystem::Instance();
    std::vector<std::wstring> before = ListedTags(*pSystem);

    ControlFactoryEntry* pEntry = NewControlFactoryEntry<PlacedProbe>();
    pSystem->InsertControlFactory(pEntry, GetParam());
    // The expected list below holds the probe once, so this repeated insert with the same pointer
    // must change nothing.
    pSystem->InsertControlFactory(pEntry, GetParam());

    std::vector<std::wstring> expected = before;
    // The expected place is before the first match of the anchor tag, or at the end when the
    // anchor is null or unlisted. For example, with "nosuchtag" find returns end() and the probe
    // goes last.
    auto itAnchor = GetParam() ? std::find(expected.begin(), expected.end(), GetParam()) : expected.end();
    expected.insert(itAnchor, PlacedProbe::kClassTag);
    EXPECT_EQ(expected, ListedTags(*pSystem));
    // One past the last row yields a null tag.
    EXPECT_EQ(nullptr, pSystem->GetControlFactoryTag(expected.size()));
    std::unique_ptr<CControlBase> probe(pSystem->CreateControlFromTag(PlacedProbe::kClassTag, nullptr, nullptr));
    // The dynamic_cast proves the factory built the derived probe, not a plain CRectangle.
    EXPECT_TRUE(probe && dynamic_cast<PlacedProbe*>(probe.get()));

    // Removing the probe restores the original order, so later parameter runs start from the same
    // list.
    ASSERT_TRUE(pSystem->UnregisterControlFactory(PlacedProbe::kClassTag));
    EXPECT_EQ(before, ListedTags(*pSystem));
}

// Anchors: listed tags, unlisted ones, and null, which the expected list treats like an unlisted
// tag.
INSTANTIATE_TEST_SUITE_P(Places, InsertedRow,
                         ::testing::Values(L"circle", L"div", L"buttonmorvel", L"nosuchtag", nullptr));
