// The dialog and handler registry: binding, broadcast to every handler, lookups, the dialog
// factory's names and the message box's deferred control values.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include "WindowsFixture.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"

using namespace mt_windows;

namespace {

// Two controls, ctl.one and ctl.two, used for binding and for lookups by name and id.
const wchar_t kPlain[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="100"><base/><body>
<testctl name="ctl.one" pos="0,0,50,50"/>
<testctl name="ctl.two" pos="60,0,110,50"/>
</body></dlg>)";

// Builds ten controls, msgbox.type.0 to msgbox.type.9, each 15 pixels wide at x = i * 20. For
// example, i = 4 gives pos 80,150,95,165. An img named msgbox.icon follows.
std::wstring MessageBoxFile()
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"200\"><base/><body>\n";
    for (int i = 0; i < 10; ++i)
        xml += L"<testctl name=\"msgbox.type." + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(i * 20) +
               L",150," + std::to_wstring(i * 20 + 15) + L",165\"/>\n";
    xml += L"<img name=\"msgbox.icon\" pos=\"10,10,60,60\"/>\n</body></dlg>";
    return xml;
}

Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_plain"] = kPlain;
    options.dialogs[L"dlg_msgbox"] = MessageBoxFile();
    // Each icon has its own size, so the image that was loaded tells which icon was chosen.
    options.images[L"IDB_ICON_QUESTION"] = L"icon_q.png";
    options.images[L"IDB_ICON_CHECK"] = L"icon_c.png";
    return options;
}

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pictures are written in SetUp, before any dialog loads them. Their sizes, 11 and 13,
        // are what the message box cases compare against.
        ASSERT_TRUE(WritePicture(fw.File(L"icon_q.png"), 11, 11, RGB(0, 0, 255)));
        ASSERT_TRUE(WritePicture(fw.File(L"icon_c.png"), 13, 13, RGB(0, 255, 0)));
    }
    Framework fw{Options()};
};

// The same handler registered twice stays one entry and ends bound to the second control. inits
// records a single initialisation over both calls, and only the second call passes TRUE.
TEST_F(RegistryTest, HandlerRegisteredTwiceIsListedOnceAndBoundToSecondObject)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_plain", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    auto* handler = new RecordingHandler;
    EXPECT_TRUE(fw.Sys()->RegisterHandler(dlg, handler, L"ctl.one"));
    EXPECT_TRUE(fw.Sys()->RegisterHandler(dlg, handler, L"ctl.two", TRUE));
    EXPECT_EQ(fw.Sys()->GetHandlerCount(), 1);
    EXPECT_EQ(handler->GetDuiObject(), dlg->FindControl(L"ctl.two"));
    EXPECT_EQ(handler->inits, 1);
}

// An unknown control name makes the call return FALSE, yet the handler is still listed at index 0,
// unbound. A null dialog or a null handler is refused.
TEST_F(RegistryTest, MissingControlNameLeavesHandlerListedUnboundAndUninitialised)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_plain", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    auto* handler = new RecordingHandler;
    EXPECT_FALSE(fw.Sys()->RegisterHandler(dlg, handler, L"no.such", TRUE));
    EXPECT_EQ(fw.Sys()->GetHandlerAt(0), handler);
    EXPECT_EQ(handler->GetDuiObject(), nullptr);
    EXPECT_EQ(handler->inits, 0);
    EXPECT_FALSE(fw.Sys()->RegisterHandler(nullptr, handler));
    EXPECT_FALSE(fw.Sys()->RegisterHandler(dlg, nullptr));
}

// first answers 1 and second is still called. The sum ignores the answers and returns 0. first was
// added twice but is called once, and one RemoveHandler removes it entirely.
TEST_F(RegistryTest, CallAllHandlersReachesEveryHandlerWhateverEachAnswers)
{
    auto* first = new RecordingHandler;
    auto* second = new RecordingHandler;
    first->onMessage = [](const RecordingHandler::Call&) {
        return 1;
    };
    fw.Sys()->AddHandler(first);
    fw.Sys()->AddHandler(second);
    fw.Sys()->AddHandler(first);
    EXPECT_EQ(fw.Sys()->CallAllHandlers(7, L"x", 2, 3, 4), 0);
    ASSERT_EQ(first->calls.size(), 1u);
    ASSERT_EQ(second->calls.size(), 1u);
    EXPECT_EQ(second->calls[0].uID, 7u);
    EXPECT_EQ(second->calls[0].name, L"x");
    EXPECT_TRUE(fw.Sys()->RemoveHandler(first));
    EXPECT_FALSE(fw.Sys()->RemoveHandler(first));
    EXPECT_EQ(fw.Sys()->GetHandlerCount(), 1);
}

// Indexes past either end and unknown names give null, and a null dialog gives null from
// FindControlById. Destroying the dialog removes it from the list.
TEST_F(RegistryTest, DialogListLookups)
{
    EXPECT_EQ(fw.Sys()->GetDialogAt(0), nullptr);
    EXPECT_EQ(fw.Sys()->CreateDialogFromXml(L"dlg_unknown"), nullptr);
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_plain", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(fw.Sys()->GetDialogAt(0), dlg);
    EXPECT_EQ(fw.Sys()->GetDialogAt(1), nullptr);
    EXPECT_EQ(fw.Sys()->GetDialogAt(-1), nullptr);
    EXPECT_EQ(fw.Sys()->FindDialog(L"dlg_plain"), dlg);
    EXPECT_EQ(fw.Sys()->FindDialogControl(L"dlg_plain", L"ctl.two"), dlg->FindControl(L"ctl.two"));
    CControlBase* two = dlg->FindControl(L"ctl.two");
    EXPECT_EQ(fw.Sys()->FindControlById(nullptr, two->GetID()), nullptr);
    EXPECT_EQ(fw.Sys()->FindControlById(dlg, two->GetID()), two);
    EXPECT_EQ(fw.Sys()->FindControlInDialogs(two->GetID()), two);
    fw.Sys()->DestroyDialog(dlg);
    EXPECT_EQ(fw.Sys()->GetDialogCount(), 0);
}

struct SourceCase
{
    std::wstring argument;
    std::wstring expectedFile;
};

TEST_F(RegistryTest, FactoryNamesFilesTheWayTheLoaderFindsThem)
{
    std::wstring fullPath = fw.File(L"DARuvuRA\\xml\\dlg_plain.xml");
    const SourceCase cases[] = {
        {fullPath, fullPath},
        {L"dlg_plain.xml", L"xml:dlg_plain.xml"},
        {L"dlg_plain", L"dlg_plain.xml"},
    };
    for (const SourceCase& c : cases)
    {
        CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(c.argument.c_str(), nullptr, CString(), FALSE);
        // Builds a narrow copy by converting each wide character to char, which is enough for
        // these ASCII names.
        ASSERT_NE(dlg, nullptr) << std::string(c.argument.begin(), c.argument.end());
        EXPECT_EQ(std::wstring(dlg->GetXmlFile().GetString()), c.expectedFile);
        EXPECT_NE(dlg->FindControl(L"ctl.one"), nullptr);
        fw.Sys()->DestroyDialog(dlg);
    }
    CDlgBase* fromText = fw.Sys()->CreateDialogFromXml(kPlain, nullptr, CString(), FALSE);
    ASSERT_NE(fromText, nullptr);
    EXPECT_TRUE(fromText->GetXmlFile().IsEmpty());
    EXPECT_NE(fromText->FindControl(L"ctl.two"), nullptr);
    fw.Sys()->DestroyDialog(fromText);
}

// A case gives the message box type bits, the one msgbox.type index expected visible, and the
// width of the icon image expected loaded.
struct BoxCase
{
    UINT type;
    int visibleType;
    UINT iconWidth;
};

class MessageBoxTest : public RegistryTest, public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(MessageBoxTest, TypeBitsPickButtonSetAndIcon)
{
    std::vector<int> visible;
    UINT iconWidth = 0;
    // ShowMessageBox blocks until the box ends. The checks run while it is shown, and posting
    // WM_USER + 5 with wParam 6 ends it, so 6 is returned.
    RunWhen([&] { return Shown(fw.Sys()->FindDialog(L"dlg_msgbox")); }, [&] {
        CDlgBase* box = fw.Sys()->FindDialog(L"dlg_msgbox");
        for (int i = 0; i < 10; ++i)
        {
            CControlBase* type = box->FindControl(CString(L"msgbox.type.") + CString(std::to_wstring(i).c_str()));
            if (type && type->GetVisible())
                visible.push_back(i);
        }
        auto* icon = dynamic_cast<CControlBaseFont*>(box->FindControl(L"msgbox.icon"));
        if (icon && icon->GetImage())
            iconWidth = icon->GetImage()->GetWidth();
        PostMessageW(box->GetSafeHwnd(), WM_USER + 5, 6, 0); });
    EXPECT_EQ(fw.Sys()->ShowMessageBox(nullptr, L"text", L"caption", GetParam().type), 6);
    EXPECT_EQ(visible, std::vector<int>{GetParam().visibleType});
    EXPECT_EQ(iconWidth, GetParam().iconWidth);
    // The box leaves the dialog list once it returns.
    EXPECT_EQ(fw.Sys()->FindDialog(L"dlg_msgbox"), nullptr);
}

// MB_YESNO is 4 and MB_OK is 0, so the visible index equals the button-set bits. MB_ICONQUESTION
// picks the 11-pixel question icon, and type 0 gets the 13-pixel check icon.
INSTANTIATE_TEST_SUITE_P(Types, MessageBoxTest,
                         ::testing::Values(BoxCase{MB_YESNO | MB_ICONQUESTION, 4, 11}, BoxCase{0, 0, 13}));

}  // namespace
