// The result grids and text buttons of the shipped pages, loaded from the skin files beside the test:
// each header title stands over its column's texts, and every text button holds its whole title.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "ProductFixtures.h"
#include "framework/ControlBaseFont.h"
#include "framework/DuiSystem.h"
#include "framework/controls/ControlTextDrawing.h"

using mt_test::TestDialogHost;

namespace {

// The size of a page of the main window: the controls' positions resolve against it.
const CRect kPage(0, 0, 740, 560);
const COLORREF kWhite = RGB(255, 255, 255);

std::wstring SkinFile(const wchar_t* pszFile)
{
    return std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"DARuvuRA\\xml\\" + pszFile;
}

std::wstring ElementText(const pugi::xml_node& node)
{
    std::wostringstream out;
    node.print(out, L"", pugi::format_raw);
    return out.str();
}

// Leftmost and rightmost x of the pixels in the rectangle that differ from the first pixel of their
// line (the grid's left edge, where no text is drawn: the background as the grid washed it) and from
// the plain white the grid leaves at the right end of its rows.
struct InkSpan
{
    int left = INT_MAX;
    int right = INT_MIN;
    bool Empty() const { return left > right; }
};

InkSpan InkIn(const TestDialogHost& host, int nLineStart, const CRect& rc)
{
    InkSpan span;
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        const COLORREF background = host.Pixel(nLineStart, y);
        for (int x = rc.left; x < rc.right; ++x)
        {
            const COLORREF pixel = host.Pixel(x, y);
            if (pixel != background && pixel != kWhite)
            {
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
        }
    }
    return span;
}

struct ShippedGrid
{
    const wchar_t* file;
    const wchar_t* grid;
};

class ShippedGridHeader : public ::testing::TestWithParam<ShippedGrid>
{
};

TEST_P(ShippedGridHeader, EachTitleStandsOverItsColumnsTexts)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(SkinFile(GetParam().file).c_str()));
    pugi::xml_node node = doc.find_node([&](const pugi::xml_node& n) {
        return std::wstring(n.name()) == L"gridctrlmorvel" && std::wstring(n.attribute(L"name").value()) == GetParam().grid;
    });
    ASSERT_TRUE(node);
    TestDialogHost host(false, kPage);
    host.SetBackground(kWhite);
    auto* pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(host.AddFromXml(ElementText(node).c_str()));
    ASSERT_NE(pGrid, nullptr);
    const std::vector<GridColumnRecord>& columns = pGrid->Model().Columns();
    // One row whose cells read what their column's title reads: where both are drawn alike, their
    // pixels start and end at the same x.
    ASSERT_EQ(pGrid->InsertRow(-1, L"1", -1, 0, L"", -1, L"", -1, 0), 0);
    for (size_t i = 0; i < columns.size(); ++i)
        pGrid->SetRowItem(0, static_cast<int>(i), columns[i].title, L"", FALSE, -1, 0, L"");
    host.Paint();

    const CRect rc = pGrid->GetRect();
    const int nHeaderBottom = rc.top + pGrid->GetHeaderHeight();
    const int nRowBottom = nHeaderBottom + pGrid->GetRowHeight();
    for (size_t i = 0; i < columns.size(); ++i)
    {
        if (columns[i].title.IsEmpty())
            continue;
        const CRect& rcCell = pGrid->GetItem(0, static_cast<int>(i))->rc;
        // Texts may start 5 pixels left of their column.
        const int nLeft = static_cast<int>(rc.left) + std::max(0, static_cast<int>(rcCell.left) - 5);
        // The scroll bar's room at the right edge is no part of any text.
        const int nRight = std::min(static_cast<int>(rc.right) - pGrid->GetScrollWidth(),
                                    static_cast<int>(rc.left + rcCell.right));
        InkSpan header = InkIn(host, rc.left, CRect(nLeft, rc.top, nRight, nHeaderBottom - 1));
        InkSpan row = InkIn(host, rc.left, CRect(nLeft, nHeaderBottom, nRight, nRowBottom - 1));
        const std::string what = CStringA(columns[i].title).GetString();
        ASSERT_FALSE(header.Empty()) << what;
        ASSERT_FALSE(row.Empty()) << what;
        EXPECT_EQ(header.left, row.left) << what;
        EXPECT_EQ(header.right, row.right) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ShippedGridHeader,
                         ::testing::Values(ShippedGrid{L"tab_xitongxiufu.xml", L"gridctrl_xitongxiufu"},
                                           ShippedGrid{L"tab_kaijijiashu.xml", L"gridctrl_qidongxiang"}));

// Every "textbtn" of the shipped page and dialog files, with its file.
std::vector<std::pair<std::wstring, std::wstring>> ShippedTextButtons()
{
    std::vector<std::pair<std::wstring, std::wstring>> buttons;
    const std::wstring folder = SkinFile(L"");
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*.xml").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return buttons;
    do
    {
        pugi::xml_document doc;
        if (!doc.load_file((folder + fd.cFileName).c_str()))
            continue;
        for (const pugi::xpath_node& found : doc.select_nodes(L"//textbtn"))
            buttons.emplace_back(fd.cFileName, ElementText(found.node()));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return buttons;
}

TEST(ShippedTextButtons, EachHoldsItsWholeTitle)
{
    const auto buttons = ShippedTextButtons();
    ASSERT_FALSE(buttons.empty());
    for (const auto& button : buttons)
    {
        TestDialogHost host(false, kPage);
        auto* pButton = dynamic_cast<CControlBaseFont*>(host.AddFromXml(button.second.c_str()));
        ASSERT_NE(pButton, nullptr) << CStringA(button.second.c_str()).GetString();
        std::unique_ptr<Gdiplus::Font> pFont =
            MakeControlFont(pButton->GetFontFace(), pButton->GetFontSize(), pButton->GetFontStyle());
        ASSERT_NE(pFont, nullptr);
        Gdiplus::StringFormat format;
        SetAlignedNoWrapFormat(format, pButton->GetHAlign(), pButton->GetVAlign());
        const Gdiplus::Size size = MeasureControlText(*pFont, format, pButton->GetTitle());
        EXPECT_LE(size.Width, pButton->GetRect().Width())
            << CStringA(button.first.c_str()).GetString() << " " << CStringA(pButton->GetName()).GetString() << " "
            << CStringA(pButton->GetTitle()).GetString();
    }
}

}  // namespace
