// What the tree, text and animation tests share: image strips written as BMP files into a temporary
// folder, a tree placed on the shared test host, a canary control that reports any call made after
// it was deleted, action services that call back, a watchdog, and pixel helpers.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "RecordingActionServices.h"
#include "TempDir.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiTreeCtrl.h"

inline void PrintTo(const CRect& rc, std::ostream* os)
{
    *os << "(" << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << ")";
}

namespace tree_test {

// Solid-colour frames side by side, written as 24-bit BMP files.
class ImageFolder
{
public:
    // Returns the full path of the new file.
    std::wstring Strip(const wchar_t* pszName, std::initializer_list<COLORREF> frames, int nFrameWidth, int nHeight);
    // A strip whose line y of every frame has the colour RGB(y, 0, 200).
    std::wstring LineCoded(const wchar_t* pszName, int nWidth, int nHeight);
    std::wstring Path() const { return m_dir.Path(); }

private:
    mt_test::TempDir m_dir;
};

// The images most tree tests use: 6 check frames of 16 x 16 (unchecked grey, unchecked-hover
// silver, checked green, -, checked-hover lime, -), 6 toggle frames of 12 x 12 and a 6-frame
// state strip of 10 x 10.
struct TreeImages
{
    explicit TreeImages(ImageFolder& folder);
    std::wstring strCheck, strToggle, strState;
    static constexpr COLORREF kUnchecked = RGB(128, 128, 128);
    static constexpr COLORREF kChecked = RGB(0, 160, 0);
};

// A "treectrl" made by the factory on a host without a window at the rectangle.
CDuiTreeCtrl* AddTree(mt_test::TestDialogHost& host, const CRect& rc, int nRowHeight = 30);

// A control that fails the running test when any of its virtual operations is called after it was
// deleted: its storage is kept, and a dead canary is built in it instead of freeing it. It sends
// code 2 to its parent on a button release and then looks at itself, as a button does.
class CanaryControl : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"canary";

    CanaryControl(HWND hWnd, CDuiObject* pParent, const CString& strPos);
    ~CanaryControl() override;
    static void* operator new(size_t nSize);
    static void operator delete(void* p);

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    void SetUpdate(BOOL bUpdate, COLORREF clr = 0) override;
    void SetRectOnly(const CRect& rc) override;
    void DoSetVisible(BOOL bIsVisible) override;
    BOOL PtInControl(CPoint point) const override;
    BOOL AdjustPointByScroll(CPoint& point) override;
    BOOL CanRespond(UINT nFlags, CPoint point) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL SetCursorAt(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnTimerTick() override;
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Canaries alive right now, and dead ones that were called.
    static int s_nAlive;
    static int s_nCalledDead;
    int nTicks = 0;

private:
    struct Dead
    {};
    explicit CanaryControl(Dead);
    void Check(const char* pszWhat) const;
    bool m_bAlive = true;
};

// Recording action services whose handler delivery also runs a callback.
class CallbackServices : public mt_test::RecordingActionServices
{
public:
    LRESULT DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                             LPARAM lParam) override;
    LRESULT CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    std::function<void(UINT uID, UINT uMsg)> onHandler;
};

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& rgb);
Rgb PixelAt(const mt_test::TestDialogHost& host, int x, int y);
inline Rgb ToRgb(COLORREF clr) { return Rgb{GetRValue(clr), GetGValue(clr), GetBValue(clr)}; }
// Within a few units per channel (blends and anti-aliasing round).
bool Near(const Rgb& a, const Rgb& b, int nTolerance = 8);
// Pixels of the rectangle near the colour.
int CountNear(const mt_test::TestDialogHost& host, const CRect& rc, const Rgb& rgb, int nTolerance = 8);

// Messages the host received with that code, in order.
std::vector<mt_test::TestDialogHost::ControlMessage> MessagesWithCode(const mt_test::TestDialogHost& host, UINT uMsg);

}  // namespace tree_test
