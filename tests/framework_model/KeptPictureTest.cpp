#include <gtest/gtest.h>

#include "framework/KeptPicture.h"

namespace {

class KeptPictureTest : public ::testing::Test
{
protected:
    void SetUp() override { m_hScreen = ::GetDC(nullptr); }
    void TearDown() override { ::ReleaseDC(nullptr, m_hScreen); }
    HDC m_hScreen = nullptr;
    CKeptPicture m_picture;
};

TEST_F(KeptPictureTest, ANewPictureIsStaleWholeAndATakenPartIsNoLongerStale)
{
    const CRect rcClient(0, 0, 40, 30);
    ASSERT_NE(m_picture.Prepare(m_hScreen, CSize(40, 30)), nullptr);
    CRect rcCompose;
    ASSERT_TRUE(m_picture.TakeStale(rcClient, rcCompose));
    EXPECT_EQ(rcCompose, rcClient);
    EXPECT_FALSE(m_picture.TakeStale(rcClient, rcCompose));
}

TEST_F(KeptPictureTest, TheSameSizeKeepsThePictureAnotherSizeRemakesIt)
{
    HDC hFirst = m_picture.Prepare(m_hScreen, CSize(40, 30));
    ASSERT_NE(hFirst, nullptr);
    CRect rcCompose;
    m_picture.TakeStale(CRect(0, 0, 40, 30), rcCompose);
    EXPECT_EQ(m_picture.Prepare(m_hScreen, CSize(40, 30)), hFirst);
    EXPECT_FALSE(m_picture.TakeStale(CRect(0, 0, 40, 30), rcCompose));

    ASSERT_NE(m_picture.Prepare(m_hScreen, CSize(50, 20)), nullptr);
    EXPECT_EQ(m_picture.GetSize(), CSize(50, 20));
    ASSERT_TRUE(m_picture.TakeStale(CRect(0, 0, 50, 20), rcCompose));
    EXPECT_EQ(rcCompose, CRect(0, 0, 50, 20));
}

TEST_F(KeptPictureTest, StaleAreasAreUnitedAndClippedToTheClient)
{
    struct Case
    {
        CRect rcFirst, rcSecond, rcClient, rcExpected;
        bool bAny;
    };
    const Case cases[] = {
        {CRect(2, 2, 6, 6), CRect(10, 1, 12, 3), CRect(0, 0, 40, 30), CRect(2, 1, 12, 6), true},
        {CRect(30, 20, 60, 50), CRect(), CRect(0, 0, 40, 30), CRect(30, 20, 40, 30), true},
        {CRect(50, 50, 60, 60), CRect(), CRect(0, 0, 40, 30), CRect(), false},
    };
    for (const Case& c : cases)
    {
        CKeptPicture picture;
        picture.MarkStale(c.rcFirst);
        picture.MarkStale(c.rcSecond);
        CRect rcCompose;
        EXPECT_EQ(picture.TakeStale(c.rcClient, rcCompose) != FALSE, c.bAny);
        if (c.bAny)
            EXPECT_EQ(rcCompose, c.rcExpected);
        EXPECT_FALSE(picture.TakeStale(c.rcClient, rcCompose));
    }
}

TEST_F(KeptPictureTest, RequestsOnTheWindowThreadAreNeverHeldBack)
{
    m_picture.Painted();
    EXPECT_FALSE(m_picture.Defer(nullptr, CRect(0, 0, 10, 10)));
    EXPECT_FALSE(m_picture.HasDeferred());
}

}  // namespace
