/*
 * Checks that CRect and CPoint give the Win32 results for size, hit tests, centre, offset,
 * deflation, intersection, union, normalising, and a point taken from a packed LPARAM.
 */
#include <gtest/gtest.h>

#include "platform/Geometry.h"

namespace {

TEST(CRect, BasicsMatchWin32)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    // The right and bottom edges are outside the rectangle, so x 110 misses a rectangle that runs
    // from 10 to 110.
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(15, 15, 115, 65));
    r.DeflateRect(5, 5);
    EXPECT_EQ(r, CRect(20, 20, 110, 60));
    CRect i;
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(20, 20, 30, 30)));
    EXPECT_TRUE(i.IsRectEmpty());
    EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(5, 5, 20, 30), CRect(0, 0, 20, 30));
    CRect n(30, 40, 10, 20);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(10, 20, 30, 40));
    EXPECT_EQ(CPoint(MAKELPARAM(-5, 7)), CPoint(-5, 7));
}

}  // namespace
