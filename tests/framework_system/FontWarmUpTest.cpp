// GDI+'s font list built on a thread ahead of the first window: the thread ends, and the window
// thread's own look-ups answer afterwards as they would have without it.
#include <gtest/gtest.h>
#include <windows.h>

#include <gdiplus.h>

#include <string>

#include "SkinFixture.h"
#include "Waits.h"
#include "framework/FontCollectionWarmUp.h"

namespace {

using fwsys::SingletonGuard;
using fwsys::StartSystem;

TEST(FontWarmUp, EndsAndLeavesTheLookUpsToTheWindowThreadUnchanged)
{
    fwsys::SkinFolder skin;
    SingletonGuard guard;
    DuiSystem* sys = StartSystem(L"");  // GDI+ started
    struct Case
    {
        std::wstring face;
        bool found;
    };
    const Case cases[] = {
        {fwsys::W(sys->ChooseDefaultFont(CString())), true},
        {L"MorvelTavrin No Such Face", false},
    };
    for (const Case& c : cases)
    {
        FontCollectionWarmUp warmUp;
        warmUp.Start(c.face);
        ASSERT_TRUE(warmUp.Wait(mt_test::kHangMs)) << fwsys::Ansi(c.face);
        Gdiplus::FontFamily family(c.face.c_str());
        EXPECT_EQ(c.found, family.GetLastStatus() == Gdiplus::Ok) << fwsys::Ansi(c.face);
    }
}

// A system released while its warm-up still runs waits for it before GDI+ shuts down, and the
// next system's windows find their fonts.
TEST(FontWarmUp, ASystemReleasedWhileItRunsLetsItEndFirst)
{
    fwsys::SkinFolder skin;
    SingletonGuard guard;
    StartSystem(L"")->WarmUpFonts();
    DuiSystem::ReleaseInstance();
    DuiSystem* sys = StartSystem(L"");
    Gdiplus::FontFamily family(sys->ChooseDefaultFont(CString()).GetString());
    EXPECT_EQ(Gdiplus::Ok, family.GetLastStatus());
}

}  // namespace
