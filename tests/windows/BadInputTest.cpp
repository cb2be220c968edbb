// What the windows do with files and messages that are not what they should be, and the dialog
// file's own edge cases: missing or wrong-rooted files, unknown tags, control values, null pointers
// in the private messages, dropped files, and popups without a usable file.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "WindowsFixture.h"
#include "framework/BaseTask.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/TaskQueue.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

// The dialogs cover a wrong root element, an unknown tag, a frame picture with a base and a body
// control of the same name, and appwin. The drop test relies on enableDragFile being set.
Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_wrongroot"] = LR"(<?xml version="1.0"?><dialog width="300" height="200"/>)";
    options.dialogs[L"dlg_unknowntag"] = LR"(<?xml version="1.0"?><dlg width="300" height="200"><base/><body>
<nosuchcontrol name="x" pos="0,0,10,10"/><testctl name="kept" pos="10,10,40,40"/></body></dlg>)";
    options.dialogs[L"dlg_features"] = LR"(<?xml version="1.0"?><dlg width="600" height="400" frame="frame.png">
<base><testctl name="same" pos="0,0,10,10"/></base>
<body><testctl name="same" pos="20,20,40,40"/></body></dlg>)";
    options.dialogs[L"dlg_appwin"] = LR"(<?xml version="1.0"?><dlg width="200" height="100" appwin="1"><base/><body/></dlg>)";
    options.config[L"enableDragFile"] = L"1";
    return options;
}

class BadInputTest : public ::testing::Test
{
protected:
    // dlg_features names frame.png as its frame, so the file must exist before that dialog is
    // made.
    void SetUp() override { ASSERT_TRUE(WritePicture(fw.File(L"frame.png"), 30, 30, RGB(70, 70, 70))); }
    // The handler is registered before Create so the init call during creation is counted. It
    // returns nullptr only when no dialog object could be made, and handler is then left unset.
    CDlgBase* OpenWithHandler(const wchar_t* name, RecordingHandler*& handler)
    {
        CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(name);
        if (!dlg)
            return nullptr;
        handler = new RecordingHandler;
        fw.Sys()->RegisterHandler(dlg, handler);
        dlg->Create();
        PumpUntilSettled(dlg);
        return dlg;
    }
    Framework fw{Options()};
};

class EmptyDialogTest : public BadInputTest, public ::testing::WithParamInterface<const wchar_t*>
{
};

// A missing absolute path, a missing relative file and a wrong root element must each still give a
// visible dialog. That dialog has no body controls and initialises its handler exactly once.
TEST_P(EmptyDialogTest, OpensEmptyAndStillInitialisesItsHandler)
{
    RecordingHandler* handler = nullptr;
    CDlgBase* dlg = OpenWithHandler(GetParam(), handler);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(handler->inits, 1);
    EXPECT_TRUE(dlg->GetBodyControls().empty());
    fw.Sys()->DestroyDialog(dlg);
}

INSTANTIATE_TEST_SUITE_P(Files, EmptyDialogTest,
                         ::testing::Values(L"C:\\no\\such\\folder\\dlg.xml", L"missing_file.xml", L"dlg_wrongroot"));

TEST_F(BadInputTest, UnknownTagIsSkippedTheRestLoads)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_unknowntag", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    // The unknown tag is skipped, and the testctl after it is still loaded as the only body
    // control.
    ASSERT_EQ(dlg->GetBodyControls().size(), 1u);
    EXPECT_EQ(dlg->GetBodyControls()[0]->GetName(), L"kept");
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(BadInputTest, DialogFileFeatures)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_features");
    ASSERT_NE(dlg, nullptr);
    // A value for the dialog itself, queued before the window exists, wins over the file.
    dlg->AddControlValue(CString(), L"width", L"640");
    dlg->AddControlValue(L"same", L"visible", L"0");
    // A value for a control that does not exist must not stop the dialog from being created.
    dlg->AddControlValue(L"nobody", L"visible", L"0");
    dlg->Create();
    ASSERT_TRUE(PumpUntilSettled(dlg));
    RECT rc, work;
    GetWindowRect(dlg->GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.right - rc.left, 640);
    EXPECT_EQ(rc.bottom - rc.top, 400);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The 640-wide window is centred horizontally in the work area. For example, a work area from
    // 0 to 1920 gives left = 960 - 320 = 640.
    EXPECT_EQ(rc.left, (work.left + work.right) / 2 - 320);
    // No taskbar button without "appwin".
    EXPECT_TRUE(GetWindowLongW(dlg->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongW(dlg->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // The frame picture is the first base area and covers the client area.
    ASSERT_FALSE(dlg->GetBaseAreas().empty());
    CControlBase* frame = dlg->GetBaseAreas().front();
    EXPECT_EQ(frame->GetID(), 903u);
    EXPECT_EQ(frame->GetRect(), CRect(0, 0, 640, 400));
    // Body and base share a name: the body one is found, and the value went to it.
    CControlBase* same = dlg->FindControl(L"same");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetRect().left, 20);
    EXPECT_FALSE(same->GetVisible());
    EXPECT_TRUE(dlg->FindBaseControl(L"same")->GetVisible());
    fw.Sys()->DestroyDialog(dlg);

    CDlgBase* appwin = fw.Sys()->CreateDialogFromXml(L"dlg_appwin", nullptr, CString(), FALSE);
    ASSERT_NE(appwin, nullptr);
    // appwin="1" drops the tool-window style, so the dialog gets a taskbar button.
    EXPECT_FALSE(GetWindowLongW(appwin->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    fw.Sys()->DestroyDialog(appwin);
}

TEST_F(BadInputTest, PrivateMessagesWithNullPointersDoNothing)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_appwin", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    HWND hWnd = dlg->GetSafeHwnd();
    struct CountingTask : ZerIvurid::IBaseTask
    {
        CountingTask() : IBaseTask(kActionTask) {}
        BOOL Run(CTaskQueue*) override { return ++runs, TRUE; }
        int runs = 0;
    } task;
    // The task pointer travels in wParam and the queue in lParam. The task runs only when both are
    // non-null, and the message then returns 1.
    EXPECT_EQ(SendMessageW(hWnd, WM_DUI_RUN_TASK, 0, 0), 0);
    EXPECT_EQ(SendMessageW(hWnd, WM_DUI_RUN_TASK, reinterpret_cast<WPARAM>(&task), 0), 0);
    EXPECT_EQ(SendMessageW(hWnd, WM_DUI_RUN_TASK, 0, reinterpret_cast<LPARAM>(fw.Sys()->GetTaskQueue())), 0);
    EXPECT_EQ(task.runs, 0);
    EXPECT_EQ(SendMessageW(hWnd, WM_DUI_RUN_TASK, reinterpret_cast<WPARAM>(&task),
                           reinterpret_cast<LPARAM>(fw.Sys()->GetTaskQueue())),
              1);
    EXPECT_EQ(task.runs, 1);
    // A colour choice without its record changes nothing.
    COLORREF before = dlg->GetBackgroundColor();
    EXPECT_EQ(SendMessageW(hWnd, WM_DUI_SKIN, kSkinChooseColorOrImage, 0), 0);
    EXPECT_EQ(dlg->GetBackgroundColor(), before);
    fw.Sys()->DestroyDialog(dlg);
}

// A drop of the given files, as the shell hands it to a window.
HGLOBAL MakeDrop(const std::vector<std::wstring>& files)
{
    // Starts at 1 for the extra null that ends the list. For example, two paths of 5 and 7
    // characters need 1 + 6 + 8 = 15 wide characters.
    size_t chars = 1;
    for (const std::wstring& f : files)
        chars += f.size() + 1;
    // GHND zero-fills the block, so the fields of DROPFILES not set below stay zero.
    HGLOBAL hDrop = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(hDrop));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* p = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
    for (const std::wstring& f : files)
    {
        memcpy(p, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
        p += f.size() + 1;
    }
    *p = 0;
    GlobalUnlock(hDrop);
    return hDrop;
}

TEST_F(BadInputTest, DroppedFilesTakeOnlyPicturesAndAreAlwaysReleased)
{
    ASSERT_TRUE(WritePicture(fw.File(L"drop.png"), 60, 40, RGB(10, 200, 30)));
    ASSERT_TRUE(WriteFileBytes(fw.File(L"notes.txt"), "text"));
    std::wstring folder = fw.File(L"folder.png");
    CreateDirectoryW(folder.c_str(), nullptr);
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_appwin", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    HWND hWnd = dlg->GetSafeHwnd();

    // A folder named like a picture and a text file: neither may become the background.
    HGLOBAL ignored = MakeDrop({folder, fw.File(L"notes.txt")});
    SendMessageW(hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(ignored), 0);
    EXPECT_FALSE(dlg->HasBackgroundImage());
    // An invalid handle afterwards shows the window released the drop, even though it took nothing
    // from it.
    EXPECT_EQ(GlobalFlags(ignored), GMEM_INVALID_HANDLE);

    // The text file comes first, so the picture is only taken if the window goes on past a file it
    // cannot use.
    HGLOBAL taken = MakeDrop({fw.File(L"notes.txt"), fw.File(L"drop.png")});
    SendMessageW(hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(taken), 0);
    EXPECT_TRUE(dlg->HasBackgroundImage());
    // The background colour follows the uniform colour of the dropped picture.
    EXPECT_EQ(dlg->GetBackgroundColor(), RGB(10, 200, 30));
    EXPECT_EQ(GlobalFlags(taken), GMEM_INVALID_HANDLE);
    fw.Sys()->DestroyDialog(dlg);
}

struct PopupSizeCase
{
    const wchar_t* xml;
    int width, height;
};

class PopupSizeTest : public BadInputTest, public ::testing::WithParamInterface<PopupSizeCase>
{
};

// Create gets a 100x60 rectangle. Width and height are used only when both are present, bkmode
// image takes the picture's 77x33, and a wrong root element falls back to the rectangle.
TEST_P(PopupSizeTest, SizeFromAttributesOrRectangle)
{
    ASSERT_TRUE(WritePicture(fw.File(L"pop.png"), 77, 33, RGB(200, 200, 0)));
    auto* popup = new CDlgPopup;
    popup->LoadXmlText(GetParam().xml);
    ASSERT_TRUE(popup->Create(nullptr, CRect(50, 50, 150, 110), 0));
    HWND hWnd = popup->GetSafeHwnd();
    RECT rc;
    GetWindowRect(hWnd, &rc);
    EXPECT_EQ(rc.right - rc.left, GetParam().width);
    EXPECT_EQ(rc.bottom - rc.top, GetParam().height);
    DestroyWindow(hWnd);
    // Lets the messages from the destruction be handled before the next case.
    Pump(10);
}

INSTANTIATE_TEST_SUITE_P(
    Popups, PopupSizeTest,
    ::testing::Values(PopupSizeCase{LR"(<?xml version="1.0"?><popup width="200" height="90"/>)", 200, 90},
                      PopupSizeCase{LR"(<?xml version="1.0"?><popup width="200"/>)", 100, 60},
                      PopupSizeCase{LR"(<?xml version="1.0"?><popup bkmode="image" bkimg="pop.png"/>)", 77, 33},
                      PopupSizeCase{LR"(<?xml version="1.0"?><notpopup width="200" height="90"/>)", 100, 60}));

// autoclose="0" keeps the popup from closing on its own, so only the press on button.close can
// close it.
TEST_F(BadInputTest, PopupCloseButtonClosesOnThePressItself)
{
    auto* popup = new CDlgPopup;
    popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="100" height="60" autoclose="0">
<testctl name="button.close" pos="10,10,50,50"/></popup>)");
    ASSERT_TRUE(popup->Create(nullptr, CRect(60, 60, 160, 120), 0));
    HWND hWnd = popup->GetSafeHwnd();
    popup->ShowWindow(SW_SHOW);
    POINT pt = {20, 20};
    ClientToScreen(hWnd, &pt);
    SetCursorPos(pt.x, pt.y);
    SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    // The popup counts as closed as soon as the button is pressed, with no release sent; its
    // window is destroyed during later pumps.
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hWnd); }, mt_test::kHangMs));
}

}  // namespace
