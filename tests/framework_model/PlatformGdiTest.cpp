/*
 * Tests three holders of GDI handles. CBitmap owns an HBITMAP and deletes it when it is replaced
 * or the holder ends, unless the handle was detached or moved out. CMemoryDC puts back the objects
 * it started with before it deletes the DC, and CSelectedObject restores the previous selection
 * when it goes out of scope. A GetObjectType of 0 is the sign that a handle has been deleted.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "platform/SelectedObject.h"

namespace {

// An 8 x 8 bitmap compatible with the screen; the caller owns it.
HBITMAP NewBitmap()
{
    HDC screen = GetDC(nullptr);
    HBITMAP h = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    return h;
}

TEST(PlatformBitmap, OwnsItsHandleAndDeletesTheOneItReplaces)
{
    HBITMAP first = NewBitmap(), second = NewBitmap();
    {
        CBitmap holder(first);
        // Attach deletes the handle it replaces.
        EXPECT_TRUE(holder.Attach(second));
        EXPECT_EQ(GetObjectType(first), 0u);
        EXPECT_EQ(GetObjectType(second), DWORD(OBJ_BITMAP));
        // After the move only `moved` owns `second`, and it deletes it at the end of the block.
        CBitmap moved(std::move(holder));
        EXPECT_TRUE(holder.IsNull());
        EXPECT_EQ(HBITMAP(moved), second);
    }
    EXPECT_EQ(GetObjectType(second), 0u);

    HBITMAP kept = NewBitmap();
    {
        CBitmap holder(kept);
        // Detach gives up ownership, so `kept` outlives the holder and must be deleted by hand.
        EXPECT_EQ(holder.Detach(), kept);
    }
    EXPECT_EQ(GetObjectType(kept), DWORD(OBJ_BITMAP));
    DeleteObject(kept);

    CBitmap empty;
    // A null DC and a zero width both fail, and GetBitmap on an empty holder returns 0.
    EXPECT_FALSE(empty.CreateCompatibleBitmap(nullptr, 4, 4));
    EXPECT_FALSE(empty.CreateDIBSection32(0, 4));
    BITMAP bm;
    EXPECT_EQ(empty.GetBitmap(&bm), 0);
}

TEST(PlatformMemoryDC, PutsTheOriginalObjectsBackBeforeDeleting)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateDIBSection32(8, 8));
    HDC hdc = nullptr;
    {
        // A memory DC is still made from a null DC.
        CMemoryDC dc(nullptr);
        ASSERT_FALSE(dc.IsNull());
        hdc = dc;
        HGDIOBJ original = GetCurrentObject(dc, OBJ_BITMAP);
        EXPECT_EQ(dc.SelectObject(bitmap), original);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), HGDIOBJ(HBITMAP(bitmap)));
        // RestoreObjects puts back the original bitmap; the bitmap is selected again so that the
        // destructor has to do the same.
        dc.RestoreObjects();
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), original);
        dc.SelectObject(bitmap);
    }
    EXPECT_EQ(GetObjectType(hdc), 0u);
    // A bitmap still selected into a DC cannot go into another one: this one was let go.
    CMemoryDC other(nullptr);
    // Selection succeeds only because the deleted DC first let the bitmap go.
    EXPECT_NE(other.SelectObject(bitmap), nullptr);
}

TEST(PlatformSelectedObject, RestoresThePreviousSelection)
{
    CMemoryDC dc(nullptr);
    HGDIOBJ before = GetCurrentObject(dc, OBJ_BRUSH);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    {
        CSelectedObject selected(dc, brush);
        EXPECT_TRUE(selected.Succeeded());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), HGDIOBJ(brush));
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), before);
    DeleteObject(brush);
    // Selecting a null object fails.
    CSelectedObject none(dc, nullptr);
    EXPECT_FALSE(none.Succeeded());
}

}  // namespace
