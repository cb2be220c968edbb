// The plain window wrapper: class registration, routing, modal loop, subclassing and the end of a
// window.
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "framework/WindowWnd.h"

using namespace mt_windows;

namespace {

// A window whose class and superclass names come from its constructor. It counts WM_APP messages,
// records the handle given to OnFinalMessage, and, when given a flag, sets it and deletes itself
// there.
class TestWnd : public CWindowWnd
{
public:
    explicit TestWnd(LPCWSTR lpszClass = L"MtTestWnd", LPCWSTR lpszSuper = nullptr, bool* pFinal = nullptr)
        : m_lpszClass(lpszClass),
          m_lpszSuper(lpszSuper),
          m_pFinal(pFinal)
    {
    }
    LPCWSTR GetWindowClassName() const override { return m_lpszClass; }
    LPCWSTR GetSuperClassName() const override { return m_lpszSuper; }
    // WM_APP is counted, then passed on, so the base routing still runs for it.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_APP)
            ++appMessages;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL& bHandled) override
    {
        // Leaving bHandled FALSE passes the paint on to the window class.
        bHandled = FALSE;  // let the class paint
        return 0;
    }
    // The handle is saved before any deletion; with m_pFinal set the object frees itself, so only
    // heap objects may be given a flag.
    void OnFinalMessage(HWND hWnd) override
    {
        finalHwnd = hWnd;
        if (m_pFinal)
        {
            *m_pFinal = true;
            delete this;
        }
    }
    int appMessages = 0;
    HWND finalHwnd = nullptr;

private:
    LPCWSTR m_lpszClass;
    LPCWSTR m_lpszSuper;
    bool* m_pFinal;
};

// A null class name gives no window, and neither does a superclass name that no class registers.
TEST(WindowWndTest, NoClassNameNoWindow)
{
    TestWnd wnd(nullptr);
    EXPECT_EQ(wnd.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    TestWnd super(L"MtTestSuper", L"NoSuchClassAnywhere");
    EXPECT_EQ(super.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
}

struct ClassCase
{
    LPCWSTR name;
    LPCWSTR super;
};

class WindowWndClassTest : public ::testing::TestWithParam<ClassCase>
{
};

TEST_P(WindowWndClassTest, SameClassTwiceRoutesToEachObject)
{
    // Two objects share one class, so the messages for each window must reach its own object.
    TestWnd one(GetParam().name, GetParam().super), two(GetParam().name, GetParam().super);
    ASSERT_NE(one.Create(nullptr, L"one", WS_POPUP, 0, 0, 0, 40, 20), nullptr);
    ASSERT_NE(two.Create(nullptr, L"two", WS_POPUP, 0, 0, 0, 40, 20), nullptr);
    one.SendMessage(WM_APP);
    two.SendMessage(WM_APP);
    two.SendMessage(WM_APP);
    EXPECT_EQ(one.appMessages, 1);
    EXPECT_EQ(two.appMessages, 2);
    HWND hOne = one.GetHWND();
    one.Destroy();
    // Destroy clears the object's handle, and OnFinalMessage still received the old one.
    EXPECT_EQ(one.GetHWND(), nullptr);
    EXPECT_EQ(one.finalHwnd, hOne);
    two.Destroy();
}

// A plain class, and a superclass of the system BUTTON class.
INSTANTIATE_TEST_SUITE_P(Classes, WindowWndClassTest,
                         ::testing::Values(ClassCase{L"MtPlainWnd", nullptr}, ClassCase{L"MtSuperButton", L"BUTTON"}));

TEST(WindowWndTest, ObjectMayDeleteItselfInFinalMessage)
{
    bool final = false;
    auto* wnd = new TestWnd(L"MtTestWnd", nullptr, &final);
    HWND hWnd = wnd->Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10);
    ASSERT_NE(hWnd, nullptr);
    // The window is destroyed directly, not through the object, and OnFinalMessage still runs; wnd
    // is not touched afterwards.
    DestroyWindow(hWnd);
    EXPECT_TRUE(final);
}

TEST(WindowWndTest, SubclassRoutesAnExistingWindowUntilUnsubclassed)
{
    HWND hWnd = CreateWindowExW(0, L"STATIC", L"s", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    TestWnd wnd;
    ASSERT_EQ(wnd.Subclass(hWnd), hWnd);
    SendMessageW(hWnd, WM_APP, 0, 0);
    wnd.Unsubclass();
    SendMessageW(hWnd, WM_APP, 0, 0);
    // Only the message sent before Unsubclass reached the object.
    EXPECT_EQ(wnd.appMessages, 1);
    DestroyWindow(hWnd);
}

TEST(WindowWndTest, ShowModalPostsQuitAgainForTheOuterLoop)
{
    HWND hOwner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    TestWnd wnd;
    ASSERT_NE(wnd.Create(hOwner, L"modal", WS_POPUP, 0, 0, 0, 40, 20), nullptr);
    BOOL ownerEnabledInside = TRUE;
    // Only the modal loop pumps once this is scheduled, so it runs inside that loop whenever it runs.
    RunLater(50, [&] {
        ownerEnabledInside = IsWindowEnabled(hOwner);
        PostQuitMessage(9);
    });
    EXPECT_TRUE(wnd.ShowModal());
    // The owner was disabled during the modal loop and is enabled again after it.
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(hOwner));
    MSG msg;
    // The modal loop ate the quit, so it posted it again, code 9 unchanged, for an outer loop to
    // see.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 9u);
    wnd.Destroy();
    DestroyWindow(hOwner);
}

TEST(WindowWndTest, CenterWindowKeepsInsideWorkArea)
{
    TestWnd wnd;
    ASSERT_NE(wnd.Create(nullptr, L"c", WS_POPUP, 0, -500, -500, 200, 100), nullptr);
    wnd.CenterWindow();
    RECT rc, work;
    GetWindowRect(wnd.GetHWND(), &rc);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centered in the work area: a 200x100 window in a work area from 0 to 1920 gets left 960 -
    // 100 = 860.
    EXPECT_EQ(rc.left, (work.left + work.right) / 2 - 100);
    EXPECT_EQ(rc.top, (work.top + work.bottom) / 2 - 50);
    // -1 keeps the client height at 100 while the width becomes 300.
    wnd.ResizeClient(300, -1);
    GetClientRect(wnd.GetHWND(), &rc);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 100);
    wnd.Destroy();
}

}  // namespace
