// Without the layered-window entry point no shadow is ever made, in a process of its own (the
// lookup happens once per process). The windows themselves work as before.
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "Waits.h"
#include "framework/DlgBase.h"
#include "framework/WndShadow.h"

using namespace mt_windows;

namespace {

FARPROC WINAPI NothingFound(HMODULE, LPCSTR)
{
    return nullptr;
}

TEST(ShadowLookupTest, NoEntryPointNoShadowClassNoShadowWindow)
{
    Framework::Options options;
    options.dialogs[L"dlg_region"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" shadow-size="5"><base/><body/></dlg>)";
    Framework fw(options);
    EXPECT_FALSE(CWndShadow::Initialize(GetModuleHandleW(nullptr), &NothingFound));
    EXPECT_FALSE(CWndShadow::IsAvailable());

    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_region", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(PumpUntil([dlg] { return dlg->IsWindowVisible() != FALSE; }, mt_test::kHangMs));
    ASSERT_NE(dlg->GetShadow(), nullptr);
    EXPECT_EQ(dlg->GetShadow()->GetShadowHwnd(), nullptr);
    EXPECT_EQ(FindWindowW(L"VeskoShadowWnd", nullptr), nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"VeskoShadowWnd", &wc));
    fw.Sys()->DestroyDialog(dlg);
}

}  // namespace
