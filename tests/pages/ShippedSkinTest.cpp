// The shipped skin as a user meets it: every dialog file shows the background its "crbk" names, the
// footer links sit at one place on every page, and the framework log of a user's machine keeps the
// per-message debug trace out.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cwchar>
#include <string>
#include <vector>

#include "PagesFixture.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/TabItemRecord.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"

using namespace mt_pages;

namespace {

struct DialogFile
{
    std::wstring name;  // the file name without ".xml", which is also its name in the resource index
    std::wstring crbk;
};

// The colour as a reader of the file takes it: three decimal numbers "r,g,b", or six hex digits
// "RRGGBB". Read here on its own, not by the program's parser, whose reading is what is checked.
bool ReadColourAsWritten(const std::wstring& text, COLORREF& colour)
{
    unsigned r = 0, g = 0, b = 0;
    wchar_t rest = 0;
    if (text.find(L',') != std::wstring::npos)
    {
        if (swscanf(text.c_str(), L"%u,%u,%u%lc", &r, &g, &b, &rest) != 3 || r > 255 || g > 255 || b > 255)
            return false;
    }
    else if (text.size() != 6 || text.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos ||
             swscanf(text.c_str(), L"%2x%2x%2x", &r, &g, &b) != 3)
    {
        return false;
    }
    colour = RGB(r, g, b);
    return true;
}

// Every file of the skin whose root is a dialog and that names its own background colour.
std::vector<DialogFile> DialogFilesWithBackground(const std::wstring& folder)
{
    std::vector<DialogFile> files;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*.xml").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do
    {
        pugi::xml_document doc;
        if (!doc.load_file((folder + fd.cFileName).c_str()))
            continue;
        pugi::xml_node root = doc.document_element();
        if (std::wstring(root.name()) != L"dlg" || root.attribute(L"crbk").empty())
            continue;
        std::wstring file = fd.cFileName;
        files.push_back({file.substr(0, file.size() - 4), root.attribute(L"crbk").value()});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return files;
}

TEST(ShippedSkin, EveryDialogShowsTheBackgroundItsFileNames)
{
    ProgramFolder folder;
    const std::vector<DialogFile> files = DialogFilesWithBackground(folder.File(L"DARuvuRA\\xml\\"));
    ASSERT_FALSE(files.empty());
    for (const DialogFile& file : files)
    {
        CDlgBase* pDlg = DuiSystem::Instance()->CreateDialogFromXml(file.name.c_str(), nullptr, CString(), FALSE);
        ASSERT_NE(pDlg, nullptr) << Utf8(file.name);
        HWND hWnd = pDlg->GetSafeHwnd();
        SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        POINT corner = {0, 0};
        ClientToScreen(hWnd, &corner);
        COLORREF expected = CLR_INVALID;
        EXPECT_TRUE(ReadColourAsWritten(file.crbk, expected)) << Utf8(file.name) << " crbk=" << Utf8(file.crbk);
        COLORREF seen = CLR_INVALID;
        mt_windows::PumpUntil(
            [&] {
                mt_windows::ScreenShot shot(RECT{corner.x, corner.y, corner.x + 1, corner.y + 1});
                seen = shot.Ok() ? shot.At(corner.x, corner.y) : CLR_INVALID;
                return seen == expected;
            },
            mt_test::kHangMs);
        EXPECT_EQ(seen, expected) << Utf8(file.name) << " crbk=" << Utf8(file.crbk);
        DuiSystem::Instance()->DestroyDialog(pDlg);
        mt_windows::PumpUntil([&] { return !IsWindow(hWnd); }, mt_test::kHangMs);
    }
}

TEST(ShippedSkin, FooterSitsAtOnePlaceOnEveryPage)
{
    ProgramFolder folder;
    MainWindow main(false);
    ASSERT_NE(main.Bar(), nullptr);
    CDuiTabCtrlMorvel* pBar = main.Bar();
    const wchar_t* const footer[] = {L"btnkaijijiashu", L"btnzhuyefanghu", L"btnruanjianguanjia", L"QQ"};
    // The system repair page is the yardstick; every other page's footer must lie where its does.
    const int nYardstick = pBar->GetTabIndexByName(L"tab.xitongxiufu");
    ASSERT_GE(nYardstick, 0);
    CDuiPanel* pYardstick = pBar->GetTabItem(nYardstick)->page;
    ASSERT_NE(pYardstick, nullptr);
    for (int i = 0; i < pBar->GetTabCount(); ++i)
    {
        CDuiPanel* pPage = pBar->GetTabItem(i)->page;
        ASSERT_NE(pPage, nullptr) << i;
        for (const wchar_t* name : footer)
        {
            CControlBase* pControl = pPage->FindControl(name);
            CControlBase* pExpected = pYardstick->FindControl(name);
            ASSERT_TRUE(pControl && pExpected) << Utf8(pBar->GetTabItem(i)->name.GetString()) << " " << Utf8(name);
            EXPECT_EQ(pControl->GetRect(), pExpected->GetRect())
                << Utf8(pBar->GetTabItem(i)->name.GetString()) << " " << Utf8(name);
        }
    }
}

TEST(ShippedSkin, UserMachineLogKeepsTheDebugTraceOut)
{
    ProgramFolder folder;
    // The page handlers trace each message they get at DEBUG: one line per cleaned file.
    DuiSystem::WriteLog(DUILOG_DEBUG, L"CDuiHandlerDiannaoqingliyijianshaomiao::OnDuiMessage:uID=0, name=probe");
    DuiSystem::WriteLog(DUILOG_INFO, L"Open probe failed");
    const std::string log = ReadBytes(folder.FrameworkLog());
    EXPECT_EQ(log.find("name=probe"), std::string::npos) << log;
    EXPECT_NE(log.find("Open probe failed"), std::string::npos) << log;
}

}  // namespace
