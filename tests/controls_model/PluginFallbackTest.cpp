// Controls that no dialog holds reach a window and tool tips through the outer plug-in of the
// nearest panel that names one: directly, inside a nested panel, inside a popup opened from such
// a panel, and past a dialog whose parent control sits in one (where the dialog still answers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProbeControl.h"
#include "TestDialogHost.h"
#include "TestPopupHost.h"
#include "framework/PluginPanelBase.h"
#include "framework/controls/DuiPanel.h"

using mt_test::ProbeControl;
using mt_test::TestDialogHost;
using mt_test::TestPopupHost;

namespace {

// The host object a hosting panel hands to its plug-in, recording the tool tip calls.
class RecordingHostWnd : public IDuiHostWnd
{
public:
    // Builds a plug-in panel on a hidden window at a known screen place, gives it a recording host
    // object, and hangs a tree of controls under a CDuiPanel that names the plug-in as its outer
    // plug-in. For each control the test checks which plug-in FindPluginPanel returns, which
    // window GetHostHwnd gives, and where the tool tip calls land. A nested item and a popup item
    // reach the plug-in's host object. An item of a dialog owned from the panel finds the plug-in
    // but gets the dialog's window and tips, and an orphan reaches nothing.
    struct Tip
    {
        UINT uToolID;
        std::wstring text;
        CRect rc;
        int nTipWidth;
    };
    explicit RecordingHostWnd(HWND hWnd) : m_hWnd(hWnd) {}

    // No other interface is offered, and the reference counts are constant because the object
    // lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    CString STDMETHODCALLTYPE GetAppName() override { return CString(); }
    CString STDMETHODCALLTYPE GetAppPath() override { return CString(); }
    CString STDMETHODCALLTYPE GetAppVersion() override { return CString(); }
    int STDMETHODCALLTYPE GetLanguageId() override { return 0; }
    CString STDMETHODCALLTYPE GetAppRegistry() override { return CString(); }
    CString STDMETHODCALLTYPE GetAppCopyright() override { return CString(); }
    CString STDMETHODCALLTYPE GetAppHomeUrl() override { return CString(); }
    CString STDMETHODCALLTYPE GetAppDownloadUrl() override { return CString(); }
    LRESULT STDMETHODCALLTYPE Reserved11(WPARAM, LPARAM) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved12(WPARAM, LPARAM) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved13(WPARAM, LPARAM, WPARAM, LPARAM) override { return 0; }
    LRESULT STDMETHODCALLTYPE Reserved14(WPARAM, LPARAM, WPARAM) override { return 0; }
    int STDMETHODCALLTYPE GetAppId() override { return 0; }
    BOOL STDMETHODCALLTYPE GetSkinBackground(int&, UINT&, COLORREF&, CString&) override { return FALSE; }
    BOOL STDMETHODCALLTYPE SetSkinBackground(int, UINT, COLORREF, LPCWSTR) override { return FALSE; }
    // Maps through the given window, so that window's screen place decides where
    // ClientToScreenPoint lands.
    void STDMETHODCALLTYPE ClientToScreen(CPoint& point) override { ::ClientToScreen(m_hWnd, &point); }
    HWND STDMETHODCALLTYPE GetHwnd() override { return m_hWnd; }
    void STDMETHODCALLTYPE ShowTooltip(UINT uToolID, LPCWSTR lpszTooltip, CRect rc, int nTipWidth) override
    {
        // Each call is kept with its arguments so the tool id, text, rectangle and width can be
        // compared.
        tips.push_back({uToolID, lpszTooltip, rc, nTipWidth});
    }
    void STDMETHODCALLTYPE ClearTooltip() override { ++clears; }
    void STDMETHODCALLTYPE SetTooltipOwner(UINT uToolID) override { owner = uToolID; }
    UINT STDMETHODCALLTYPE GetTooltipOwner() override { return owner; }

    std::vector<Tip> tips;
    int clears = 0;
    // The last id passed to SetTooltipOwner, 0 until then, and read back by GetTooltipOwner.
    UINT owner = 0;

private:
    HWND m_hWnd;
};

// A plug-in panel object built on the framework's base: only Init matters here.
class OuterPlugin : public CPluginPanelBase
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE SetRect(CRect) override {}
    void STDMETHODCALLTYPE SetVisible(BOOL) override {}
    void STDMETHODCALLTYPE SetDisable(BOOL) override {}
    BOOL STDMETHODCALLTYPE SetFocus(BOOL) override { return FALSE; }
    void STDMETHODCALLTYPE DrawControl(HDC, CRect) override {}
    BOOL STDMETHODCALLTYPE OnTimer(UINT, CString) override { return FALSE; }
    LRESULT STDMETHODCALLTYPE OnControlMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }
    BOOL STDMETHODCALLTYPE AdjustPoint(CPoint&) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT, CPoint) override { return TRUE; }
    BOOL STDMETHODCALLTYPE OnMouseMove(UINT, CPoint) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnLButtonDown(UINT, CPoint) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnLButtonUp(UINT, CPoint) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnScroll(BOOL, UINT, CPoint) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnKeyDown(UINT, UINT, UINT) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT, CPoint) override { return FALSE; }
    void STDMETHODCALLTYPE SetUpdate(BOOL, COLORREF) override {}
    BOOL STDMETHODCALLTYPE OnRButtonDown(UINT, CPoint) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnRButtonUp(UINT, CPoint) override { return FALSE; }
    BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT, CPoint) override { return FALSE; }
};

// A hidden window at a known screen place stands for the window the plug-in was given.
class PlacedWindow
{
public:
    PlacedWindow()
    {
        // A never-shown popup at screen (100, 50), 80 by 60; the point mapping at the end of the
        // test depends on that origin.
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 100, 50, 80, 60, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    }
    // Declared first in the test, so destroyed after the plug-in and host object that hold its
    // handle.
    ~PlacedWindow() { ::DestroyWindow(m_hWnd); }
    PlacedWindow(const PlacedWindow&) = delete;
    PlacedWindow& operator=(const PlacedWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

}  // namespace

TEST(PluginFallback, ControlsWithoutADialogUseTheOuterPluginsWindowAndTips)
{
    TestDialogHost::EnsureFramework();
    PlacedWindow pluginWindow;
    ASSERT_TRUE(pluginWindow.Get());
    RecordingHostWnd hostWnd(pluginWindow.Get());
    OuterPlugin plugin;
    // Init gets the window, a name, the 80 by 60 rectangle and the host object, and must succeed
    // before the tree is built.
    ASSERT_TRUE(plugin.Init(0, pluginWindow.Get(), CString(L"outer"), CRect(0, 0, 80, 60), &hostWnd));

    // outer panel (names the plug-in) > inner panel > item; outer panel > opener, which opened a
    // popup holding popupItem and is the parent control of a dialog holding dialogItem.
    CDuiPanel outer(nullptr, nullptr);
    // Only the outer panel names the plug-in, so every other control must find it by walking up.
    outer.SetOuterPluginPanel(&plugin);
    auto* inner = new CDuiPanel(nullptr, &outer);
    outer.AddControl(inner);
    // item sits two levels below the panel that names the plug-in: its parent is inner, whose
    // parent is outer.
    auto* item = new ProbeControl(nullptr, inner, 7, CRect(10, 10, 50, 30));
    inner->AddControl(item);
    auto* opener = new ProbeControl(nullptr, &outer, 8, CRect(0, 40, 40, 60));
    outer.AddControl(opener);
    // The popup is opened from opener, which links popupItem back to the outer panel.
    TestPopupHost popup(opener);
    auto* popupItem = popup.Add(new ProbeControl(nullptr, &popup, 9, CRect(5, 5, 25, 25)));
    TestDialogHost dialog(true);
    // The dialog's owner object is opener, the route by which dialogItem reaches the plug-in.
    dialog.SetOwnerObject(opener);
    auto* dialogItem = dialog.Add(new ProbeControl(nullptr, &dialog, 10, CRect(5, 5, 25, 25)));
    // No parent and no dialog: the case expected to find no plug-in and no window.
    ProbeControl orphan(nullptr, nullptr, 11, CRect(0, 0, 10, 10));

    struct Case
    {
        const char* label;
        CControlBase* control;
        CPluginPanelBase* found;
        HWND window;
        bool tipsToPlugin;  // else to the dialog, or nowhere
    };
    // The dialog case expects the plug-in to be found but the dialog's own window, so the dialog
    // decides the window while the search still reaches the plug-in.
    const Case cases[] = {
        {"nested", item, &plugin, pluginWindow.Get(), true},
        {"popup", popupItem, &plugin, pluginWindow.Get(), true},
        {"dialog", dialogItem, &plugin, dialog.GetDialogHwnd(), false},
        {"orphan", &orphan, nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Reset, so each case's counts come only from its own calls.
        hostWnd.tips.clear();
        hostWnd.clears = 0;
        hostWnd.owner = 0;
        dialog.tooltipShows = 0;
        EXPECT_EQ(c.found, c.control->FindPluginPanel());
        EXPECT_EQ(c.window, c.control->GetHostHwnd());

        CRect rcTip(10, 10, 50, 30);
        // The first tip passes TRUE and width 0 and reaches the host with the rectangle's width,
        // 40; the second passes FALSE and 120 and arrives with 120.
        c.control->ShowTooltip(c.control, L"提示", rcTip, TRUE, 0);
        c.control->ShowTooltip(c.control, L"宽度", rcTip, FALSE, 120);
        c.control->SetTooltipOwner(c.control->GetID());
        UINT uOwner = c.control->GetTooltipOwner();
        c.control->ClearTooltip();
        if (c.tipsToPlugin)
        {
            ASSERT_EQ(2u, hostWnd.tips.size());
            EXPECT_EQ(c.control->GetID(), hostWnd.tips[0].uToolID);
            EXPECT_EQ(L"提示", hostWnd.tips[0].text);
            EXPECT_EQ(rcTip, hostWnd.tips[0].rc);
            EXPECT_EQ(rcTip.Width(), hostWnd.tips[0].nTipWidth);
            EXPECT_EQ(120, hostWnd.tips[1].nTipWidth);
            EXPECT_EQ(c.control->GetID(), hostWnd.owner);
            EXPECT_EQ(c.control->GetID(), uOwner);
            // ClearTooltip reaches the host object exactly once per forwarded case.
            EXPECT_EQ(1, hostWnd.clears);
        }
        else
        {
            EXPECT_TRUE(hostWnd.tips.empty());
            EXPECT_EQ(0, hostWnd.clears);
            EXPECT_EQ(0u, hostWnd.owner);
        }
        // Only the dialog case counts shows at the dialog, and both of its tips do.
        EXPECT_EQ(c.control == dialogItem ? 2 : 0, dialog.tooltipShows);
        // The owner read back equals the id that was set in every case except the orphan, which
        // reads 0.
        EXPECT_EQ(c.control == &orphan ? 0u : c.control->GetID(), uOwner);
    }

    // Points go to the screen through the same window: the plug-in's window sits at (100, 50).
    CPoint point(5, 5);
    // (5, 5) in the plug-in window's client area maps to (105, 55) on screen through the window at
    // (100, 50).
    item->ClientToScreenPoint(point);
    EXPECT_EQ(CPoint(105, 55), point);
}
