// ActiveX hosting with the fixture control (rich_axfixture.dll, registered in the test prefix):
// creation order, windowless and windowed in-place activation and their rectangles, drawing into the
// dialog, the site's answers while hidden, "delaycreate", the enumerator, the frame, the browser's
// event sink, deletion inside an event, clean release, and the creation failures and their log line.
#include <gtest/gtest.h>

#include <exdisp.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <thread>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "axfixture/AxProbe.h"
#include "framework/controls/ActiveXCtrl.h"
#include "framework/controls/DuiActiveX.h"
#include "framework/controls/DuiFlashCtrl.h"
#include "framework/controls/DuiWebBrowserCtrl.h"
#include "framework/controls/WebBrowserCtrl.h"

using mt_test::TestDialogHost;
using rich_test::CreateFailureLine;
using rich_test::GuidText;
using rich_test::LogCapture;
using rich_test::SkinFolder;

namespace {

// The probe of a host's control, one reference for the holder.
class Probe
{
public:
    // Asks the host for the fixture's probe interface. A null host, or a control the host cannot
    // hand over, leaves m_p null, and the bool operator reports that.
    explicit Probe(const CDuiActiveX* pHost)
    {
        if (pHost)
            pHost->GetControl(mt_ax::kIidProbe, reinterpret_cast<void**>(&m_p));
    }
    ~Probe() { Reset(); }
    // The holder owns exactly one reference, so copying is deleted to keep it from being released
    // twice.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    // Nulling after Release makes a later Reset or the destructor a no-op. Tests call it early to
    // drop the last outside reference before checking that the fixture can unload.
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    mt_ax::IProbe* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Log, Rects and Ask dereference m_p, so each test asserts the probe before using them. The
    // BSTR is copied by its length, a null one counts as empty, and it is then freed.
    std::wstring Log() const
    {
        BSTR bstr = nullptr;
        m_p->GetCallLog(&bstr);
        std::wstring log(bstr ? bstr : L"", bstr ? SysStringLen(bstr) : 0);
        SysFreeString(bstr);
        return log;
    }
    mt_ax::Rects Rects() const
    {
        // Zero-initialised so that a failing GetRects yields empty rectangles rather than garbage.
        mt_ax::Rects rects = {};
        m_p->GetRects(&rects);
        return rects;
    }
    HRESULT Ask(int nQuestion, LONG_PTR* pDetail = nullptr) const { return m_p->AskSite(nQuestion, pDetail); }

private:
    mt_ax::IProbe* m_p = nullptr;
};

// If the fixture module was never loaded no object can be alive, so the answer is S_OK. A module
// without the export gives E_FAIL; otherwise the fixture's own DllCanUnloadNow answers, S_FALSE
// while any of its objects lives.
HRESULT FixtureCanUnloadNow()
{
    HMODULE hModule = GetModuleHandleW(mt_ax::kModuleName);
    if (!hModule)
        return S_OK;
    auto pfn = reinterpret_cast<mt_ax::DllCanUnloadNowFn>(
        reinterpret_cast<void*>(GetProcAddress(hModule, "DllCanUnloadNow")));
    return pfn ? pfn() : E_FAIL;
}

// Converts a child's screen rectangle to the host's client coordinates; passing two points maps
// both corners.
CRect ChildRectInHost(HWND hChild, HWND hHost)
{
    CRect rc;
    GetWindowRect(hChild, &rc);
    MapWindowPoints(nullptr, hHost, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class ActiveX : public ::testing::Test
{
protected:
    template <class T = CDuiActiveX>
    T* Add(const std::wstring& xml)
    {
        // The cast yields null when the markup produced another control type, so the tests'
        // ASSERT_NE also catches a wrong tag.
        return dynamic_cast<T*>(host.AddFromXml(xml.c_str()));
    }
    static std::wstring ClsidAttribute(const CLSID& clsid) { return L"clsid=\"" + GuidText(clsid) + L"\""; }

    // Removes controls from the back until none remain, then requires the fixture to report no
    // live objects, so any test that leaks a control reference fails here.
    void TearDown() override
    {
        while (!host.Controls().empty())
            host.RemoveControl(host.Controls().back());
        EXPECT_EQ(S_OK, FixtureCanUnloadNow());
    }

    SkinFolder folder;
    TestDialogHost host{true, CRect(0, 0, 400, 300)};
};

// ---- creation and activation ------------------------------------------------------------------------

TEST_F(ActiveX, WindowlessControlActivatesOnTheControlRectangleAndDrawsIntoTheDialog)
{
    // A windowless control receives its rectangle in dialog coordinates, unlike the windowed case
    // below.
    auto* pHost = Add(L"<activex " + ClsidAttribute(mt_ax::kClsidWindowless) + L" pos=\"20,30,120,90\"/>");
    ASSERT_NE(pHost, nullptr);
    Probe probe(pHost);
    ASSERT_TRUE(probe);
    // "clsid" came before "pos": the control was made then, with an empty rectangle, and placed by "pos".
    EXPECT_EQ(L"InitNew;SetClientSite;SetHostNames(UIActiveX);DoVerb(-5);OnInPlaceActivate=00000000;"
              L"GetWindowContext=00000000;SetSite;",
              probe.Log());
    // For a windowless control rcObject is the "pos" rectangle itself, 20,30 to 120,90.
    EXPECT_EQ(CRect(20, 30, 120, 90), CRect(probe.Rects().rcObject));
    ASSERT_NE(pHost->GetSite(), nullptr);
    EXPECT_TRUE(pHost->GetSite()->IsWindowless());
    EXPECT_TRUE(pHost->GetSite()->IsInPlaceActive());

    // The windowless control still has its "ActiveXWnd" child for its focus.
    HWND hChild = FindWindowExW(host.GetDialogHwnd(), nullptr, L"ActiveXWnd", nullptr);
    EXPECT_NE(nullptr, hChild);
    EXPECT_EQ(hChild, pHost->GetOwnWindow());

    host.Paint();
    // The painted area covers columns 20 to 119 and rows 30 to 89: the right and bottom edges are
    // exclusive, so 120 and 19 fall outside.
    EXPECT_TRUE(rich_test::IsGreen(host.Pixel(20, 30)));
    EXPECT_TRUE(rich_test::IsGreen(host.Pixel(119, 89)));
    EXPECT_FALSE(rich_test::IsGreen(host.Pixel(120, 89)));
    EXPECT_FALSE(rich_test::IsGreen(host.Pixel(19, 30)));
}

TEST_F(ActiveX, WindowedControlGetsItsRectangleAtZeroAndTheChildIsMoved)
{
    auto* pHost = Add(L"<activex " + ClsidAttribute(mt_ax::kClsidWindowed) + L" pos=\"20,30,120,90\"/>");
    ASSERT_NE(pHost, nullptr);
    Probe probe(pHost);
    ASSERT_TRUE(probe);
    EXPECT_FALSE(pHost->GetSite()->IsWindowless());
    // A windowed control gets its size at origin zero, 100 by 60 from 120 − 20 and 90 − 30, and
    // the host's child window carries the 20,30 offset.
    EXPECT_EQ(CRect(0, 0, 100, 60), CRect(probe.Rects().rcObject));
    HWND hChild = pHost->GetOwnWindow();
    ASSERT_NE(nullptr, hChild);
    EXPECT_EQ(CRect(20, 30, 120, 90), ChildRectInHost(hChild, host.GetDialogHwnd()));
    // The control's own window is parented to the host's child and lands on the same dialog
    // rectangle.
    HWND hOwn = probe->GetOwnWindow();
    ASSERT_NE(nullptr, hOwn);
    EXPECT_EQ(hChild, GetParent(hOwn));
    EXPECT_EQ(CRect(20, 30, 120, 90), ChildRectInHost(hOwn, host.GetDialogHwnd()));

    pHost->SetRect(CRect(50, 60, 90, 100));
    EXPECT_EQ(CRect(50, 60, 90, 100), ChildRectInHost(hChild, host.GetDialogHwnd()));
    // After SetRect to 50,60 to 90,100 the child moves, and the control again sees only the size,
    // 40 by 40.
    EXPECT_EQ(CRect(0, 0, 40, 40), CRect(probe.Rects().rcObject));

    // Hiding the control hides its window.
    pHost->SetVisible(FALSE);
    EXPECT_FALSE(IsWindowVisible(hChild));
    pHost->SetVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(hChild));

    // Deactivated in place by the control itself: the child window goes and the host forgets it.
    pHost->GetOleObject()->Close(OLECLOSE_NOSAVE);
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_EQ(nullptr, pHost->GetOwnWindow());
    // Toggling visibility after the window is gone must cope with the missing handle.
    pHost->SetVisible(FALSE);
    pHost->SetVisible(TRUE);
}

TEST_F(ActiveX, ProgIdWorksLikeTheBraceForm)
{
    auto* pHost = Add(std::wstring(L"<activex clsid=\"") + mt_ax::kProgIdWindowless + L"\" pos=\"0,0,50,50\"/>");
    ASSERT_NE(pHost, nullptr);
    // The ProgID in "clsid" resolves to the same class id as the brace form.
    EXPECT_EQ(GuidText(mt_ax::kClsidWindowless), GuidText(pHost->GetClsid()));
    Probe probe(pHost);
    EXPECT_TRUE(probe);
}

TEST_F(ActiveX, InvisibleControlGetsItsSiteFirstAndIsNotActivated)
{
    auto* pHost = Add(L"<activex " + ClsidAttribute(mt_ax::kClsidInvisible) + L" pos=\"0,0,50,50\"/>");
    ASSERT_NE(pHost, nullptr);
    Probe probe(pHost);
    ASSERT_TRUE(probe);
    // An invisible control gets its client site before InitNew and receives no DoVerb, so it never
    // activates and owns no window.
    EXPECT_EQ(L"SetClientSite;InitNew;SetHostNames(UIActiveX);SetSite;", probe.Log());
    EXPECT_EQ(nullptr, pHost->GetOwnWindow());
}

TEST_F(ActiveX, DelayedCreationWaitsForThePosition)
{
    CDuiActiveX* pHost = new CDuiActiveX(host.GetDialogHwnd(), &host);
    host.AddControl(pHost);
    // Setting "delaycreate" to true reports 1, and "clsid" then only records the class.
    EXPECT_EQ(1, pHost->SetAttribute(L"delaycreate", L"true", TRUE));
    pHost->SetAttribute(L"clsid", GuidText(mt_ax::kClsidWindowless).c_str(), TRUE);
    void* p = nullptr;
    // Until "pos" arrives the control does not exist, and GetControl answers E_PENDING.
    EXPECT_EQ(E_PENDING, pHost->GetControl(mt_ax::kIidProbe, &p));
    pHost->SetAttribute(L"pos", L"0,0,40,40", TRUE);
    EXPECT_EQ(S_OK, pHost->GetControl(mt_ax::kIidProbe, &p));
    // GetControl handed out a reference, which the test must release or TearDown's unload check
    // fails.
    static_cast<IUnknown*>(p)->Release();

    // Switching the delay off before "pos" creates at once.
    CDuiActiveX* pSecond = new CDuiActiveX(host.GetDialogHwnd(), &host);
    host.AddControl(pSecond);
    pSecond->SetAttribute(L"delaycreate", L"true", TRUE);
    pSecond->SetAttribute(L"clsid", GuidText(mt_ax::kClsidWindowless).c_str(), TRUE);
    EXPECT_FALSE(pSecond->IsCreationAttempted());
    pSecond->SetAttribute(L"delaycreate", L"false", TRUE);
    // Turning the delay off once "clsid" is known creates the control at once, without waiting for
    // "pos".
    EXPECT_TRUE(pSecond->IsCreationAttempted());
    // An empty "delaycreate" value is rejected with E_FAIL.
    EXPECT_EQ(E_FAIL, pSecond->SetAttribute(L"delaycreate", L"", TRUE));
}

// ---- the site's answers -------------------------------------------------------------------------------

TEST_F(ActiveX, HiddenOwnerAnswersSFalse)
{
    auto* pHost = Add(L"<activex " + ClsidAttribute(mt_ax::kClsidWindowless) + L" pos=\"0,0,50,50\"/>");
    ASSERT_NE(pHost, nullptr);
    Probe probe(pHost);
    ASSERT_TRUE(probe);
    const int questions[] = {mt_ax::kAskGetDC, mt_ax::kAskSetCapture, mt_ax::kAskSetFocus, mt_ax::kAskInvalidateRect,
                             mt_ax::kAskGetWindow};
    // While the owner is visible, every site request the probe makes succeeds.
    for (int q : questions)
        EXPECT_EQ(S_OK, probe.Ask(q)) << q;
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskGetCapture));
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskGetFocus));
    // The capture request is repeated and then released so that no mouse capture outlives the
    // test.
    probe.Ask(mt_ax::kAskSetCapture);  // leave no capture behind
    ReleaseCapture();

    // Hiding the owner turns every one of those answers into S_FALSE.
    pHost->SetVisible(FALSE);
    for (int q : questions)
        EXPECT_EQ(S_FALSE, probe.Ask(q)) << q;
    EXPECT_EQ(S_FALSE, probe.Ask(mt_ax::kAskGetCapture));
    EXPECT_EQ(S_FALSE, probe.Ask(mt_ax::kAskGetFocus));
}

TEST_F(ActiveX, EnumeratorFrameAndOneAcceleratorTable)
{
    auto* pHost = Add(L"<activex " + ClsidAttribute(mt_ax::kClsidWindowless) + L" pos=\"0,0,50,50\"/>");
    ASSERT_NE(pHost, nullptr);
    Probe probe(pHost);
    ASSERT_TRUE(probe);
    LONG_PTR nDetail = 0;
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskEnumerate, &nDetail));
    // The enumerator answer is pinned at 7 by the fixture.
    EXPECT_EQ(7, nDetail);

    LONG_PTR hFirst = 0, hSecond = 0;
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskWindowContext, &hFirst));
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskWindowContext, &hSecond));
    EXPECT_NE(0, hFirst);
    // Two window-context requests return the same accelerator table, the one the site holds, so it
    // is not rebuilt per call.
    EXPECT_EQ(hFirst, hSecond);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(pHost->GetSite()->GetAcceleratorTable()), hFirst);
    EXPECT_EQ(E_POINTER, probe.Ask(mt_ax::kAskWindowContextNoDoc));

    // The frame refuses border space and names the dialog as its window.
    EXPECT_EQ(INPLACE_E_NOTOOLSPACE, probe.Ask(mt_ax::kAskFrameBorderSpace));
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskFrameWindow, &nDetail));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(host.GetDialogHwnd()), nDetail);
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskExtendedControl));
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskShowObject));
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskHostInfoFlags, &nDetail));
    // With no attributes, the document host flags are only DOCHOSTUIFLAG_NO3DBORDER, and the
    // context menu request answers S_FALSE.
    EXPECT_EQ(DOCHOSTUIFLAG_NO3DBORDER, nDetail);
    EXPECT_EQ(S_FALSE, probe.Ask(mt_ax::kAskContextMenu));

    // Once the host has let the control go, the frame the control kept reaches no owner.
    host.RemoveControl(pHost);
    // After removal the frame the control kept answers E_UNEXPECTED, and the probe's own reference
    // keeps the fixture loaded until Reset.
    EXPECT_EQ(E_UNEXPECTED, probe.Ask(mt_ax::kAskFrameWindow));
    EXPECT_EQ(S_FALSE, FixtureCanUnloadNow());
    probe.Reset();
    EXPECT_EQ(S_OK, FixtureCanUnloadNow());
}

TEST_F(ActiveX, DocumentHostFlagsFollowTheAttributes)
{
    auto* pHost = Add(L"<activex show-scroll=\"0\" show-contextmenu=\"0\" " +
                      ClsidAttribute(mt_ax::kClsidWindowless) + L" pos=\"0,0,50,50\"/>");
    ASSERT_NE(pHost, nullptr);
    Probe probe(pHost);
    LONG_PTR nFlags = 0;
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskHostInfoFlags, &nFlags));
    // show-scroll="0" adds DOCHOSTUIFLAG_SCROLL_NO, and show-contextmenu="0" turns the context
    // menu answer to S_OK.
    EXPECT_EQ(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO, nFlags);
    EXPECT_EQ(S_OK, probe.Ask(mt_ax::kAskContextMenu));
}

// ---- the browser's event sink ------------------------------------------------------------------------------

// Deletes the control from inside the event when asked.
class EventHost : public TestDialogHost
{
public:
    EventHost() : TestDialogHost(true, CRect(0, 0, 400, 300)) {}
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT lResult = TestDialogHost::OnMessage(uID, uMsg, wParam, lParam);
        // The pointer is cleared before removal so a nested event cannot remove the same control
        // twice. onHandler brackets RemoveControl so the test can tell whether the site died while
        // this handler ran.
        if (pDeleteOnEvent && uMsg == 259)
        {
            CControlBase* pControl = pDeleteOnEvent;
            pDeleteOnEvent = nullptr;
            if (onHandler)
                onHandler(true);
            RemoveControl(pControl);
            if (onHandler)
                onHandler(false);
            // A value the test can recognise when it is returned through the fixture's Fire.
            return 0x1234;
        }
        return lResult;
    }
    CControlBase* pDeleteOnEvent = nullptr;
    std::function<void(bool)> onHandler;
};

std::wstring BrowserXml(bool bInvoke)
{
    // modulename points the browser at the fixture module, so it is built from the fixture, and
    // the invoke flag adds duimsg="invoke".
    return std::wstring(L"<webbrowser modulename=\"") + mt_ax::kModuleName + L"\"" +
           (bInvoke ? L" duimsg=\"invoke\"" : L"") + L" pos=\"0,0,100,100\"/>";
}

TEST_F(ActiveX, BrowserEventsWithInvokeReachThePage)
{
    auto* pBrowser = Add<CDuiWebBrowserCtrl>(BrowserXml(true));
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_TRUE(pBrowser->IsForwardingEvents());
    Probe probe(pBrowser);
    ASSERT_TRUE(probe);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 7;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    // With invoke, an event reaches the host once as a message carrying the browser's ID, with
    // wParam being the address of the caller's DISPPARAMS.
    host.messages.clear();
    probe->Fire(259, &params);
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_EQ(259u, host.messages[0].uMsg);
    EXPECT_EQ(pBrowser->GetID(), host.messages[0].uID);
    EXPECT_EQ(reinterpret_cast<WPARAM>(&params), host.messages[0].wParam);
    // No IWebBrowser2 in the fixture: navigation answers -1.
    EXPECT_EQ(static_cast<HRESULT>(-1), pBrowser->Navigate(L"about:blank"));
}

TEST_F(ActiveX, BrowserEventsWithoutInvokeAreAnsweredHere)
{
    auto* pBrowser = Add<CDuiWebBrowserCtrl>(BrowserXml(false));
    ASSERT_NE(pBrowser, nullptr);
    Probe probe(pBrowser);
    ASSERT_TRUE(probe);
    host.messages.clear();

    VARIANT_BOOL bCancel = VARIANT_TRUE;
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &bCancel;
    args[1].vt = VT_BOOL;
    args[1].boolVal = VARIANT_TRUE;
    DISPPARAMS download = {args, nullptr, 2, 0};
    // Without invoke, event 270 with a by-reference bool first argument has that flag set to
    // VARIANT_FALSE.
    EXPECT_EQ(S_OK, probe->Fire(270, &download));
    EXPECT_EQ(VARIANT_FALSE, bCancel);

    // Missing or mistyped arguments are left alone.
    VARIANT wrong;
    VariantInit(&wrong);
    wrong.vt = VT_I4;
    wrong.lVal = 5;
    DISPPARAMS mistyped = {&wrong, nullptr, 1, 0};
    EXPECT_EQ(S_OK, probe->Fire(270, &mistyped));
    EXPECT_EQ(5, wrong.lVal);
    EXPECT_EQ(S_OK, probe->Fire(270, nullptr));

    // Events 259 and 250 are accepted and 999 is not, and none of them reaches the host.
    EXPECT_EQ(S_OK, probe->Fire(259, nullptr));
    EXPECT_EQ(S_OK, probe->Fire(250, nullptr));
    EXPECT_EQ(E_NOTIMPL, probe->Fire(999, nullptr));
    EXPECT_TRUE(host.messages.empty());
}

// A browser whose site notes when it is destroyed while the page's handler still runs.
bool g_bInHandler = false;
int g_nSitesFreedInHandler = 0;
int g_nSitesFreed = 0;

class WatchedSite : public CWebBrowserCtrl
{
public:
    ~WatchedSite() override
    {
        ++g_nSitesFreed;
        if (g_bInHandler)
            ++g_nSitesFreedInHandler;
    }
};

class WatchedBrowser : public CDuiWebBrowserCtrl
{
public:
    using CDuiWebBrowserCtrl::CDuiWebBrowserCtrl;
    // Substitutes the counting site so the test can see when and how often the browser's site is
    // freed.
    CActiveXCtrl* CreateSite() override { return new WatchedSite(); }
};

TEST(ActiveXEvents, ControlDeletedInsideItsOwnEvent)
{
    SkinFolder folder;
    EventHost host;
    auto* pBrowser = new WatchedBrowser(host.GetDialogHwnd(), &host);
    host.AddControl(pBrowser);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(BrowserXml(true).c_str()));
    pBrowser->LoadXmlNode(doc.first_child());
    Probe probe(pBrowser);
    ASSERT_TRUE(probe);
    host.pDeleteOnEvent = pBrowser;
    host.onHandler = [](bool bRunning) {
        g_bInHandler = bRunning;
    };
    // The fixture's source does not hold its sink during the call: only the site's own hold keeps
    // it alive until its Invoke is done.
    EXPECT_EQ(0x1234, probe->Fire(259, nullptr));
    EXPECT_TRUE(host.Controls().empty());
    // The site is freed exactly once, and only after the handler has returned.
    EXPECT_EQ(1, g_nSitesFreed);
    EXPECT_EQ(0, g_nSitesFreedInHandler);
    // The fixture kept its events' sinks no longer.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, probe->Fire(259, nullptr));
    probe.Reset();
    EXPECT_EQ(S_OK, FixtureCanUnloadNow());
}

// ---- Flash through the fixture's dispatch -----------------------------------------------------------------------

// A Flash host made from the fixture, which answers the Flash interface with its IDispatch.
class FixtureFlash : public CDuiFlashCtrl
{
public:
    using CDuiFlashCtrl::CDuiFlashCtrl;
    // Points the Flash host at the fixture's windowless class instead of its default class.
    void SetDefaultClsid() override { m_clsid = mt_ax::kClsidWindowless; }
};

TEST_F(ActiveX, FlashIsSetUpPlaysItsUrlAndLetsItsInterfaceGoOnRecreation)
{
    auto* pFlash = new FixtureFlash(host.GetDialogHwnd(), &host);
    host.AddControl(pFlash);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(L"<flash transparent=\"true\" url=\"clip.swf\" pos=\"0,0,50,50\"/>"));
    pFlash->LoadXmlNode(doc.first_child());
    ASSERT_NE(nullptr, pFlash->GetFlash());
    {
        Probe probe(pFlash);
        ASSERT_TRUE(probe);
        std::wstring log = probe.Log();
        EXPECT_NE(std::wstring::npos,
                  log.find(L"WMode=transparent;DisableLocalSecurity;AllowScriptAccess=always;"))
            << log;
        // The movie URL is the resource root followed by the "url" attribute value.
        std::wstring movie = L"Movie=" + std::wstring(DuiSystem::GetResourceRoot().GetString()) + L"clip.swf;Play;";
        EXPECT_NE(std::wstring::npos, log.find(movie)) << log;
    }
    // A second creation: the first control's interface must not stay held (TearDown checks that no
    // fixture object is left).
    EXPECT_TRUE(pFlash->CreateControl());
    ASSERT_NE(nullptr, pFlash->GetFlash());
}

// ---- failures --------------------------------------------------------------------------------------------

TEST_F(ActiveX, CreationFailuresAreLoggedOncePerClsid)
{
    LogCapture log(folder);
    // A missing, malformed, unknown, 300-character or empty "clsid" all end in creating the null
    // class id and logging that line.
    const std::wstring kNull = L"CoCreateInstance {00000000-0000-0000-0000-000000000000} failed";
    const std::wstring cases[] = {
        L"<activex pos=\"0,0,10,10\"/>",
        L"<activex clsid=\"{not-a-guid\" pos=\"0,0,10,10\"/>",
        L"<activex clsid=\"No.Such.ProgId\" pos=\"0,0,10,10\"/>",
        L"<activex clsid=\"" + std::wstring(300, L'P') + L"\" pos=\"0,0,10,10\"/>",
        L"<activex clsid=\"\" pos=\"0,0,10,10\"/>",
    };
    int nExpected = 0;
    for (const std::wstring& xml : cases)
    {
        auto* pHost = Add(xml);
        ASSERT_NE(pHost, nullptr);
        pHost->SetRect(CRect(5, 5, 20, 20));
        void* p = nullptr;
        // Each failed control stays without an object, and the rectangle set just before does not
        // add another log line, so the count rises by exactly one per control.
        EXPECT_EQ(E_PENDING, pHost->GetControl(__uuidof(IUnknown), &p));
        EXPECT_EQ(++nExpected, log.Count(kNull)) << std::string(xml.begin(), xml.begin() + 40);
    }
    // An unknown class id by itself: its own line, once, and not again on a new rectangle.
    const GUID kUnknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // An unknown but well-formed class id gets its own failure line, logged once even after a new
    // rectangle.
    auto* pHost = Add(L"<activex " + ClsidAttribute(kUnknown) + L" pos=\"0,0,10,10\"/>");
    pHost->SetRect(CRect(0, 0, 30, 30));
    EXPECT_EQ(1, log.Count(CreateFailureLine(kUnknown)));
    // A module that does not load: the class is made the usual way.
    auto* pModule = Add(L"<activex modulename=\"no_such_module.dll\" " + ClsidAttribute(mt_ax::kClsidWindowless) +
                        L" pos=\"0,0,10,10\"/>");
    Probe probe(pModule);
    EXPECT_TRUE(probe);
}

TEST_F(ActiveX, WithoutComCreationFailsWithTheLogLine)
{
    LogCapture log(folder);
    bool bCreated = true;
    // This thread never started COM, so creation fails, and the failure is logged once for the
    // class id.
    std::thread worker([&] {
        // A thread that never started COM.
        CDuiActiveX control(nullptr, nullptr);
        control.SetAttribute(L"clsid", GuidText(mt_ax::kClsidWindowless).c_str(), TRUE);
        bCreated = control.GetOleObject() != nullptr;
    });
    worker.join();
    EXPECT_FALSE(bCreated);
    EXPECT_EQ(1, log.Count(CreateFailureLine(mt_ax::kClsidWindowless)));
}

}  // namespace
