// A panel driven by the fixture plug-in DLL, loaded from a dialog file: one Init (the dialog's
// template id and window; none without a dialog; the dialog behind a popup), then SetRect; its fill
// on screen; clicks, keys and the wheel with their points; ticks on the window thread; messages of
// its children kept from it; the host's answers; and the end: Release, then the DLL's detach.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "Waits.h"
#include "framework/controls/DuiPanel.h"
#include "interfaces/DuiPlugin.h"

using namespace mt_menus;

namespace {

// Folder of the running executable, trailing backslash kept: for "C:\t\menus.exe" the result is
// "C:\t\". With no backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// One line of the plug-in's own log: the thread, the call, the rest.
struct PluginCall
{
    DWORD thread;
    std::string call;
    std::string args;
};

// Rereads the whole log on each call. Each line splits into a decimal thread id, a
// whitespace-delimited call name, and the remainder as args. A missing file yields no calls.
std::vector<PluginCall> ReadCalls(const std::wstring& path)
{
    std::wstring text = ReadFileText(path);
    std::string narrow(text.begin(), text.end());
    std::vector<PluginCall> calls;
    std::istringstream lines(narrow);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        PluginCall call;
        fields >> call.thread >> call.call;
        // Args keep their inner spaces; only the single separator space after the call name is
        // dropped.
        std::getline(fields, call.args);
        if (!call.args.empty() && call.args[0] == ' ')
            call.args.erase(0, 1);
        calls.push_back(call);
    }
    return calls;
}

// Keeps log order, so back() is the latest call of that name.
std::vector<PluginCall> Named(const std::vector<PluginCall>& calls, const std::string& name)
{
    std::vector<PluginCall> found;
    for (const PluginCall& call : calls)
    {
        if (call.call == name)
            found.push_back(call);
    }
    return found;
}

class PluginPanelTest : public ::testing::Test
{
protected:
    // APP_REGISTRY gets different values in config and strings so a test can tell which source
    // reached the plug-in. APP_NAME exists only in the string table.
    static OwnerOptions Options(const std::wstring& body)
    {
        OwnerOptions options;
        options.body = body;
        options.config[L"APP_REGISTRY"] = L"cfg-registry";
        options.strings[L"APP_REGISTRY"] = L"str-registry";
        options.strings[L"APP_NAME"] = L"测试程序";
        // With the fixture's own owner the dialog would be created in its constructor, before
        // Start has put the DLL in the folder.
        options.createOwner = false;
        return options;
    }

    // The framework first (for the program folder), the DLL into it, then the dialog.
    void Start(const std::wstring& body)
    {
        env.reset(new OwnerDialogTest(Options(body)));
        logPath = env->Fw().Folder() + L"plugin_calls.log";
        // Set before the dialog is created; Calls() reads back this same path.
        SetEnvironmentVariableW(L"MT_PLUGIN_LOG", logPath.c_str());
        ASSERT_TRUE(CopyFileW((ExeFolder() + L"menus_plugin_good.dll").c_str(),
                              (env->Fw().Folder() + L"menus_plugin_good.dll").c_str(), FALSE));
        owner = env->Fw().Sys()->CreateDialogFromXml(L"dlg_owner", nullptr, CString(), FALSE);
        ASSERT_NE(owner, nullptr);
        handler = new RecordingHandler;
        env->Fw().Sys()->RegisterHandler(owner, handler);
        // Pumping until settled lets Init and SetRect be logged before a test reads the calls.
        mt_windows::PumpUntilSettled(owner);
    }
    void TearDown() override
    {
        // Null when the test destroyed the owner itself, as the closing test does, so it is not
        // destroyed twice.
        if (owner)
            env->Fw().Sys()->DestroyDialog(owner);
        env.reset();
        // Cleared only after the framework and its plug-ins are gone.
        SetEnvironmentVariableW(L"MT_PLUGIN_LOG", nullptr);
    }
    std::vector<PluginCall> Calls() const { return ReadCalls(logPath); }

    std::unique_ptr<OwnerDialogTest> env;
    CDlgBase* owner = nullptr;
    RecordingHandler* handler = nullptr;
    std::wstring logPath;
};

// The panel spans client 10,10 to 110,60, and its child lies outside that rectangle at 200,200.
// The panel's centre, (10+110)/2 = 60 and (10+60)/2 = 35, is the pixel checked below.
const wchar_t kPanel[] =
    LR"(<div name="plug" plugin="menus_plugin_good.dll" pos="10,10,110,60"><testctl name="child" pos="200,200,220,220"/></div>)";

TEST_F(PluginPanelTest, InitOnceThenSetRectAndItsFillOnScreen)
{
    Start(kPanel);
    std::vector<PluginCall> calls = Calls();
    std::vector<PluginCall> inits = Named(calls, "Init");
    ASSERT_EQ(inits.size(), 1u);
    char expected[256];
    std::snprintf(expected, sizeof(expected), "template=%u hwnd=%p name=plug rect=0,0,0,0 app=",
                  owner->GetTemplateId(), static_cast<void*>(owner->GetSafeHwnd()));
    // rfind from position 0 is a starts-with test: Init sees the owner's template and window and
    // an empty rectangle, and the real rectangle comes only with SetRect.
    EXPECT_EQ(inits[0].args.rfind(expected, 0), 0u) << inits[0].args;
    // The registry value is the configuration's, not the string table's.
    EXPECT_NE(inits[0].args.find("registry=cfg-registry"), std::string::npos) << inits[0].args;
    EXPECT_EQ(inits[0].thread, GetCurrentThreadId());
    // SetRect brings the real rectangle, after Init.
    std::vector<PluginCall> rects = Named(calls, "SetRect");
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back().args, "10,10,110,60");

    RECT rc;
    GetWindowRect(owner->GetSafeHwnd(), &rc);
    // Converted to screen coordinates, the same space as rc from GetWindowRect.
    POINT pt = {60, 35};
    ClientToScreen(owner->GetSafeHwnd(), &pt);
    InvalidateRect(owner->GetSafeHwnd(), nullptr, TRUE);
    // InvalidateRect forces a repaint; the loop polls the pixel until the plug-in's fill appears
    // or kHangMs passes.
    PumpUntil([&] { return mt_windows::ScreenShot(rc).At(pt.x, pt.y) == RGB(12, 34, 56); }, mt_test::kHangMs);
    mt_windows::ScreenShot shot(rc);
    EXPECT_EQ(shot.At(pt.x, pt.y), RGB(12, 34, 56));
}

TEST_F(PluginPanelTest, ClickKeyAndWheelArriveWithTheirPoints)
{
    Start(kPanel);
    HWND hWnd = owner->GetSafeHwnd();
    // (30,40) lies inside the panel, and the plug-in logs it unchanged, so it receives owner
    // client coordinates, not panel-relative ones.
    PostClick(hWnd, CPoint(30, 40));
    PostMessageW(hWnd, WM_KEYDOWN, 'A', 1);
    ASSERT_TRUE(mt_windows::PumpPosted());
    POINT screen = {50, 20};
    ClientToScreen(hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
    // WM_MOUSEWHEEL carries screen coordinates, and the cursor is put at the same point first. The
    // plug-in's log shows them back as client 50,20.
    PostMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(screen.x, screen.y));
    ASSERT_TRUE(mt_windows::PumpPosted());
    std::vector<PluginCall> calls = Calls();
    ASSERT_FALSE(Named(calls, "OnLButtonDown").empty());
    EXPECT_EQ(Named(calls, "OnLButtonDown").back().args, "30,40");
    ASSERT_FALSE(Named(calls, "OnLButtonUp").empty());
    EXPECT_EQ(Named(calls, "OnLButtonUp").back().args, "30,40");
    ASSERT_FALSE(Named(calls, "OnKeyDown").empty());
    // 'A' arrives as its virtual-key code, 65.
    EXPECT_EQ(Named(calls, "OnKeyDown").back().args, "65");
    ASSERT_FALSE(Named(calls, "OnScroll").empty());
    EXPECT_EQ(Named(calls, "OnScroll").back().args, "1 1 50,20");
}

TEST_F(PluginPanelTest, TicksOnTheWindowThread)
{
    Start(kPanel);
    size_t before = Named(Calls(), "OnTimer").size();
    // Counts only ticks newer than those logged during Start, waiting for at least five more.
    PumpUntil([&] { return Named(Calls(), "OnTimer").size() - before >= 5; }, mt_test::kHangMs);
    std::vector<PluginCall> ticks = Named(Calls(), "OnTimer");
    EXPECT_GE(ticks.size() - before, 5u);
    // Every tick in the log, including those logged during Start, must come from this thread with
    // the same args.
    for (const PluginCall& tick : ticks)
    {
        EXPECT_EQ(tick.thread, GetCurrentThreadId());
        EXPECT_EQ(tick.args, "0 []");
    }
}

TEST_F(PluginPanelTest, OnlyMessagesNoChildHasReachThePlugin)
{
    Start(kPanel);
    auto* panel = dynamic_cast<CDuiPanel*>(owner->FindControl(L"plug"));
    ASSERT_NE(panel, nullptr);
    CControlBase* child = panel->FindControl(L"child");
    ASSERT_NE(child, nullptr);
    // A message from the child's id is not passed on and returns 0; any other id reaches the
    // plug-in, whose answer is returned.
    EXPECT_EQ(panel->OnMessage(child->GetID(), 2, 0, 0), 0);
    EXPECT_EQ(panel->OnMessage(54321, 2, 3, 4), 7);
    std::vector<PluginCall> messages = Named(Calls(), "OnControlMessage");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].args, "54321 2 3 4");
    // The child's message went its own way, to the page handler.
    ASSERT_FALSE(handler->calls.empty());
    EXPECT_EQ(handler->calls.back().name, L"child");
}

TEST_F(PluginPanelTest, HostAnswersAndCountsReferences)
{
    Start(kPanel);
    auto* panel = dynamic_cast<CDuiPanel*>(owner->FindControl(L"plug"));
    ASSERT_NE(panel, nullptr);
    IDuiHostWnd* host = panel->GetHostWnd();
    ASSERT_NE(host, nullptr);
    // AddRef returning 2 shows the panel already holds one reference; the next Release brings it
    // back to 1.
    EXPECT_EQ(host->AddRef(), 2u);
    EXPECT_EQ(host->Release(), 1u);
    EXPECT_EQ(host->GetAppName(), CString(L"测试程序"));
    EXPECT_EQ(host->GetAppRegistry(), CString(L"cfg-registry"));
    EXPECT_EQ(host->GetAppPath(), CString(env->Fw().Folder().c_str()));
    EXPECT_EQ(host->GetAppId(), 11160);
    EXPECT_EQ(host->GetHwnd(), owner->GetSafeHwnd());
    EXPECT_EQ(host->Reserved11(1, 2), 0);
    EXPECT_EQ(host->Reserved13(1, 2, 3, 4), 0);
    void* self = nullptr;
    EXPECT_EQ(host->QueryInterface(IID_IUnknown, &self), S_OK);
    EXPECT_EQ(self, static_cast<void*>(host));
    EXPECT_EQ(host->Release(), 0u);
}

TEST_F(PluginPanelTest, ClosingReleasesTheObjectThenTheDllGoes)
{
    Start(kPanel);
    std::wstring dll = env->Fw().Folder() + L"menus_plugin_good.dll";
    EXPECT_NE(GetModuleHandleW(dll.c_str()), nullptr);
    env->Fw().Sys()->DestroyDialog(owner);
    owner = nullptr;
    EXPECT_EQ(GetModuleHandleW(dll.c_str()), nullptr);
    std::vector<PluginCall> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    // The object's Release is the second-to-last logged call; the DLL's detach comes after it,
    // once DestroyDialog has unloaded the module.
    EXPECT_EQ(calls[calls.size() - 2].call, "Release");
    EXPECT_EQ(calls[calls.size() - 2].args, "0");
    EXPECT_EQ(calls.back().call, "DLL_PROCESS_DETACH");
}

TEST_F(PluginPanelTest, NameAfterPluginIsNotYetSetAndASecondPluginFreesTheFirst)
{
    Start(LR"(<div plugin="menus_plugin_good.dll" name="late" pos="10,10,110,60"/>)");
    std::vector<PluginCall> inits = Named(Calls(), "Init");
    ASSERT_EQ(inits.size(), 1u);
    // Attributes apply in document order, so Init runs before name is read and logs an empty name.
    EXPECT_NE(inits[0].args.find("name= rect="), std::string::npos) << inits[0].args;

    auto* panel = dynamic_cast<CDuiPanel*>(owner->FindControl(L"late"));
    ASSERT_NE(panel, nullptr);
    // Loading the same DLL again gives a second Init and releases the first object. The module
    // stays mapped, since no detach is logged.
    EXPECT_EQ(panel->SetAttribute(L"plugin", L"menus_plugin_good.dll", FALSE), 0);
    std::vector<PluginCall> calls = Calls();
    EXPECT_EQ(Named(calls, "Init").size(), 2u);
    ASSERT_EQ(Named(calls, "Release").size(), 1u);  // the first object
    EXPECT_TRUE(Named(calls, "DLL_PROCESS_DETACH").empty());
    // An empty plugin value is refused with E_FAIL and leaves the current plug-in object in place.
    EXPECT_EQ(panel->SetAttribute(L"plugin", L"", FALSE), E_FAIL);
    EXPECT_NE(panel->GetPluginPanel(), nullptr);
}

TEST_F(PluginPanelTest, WithoutADialogAndInAPopup)
{
    Start(L"");
    // No dialog: template 0 and no window.
    {
        // A panel with no parents, destroyed at the end of this block.
        CDuiPanel panel(nullptr, nullptr);
        panel.SetAttribute(L"name", L"alone", TRUE);
        panel.SetAttribute(L"plugin", L"menus_plugin_good.dll", TRUE);
        ASSERT_NE(panel.GetPluginPanel(), nullptr);
    }
    // In a popup: the dialog behind it.
    auto* popup = new CDlgPopup;
    popup->SetOwnerControl(owner);
    popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="120" height="80">
<div name="inpopup" plugin="menus_plugin_good.dll" pos="0,0,120,80"/></popup>)");
    std::vector<PluginCall> inits = Named(Calls(), "Init");
    ASSERT_EQ(inits.size(), 2u);
    char expected[128];
    // %p of a null pointer is formatted by the same snprintf, so the prefix matches whatever the
    // runtime prints for it.
    std::snprintf(expected, sizeof(expected), "template=0 hwnd=%p name=alone", static_cast<void*>(nullptr));
    EXPECT_EQ(inits[0].args.rfind(expected, 0), 0u) << inits[0].args;
    // Inside a popup, Init gets the owner dialog's template id and window instead of the popup's.
    std::snprintf(expected, sizeof(expected), "template=%u hwnd=%p name=inpopup", owner->GetTemplateId(),
                  static_cast<void*>(owner->GetSafeHwnd()));
    EXPECT_EQ(inits[1].args.rfind(expected, 0), 0u) << inits[1].args;
    delete popup;
}

}  // namespace
