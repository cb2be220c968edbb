// The tree's cost, side by side with plain GDI in one run (medians of 30 runs):
//  - a 600 x 420 tree, rows of 24 (18 rows drawn), 3 columns, toggle and check images, 100 groups of
//    99 items, all expanded, a text control in every tenth row;
//  - plain GDI drawing the same visible rows into a row cache on 32-bit DIBs (FillRect, BitBlt of the
//    image frames, DrawTextW per cell) and copying it to the canvas, and one BitBlt of the tree's
//    rectangle;
//  - building 1,000 and 10,000 nodes, each in place of the last tree of its size; drawing at the top,
//    middle and last page of 10,000 and of 100 nodes.
// Prints every figure and each ratio with its limit.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "TestDialogHost.h"
#include "bench/tree/RowDrawBench.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiText.h"
#include "framework/controls/DuiTreeCtrl.h"
#include "bench/BenchResult.h"

namespace {

const int kWidth = 600, kHeight = 420, kRowHeight = 24, kRuns = 30;
const int kToggle = 12, kCheck = 16;

using row_bench::LoadedStrip;
using row_bench::Median;
using row_bench::NowMs;
using row_bench::Side;
using row_bench::WriteStrip;

std::pair<double, double> MeasurePair(const Side& a, const Side& b)
{
    return row_bench::MeasurePair(a, b, kRuns);
}

struct Images
{
    std::wstring strCheck, strToggle;
};

// The benchmark's tree: groups with a check box and items below them, three cells per row and a
// text control in the last cell of every tenth row.
CDuiTreeCtrl* BuildTree(mt_test::TestDialogHost& host, const Images& images, int nGroups, int nItems)
{
    auto* pTree = static_cast<CDuiTreeCtrl*>(DuiSystem::Instance()->CreateControlFromTag(L"treectrl", nullptr, &host));
    pTree->SetAttribute(L"row-height", std::to_wstring(kRowHeight).c_str(), TRUE);
    pTree->SetAttribute(L"img-check", images.strCheck.c_str(), TRUE);
    pTree->SetAttribute(L"img-toggle", images.strToggle.c_str(), TRUE);
    pTree->SetRect(CRect(0, 0, kWidth, kHeight));
    host.AddControl(pTree);
    pTree->InsertColumn(-1, L"名称", 260, 0);
    pTree->InsertColumn(-1, L"说明", 200, 0);
    pTree->InsertColumn(-1, L"状态", -1, 0);
    int nRow = 0;
    auto addRow = [&](int nParent, const CString& strTitle, int nCheck) {
        int nId = pTree->InsertNode(nParent, strTitle, strTitle, FALSE, -1, 0, L"", -1, L"", nCheck);
        pTree->SetNodeItem(nId, 1, L"系统垃圾文件", L"", FALSE, -1, 0, L"");
        if (nRow % 10 == 0)
        {
            auto* pText = new CDuiText(nullptr, nullptr);
            pText->SetTitle(L"共3项，12.5MB");
            pText->SetPosText(L"0,2,-0,-2");
            pTree->AddNodeItemControl(nId, 2, pText);
        }
        else
        {
            pTree->SetNodeItem(nId, 2, L"待清理", L"", FALSE, -1, 0, L"");
        }
        ++nRow;
        return nId;
    };
    for (int g = 0; g < nGroups; ++g)
    {
        CString strGroup;
        strGroup.Format(L"分组 %d", g);
        int nGroup = addRow(0, strGroup, 1);
        for (int i = 0; i < nItems; ++i)
        {
            CString strItem;
            strItem.Format(L"项目 %d-%d", g, i);
            addRow(nGroup, strItem, 0);
        }
    }
    pTree->GetVisibleRowCount();
    return pTree;
}

// Plain GDI drawing the rows the tree shows, from the same records.
class GdiRows
{
public:
    GdiRows(const Images& images, HDC hdcCanvas)
        : m_check(images.strCheck),
          m_toggle(images.strToggle),
          m_hdcCanvas(hdcCanvas),
          m_rows(kWidth - 8, kRowHeight * (kHeight / kRowHeight + 1))
    {
    }

    struct Row
    {
        int nLevel;
        bool bHasChildren;
        int nCheck;
        CString strCells[3];
    };

    void Draw(const std::vector<Row>& rows)
    {
        RECT rcAll = {0, 0, kWidth - 8, kRowHeight * static_cast<int>(rows.size())};
        ::FillRect(m_rows.DC(), &rcAll, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        const int nCellEdges[4] = {0, 260, 460, kWidth - 8};
        for (size_t k = 0; k < rows.size(); ++k)
        {
            const Row& row = rows[k];
            int y = kRowHeight * static_cast<int>(k);
            int x = row.nLevel * kToggle;
            if (row.bHasChildren)
                ::BitBlt(m_rows.DC(), x, y + 6, kToggle, kToggle, m_toggle.dc, 3 * kToggle, 0, SRCCOPY);
            x += kToggle;
            ::BitBlt(m_rows.DC(), x, y + 5, kCheck, kCheck, m_check.dc, row.nCheck == 1 ? 2 * kCheck : 0, 0,
                     SRCCOPY);
            x += kCheck + 3;
            for (int j = 0; j < 3; ++j)
            {
                RECT rcCell = {j == 0 ? x : nCellEdges[j], y + 1, nCellEdges[j + 1], y + kRowHeight - 1};
                ::DrawTextW(m_rows.DC(), row.strCells[j], row.strCells[j].GetLength(), &rcCell,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            }
        }
        ::BitBlt(m_hdcCanvas, 0, 0, kWidth - 8, kHeight, m_rows.DC(), 0, 0, SRCCOPY);
    }

private:
    LoadedStrip m_check, m_toggle;
    HDC m_hdcCanvas;
    row_bench::GdiRowCache m_rows;
};

std::vector<GdiRows::Row> VisibleRows(CDuiTreeCtrl& tree)
{
    std::vector<GdiRows::Row> rows;
    int nFirst = tree.GetFirstViewRow();
    for (int nId = 1; nId < tree.GetNextNodeId() && static_cast<int>(rows.size()) < kHeight / kRowHeight + 1; ++nId)
    {
        int nIndex = tree.FindNodeIndex(nId);
        if (nIndex < nFirst)
            continue;
        const TreeNodeRecord* pNode = tree.GetNode(nId);
        GdiRows::Row row{tree.GetNodeLevel(nId), tree.HasChildren(nId) != 0, pNode->nCheck, {}};
        for (size_t j = 0; j < pNode->vecItems.size() && j < 3; ++j)
            row.strCells[j] = pNode->vecItems[j].strTitle;
        rows.push_back(row);
    }
    return rows;
}

struct Verdict
{
    const char* pszName;
    double fTree;
    double fBase;
    double fLimit;
    bool Passes() const { return fTree <= fBase * fLimit; }
};

void ScrollTo(CDuiTreeCtrl& tree, double fFraction)
{
    CDuiScrollVertical* pBar = tree.GetVScrollBar();
    pBar->SetScrollCurrentPos(static_cast<int>(pBar->GetScrollMaxRange() * fFraction));
    tree.SetUpdate(FALSE);
}

}  // namespace

int wmain()
{
    mt_test::TestDialogHost::EnsureFramework();
    mt_test::TempDir dir;
    Images images{dir.File(L"check.bmp"), dir.File(L"toggle.bmp")};
    WriteStrip(images.strCheck,
               {RGB(128, 128, 128), RGB(192, 192, 192), RGB(0, 160, 0), RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)}, kCheck);
    WriteStrip(images.strToggle,
               {RGB(200, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 200), RGB(0, 0, 255), RGB(0, 0, 0)}, kToggle);

    // ---- building -------------------------------------------------------------------------------
    // Each size builds where its own last tree was freed, so both find the heap as their own last
    // build left it. With one host for both, the 1,000 nodes came after 10,000 freed nodes and found
    // pages enough, while the 10,000 nodes came after a 1,000-node build and found about 2,000 pages
    // that the heap had given back to the system, each faulted in afresh (12-25 microseconds on a
    // virtual machine): most of their time, and none of it the tree's.
    std::unique_ptr<mt_test::TestDialogHost> pHost10k, pHost1k;
    auto buildSide = [&](std::unique_ptr<mt_test::TestDialogHost>* pBuildHost, int nGroups, int nItems) {
        return Side{[&images, pBuildHost, nGroups, nItems] { BuildTree(**pBuildHost, images, nGroups, nItems); },
                    [pBuildHost] {
                        *pBuildHost = std::make_unique<mt_test::TestDialogHost>(false, CRect(0, 0, kWidth, kHeight));
                    }};
    };
    auto [fBuild10k, fBuild1k] = MeasurePair(buildSide(&pHost10k, 100, 99), buildSide(&pHost1k, 10, 99));
    pHost10k.reset();
    pHost1k.reset();

    // ---- drawing ----------------------------------------------------------------------------------
    mt_test::TestDialogHost host(false, CRect(0, 0, kWidth, kHeight));
    CDuiTreeCtrl* pTree = BuildTree(host, images, 100, 99);
    HDC hdc = host.CanvasDC();
    const CRect rcTree(0, 0, kWidth, kHeight);
    host.Paint();

    // The window paints its background before its controls: so does every prepare step here.
    auto backgroundOf = [](HDC hdcCanvas) {
        RECT rc = {0, 0, kWidth, kHeight};
        ::SetDCBrushColor(hdcCanvas, RGB(0xBA, 0xE2, 0xEF));
        ::FillRect(hdcCanvas, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    };
    auto background = [&] {
        backgroundOf(hdc);
    };

    GdiRows gdi(images, hdc);
    std::vector<GdiRows::Row> rows = VisibleRows(*pTree);
    const Side gdiSide{[&] { gdi.Draw(rows); }, nullptr};
    CBitmap source;
    source.CreateDIBSection32(kWidth, kHeight);
    CMemoryDC sourceDC;
    sourceDC.CreateCompatibleDC(nullptr);
    sourceDC.SelectObject(source);
    const Side bltSide{[&] {
                           ::BitBlt(hdc, 0, 0, kWidth, kHeight, sourceDC, 0, 0, SRCCOPY);
                           ::GdiFlush();
                       },
                       nullptr};

    auto [fFirst, fGdi] = MeasurePair({[&] { pTree->Draw(hdc, rcTree); },
                                       [&] {
                                           background();
                                           pTree->SetUpdate(FALSE);
                                       }},
                                      gdiSide);
    auto [fWarm, fBlt] = MeasurePair({[&] { pTree->Draw(hdc, rcTree); }, background}, bltSide);
    auto [fScroll, fGdi2] = MeasurePair({[&] {
                                             pTree->OnScroll(TRUE, 1, CPoint(100, 100));
                                             pTree->Draw(hdc, rcTree);
                                         },
                                         background},
                                        gdiSide);
    ScrollTo(*pTree, 0.0);
    pTree->Draw(hdc, rcTree);

    // ---- 10,000 against 100 nodes at three places ----------------------------------------------------
    mt_test::TestDialogHost smallHost(false, CRect(0, 0, kWidth, kHeight));
    CDuiTreeCtrl* pSmall = BuildTree(smallHost, images, 1, 99);
    smallHost.Paint();
    HDC hdcSmall = smallHost.CanvasDC();
    struct Place
    {
        const char* pszName;
        double fFraction;
    };
    const Place places[] = {{"draw, top page: 10,000 / 100 nodes", 0.0},
                            {"draw, middle page: 10,000 / 100 nodes", 0.5},
                            {"draw, last page: 10,000 / 100 nodes", 1.0}};
    std::vector<Verdict> verdicts = {
        {"first draw / GDI rows", fFirst, fGdi, 8.0},
        {"scroll step / GDI rows", fScroll, fGdi2, 8.0},
        {"warm draw / one BitBlt of the tree", fWarm, fBlt, 3.0},
    };
    for (const Place& place : places)
    {
        auto [fBig, fLittle] = MeasurePair({[&] { pTree->Draw(hdc, rcTree); },
                                            [&] {
                                                background();
                                                ScrollTo(*pTree, place.fFraction);
                                            }},
                                           {[&] { pSmall->Draw(hdcSmall, rcTree); },
                                            [&] {
                                                backgroundOf(hdcSmall);
                                                ScrollTo(*pSmall, place.fFraction);
                                            }});
        verdicts.push_back({place.pszName, fBig, fLittle, 1.3});
    }
    verdicts.push_back({"build: 10,000 / 1,000 nodes", fBuild10k, fBuild1k, 20.0});

    std::printf("tree benchmark, medians of %d runs (ms)\n", kRuns);
    std::printf("  build 1,000 nodes      %9.3f\n", fBuild1k);
    std::printf("  build 10,000 nodes     %9.3f\n", fBuild10k);
    std::printf("  first draw             %9.3f\n", fFirst);
    std::printf("  warm draw              %9.3f\n", fWarm);
    std::printf("  scroll step            %9.3f\n", fScroll);
    std::printf("  GDI rows               %9.3f  %9.3f\n", fGdi, fGdi2);
    std::printf("  one BitBlt 600 x 420   %9.3f\n", fBlt);
    std::printf("\n%-42s %9s %9s %7s %6s\n", "ratio", "measured", "against", "ratio", "limit");
    for (const Verdict& v : verdicts)
    {
        std::printf("%-42s %9.3f %9.3f %7.2f %6.1f %s\n", v.pszName, v.fTree, v.fBase, v.fTree / v.fBase, v.fLimit,
                    v.Passes() ? "ok" : "OVER");
        bench::ResultAtMost("bench_tree", v.pszName, v.fTree / v.fBase, v.fLimit);
    }
    return 0;
}
