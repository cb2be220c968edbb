/*
 * Writes the solid-colour image strips that the tree and grid tests share, then builds either
 * control through the framework's tag factory and appends it to the test host. The other helpers
 * turn state into plain values that tests can compare: how many watched record images are still
 * owned, the tree's names and levels in row order, and the host's recorded messages filtered to
 * chosen codes. Strip paths are kept as strings in ProductImages so tests can pass them straight
 * to "img-check" and similar attributes.
 */
#include "ProductFixtures.h"

#include <algorithm>
#include <sstream>

#include "PageControlsFramework.h"
#include "framework/DuiSystem.h"

namespace product_test {

namespace {

// The folder's strip writer takes a braced list; these strips come from arrays.
std::wstring WriteFrames(ImageFolder& folder, const wchar_t* pszName, const std::vector<COLORREF>& c, int nWidth,
                         int nHeight)
{
    // Reads exactly the first six colours, so every vector passed here must hold at least six.
    return folder.Strip(pszName, {c[0], c[1], c[2], c[3], c[4], c[5]}, nWidth, nHeight);
}

}  // namespace

ProductImages::ProductImages(ImageFolder& folder)
{
    // Turns a fixed six-colour array into a vector so the constexpr frame tables can go through
    // WriteFrames.
    auto frames = [](const COLORREF(&c)[6]) {
        return std::vector<COLORREF>(c, c + 6);
    };
    strCheck = WriteFrames(folder, L"pcheck.bmp", frames(kCheckFrames), 16, 16);
    strCheckSmall = WriteFrames(folder, L"pchecksmall.bmp", frames(kSmallFrames), 12, 12);
    strToggle = WriteFrames(folder, L"ptoggle.bmp", frames(kToggleFrames), 12, 12);
    // Eight frames of 10 x 10, each a different colour, so a pixel read tells which frame was
    // drawn.
    strCollapse = folder.Strip(L"pcollapse.bmp",
                               {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(0, 10, 0),
                                RGB(0, 20, 0), RGB(0, 30, 0), RGB(0, 40, 0)},
                               10, 10);
    // A single 40 x 2 frame, used as the row separator.
    strSeparator = folder.Strip(L"psep.bmp", {kSeparator}, 40, 2);
}

CDuiTreeCtrlMorvel* AddTree(mt_test::TestDialogHost& host, const CRect& rc)
{
    // The page controls must be registered before the factory is asked for the tag; the
    // static_cast assumes the tag yields this class.
    mt_test::EnsureFrameworkWithPageControls();
    auto* pTree = static_cast<CDuiTreeCtrlMorvel*>(
        DuiSystem::Instance()->CreateControlFromTag(L"treectrlmorvel", host.GetDialogHwnd(), &host));
    pTree->SetRect(rc);
    host.AddControl(pTree);
    return pTree;
}

CDuiTreeCtrlMorvel* AddTreeWithImages(mt_test::TestDialogHost& host, const CRect& rc, const ProductImages& images,
                                      bool bToggle)
{
    CDuiTreeCtrlMorvel* pTree = AddTree(host, rc);
    pTree->SetAttribute(L"img-check", images.strCheck.c_str(), FALSE);
    pTree->SetAttribute(L"img-check-small", images.strCheckSmall.c_str(), FALSE);
    // Without bToggle the tree gets no toggle strip at all, which tests use to compare drawing
    // with and without it.
    if (bToggle)
        pTree->SetAttribute(L"img-toggle", images.strToggle.c_str(), FALSE);
    return pTree;
}

CDuiGridCtrlMorvel* AddGrid(mt_test::TestDialogHost& host, const CRect& rc)
{
    // Same registration step as AddTree, for the "gridctrlmorvel" tag.
    mt_test::EnsureFrameworkWithPageControls();
    auto* pGrid = static_cast<CDuiGridCtrlMorvel*>(
        DuiSystem::Instance()->CreateControlFromTag(L"gridctrlmorvel", host.GetDialogHwnd(), &host));
    pGrid->SetRect(rc);
    host.AddControl(pGrid);
    return pGrid;
}

int LiveImages::Alive() const
{
    // Counts the watched images whose weak reference has not expired, meaning some record or copy
    // still holds a shared_ptr to them; Watch never stores null images, so they are not counted.
    return static_cast<int>(std::count_if(m_vecImages.begin(), m_vecImages.end(),
                                          [](const std::weak_ptr<Gdiplus::Image>& p) { return !p.expired(); }));
}

std::wstring RowNames(CDuiTreeCtrlMorvel& tree)
{
    std::wstring strNames;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (!strNames.empty())
            strNames += L' ';
        // Rows are mapped to node ids first, so the order is the displayed row order, not the
        // insertion order.
        strNames += static_cast<LPCWSTR>(tree.GetNode(tree.GetNodeIdByRow(i))->strName);
    }
    return strNames;
}

std::vector<int> RowLevels(CDuiTreeCtrlMorvel& tree)
{
    std::vector<int> vecLevels;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        vecLevels.push_back(tree.GetNodeLevel(tree.GetNodeIdByRow(i)));
    return vecLevels;
}

std::string Codes(const mt_test::TestDialogHost& host, std::initializer_list<UINT> codes)
{
    std::ostringstream os;
    for (const auto& message : host.messages)
    {
        // Messages whose code is not in the list are skipped; the rest keep the order in which the
        // host received them.
        if (std::find(codes.begin(), codes.end(), message.uMsg) == codes.end())
            continue;
        // Puts a space before every entry but the first, so there is no leading or trailing space
        // and no messages gives an empty string.
        if (os.tellp() > 0)
            os << ' ';
        // wParam and lParam are printed as signed 64-bit values, so a negative lParam prints with
        // a minus sign instead of as a large unsigned number.
        os << message.uMsg << '(' << static_cast<long long>(message.wParam) << ',' << static_cast<long long>(message.lParam)
           << ')';
    }
    return os.str();
}

}  // namespace product_test
