// The hand-over between instances, end to end: this test is the running instance (first dialog,
// a recording handler, "appMutex" set); handover_probe is the second instance, in its own process.
// Hostile or foreign records leave the instance running with no handler call and nothing written;
// well-formed ones arrive whole as control 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "interfaces/InterprocessMessage.h"

using namespace mt_windows;

namespace {

const wchar_t kApp[] = L"mt_handover_app";
const wchar_t kSkinKey[] = L"Software\\MorvelTavrin\\ZerIvurid\\Config";

std::wstring ThisFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

bool SkinKeyExists()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSkinKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

// The record as a handler sees it, copied while the handler runs.
struct Delivery
{
    UINT uID;
    std::wstring name;
    UINT uMsg;
    WPARAM wParam;
    std::wstring text;
};

// A handler in the manner of the page handlers: the skin-background name makes it write the
// user's registry (the real handler would take wParam and lParam as its own pointers).
class HandoverHandler : public CDuiHandler
{
public:
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (strName == L"skin.wnd")
        {
            HKEY hKey = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, kSkinKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey,
                                nullptr) == ERROR_SUCCESS)
                RegCloseKey(hKey);
        }
        Delivery d{uID, std::wstring(strName.GetString()), uMsg, wParam, std::wstring()};
        if (uID == MT_INTERPROCESS_UID && lParam)
            d.text = reinterpret_cast<const InterprocessMessageRecord*>(lParam)->szInfo;
        deliveries.push_back(d);
        return 1;
    }
    std::vector<Delivery> deliveries;
};

Framework::Options Options()
{
    Framework::Options options;
    options.config[L"appMutex"] = kApp;
    options.dialogs[L"dlg_main"] = LR"(<?xml version="1.0"?><dlg width="160" height="90"><base/><body/></dlg>)";
    options.dialogs[L"dlg_other"] = LR"(<?xml version="1.0"?><dlg width="120" height="60"><base/><body/></dlg>)";
    return options;
}

class HandoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kSkinKey);
        main = fw.Sys()->CreateDialogFromXml(L"dlg_main", nullptr, CString(), FALSE);
        // A second dialog of the instance gets the broadcast too and must stay silent.
        other = fw.Sys()->CreateDialogFromXml(L"dlg_other", nullptr, CString(), FALSE);
        ASSERT_TRUE(main && other);
        handler = new HandoverHandler;
        fw.Sys()->AddHandler(handler);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSkinKey); }

    // Runs the probe to its end while this thread keeps answering the broadcast; its exit code.
    DWORD RunProbe(const std::wstring& arguments)
    {
        std::wstring commandLine = L"\"" + ThisFolder() + L"handover_probe.exe\" " + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return 0xFFFF;
        DWORD exitCode = STILL_ACTIVE;
        PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, mt_test::kHangMs);
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // A broadcast whose sender stopped waiting is still in this thread's queue: served here.
        PumpPosted();
        return exitCode;
    }

    Framework fw{Options()};
    CDlgBase* main = nullptr;
    CDlgBase* other = nullptr;
    HandoverHandler* handler = nullptr;
};

class HostileRecordTest : public HandoverTest, public ::testing::WithParamInterface<const wchar_t*>
{
};

TEST_P(HostileRecordTest, IgnoredWithNothingWritten)
{
    ASSERT_EQ(RunProbe(GetParam()), 0u);
    EXPECT_TRUE(main->IsWindow());
    EXPECT_TRUE(handler->deliveries.empty());
    EXPECT_FALSE(SkinKeyExists());
}

INSTANTIATE_TEST_SUITE_P(
    Records, HostileRecordTest,
    ::testing::Values(L"fill 0x41 11160",  // no terminator anywhere
                      L"fill 0xFF 11160",
                      L"fill 0 11160",                               // a zero record
                      L"small 100 11160",                            // a smaller section of that name
                      L"raw 5 11160 mt_handover_app skin.wnd 10",    // another control, another id
                      L"raw 100 11160 mt_handover_app skin.wnd 10",  // a control name at all
                      L"raw 100 11161 mt_handover_app \"\" 10",      // another application id
                      L"raw 100 11160 other_app \"\" 10"));          // another application

struct GoodCase
{
    const wchar_t* arguments;
    size_t textChars;
};

class GoodRecordTest : public HandoverTest, public ::testing::WithParamInterface<GoodCase>
{
};

TEST_P(GoodRecordTest, ArrivesWholeOnceAsControl100)
{
    ASSERT_EQ(RunProbe(GetParam().arguments), 0u);
    ASSERT_EQ(handler->deliveries.size(), 1u);
    const Delivery& d = handler->deliveries[0];
    EXPECT_EQ(d.uID, 100u);
    EXPECT_EQ(d.name, L"");
    EXPECT_EQ(d.uMsg, 0u);
    EXPECT_EQ(d.wParam, 11160u);
    ASSERT_EQ(d.text.size(), GetParam().textChars);
    for (size_t i = 0; i < d.text.size(); ++i)
    {
        if (d.text[i] != static_cast<wchar_t>(L'a' + i % 26))
        {
            ADD_FAILURE() << "text differs at " << i;
            break;
        }
    }
    EXPECT_FALSE(SkinKeyExists());
}

INSTANTIATE_TEST_SUITE_P(Records, GoodRecordTest,
                         ::testing::Values(GoodCase{L"send 11160 mt_handover_app 0", 0},
                                           GoodCase{L"send 11160 mt_handover_app 10239", 10239},
                                           // Too long a text is cut, its terminator kept.
                                           GoodCase{L"send 11160 mt_handover_app 12000", 10239}));

}  // namespace
