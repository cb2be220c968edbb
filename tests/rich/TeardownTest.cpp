// The framework's teardown with a dialog that holds a rich edit and ActiveX hosts: the dialogs go
// first, so every text host and every hosted control is let go before the rich-edit library is
// unloaded and COM is left; nothing crashes and no fixture object remains.
#include <gtest/gtest.h>

#include <string>

#include "WindowsFixture.h"
#include "axfixture/AxProbe.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiActiveX.h"
#include "framework/controls/DuiRichEdit.h"
#include "framework/controls/TxtWinHost.h"

namespace {

std::wstring GuidText(const GUID& guid)
{
    wchar_t sz[40] = {};
    StringFromGUID2(guid, sz, 40);
    return sz;
}

TEST(RichTeardown, DialogsGoBeforeTheLibraryAndNoControlObjectRemains)
{
    // COM is entered once around both runs, so each framework is built and deleted inside it and
    // the fixture's unload check is read before OleUninitialize leaves COM.
    OleInitialize(nullptr);
    mt_windows::Framework::Options options;
    options.dialogs[L"dlg_rich"] =
        L"<?xml version=\"1.0\"?><dlg width=\"320\" height=\"200\"><base/><body>"
        L"<richedit name=\"re\" title=\"abc\" multiline=\"1\" pos=\"10,10,200,60\"/>"
        L"<activex name=\"ax\" clsid=\"" +
        GuidText(mt_ax::kClsidWindowless) + L"\" pos=\"10,70,100,120\"/>"
                                            L"<activex name=\"win\" clsid=\"" +
        GuidText(mt_ax::kClsidWindowed) + L"\" pos=\"110,70,200,120\"/>"
                                          L"<webbrowser name=\"wb\" modulename=\"" +
        std::wstring(mt_ax::kModuleName) +
        L"\" duimsg=\"invoke\" pos=\"210,70,300,120\"/>"
        L"</body></dlg>";
    // A second run builds a fresh framework after the first one was deleted, so the rich-edit
    // library and the fixture objects must come back and go away again.
    for (int run = 0; run < 2; ++run)
    {
        auto* fw = new mt_windows::Framework(options);
        CDlgBase* pDlg = fw->Sys()->CreateDialogFromXml(L"dlg_rich", nullptr, CString(), FALSE);
        ASSERT_NE(pDlg, nullptr);
        auto* pEdit = dynamic_cast<CDuiRichEdit*>(pDlg->FindControl(L"re"));
        ASSERT_NE(pEdit, nullptr);
        EXPECT_NE(nullptr, pEdit->GetHost());
        EXPECT_NE(nullptr, GetTextServicesModule());
        for (const wchar_t* pszName : {L"ax", L"win", L"wb"})
        {
            auto* pHost = dynamic_cast<CDuiActiveX*>(pDlg->FindControl(pszName));
            ASSERT_NE(pHost, nullptr);
            EXPECT_NE(nullptr, pHost->GetOleObject()) << pszName;
        }
        // The hosts have already loaded the fixture DLL by this point, so GetModuleHandleW only
        // looks it up and adds no load of its own.
        HMODULE hFixture = GetModuleHandleW(mt_ax::kModuleName);
        ASSERT_NE(nullptr, hFixture);
        auto pfnCanUnload = reinterpret_cast<mt_ax::DllCanUnloadNowFn>(
            reinterpret_cast<void*>(GetProcAddress(hFixture, "DllCanUnloadNow")));
        ASSERT_NE(nullptr, pfnCanUnload);
        // The fixture's DllCanUnloadNow answers S_FALSE while any of its control objects or server
        // locks is alive, so this shows the three hosts still hold their controls.
        EXPECT_EQ(S_FALSE, pfnCanUnload());

        // Deleting the framework must release every text host and hosted control. Afterwards no
        // text-services module may remain and the fixture must report S_OK, which means it has
        // zero live objects and zero locks.
        delete fw;
        EXPECT_EQ(nullptr, GetTextServicesModule());
        EXPECT_EQ(S_OK, pfnCanUnload());
    }
    OleUninitialize();
}

}  // namespace
