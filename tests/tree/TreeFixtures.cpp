/*
 * Helpers shared by the tree tests. They write 24-bit BMP strips into a folder, create tree
 * controls on a test host, and count pixels and messages. They also provide a canary control whose
 * storage, once deleted, is refilled with a dead canary, so any later call to it through its
 * class's overrides is counted and fails the test. A services object runs a test callback after
 * each message it delivers to handlers.
 */
#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <new>

#include "framework/DuiSystem.h"

namespace tree_test {

namespace {

void WriteBytes(const std::wstring& strPath, const std::string& bytes)
{
    // Creates the file or overwrites it. If it cannot be opened, nothing is written and the caller
    // still gets its path.
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD dwWritten = 0;
    ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr);
    ::CloseHandle(hFile);
}

template <class T>
void Put(std::string& out, T value)
{
    // Appends the raw bytes of value in the machine's little-endian order, which matches the order
    // a BMP file uses.
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A bottom-up 24-bit BMP; pixel(x, y) gives the colour of column x in line y (y from the top).
std::string Bmp24(int nWidth, int nHeight, const std::function<COLORREF(int, int)>& pixel)
{
    // Each line is padded to a multiple of four bytes. A width of 10 gives 30 bytes, padded to 32.
    // A width of 100 gives 300, which needs no padding.
    int nStride = (nWidth * 3 + 3) & ~3;
    std::string bits;
    // The height is stored as positive, so the file lists lines from the bottom up. The loop
    // therefore writes the last line first.
    for (int y = nHeight - 1; y >= 0; --y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            COLORREF clr = pixel(x, y);
            // Each pixel is written blue, then green, then red.
            bits.push_back(static_cast<char>(GetBValue(clr)));
            bits.push_back(static_cast<char>(GetGValue(clr)));
            bits.push_back(static_cast<char>(GetRValue(clr)));
        }
        bits.append(static_cast<size_t>(nStride - nWidth * 3), '\0');
    }
    // A 14-byte file header giving the total size and the pixel offset, 54. A 40-byte info header
    // follows, with width, height, one plane, 24 bits, no compression and the pixel data size.
    std::string out = "BM";
    Put<DWORD>(out, 14 + 40 + static_cast<DWORD>(bits.size()));
    Put<WORD>(out, 0);
    Put<WORD>(out, 0);
    Put<DWORD>(out, 14 + 40);
    Put<DWORD>(out, 40);
    Put<LONG>(out, nWidth);
    Put<LONG>(out, nHeight);
    Put<WORD>(out, 1);
    Put<WORD>(out, 24);
    Put<DWORD>(out, 0);
    Put<DWORD>(out, static_cast<DWORD>(bits.size()));
    Put<LONG>(out, 2835);
    Put<LONG>(out, 2835);
    Put<DWORD>(out, 0);
    Put<DWORD>(out, 0);
    return out + bits;
}

}  // namespace

// ---- images -------------------------------------------------------------------------------------------

std::wstring ImageFolder::Strip(const wchar_t* pszName, std::initializer_list<COLORREF> frames, int nFrameWidth,
                                int nHeight)
{
    // Frames are laid from left to right, each nFrameWidth wide, and x / nFrameWidth picks one.
    // With frames 10 wide, x = 25 falls in frame 2.
    std::vector<COLORREF> colours(frames);
    std::wstring strPath = m_dir.File(pszName);
    WriteBytes(strPath, Bmp24(nFrameWidth * static_cast<int>(colours.size()), nHeight,
                              [&](int x, int) { return colours[static_cast<size_t>(x / nFrameWidth)]; }));
    return strPath;
}

std::wstring ImageFolder::LineCoded(const wchar_t* pszName, int nWidth, int nHeight)
{
    std::wstring strPath = m_dir.File(pszName);
    // Line y has red equal to y, so a pixel's red value tells which line it came from. RGB keeps
    // only the low byte, so lines past 255 repeat.
    WriteBytes(strPath, Bmp24(nWidth, nHeight, [](int, int y) { return RGB(y, 0, 200); }));
    return strPath;
}

TreeImages::TreeImages(ImageFolder& folder)
{
    // Six frames each: 16 x 16 for the check box, 12 x 12 for the toggle and 10 x 10 for the state
    // image.
    strCheck = folder.Strip(L"check.bmp",
                            {kUnchecked, RGB(192, 192, 192), kChecked, RGB(0, 0, 0), RGB(0, 255, 0), RGB(0, 0, 0)}, 16, 16);
    strToggle = folder.Strip(L"toggle.bmp",
                             {RGB(200, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 200), RGB(0, 0, 255), RGB(0, 0, 0)},
                             12, 12);
    strState = folder.Strip(L"state.bmp",
                            {RGB(10, 10, 10), RGB(20, 20, 20), RGB(30, 30, 30), RGB(40, 40, 40), RGB(50, 50, 50),
                             RGB(60, 60, 60)},
                            10, 10);
}

CDuiTreeCtrl* AddTree(mt_test::TestDialogHost& host, const CRect& rc, int nRowHeight)
{
    // The row height is set before the rectangle and before the tree joins the host.
    auto* pTree = static_cast<CDuiTreeCtrl*>(DuiSystem::Instance()->CreateControlFromTag(L"treectrl", nullptr, &host));
    pTree->SetAttribute(L"row-height", std::to_wstring(nRowHeight).c_str(), FALSE);
    pTree->SetRect(rc);
    host.AddControl(pTree);
    return pTree;
}

// ---- canary ---------------------------------------------------------------------------------------------

int CanaryControl::s_nAlive = 0;
int CanaryControl::s_nCalledDead = 0;

// Each canary built with this constructor adds one to the live count.
CanaryControl::CanaryControl(HWND hWnd, CDuiObject* pParent, const CString& strPos) : CControlBase(hWnd, pParent)
{
    m_strPos = strPos;
    ++s_nAlive;
}

// A dead canary leaves the live count alone and is marked not alive, so every checked member
// reports it.
CanaryControl::CanaryControl(Dead) : CControlBase(nullptr, nullptr),
                                     m_bAlive(false) {}

CanaryControl::~CanaryControl()
{
    // Only live canaries take one off the count. The dead replacement built in the same storage is
    // never counted.
    if (m_bAlive)
        --s_nAlive;
}

// A plain allocation, paired with the operator delete below.
void* CanaryControl::operator new(size_t nSize)
{
    return ::operator new(nSize);
}

// By the time this runs, the destructor has finished. Building a dead canary in the same bytes
// restores the canary's overrides, so later calls through a stale pointer reach Check. The storage
// is never returned.
void CanaryControl::operator delete(void* p)
{
    // The storage stays: a dead canary in it catches every later call.
    ::new (p) CanaryControl(Dead{});
}

// Does nothing for a live canary. For a dead one, it counts the call and adds a failure that names
// the member.
void CanaryControl::Check(const char* pszWhat) const
{
    if (m_bAlive)
        return;
    ++s_nCalledDead;
    ADD_FAILURE() << "a deleted cell control was called: " << pszWhat;
}

BOOL CanaryControl::IsClass(LPCWSTR lpszName) const
{
    Check("IsClass");
    // A null name never matches.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

LRESULT CanaryControl::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Check("OnMessage");
    return CControlBase::OnMessage(uID, uMsg, wParam, lParam);
}

int CanaryControl::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    Check("OnControlUpdate");
    return CControlBase::OnControlUpdate(rcUpdate, bUpdate, pControl);
}

void CanaryControl::DrawControl(HDC hDC, const CRect&)
{
    Check("DrawControl");
    // Fills the cache in magenta when BeginCacheRender returns TRUE, then copies the cache to the
    // target.
    if (BeginCacheRender(hDC, m_rc.Width(), m_rc.Height()))
    {
        RECT rc = {0, 0, m_rc.Width(), m_rc.Height()};
        ::SetDCBrushColor(GetCacheDC(), RGB(255, 0, 255));
        ::FillRect(GetCacheDC(), &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
    CopyCacheToDest(hDC);
}

BOOL CanaryControl::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    Check("DrawChildren");
    return CControlBase::DrawChildren(hDC, rcUpdate);
}

void CanaryControl::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    Check("SetUpdate");
    CControlBase::SetUpdate(bUpdate, clr);
}

void CanaryControl::SetRectOnly(const CRect& rc)
{
    Check("SetRectOnly");
    CControlBase::SetRectOnly(rc);
}

void CanaryControl::DoSetVisible(BOOL bIsVisible)
{
    Check("DoSetVisible");
    CControlBase::DoSetVisible(bIsVisible);
}

BOOL CanaryControl::PtInControl(CPoint point) const
{
    Check("PtInControl");
    return CControlBase::PtInControl(point);
}

BOOL CanaryControl::AdjustPointByScroll(CPoint& point)
{
    Check("AdjustPointByScroll");
    return CControlBase::AdjustPointByScroll(point);
}

BOOL CanaryControl::CanRespond(UINT nFlags, CPoint point)
{
    Check("CanRespond");
    return CControlBase::CanRespond(nFlags, point);
}

BOOL CanaryControl::OnMouseMove(UINT, CPoint)
{
    Check("OnMouseMove");
    return TRUE;
}

BOOL CanaryControl::SetCursorAt(UINT nFlags, CPoint point)
{
    Check("SetCursorAt");
    return CControlBase::SetCursorAt(nFlags, point);
}

BOOL CanaryControl::OnLButtonDown(UINT, CPoint)
{
    Check("OnLButtonDown");
    return TRUE;
}

BOOL CanaryControl::OnLButtonUp(UINT, CPoint point)
{
    Check("OnLButtonUp");
    // A release inside the canary tells the parent, as a button does. If the parent's handler
    // deletes the canary, the second Check below catches it.
    if (m_rc.PtInRect(point))
    {
        SendToParent(MSG_BUTTON_UP, 0, 0);
        // What a button does after telling its parent: look at its own state.
        Check("its own release, after the click was handled");
    }
    return TRUE;
}

BOOL CanaryControl::OnLButtonDblClk(UINT, CPoint)
{
    Check("OnLButtonDblClk");
    return TRUE;
}

BOOL CanaryControl::OnScroll(BOOL, UINT, CPoint)
{
    Check("OnScroll");
    return FALSE;
}

BOOL CanaryControl::OnTimerTick()
{
    Check("OnTimerTick");
    // Counts ticks in this instance and returns FALSE.
    ++nTicks;
    return FALSE;
}

LRESULT CanaryControl::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Check("RunAction");
    return CControlBase::RunAction(uID, uMsg, wParam, lParam);
}

// ---- services and watchdog -------------------------------------------------------------------------------------

LRESULT CallbackServices::DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName, UINT uMsg,
                                           WPARAM wParam, LPARAM lParam)
{
    // The recorded delivery comes first, and the callback runs after it. The base call's result is
    // the one returned.
    LRESULT lResult = RecordingActionServices::DeliverToHandler(pHandler, uID, strName, uMsg, wParam, lParam);
    if (onHandler)
        onHandler(uID, uMsg);
    return lResult;
}

LRESULT CallbackServices::CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = RecordingActionServices::CallAllHandlers(uID, strName, uMsg, wParam, lParam);
    if (onHandler)
        onHandler(uID, uMsg);
    return lResult;
}

// ---- pixels and messages ---------------------------------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const Rgb& rgb)
{
    return os << "RGB(" << rgb.r << "," << rgb.g << "," << rgb.b << ")";
}

Rgb PixelAt(const mt_test::TestDialogHost& host, int x, int y)
{
    return ToRgb(host.Pixel(x, y));
}

// True when every channel is within the tolerance, bounds included.
bool Near(const Rgb& a, const Rgb& b, int nTolerance)
{
    return std::abs(a.r - b.r) <= nTolerance && std::abs(a.g - b.g) <= nTolerance && std::abs(a.b - b.b) <= nTolerance;
}

int CountNear(const mt_test::TestDialogHost& host, const CRect& rc, const Rgb& rgb, int nTolerance)
{
    int n = 0;
    // Counts the pixels of rc that match. The right and bottom edges are excluded.
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        for (int x = rc.left; x < rc.right; ++x)
        {
            if (Near(PixelAt(host, x, y), rgb, nTolerance))
                ++n;
        }
    }
    return n;
}

std::vector<mt_test::TestDialogHost::ControlMessage> MessagesWithCode(const mt_test::TestDialogHost& host, UINT uMsg)
{
    std::vector<mt_test::TestDialogHost::ControlMessage> found;
    // Copies the messages with the given code, in the order they were recorded.
    for (const auto& message : host.messages)
    {
        if (message.uMsg == uMsg)
            found.push_back(message);
    }
    return found;
}

}  // namespace tree_test
