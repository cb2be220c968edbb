// The result tree and the result grid at 10,000 rows, side by side with plain GDI in one run.
//  - Tree: 720 x 420, rows of 50/30/30, 4 groups of 2,500 items arriving group by group, a "text" in
//    every row and a "textbtn" in every item, as the one-click clean page fills it.
//  - Grid: 720 x 420, rows of 40, five columns, a row icon and two buttons per row, as the boot
//    speed-up page fills it.
//  - Inserts: a worker thread sends one worker request per row to a real dialog; the page handler
//    finds the control and the parent row by name, inserts, fills the cells and adds the controls.
//    Times of rows 1-1,000, 9,001-10,000 and 1-10,000 as the worker sees them.
//  - Drawing, medians of 30 runs taken in turns with their baseline: first draw, warm DrawControl and
//    one scroll step at the top, the middle and the end; plain GDI drawing the same visible rows into
//    a row cache on the same 32-bit DIB (FillRect, BitBlt of the image frames, DrawTextW per cell,
//    then the copy), one BitBlt of the control's rectangle, and the same draws at 100 rows.
// Prints every figure and each ratio with its limit; exits 0 whenever it ran to its end.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "WindowsFixture.h"
#include "bench/tree/RowDrawBench.h"
#include "framework/DlgBase.h"
#include "framework/DuiHandler.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiText.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "bench/BenchResult.h"
#include "pagecontrols/PageControlFactories.h"

namespace {

const int kWidth = 720, kHeight = 420, kRuns = 30, kInsertRuns = 3;
const int kGroups = 4, kItemsPerGroup = 2500;
const int kGridRows = 10000, kGridRowHeight = 40;
const int kCheck = 16, kSmallCheck = 12, kIcon = 24;
const int kTreeRequest = 30, kGridRequest = 31;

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
    std::wstring strCheck, strCheckSmall, strCollapse, strIcon;
};

CControlBase* MakeControl(HWND hWnd, const wchar_t* pszTag, const wchar_t* pszName, const wchar_t* pszPos,
                          const wchar_t* pszTitle)
{
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(pszTag, hWnd, nullptr);
    pControl->SetName(pszName);
    pControl->SetPosText(pszPos);
    if (auto* pFont = dynamic_cast<CControlBaseFont*>(pControl))
        pFont->SetTitle(pszTitle);
    return pControl;
}

// What the pages do with each worker request: find the control and the parent row by name, insert
// the row, fill its cells and add its controls.
class FillHandler : public CDuiHandler
{
public:
    FillHandler(CDlgBase* pDlg, const Images& images) : m_pDlg(pDlg),
                                                        m_images(images) {}

    LRESULT OnDuiMessage(UINT, CString, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg != MSG_WORKER_EVENT)
            return 0;
        const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
        if (wParam == kTreeRequest)
            AddTreeRow(pBlock->word0, pBlock->word1);
        else if (wParam == kGridRequest)
            AddGridRow(pBlock->word0);
        return 1;
    }

private:
    // nItem -1: the header of group nGroup.
    void AddTreeRow(int nGroup, int nItem)
    {
        auto* pTree = dynamic_cast<CDuiTreeCtrlMorvel*>(m_pDlg->FindControl(L"tree"));
        if (!pTree)
            return;
        HWND hWnd = m_pDlg->GetSafeHwnd();
        CString strGroup;
        strGroup.Format(L"%d", 100 + nGroup);
        if (nItem < 0)
        {
            static const wchar_t* kTitles[kGroups] = {L"系统垃圾", L"上网垃圾", L"系统不常用的文件", L"游戏垃圾"};
            int nId = pTree->InsertNode(0, strGroup, kTitles[nGroup], FALSE, -1, 0, L"", -1, L"", -1);
            pTree->SetNodeItem(nId, 0, L"", L"", TRUE, -1, 0, L"");
            pTree->SetNodeItem(nId, 1, L"", L"", TRUE, -1, 0, L"");
            pTree->AddNodeItemControl(nId, 0, MakeControl(hWnd, L"text", kTitles[nGroup], L"0,12,150,34", kTitles[nGroup]));
            pTree->AddNodeItemControl(nId, 0, MakeControl(hWnd, L"text", L"", L"150,16,320,34", L"共0项，0.00MB,已选中0.00MB"));
            pTree->SetCollapseImageFile(m_images.strCollapse.c_str());
            pTree->SetNodeItemStateImage(nId, 0, TRUE);
            pTree->SetNodeCollapsePosX(nId, 0, 680);
            pTree->SetNodeCheckBoxPosX(nId, 7);
            pTree->SetNodeHoverColorPosX(nId, 0);
            pTree->SetNodeHoverColorWidth(nId, 720);
            pTree->SetNodeCheck(nId, 1);
            return;
        }
        int nParent = pTree->FindNodeByName(strGroup);
        CString strName, strTitle, strSummary;
        strName.Format(L"%d", 1000 + nGroup * kItemsPerGroup + nItem);
        strTitle.Format(L"临时文件 %d", nItem);
        strSummary.Format(L"%s：共%d项 %.2fMB", static_cast<LPCWSTR>(strTitle), nItem % 97, (nItem % 13) * 1.25);
        int nId = pTree->InsertNode(nParent, strName, strTitle, FALSE, -1, 0, L"", -1, L"", -1);
        pTree->SetNodeItem(nId, 0, L"", L"", TRUE, -1, 0, L"");
        pTree->SetNodeItem(nId, 1, L"", L"", TRUE, -1, 0, L"");
        pTree->AddNodeItemControl(nId, 0, MakeControl(hWnd, L"text", strTitle, L"10,6,360,25", strSummary));
        pTree->AddNodeItemControl(nId, 0, MakeControl(hWnd, L"textbtn", L"qingli", L"580,0,630,24", L"清理"));
        pTree->SetNodeCheckBoxPosX(nId, 30);
        pTree->SetNodeHoverColorPosX(nId, 25);
        pTree->SetNodeHoverColorWidth(nId, 695);
        pTree->SetNodeCheck(nId, 1);
    }

    void AddGridRow(int nRow)
    {
        auto* pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(m_pDlg->FindControl(L"grid"));
        if (!pGrid)
            return;
        HWND hWnd = m_pDlg->GetSafeHwnd();
        CString strId, strName;
        strId.Format(L"%d", nRow);
        strName.Format(L"启动项程序 %d", nRow);
        int nIndex = pGrid->InsertRow(-1, strId, -1, 0, m_images.strIcon.c_str(), -1, L"", -1, 0);
        pGrid->SetRowItem(nIndex, 0, strName, L"C:\\Program Files\\Vendor\\program.exe", FALSE, -1, 0, L"");
        pGrid->SetRowItem(nIndex, 1, L"软件厂商", L"", FALSE, -1, 0, L"");
        pGrid->SetRowItem(nIndex, 2, L"建议禁止", L"", FALSE, -1, 0, L"");
        pGrid->SetRowItem(nIndex, 3, L"已开启", L"", FALSE, -1, 0, L"");
        pGrid->AddRowItemControl(nIndex, 4, MakeControl(hWnd, L"textbtn", L"kaijijiashujinzhi", L"0,8,60,32", L"禁止启动"));
        pGrid->AddRowItemControl(nIndex, 4, MakeControl(hWnd, L"textbtn", L"kaijijiashushezhi", L"64,8,100,32", L"设置"));
        pGrid->SetRowUserFlag(nIndex, 0);
    }

    CDlgBase* m_pDlg;
    Images m_images;
};

// A dialog holding one control named "tree" or "grid" at (0, 0, 720, 420), filled through worker
// requests from a thread; the worker's clock after every request.
struct FilledDialog
{
    CDlgBase* pDlg = nullptr;
    FillHandler* pHandler = nullptr;
    std::vector<double> vecDone;  // ms after each request returned
};

FilledDialog Fill(const wchar_t* pszDialog, const Images& images, int nRequests, const std::function<void(int, WorkerMessageBlock&)>& request)
{
    FilledDialog filled;
    filled.pDlg = DuiSystem::Instance()->CreateDialogFromXml(pszDialog, nullptr, CString(), FALSE);
    if (!filled.pDlg)
        return filled;
    filled.pHandler = new FillHandler(filled.pDlg, images);
    DuiSystem::Instance()->RegisterHandler(filled.pDlg, filled.pHandler, L"page");
    CControlBase* pPage = filled.pDlg->FindControl(L"page");
    HWND hWnd = filled.pDlg->GetSafeHwnd();
    mt_windows::Pump(100);
    filled.vecDone.resize(static_cast<size_t>(nRequests));
    std::atomic<bool> bDone{false};
    const double t0 = NowMs();
    std::thread worker([&] {
        for (int i = 0; i < nRequests; ++i)
        {
            WorkerMessageBlock block;
            ZeroMemory(&block, sizeof(block));
            block.target = static_cast<CDuiObject*>(pPage);
            int nCode = 0;
            request(i, block);
            nCode = block.word3;
            ::SendMessageW(hWnd, WM_WORKER_REQUEST, static_cast<WPARAM>(nCode), reinterpret_cast<LPARAM>(&block));
            filled.vecDone[static_cast<size_t>(i)] = NowMs() - t0;
        }
        bDone = true;
    });
    mt_windows::PumpUntil([&] { return bDone.load(); }, 600000);
    worker.join();
    mt_windows::Pump(50);
    return filled;
}

// The tree's requests: each group's header, then its items.
void TreeRequest(int i, WorkerMessageBlock& block, int nItemsPerGroup)
{
    int nPerGroup = nItemsPerGroup + 1;
    block.word0 = i / nPerGroup;
    block.word1 = i % nPerGroup - 1;
    block.word3 = kTreeRequest;
}

void GridRequest(int i, WorkerMessageBlock& block)
{
    block.word0 = i;
    block.word3 = kGridRequest;
}

// ---- plain GDI ---------------------------------------------------------------------------------------------

// One visible row as plain GDI draws it: an image frame or two and a text per cell.
struct GdiRow
{
    int nHeight;
    int nBoxX;  // -1 none
    int nBoxSize;
    int nIconX;                                    // -1 none
    std::vector<std::pair<CRect, CString>> cells;  // x range in the rect, text
};

class GdiRows
{
public:
    GdiRows(const Images& images, HDC hdcCanvas)
        : m_check(images.strCheck),
          m_icon(images.strIcon),
          m_hdcCanvas(hdcCanvas),
          m_rows(kWidth - 8, kHeight + 50)
    {
    }

    void Draw(const std::vector<GdiRow>& rows)
    {
        RECT rcAll = {0, 0, kWidth - 8, kHeight + 50};
        ::FillRect(m_rows.DC(), &rcAll, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        int y = 0;
        for (const GdiRow& row : rows)
        {
            if (row.nBoxX >= 0)
                ::BitBlt(m_rows.DC(), row.nBoxX, y + 3, row.nBoxSize, row.nBoxSize, m_check.dc, 2 * kCheck, 0,
                         SRCCOPY);
            if (row.nIconX >= 0)
                ::BitBlt(m_rows.DC(), row.nIconX, y + 8, kIcon, kIcon, m_icon.dc, 0, 0, SRCCOPY);
            for (const auto& cell : row.cells)
            {
                RECT rc = {cell.first.left, y + 1, cell.first.right, y + row.nHeight - 1};
                ::DrawTextW(m_rows.DC(), cell.second, cell.second.GetLength(), &rc,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            }
            y += row.nHeight;
        }
        ::BitBlt(m_hdcCanvas, 0, 0, kWidth - 8, kHeight, m_rows.DC(), 0, 0, SRCCOPY);
    }

private:
    LoadedStrip m_check, m_icon;
    HDC m_hdcCanvas;
    row_bench::GdiRowCache m_rows;
};

// The rows the tree shows from its first visible row: the row's texts and its cell controls' titles.
std::vector<GdiRow> TreeRows(CDuiTreeCtrlMorvel& tree)
{
    std::vector<GdiRow> rows;
    int nY = 0;
    for (int nRow = tree.GetFirstViewRow(); nRow < tree.GetNodeCount() && nY < kHeight + 50; ++nRow)
    {
        const TreeNodeRecord* pNode = tree.GetNode(tree.GetNodeIdByRow(nRow));
        if (!pNode || pNode->bHide)
            continue;
        GdiRow row{pNode->rcRow.Height(), pNode->nCheckBoxPosX, kCheck, -1, {}};
        for (const TreeItemRecord& item : pNode->vecItems)
        {
            row.cells.emplace_back(CRect(item.rc.left + 40, 0, item.rc.right, 0), item.strTitle);
            for (CControlBase* pControl : item.vecControl)
            {
                auto* pFont = dynamic_cast<CControlBaseFont*>(pControl);
                row.cells.emplace_back(CRect(item.rc.left + 40, 0, item.rc.left + 360, 0), pFont->GetTitle());
            }
        }
        nY += row.nHeight;
        rows.push_back(row);
    }
    return rows;
}

std::vector<GdiRow> GridRows(CDuiGridCtrlMorvel& grid)
{
    std::vector<GdiRow> rows;
    for (int nRow = grid.GetFirstViewRow(); nRow <= grid.GetLastViewRow() + 1 && nRow < grid.GetRowCount(); ++nRow)
    {
        const GridRowRecord* pRow = grid.GetRow(nRow);
        GdiRow row{kGridRowHeight, -1, kCheck, 7, {}};
        for (const GridItemRecord& item : pRow->items)
        {
            row.cells.emplace_back(CRect(item.rc.left + 36, 0, item.rc.right, 0), item.title);
            for (CControlBase* pControl : item.controls)
            {
                auto* pFont = dynamic_cast<CControlBaseFont*>(pControl);
                row.cells.emplace_back(CRect(item.rc.left, 0, item.rc.right, 0), pFont->GetTitle());
            }
        }
        rows.push_back(row);
    }
    return rows;
}

struct Verdict
{
    std::string strName;
    double fMeasured;
    double fBase;
    double fLimit;
    bool Passes() const { return fMeasured <= fBase * fLimit; }
};

const wchar_t kTreeDialog[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="740" height="440"><base/><body><div name="page" pos="0,0,740,440">
<treectrlmorvel name="tree" pos="0,0,720,420" img-check="%CHECK%" img-check-small="%SMALL%">
<column title="名称" width="560"/><column title="操作"/>
</treectrlmorvel>
</div></body></dlg>)";
const wchar_t kGridDialog[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="740" height="440"><base/><body><div name="page" pos="0,0,740,440">
<gridctrlmorvel name="grid" pos="0,0,720,420" row-height="40" img-check="%CHECK%">
<column title="名称" width="260"/><column title="厂商" width="120"/><column title="建议" width="100"/>
<column title="状态" width="80"/><column title="操作"/>
</gridctrlmorvel></div></body></dlg>)";

std::wstring WithImages(std::wstring strText, const Images& images)
{
    auto replace = [&](const std::wstring& strFrom, const std::wstring& strTo) {
        size_t n = strText.find(strFrom);
        if (n != std::wstring::npos)
            strText.replace(n, strFrom.size(), strTo);
    };
    replace(L"%CHECK%", images.strCheck);
    replace(L"%SMALL%", images.strCheckSmall);
    return strText;
}

}  // namespace

int wmain()
{
    mt_test::TempDir dir;
    Images images{dir.File(L"check.bmp"), dir.File(L"checksmall.bmp"), dir.File(L"collapse.bmp"), dir.File(L"icon.bmp")};
    WriteStrip(images.strCheck,
               {RGB(128, 128, 128), RGB(192, 192, 192), RGB(0, 160, 0), RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)}, kCheck);
    WriteStrip(images.strCheckSmall,
               {RGB(128, 128, 128), RGB(192, 192, 192), RGB(0, 160, 0), RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)},
               kSmallCheck);
    WriteStrip(images.strCollapse, {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0), RGB(0, 40, 0)},
               10);
    WriteStrip(images.strIcon, {RGB(250, 120, 0)}, kIcon);

    mt_windows::Framework::Options options;
    options.dialogs[L"dlg_tree"] = WithImages(kTreeDialog, images);
    options.dialogs[L"dlg_grid"] = WithImages(kGridDialog, images);
    mt_windows::Framework fw(options);
    RegisterPageControlFactories(*fw.Sys());

    // ---- inserts through worker requests ------------------------------------------------------------------
    // Three fills of each: the worker's clock sees the window's other work too (its paints and
    // ticks), so every figure below is the median of the three.
    const int nTreeRequests = kGroups * (kItemsPerGroup + 1);
    std::vector<FilledDialog> treeFills, gridFills;
    for (int nRun = 0; nRun < kInsertRuns; ++nRun)
    {
        treeFills.push_back(Fill(L"dlg_tree", images, nTreeRequests,
                                 [](int i, WorkerMessageBlock& block) { TreeRequest(i, block, kItemsPerGroup); }));
        gridFills.push_back(Fill(L"dlg_grid", images, kGridRows, GridRequest));
        if (nRun + 1 < kInsertRuns)
        {
            // Only the last fill of each is drawn; the others go now, as a page's clear would.
            for (FilledDialog* pFilled : {&treeFills.back(), &gridFills.back()})
            {
                if (pFilled->pDlg)
                    DuiSystem::Instance()->DestroyDialog(pFilled->pDlg);
                pFilled->pDlg = nullptr;
            }
        }
    }
    FilledDialog& tree10k = treeFills.back();
    FilledDialog& grid10k = gridFills.back();
    FilledDialog tree100 =
        Fill(L"dlg_tree", images, 4 * 26, [](int i, WorkerMessageBlock& block) { TreeRequest(i, block, 25); });
    FilledDialog grid100 = Fill(L"dlg_grid", images, 100, GridRequest);
    if (!tree10k.pDlg || !grid10k.pDlg || !tree100.pDlg || !grid100.pDlg)
    {
        std::printf("the dialogs could not be made\n");
        return 2;
    }
    auto* pTree = dynamic_cast<CDuiTreeCtrlMorvel*>(tree10k.pDlg->FindControl(L"tree"));
    auto* pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(grid10k.pDlg->FindControl(L"grid"));
    auto* pTreeSmall = dynamic_cast<CDuiTreeCtrlMorvel*>(tree100.pDlg->FindControl(L"tree"));
    auto* pGridSmall = dynamic_cast<CDuiGridCtrlMorvel*>(grid100.pDlg->FindControl(L"grid"));
    std::printf("tree rows %d, grid rows %d (small: %d, %d)\n", pTree->GetNodeCount(), pGrid->GetRowCount(),
                pTreeSmall->GetNodeCount(), pGridSmall->GetRowCount());

    // Median over the fills of the time from request nFrom to request nTo (excluded).
    auto span = [](const std::vector<FilledDialog>& fills, int nFrom, int nTo) {
        std::vector<double> values;
        for (const FilledDialog& filled : fills)
        {
            double fStart = nFrom == 0 ? 0.0 : filled.vecDone[static_cast<size_t>(nFrom - 1)];
            values.push_back(filled.vecDone[static_cast<size_t>(nTo - 1)] - fStart);
        }
        return Median(values);
    };
    std::vector<Verdict> verdicts;
    struct InsertFigures
    {
        const char* pszName;
        const std::vector<FilledDialog>* pFills;
    };
    std::printf("\ninserts through worker requests, medians of %d fills (ms)  1-1,000  9,001-10,000  1-10,000\n",
                kInsertRuns);
    for (const InsertFigures& f : {InsertFigures{"tree", &treeFills}, InsertFigures{"grid", &gridFills}})
    {
        double fFirst = span(*f.pFills, 0, 1000);
        double fLate = span(*f.pFills, 9000, 10000);
        double fAll = span(*f.pFills, 0, 10000);
        std::printf("  %-40s %9.1f %13.1f %9.1f\n", f.pszName, fFirst, fLate, fAll);
        std::printf("    each 1,000:");
        for (int k = 0; k < 10; ++k)
            std::printf(" %.0f", span(*f.pFills, k * 1000, (k + 1) * 1000));
        std::printf("\n");
        verdicts.push_back({std::string(f.pszName) + ": rows 9,001-10,000 / 1-1,000", fLate, fFirst, 1.5});
        verdicts.push_back({std::string(f.pszName) + ": rows 1-10,000 / 1-1,000", fAll, fFirst, 12.0});
    }

    // ---- drawing --------------------------------------------------------------------------------------------
    CBitmap canvas;
    canvas.CreateDIBSection32(kWidth, kHeight);
    CMemoryDC canvasDC;
    canvasDC.CreateCompatibleDC(nullptr);
    canvasDC.SelectObject(canvas);
    HDC hdc = canvasDC;
    const CRect rcControl(0, 0, kWidth, kHeight);
    // The window paints its background before its controls: so does every prepare step here.
    auto background = [&] {
        RECT rc = {0, 0, kWidth, kHeight};
        ::SetDCBrushColor(hdc, RGB(0xBA, 0xE2, 0xEF));
        ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    };
    CBitmap source;
    source.CreateDIBSection32(kWidth, kHeight);
    CMemoryDC sourceDC;
    sourceDC.CreateCompatibleDC(nullptr);
    sourceDC.SelectObject(source);
    // The copied picture is a real one: pages of a bitmap never written are read far faster than
    // a drawn control's.
    background();
    pTree->Draw(hdc, rcControl);
    ::BitBlt(sourceDC, 0, 0, kWidth, kHeight, hdc, 0, 0, SRCCOPY);
    // The window paints its background before a control copies itself: both sides start from it.
    const Side bltSide{[&] { ::BitBlt(hdc, 0, 0, kWidth, kHeight, sourceDC, 0, 0, SRCCOPY); }, [&] {
                           background();
                       }};
    GdiRows gdi(images, hdc);

    auto scrollTo = [](CDuiPanel& control, double fFraction) {
        CDuiScrollVertical* pBar = control.GetVScrollBar();
        pBar->SetScrollCurrentPos(static_cast<int>(pBar->GetScrollMaxRange() * fFraction));
        control.SetUpdate(FALSE);
    };
    struct Place
    {
        const char* pszName;
        double fFraction;
        UINT uStep;  // wheel direction for the scroll step
    };
    const Place places[] = {{"top", 0.0, 1}, {"middle", 0.5, 1}, {"end", 1.0, 0}};

    struct Subject
    {
        const char* pszName;
        CDuiPanel* pBig;
        CDuiPanel* pSmall;
        std::function<std::vector<GdiRow>()> rows;
    };
    const Subject subjects[] = {{"tree", pTree, pTreeSmall, [&] {
                                     return TreeRows(*pTree);
                                 }},
                                {"grid", pGrid, pGridSmall, [&] {
                                     return GridRows(*pGrid);
                                 }}};
    std::printf("\ndrawing, medians of %d runs (ms)        measured   against\n", kRuns);
    for (const Subject& s : subjects)
    {
        CDuiPanel* pBig = s.pBig;
        CDuiPanel* pSmall = s.pSmall;
        // The caches were made against the dialogs' paint buffers; measured here they are made
        // against the measuring DIB, as a window's caches are made against its own buffer.
        for (CDuiPanel* pControl : {pBig, pSmall})
        {
            pControl->SetRect(CRect(0, 0, kWidth, kHeight - 1));
            pControl->Draw(hdc, rcControl);
            pControl->SetRect(rcControl);
            pControl->Draw(hdc, rcControl);
        }
        for (const Place& place : places)
        {
            scrollTo(*pBig, place.fFraction);
            pBig->Draw(hdc, rcControl);
            std::vector<GdiRow> rows = s.rows();
            const Side gdiSide{[&] { gdi.Draw(rows); }, background};
            auto [fFirst, fGdi] = MeasurePair({[&] { pBig->DrawControl(hdc, rcControl); },
                                               [&] {
                                                   background();
                                                   pBig->SetUpdate(FALSE);
                                               }},
                                              gdiSide);
            auto [fScroll, fGdi2] = MeasurePair({[&] {
                                                     pBig->OnScroll(TRUE, place.uStep, CPoint(100, 100));
                                                     pBig->DrawControl(hdc, rcControl);
                                                 },
                                                 [&] {
                                                     background();
                                                     scrollTo(*pBig, place.fFraction);
                                                     pBig->Draw(hdc, rcControl);
                                                 }},
                                                gdiSide);
            scrollTo(*pBig, place.fFraction);
            pBig->Draw(hdc, rcControl);
            auto [fWarm, fBlt] = MeasurePair({[&] { pBig->DrawControl(hdc, rcControl); }, background}, bltSide);
            auto [fAtBig, fAtSmall] = MeasurePair({[&] { pBig->DrawControl(hdc, rcControl); },
                                                   [&] {
                                                       background();
                                                       scrollTo(*pBig, place.fFraction);
                                                   }},
                                                  {[&] { pSmall->DrawControl(hdc, rcControl); },
                                                   [&] {
                                                       background();
                                                       scrollTo(*pSmall, place.fFraction);
                                                   }});
            // For the record: the same first draw with the cell controls drawn over it (their own
            // drawing, not the rows').
            auto [fWithChildren, fUnused] = MeasurePair({[&] { pBig->Draw(hdc, rcControl); },
                                                         [&] {
                                                             background();
                                                             pBig->SetUpdate(FALSE);
                                                         }},
                                                        gdiSide);
            std::string strWhere = std::string(s.pszName) + ", " + place.pszName;
            std::printf("  %-14s first draw with cell controls %9.3f\n", strWhere.c_str(), fWithChildren);
            std::printf("  %-14s first draw / GDI rows   %9.3f %9.3f\n", strWhere.c_str(), fFirst, fGdi);
            std::printf("  %-14s scroll step / GDI rows  %9.3f %9.3f\n", strWhere.c_str(), fScroll, fGdi2);
            std::printf("  %-14s warm DrawControl / BitBlt %7.3f %9.3f\n", strWhere.c_str(), fWarm, fBlt);
            std::printf("  %-14s draw 10,000 / 100 rows  %9.3f %9.3f\n", strWhere.c_str(), fAtBig, fAtSmall);
            verdicts.push_back({strWhere + ": first draw / GDI rows", fFirst, fGdi, 8.0});
            verdicts.push_back({strWhere + ": scroll step / GDI rows", fScroll, fGdi2, 8.0});
            verdicts.push_back({strWhere + ": warm DrawControl / one BitBlt", fWarm, fBlt, 1.5});
            verdicts.push_back({strWhere + ": draw at 10,000 / at 100 rows", fAtBig, fAtSmall, 1.3});
        }
    }

    std::printf("\n%-52s %9s %9s %7s %6s\n", "ratio", "measured", "against", "ratio", "limit");
    for (const Verdict& v : verdicts)
    {
        std::printf("%-52s %9.3f %9.3f %7.2f %6.1f %s\n", v.strName.c_str(), v.fMeasured, v.fBase,
                    v.fMeasured / v.fBase, v.fLimit, v.Passes() ? "ok" : "OVER");
        bench::ResultAtMost("bench_product", v.strName.c_str(), v.fMeasured / v.fBase, v.fLimit);
    }
    for (FilledDialog* pFilled : {&tree10k, &grid10k, &tree100, &grid100})
        DuiSystem::Instance()->DestroyDialog(pFilled->pDlg);
    return 0;
}
