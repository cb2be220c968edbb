// What the result tree and result grid tests share: the images both use (solid-colour strips written
// as BMP files), the two controls made by the factory on the shared test host, a watcher that tells
// how many record images are still alive, and readers of the tree's row order.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "TestDialogHost.h"
#include "TreeFixtures.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace product_test {

using tree_test::ImageFolder;
using tree_test::Rgb;

// Frame colours of the generated strips.
constexpr COLORREF kCheckFrames[6] = {RGB(128, 128, 128), RGB(192, 192, 192), RGB(0, 160, 0),
                                      RGB(1, 1, 1), RGB(0, 255, 0), RGB(255, 0, 255)};
constexpr COLORREF kSmallFrames[6] = {RGB(100, 100, 100), RGB(150, 150, 150), RGB(0, 100, 0),
                                      RGB(2, 2, 2), RGB(0, 200, 0), RGB(200, 0, 200)};
constexpr COLORREF kToggleFrames[6] = {RGB(200, 0, 0), RGB(255, 0, 0), RGB(3, 3, 3),
                                       RGB(0, 0, 200), RGB(0, 0, 255), RGB(4, 4, 4)};
constexpr COLORREF kSeparator = RGB(255, 128, 0);

// The images of the tests: "img-check" 6 frames of 16 x 16, "img-check-small" 6 of 12 x 12,
// "img-toggle" 6 of 12 x 12, "img-collapse" 8 of 10 x 10 and a 40 x 2 separator.
struct ProductImages
{
    explicit ProductImages(ImageFolder& folder);
    std::wstring strCheck, strCheckSmall, strToggle, strCollapse, strSeparator;
};

// A "treectrlmorvel" made by the factory, placed at rc and appended to the host.
CDuiTreeCtrlMorvel* AddTree(mt_test::TestDialogHost& host, const CRect& rc);
// The same with the check images (and the toggle image when asked for).
CDuiTreeCtrlMorvel* AddTreeWithImages(mt_test::TestDialogHost& host, const CRect& rc, const ProductImages& images,
                                      bool bToggle);
CDuiGridCtrlMorvel* AddGrid(mt_test::TestDialogHost& host, const CRect& rc);

// Weak references to record images: how many of them are still held by someone.
class LiveImages
{
public:
    void Watch(const std::shared_ptr<Gdiplus::Image>& pImage)
    {
        if (pImage)
            m_vecImages.push_back(pImage);
    }
    int Alive() const;
    int Watched() const { return static_cast<int>(m_vecImages.size()); }

private:
    std::vector<std::weak_ptr<Gdiplus::Image>> m_vecImages;
};

// Names of the tree's nodes in row order, joined by spaces.
std::wstring RowNames(CDuiTreeCtrlMorvel& tree);
// Levels of the tree's nodes in row order.
std::vector<int> RowLevels(CDuiTreeCtrlMorvel& tree);
// Codes the host received, in order, as "4(3,1) 2(0,0)" with the given codes only.
std::string Codes(const mt_test::TestDialogHost& host, std::initializer_list<UINT> codes);

}  // namespace product_test
