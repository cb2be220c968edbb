// The rich edit where neither rich-edit library loads (the test runs with both disabled): the
// control draws its images and sends its messages, every text operation answers its zero value, and
// each new control tries the library again.
#include <gtest/gtest.h>

#include "RichTestSupport.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiRichEdit.h"
#include "framework/controls/TxtWinHost.h"

using mt_test::TestDialogHost;
using rich_test::SkinFolder;

namespace {

TEST(RichEditWithoutLibrary, ImagesAndMessagesWithoutText)
{
    SkinFolder folder;
    // Four background frames: normal red, hover, focused, disabled.
    folder.WriteBmp(L"back.bmp", 40, 10, [](int x, int) { return x < 10 ? RGB(200, 0, 0) : RGB(0, 0, 200); });
    TestDialogHost host(true, CRect(0, 0, 400, 300));
    auto* pEdit = dynamic_cast<CDuiRichEdit*>(
        host.AddFromXml(L"<richedit image=\"back.bmp\" title=\"abc\" file=\"x.txt\" pos=\"10,10,310,110\"/>"));
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(nullptr, pEdit->GetHost());
    EXPECT_EQ(nullptr, GetTextServicesModule());
    EXPECT_FALSE(LoadTextServicesLibrary());

    host.Paint();
    EXPECT_EQ(RGB(200, 0, 0), host.Pixel(150, 60));

    EXPECT_EQ(S_FALSE, pEdit->TxSendMessage(WM_CHAR, 'a', 0, nullptr));
    pEdit->SetText(L"typed");
    EXPECT_EQ(0, pEdit->GetTextLength());
    EXPECT_TRUE(pEdit->GetText().IsEmpty());
    EXPECT_TRUE(pEdit->GetTextRange(0, -1).IsEmpty());
    EXPECT_TRUE(pEdit->GetLine(0, 10).IsEmpty());
    EXPECT_EQ(0, pEdit->GetLineCount());
    EXPECT_FALSE(pEdit->Undo());
    EXPECT_FALSE(pEdit->SetAutoURLDetect(TRUE));
    EXPECT_FALSE(pEdit->LoadFile(L"x.txt"));

    host.Click(50, 50);
    int nOwn = 0;
    for (const auto& m : host.messages)
        if (m.uMsg == pEdit->GetID())
            ++nOwn;
    EXPECT_EQ(2, nOwn);
}

}  // namespace
