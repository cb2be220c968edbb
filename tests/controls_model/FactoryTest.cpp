// The control factory: tags to classes, exact case, the entry list, and no allocation for a tag
// that no entry takes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "TestDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/Rectangle.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of the process, so that a refused tag can be shown to allocate nothing.
void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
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
    mt_test::TestDialogHost::EnsureFramework();
    DuiSystem* pSystem = DuiSystem::Instance();
    for (const wchar_t* pszTag : {L"DIV", L"progressmorvel", L"Rect", L"", L"dlg"})
    {
        long nBefore = g_allocations.load();
        EXPECT_EQ(nullptr, pSystem->CreateControlFromTag(pszTag, nullptr, nullptr));
        EXPECT_EQ(nBefore, g_allocations.load()) << std::string(CStringA(pszTag));
    }
    EXPECT_EQ(nullptr, pSystem->CreateControlFromTag(nullptr, nullptr, nullptr));
}

TEST(Factory, SamePointerIsListedOnceAndRectCanBeUnregisteredAndAddedAgain)
{
    mt_test::TestDialogHost::EnsureFramework();
    DuiSystem* pSystem = DuiSystem::Instance();
    size_t nEntries = pSystem->GetControlFactoryCount();

    ControlFactoryEntry* pEntry = NewControlFactoryEntry<CRectangle>();
    ASSERT_TRUE(pSystem->UnregisterControlFactory(L"rect"));
    EXPECT_EQ(nEntries - 1, pSystem->GetControlFactoryCount());
    EXPECT_EQ(nullptr, pSystem->CreateControlFromTag(L"rect", nullptr, nullptr));
    EXPECT_FALSE(pSystem->UnregisterControlFactory(L"rect"));

    pSystem->AddControlFactory(pEntry);
    pSystem->AddControlFactory(pEntry);
    EXPECT_EQ(nEntries, pSystem->GetControlFactoryCount());
    std::unique_ptr<CControlBase> rect(pSystem->CreateControlFromTag(L"rect", nullptr, nullptr));
    ASSERT_TRUE(rect);
    EXPECT_EQ(std::wstring(L"rect"), rect->GetClassName());
}
