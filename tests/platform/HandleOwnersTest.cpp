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

// GetHandleInformation fails on a handle that is closed or was never valid, so success means the
// handle is still open in this process.
bool IsOpenHandle(HANDLE h)
{
    DWORD dwFlags = 0;
    return ::GetHandleInformation(h, &dwFlags) != FALSE;
}

TEST(KernelHandle, BothEmptyValuesHoldNothingAndAHeldHandleIsClosedOnce)
{
    // Both null and INVALID_HANDLE_VALUE count as holding nothing, and closing such an owner
    // reports false instead of closing anything.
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
        // Moving leaves the source empty and does not close the event. Only the first Reset closes
        // the handle and returns true; a second Reset finds nothing and returns false.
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
    // The GDI object count is taken before the loop. Fifty rounds of a DC and a brush would show
    // any owner that fails to release its object as a difference after the loop.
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
    // Opened with full sharing, so the read below must succeed against an open writer that may
    // also delete the file.
    bool bHeldForWriting;  // another handle has it open for writing and deleting meanwhile
    // The largest size the read accepts, in bytes.
    DWORD nMaxBytes;
    // Whether the read is expected to give a value at all.
    bool bRead;
};

class WholeFileRead : public ::testing::TestWithParam<WholeFileCase>
{
};

// An empty file is bytes too, told apart from one that cannot be read; a file open elsewhere for an
// update is read all the same.
TEST_P(WholeFileRead, GivesTheBytesOrNone)
{
    const WholeFileCase& c = GetParam();
    mt_test::TempDir dir;
    const std::wstring path = dir.File(L"f.bin");
    CKernelHandle held;
    if (c.bCreate)
    {
        // The writer's owner goes out of scope at the end of this block, so no handle from this
        // step is still held when the read runs.
        CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD dwWritten = 0;
        ASSERT_TRUE(file.IsValid());
        // An empty case skips WriteFile, which leaves a zero-length file.
        ASSERT_TRUE(c.bytes.empty() || ::WriteFile(file.Get(), c.bytes.data(), static_cast<DWORD>(c.bytes.size()),
                                                   &dwWritten, nullptr));
    }
    if (c.bHeldForWriting)
    {
        // Opened with all three share flags so it can stay open during the read without blocking
        // it.
        held.Reset(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
        ASSERT_TRUE(held.IsValid());
    }
    std::optional<WholeFile> file = ReadWholeFile(path.c_str(), c.nMaxBytes);
    // A missing file, or one past nMaxBytes, gives no value. An empty file gives a value with size
    // 0.
    ASSERT_EQ(c.bRead, file.has_value());
    if (!file)
        return;
    EXPECT_EQ(c.bytes.size(), file->size);
    // An empty file gives size 0 and a null data pointer, not an allocation.
    if (c.bytes.empty())
        EXPECT_EQ(nullptr, file->data.get());
    else
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<const char*>(file->data.get()), file->size));
}

// The length 6 is passed explicitly so that the embedded NUL, the high byte and the CR LF all stay
// part of the string.
const std::string kSomeBytes("a\0\xff\r\nz", 6);

// The limit is inclusive: the 6-byte file is read with a limit of 6 and refused with a limit of 5.
INSTANTIATE_TEST_SUITE_P(
    Files, WholeFileRead,
    ::testing::Values(WholeFileCase{"missing", false, "", false, kWholeFileMaxBytes, false},
                      WholeFileCase{"empty", true, "", false, kWholeFileMaxBytes, true},
                      WholeFileCase{"bytes", true, kSomeBytes, false, kWholeFileMaxBytes, true},
                      WholeFileCase{"heldForWritingAndDeleting", true, kSomeBytes, true, kWholeFileMaxBytes, true},
                      WholeFileCase{"atTheLimit", true, kSomeBytes, false, 6, true},
                      WholeFileCase{"overTheLimit", true, kSomeBytes, false, 5, false}),
    [](const ::testing::TestParamInfo<WholeFileCase>& info) { return info.param.label; });

}  // namespace
