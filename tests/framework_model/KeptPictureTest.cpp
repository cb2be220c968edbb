/*
 * Tests CKeptPicture, a bitmap kept between paints together with a record of its stale areas.
 * Prepare returns a DC holding a picture of the requested size. It keeps the picture while the
 * size stays the same, makes a new one when the size changes, and takes an offered spare bitmap
 * only when its size is exact. A new picture is wholly stale. MarkStale records areas, and
 * TakeStale hands back the stale parts clipped to the client and clears them, so a second
 * TakeStale finds nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/KeptPicture.h"

namespace {

class KeptPictureTest : public ::testing::Test
{
protected:
    // One screen DC per test, used as the reference DC for Prepare.
    void SetUp() override { m_hScreen = ::GetDC(nullptr); }
    void TearDown() override { ::ReleaseDC(nullptr, m_hScreen); }
    HDC m_hScreen = nullptr;
    CKeptPicture m_picture;
};

TEST_F(KeptPictureTest, ANewPictureIsStaleWholeAndATakenPartIsNoLongerStale)
{
    const CRect rcClient(0, 0, 40, 30);
    ASSERT_NE(m_picture.Prepare(m_hScreen, CSize(40, 30)), nullptr);
    std::vector<CRect> vecCompose;
    // A new picture is stale over the whole client; once taken, nothing remains stale.
    ASSERT_TRUE(m_picture.TakeStale(rcClient, vecCompose));
    EXPECT_EQ(vecCompose, std::vector<CRect>{rcClient});
    EXPECT_FALSE(m_picture.TakeStale(rcClient, vecCompose));
}

TEST_F(KeptPictureTest, TheSameSizeKeepsThePictureAnotherSizeRemakesIt)
{
    HDC hFirst = m_picture.Prepare(m_hScreen, CSize(40, 30));
    ASSERT_NE(hFirst, nullptr);
    std::vector<CRect> vecCompose;
    m_picture.TakeStale(CRect(0, 0, 40, 30), vecCompose);
    // The same size returns the same DC and marks nothing stale again.
    EXPECT_EQ(m_picture.Prepare(m_hScreen, CSize(40, 30)), hFirst);
    EXPECT_FALSE(m_picture.TakeStale(CRect(0, 0, 40, 30), vecCompose));

    // Another size makes a new picture, which is again wholly stale at its new size.
    ASSERT_NE(m_picture.Prepare(m_hScreen, CSize(50, 20)), nullptr);
    EXPECT_EQ(m_picture.GetSize(), CSize(50, 20));
    ASSERT_TRUE(m_picture.TakeStale(CRect(0, 0, 50, 20), vecCompose));
    EXPECT_EQ(vecCompose, std::vector<CRect>{CRect(0, 0, 50, 20)});
}

// Areas that overlap or fill their common rectangle become one part; areas far apart stay apart
// (composing the rectangle around a bar on the right and a text at the top costs the whole page);
// past the most parts kept, a new area joins the part it grows least. Parts are clipped to the client.
TEST_F(KeptPictureTest, StaleAreasJoinWhenCloseStayApartWhenFarAndAreClippedToTheClient)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<CRect> vecMarked;
        CRect rcClient;
        std::vector<CRect> vecExpected;
    };
    const CRect rcClient(0, 0, 400, 300);
    // In "one past the most parts" four parts are kept, and the fifth area, (0,200,10,210), joins
    // (0,0,10,10): their union of 10 x 210 grows less than joining any part further away, and the
    // joined part comes last.
    const Case cases[] = {
        {"overlapping", {CRect(2, 2, 6, 6), CRect(4, 4, 10, 10)}, rcClient, {CRect(2, 2, 10, 10)}},
        {"side by side", {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)}, rcClient, {CRect(0, 0, 20, 10)}},
        {"inside another", {CRect(0, 0, 100, 100), CRect(10, 10, 20, 20)}, rcClient, {CRect(0, 0, 100, 100)}},
        {"bar and text far apart",
         {CRect(390, 20, 398, 300), CRect(10, 0, 140, 34)},
         rcClient,
         {CRect(390, 20, 398, 300), CRect(10, 0, 140, 34)}},
        {"a third part bridging two", {CRect(0, 0, 10, 10), CRect(20, 0, 30, 10), CRect(5, 0, 25, 10)}, rcClient, {CRect(0, 0, 30, 10)}},
        {"one past the most parts",
         {CRect(0, 0, 10, 10), CRect(100, 0, 110, 10), CRect(200, 0, 210, 10), CRect(300, 0, 310, 10),
          CRect(0, 200, 10, 210)},
         rcClient,
         {CRect(100, 0, 110, 10), CRect(200, 0, 210, 10), CRect(300, 0, 310, 10), CRect(0, 0, 10, 210)}},
        {"partly outside", {CRect(390, 280, 420, 330)}, rcClient, {CRect(390, 280, 400, 300)}},
        {"wholly outside", {CRect(500, 500, 600, 600)}, rcClient, {}},
        {"empty", {CRect()}, rcClient, {}},
    };
    for (const Case& c : cases)
    {
        CKeptPicture picture;
        for (const CRect& rc : c.vecMarked)
            picture.MarkStale(rc);
        std::vector<CRect> vecCompose;
        // TakeStale returns TRUE exactly when there are parts to compose.
        EXPECT_EQ(picture.TakeStale(c.rcClient, vecCompose) != FALSE, !c.vecExpected.empty()) << c.pszWhat;
        EXPECT_EQ(vecCompose, c.vecExpected) << c.pszWhat;
        // Whatever was marked, the parts taken are no longer stale.
        EXPECT_FALSE(picture.TakeStale(c.rcClient, vecCompose)) << c.pszWhat;
    }
}

TEST_F(KeptPictureTest, RequestsOnTheWindowThreadAreNeverHeldBack)
{
    // Even after Painted, Defer on this thread returns FALSE and holds nothing.
    m_picture.Painted();
    EXPECT_FALSE(m_picture.Defer(nullptr, CRect(0, 0, 10, 10)));
    EXPECT_FALSE(m_picture.HasDeferred());
}

}  // namespace

namespace {

// A bitmap made ahead is what the first picture of its size is painted into, wholly stale like any
// new picture; a picture of another size is made fresh and the spare waits for its size.
struct SpareCase
{
    const char* label;
    CSize spare;
    CSize client;
    // Whether the spare should be the bitmap the picture is painted into.
    bool bTaken;
};

class KeptPictureSpareTest : public KeptPictureTest, public ::testing::WithParamInterface<SpareCase>
{
};

TEST_P(KeptPictureSpareTest, TheSpareServesOnlyAPictureOfItsSize)
{
    const SpareCase& c = GetParam();
    HBITMAP hSpare = ::CreateCompatibleBitmap(m_hScreen, c.spare.cx, c.spare.cy);
    ASSERT_NE(hSpare, nullptr);
    m_picture.OfferSpare(hSpare, c.spare);
    HDC hPicture = m_picture.Prepare(m_hScreen, c.client);
    ASSERT_NE(hPicture, nullptr) << c.label;
    // The spare counts as taken when it is the bitmap selected into the picture's DC.
    EXPECT_EQ(c.bTaken, ::GetCurrentObject(hPicture, OBJ_BITMAP) == hSpare) << c.label;
    // A spare that was not taken is still held for a later picture of its size.
    EXPECT_EQ(!c.bTaken, m_picture.HasSpare() == TRUE) << c.label;
    BITMAP bm = {};
    ASSERT_NE(0, ::GetObjectW(::GetCurrentObject(hPicture, OBJ_BITMAP), sizeof(bm), &bm));
    // Whichever bitmap is used, it has the client's size.
    EXPECT_EQ(c.client, CSize(bm.bmWidth, bm.bmHeight)) << c.label;
    std::vector<CRect> vecCompose;
    ASSERT_TRUE(m_picture.TakeStale(CRect(CPoint(0, 0), c.client), vecCompose));
    EXPECT_EQ(vecCompose, std::vector<CRect>{CRect(CPoint(0, 0), c.client)}) << c.label;
}

// A 40 x 30 spare serves only a 40 x 30 client; one pixel more in width or less in height gets a
// fresh bitmap.
const SpareCase kSpareCases[] = {
    {"the spare's size", CSize(40, 30), CSize(40, 30), true},
    {"a wider client", CSize(40, 30), CSize(41, 30), false},
    {"a lower client", CSize(40, 30), CSize(40, 29), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeptPictureSpareTest, ::testing::ValuesIn(kSpareCases));

}  // namespace
