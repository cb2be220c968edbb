// The handle owners and the whole-file read: what each frees, and what a read gives for each kind of
// file.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/HandleOwners.h"
#include "platform/WholeFile.h"

namespace {

bool IsOpenHandle(HANDLE h)
{
    DWORD dwFlags = 0;
    return ::GetHandleInformation(h, &dwFlags) != FALSE;
}

TEST(KernelHandle, BothEmptyValuesHoldNothingAndAHeldHandleIsClosedOnce)
{
    for (HANDLE hEmpty : {HANDLE(nullptr), INVALID_HANDLE_VALUE})
    {
        CKernelHandle empty(hEmpty);
        EXPECT_FALSE(empty.IsValid());
        EXPECT_FALSE(empty.Close());
    }
    HANDLE hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(IsOpenHandle(hEvent));
    {
        CKernelHandle owner(hEvent);
        CKernelHandle moved(std::move(owner));
        EXPECT_FALSE(owner.IsValid());
        EXPECT_TRUE(IsOpenHandle(hEvent));
        EXPECT_TRUE(moved.Reset());
        EXPECT_FALSE(IsOpenHandle(hEvent));
        EXPECT_FALSE(moved.Reset());
    }
}

TEST(BrushAndWindowDC, LeaveNoGdiObjectBehind)
{
    const DWORD dwBefore = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 50; ++i)
    {
        CWindowDCHandle screen(nullptr);
        ASSERT_NE(nullptr, screen.Get());
        CBrushHandle brush(::CreateSolidBrush(RGB(i, 0, 0)));
        ASSERT_NE(nullptr, brush.Get());
        RECT rc = {0, 0, 1, 1};
        ::FillRect(screen, &rc, brush);
    }
    EXPECT_EQ(dwBefore, ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
}

struct WholeFileCase
{
    const char* label;
    bool bCreate;
    std::string bytes;
};

class WholeFile : public ::testing::TestWithParam<WholeFileCase>
{
};

TEST_P(WholeFile, GivesTheBytesOrNothing)
{
    const WholeFileCase& c = GetParam();
    mt_test::TempDir dir;
    const std::wstring path = dir.File(L"f.bin");
    if (c.bCreate)
    {
        CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD dwWritten = 0;
        ASSERT_TRUE(file.IsValid());
        ASSERT_TRUE(c.bytes.empty() || ::WriteFile(file.Get(), c.bytes.data(), static_cast<DWORD>(c.bytes.size()),
                                                   &dwWritten, nullptr));
    }
    std::unique_ptr<BYTE[]> data(new BYTE[1]);
    const DWORD dwSize = ReadWholeFile(path.c_str(), data);
    EXPECT_EQ(c.bytes.size(), dwSize);
    if (c.bytes.empty())
        EXPECT_EQ(nullptr, data.get());
    else
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<const char*>(data.get()), dwSize));
}

INSTANTIATE_TEST_SUITE_P(Files, WholeFile,
                         ::testing::Values(WholeFileCase{"missing", false, ""}, WholeFileCase{"empty", true, ""},
                                           WholeFileCase{"bytes", true, std::string("a\0\xff\r\nz", 6)}),
                         [](const ::testing::TestParamInfo<WholeFileCase>& info) { return info.param.label; });

}  // namespace
