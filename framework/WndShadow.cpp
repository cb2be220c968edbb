/*
 * Draws a soft drop shadow behind a top-level window, using a separate layered, click-through
 * popup that the window owns. Initialize registers the shadow class and resolves
 * UpdateLayeredWindow once per process. Create then pairs a shadow with a parent in a process-wide
 * map and replaces the parent's window procedure with ParentProc. ParentProc finds the shadow by
 * handle and feeds moves, sizes, shows and paints to OnParentMessage, which repositions, hides or
 * redraws the shadow through Update. Update renders either a nine-grid image or a shape derived
 * from the parent's region into a 32-bit premultiplied bitmap and pushes it with
 * UpdateLayeredWindow.
 */
#include "framework/WndShadow.h"

#include <gdiplus.h>

#include <algorithm>
#include <map>
#include <vector>

#include "framework/DrawingRoutines.h"
#include "platform/Bitmap.h"
#include "platform/CriticalSection.h"
#include "platform/MemoryDC.h"
#include "platform/Rgn.h"

namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// Class registered by Initialize. Its procedure is DefWindowProcW, since the shadow window handles
// no messages itself.
const wchar_t kShadowClass[] = L"VeskoShadowWnd";

// Process-wide state of the shadows.
struct ShadowState
{
    // Guards every field below; Initialize, IsAvailable, FindShadow, ForgetParent, Create and
    // Update take it before touching the state.
    CriticalSection lock;
    // Set on the first Initialize call whether or not that call succeeds, so later calls return
    // FALSE without retrying.
    bool bInitialised = false;
    UpdateLayeredWindowFn pfnUpdateLayeredWindow = nullptr;
    HINSTANCE hInstance = nullptr;
    std::map<HWND, CWndShadow*> shadows;  // parent window -> its shadow
};

ShadowState& State()
{
    // Function-local static, constructed on first use, so the lock exists before any caller takes
    // it.
    static ShadowState state;
    return state;
}

// First and last column inside the region for each row; an empty row has left > right.
struct Span
{
    // The default {1,0} is the empty span, so a default-constructed row counts as empty.
    int left = 1;
    int right = 0;
    bool Empty() const { return left > right; }
};

// Reduces the parent's window region to one left-to-right span per row, clipped to the window
// size. Where a row has gaps between region rectangles, the span covers the gaps too.
std::vector<Span> RowSpans(HWND hParent, int nWidth, int nHeight)
{
    std::vector<Span> spans(static_cast<size_t>(nHeight));
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies the window's own region into rgn; ERROR means the window has none.
    int nKind = ::GetWindowRgn(hParent, rgn);
    if (nKind == ERROR || nKind == NULLREGION)
    {
        // A window without a region of its own is its rectangle.
        for (Span& s : spans)
        {
            s.left = 0;
            s.right = nWidth - 1;
        }
        return spans;
    }
    DWORD cb = ::GetRegionData(rgn, 0, nullptr);
    // When the region data cannot be read, every row stays empty and no shadow pixels are drawn.
    if (cb == 0)
        return spans;
    std::vector<BYTE> data(cb);
    auto* pData = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(rgn, cb, pData) == 0)
        return spans;
    const RECT* pRects = reinterpret_cast<const RECT*>(pData->Buffer);
    for (DWORD i = 0; i < pData->rdh.nCount; ++i)
    {
        const RECT& r = pRects[i];
        int x1 = std::max<int>(r.left, 0);
        // Region rectangles exclude their right edge, so the last column is right - 1; e.g.
        // {0,0,100,50} at width 100 gives columns 0..99.
        int x2 = std::min<int>(r.right, nWidth) - 1;
        if (x1 > x2)
            continue;
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, nHeight); ++y)
        {
            Span& s = spans[static_cast<size_t>(y)];
            if (s.Empty())
            {
                s.left = x1;
                s.right = x2;
            }
            else
            {
                s.left = std::min(s.left, x1);
                s.right = std::max(s.right, x2);
            }
        }
    }
    return spans;
}

// The shadow's shape in bitmap coordinates: the window's shape grown (n > 0) or shrunk (n < 0) by
// |n| pixels on every side, a square step at a time. Growing adds n rows and columns on each side,
// so the bitmap of (W + 2n) x (H + 2n) holds it exactly; shrinking removes as many.
std::vector<Span> ShapeSpans(const std::vector<Span>& window, int n)
{
    const int nRows = static_cast<int>(window.size());
    std::vector<Span> shape;
    if (n >= 0)
    {
        // E.g. a 100x50 rectangular window with n = 5 gives 60 rows, each spanning columns 0..109
        // of a 110-pixel-wide bitmap.
        shape.resize(static_cast<size_t>(nRows + 2 * n));
        for (int by = 0; by < nRows + 2 * n; ++by)
        {
            Span s;
            // Bitmap row by lies n rows below window row by - n, so the grown shape there covers
            // window rows by - 2n through by, and a square step takes the widest extent over those
            // rows.
            for (int y = std::max(by - 2 * n, 0); y <= std::min(by, nRows - 1); ++y)
            {
                const Span& w = window[static_cast<size_t>(y)];
                if (w.Empty())
                    continue;
                if (s.Empty())
                    s = w;
                else
                {
                    s.left = std::min(s.left, w.left);
                    s.right = std::max(s.right, w.right);
                }
            }
            // Bitmap columns are window columns shifted right by n, and growing adds n on each
            // side. The left value therefore stays as it is, while the right edge moves by 2n.
            if (!s.Empty())
                s.right += 2 * n;
            shape[static_cast<size_t>(by)] = s;
        }
        return shape;
    }
    const int k = -n;
    // A window no taller than 2|n| shrinks to nothing. The result is an empty vector, which
    // MakeRegionShadow treats as all rows empty.
    if (nRows - 2 * k <= 0)
        return shape;
    shape.resize(static_cast<size_t>(nRows - 2 * k));
    for (int by = 0; by < nRows - 2 * k; ++by)
    {
        Span s = window[static_cast<size_t>(by)];
        // A row survives only where all 2k+1 window rows from by to by + 2k overlap. Any empty row
        // in that range empties it, and the loop stops as soon as it is empty.
        for (int y = by; y <= by + 2 * k && !s.Empty(); ++y)
        {
            const Span& w = window[static_cast<size_t>(y)];
            if (w.Empty())
                s = Span();
            else
            {
                s.left = std::max(s.left, w.left);
                s.right = std::min(s.right, w.right);
            }
        }
        if (!s.Empty())
            s.right -= 2 * k;
        shape[static_cast<size_t>(by)] = s;
    }
    return shape;
}

}  // namespace

CWndShadow::CWndShadow() = default;

// Destroys the shadow window. If the map still links the parent to this object, the destructor
// restores the parent's procedure, but only while ParentProc is still the one installed, so a
// procedure set later is left in place. It then drops the map entry.
CWndShadow::~CWndShadow()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    if (m_hParent && FindShadow(m_hParent) == this)
    {
        if (::IsWindow(m_hParent) &&
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hParent, GWLP_WNDPROC)) == &CWndShadow::ParentProc)
            ::SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnParentProc));
        ForgetParent(m_hParent);
    }
}

// Must run before Create, which does nothing without the resolved function. pfnLookup supplies the
// symbol lookup, and null means GetProcAddress.
BOOL CWndShadow::Initialize(HINSTANCE hInstance, ProcLookup pfnLookup)
{
    ShadowState& st = State();
    CriticalSectionLock lock(st.lock);
    if (st.bInitialised)
        return FALSE;
    st.bInitialised = true;
    HMODULE hUser32 = ::GetModuleHandleW(L"user32.dll");
    if (!hUser32)
        return FALSE;
    ProcLookup pfn = pfnLookup ? pfnLookup : &::GetProcAddress;
    st.pfnUpdateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(pfn(hUser32, "UpdateLayeredWindow"));
    if (!st.pfnUpdateLayeredWindow)
        return FALSE;
    // A null instance falls back to the executable. That handle owns the class registered below
    // and is also the one Create uses.
    st.hInstance = hInstance ? hInstance : ::GetModuleHandleW(nullptr);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = st.hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6));
    wc.lpszClassName = kShadowClass;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    {
        // Clearing the function makes IsAvailable report FALSE and Create refuse, just as if
        // resolution had failed.
        st.pfnUpdateLayeredWindow = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWndShadow::IsAvailable()
{
    ShadowState& st = State();
    CriticalSectionLock lock(st.lock);
    return st.pfnUpdateLayeredWindow != nullptr ? TRUE : FALSE;
}

CWndShadow* CWndShadow::FindShadow(HWND hParent)
{
    ShadowState& st = State();
    CriticalSectionLock lock(st.lock);
    auto it = st.shadows.find(hParent);
    return it == st.shadows.end() ? nullptr : it->second;
}

void CWndShadow::ForgetParent(HWND hParent)
{
    ShadowState& st = State();
    CriticalSectionLock lock(st.lock);
    st.shadows.erase(hParent);
}

// Registers this object for the parent under the lock before creating anything. A null parent, a
// missing Initialize, a second Create on the same object or a parent that already has a shadow all
// return without effect.
void CWndShadow::Create(HWND hParentWnd)
{
    ShadowState& st = State();
    HINSTANCE hInstance;
    {
        CriticalSectionLock lock(st.lock);
        if (!st.pfnUpdateLayeredWindow || !hParentWnd || m_hParent)
            return;
        // One shadow per window.
        if (!st.shadows.emplace(hParentWnd, this).second)
            return;
        hInstance = st.hInstance;
    }
    m_hParent = hParentWnd;
    m_hWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, WS_POPUPWINDOW,
                               CW_USEDEFAULT, 0, 0, 0, hParentWnd, nullptr, hInstance, nullptr);
    LONG lStyle = ::GetWindowLongW(hParentWnd, GWL_STYLE);
    // The starting status follows the parent. A hidden parent gives only kEnabled; a maximised or
    // minimised parent is marked shown but its shadow stays hidden; a visible parent in its normal
    // state gets a shadow that is shown and drawn at once.
    if (!(lStyle & WS_VISIBLE))
    {
        m_status = kEnabled;
    }
    else if (lStyle & (WS_MAXIMIZE | WS_MINIMIZE))
    {
        m_status = kEnabled | kParentShown;
    }
    else
    {
        m_status = kEnabled | kShadowShown | kParentShown;
        ::ShowWindow(m_hWnd, SW_SHOWNA);
        Update();
    }
    // The previous procedure is kept so that ParentProc can chain every message to it and the
    // destructor can restore it.
    m_pfnParentProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hParentWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc)));
}

// Makes Update draw pImage as a nine-grid stretched around the parent, with the four margins as
// extra space on each side. The pointer is only stored and nothing is redrawn here, so the image
// must stay alive while Update may use it.
BOOL CWndShadow::SetImage(Gdiplus::Image* pImage, int nLeft, int nTop, int nRight, int nBottom)
{
    m_bImageMode = true;
    m_pImage = pImage;
    m_nLeft = nLeft;
    m_nTop = nTop;
    m_nRight = nRight;
    m_nBottom = nBottom;
    return TRUE;
}

BOOL CWndShadow::SetSize(int nSize)
{
    // Negative sizes shrink the shape inside the window instead of growing it.
    if (nSize > 20 || nSize < -20)
        return FALSE;
    m_size = static_cast<signed char>(nSize);
    if (m_status & kShadowShown)
        Update();
    return TRUE;
}

// Sharpness is the width in pixels of the faded edge in MakeRegionShadow; 0 gives a hard edge at
// full darkness.
BOOL CWndShadow::SetSharpness(unsigned int nSharpness)
{
    if (nSharpness > 20)
        return FALSE;
    m_sharpness = static_cast<BYTE>(nSharpness);
    if (m_status & kShadowShown)
        Update();
    return TRUE;
}

// Darkness is the alpha of the shape's inner part.
BOOL CWndShadow::SetDarkness(unsigned int nDarkness)
{
    if (nDarkness > 255)
        return FALSE;
    m_darkness = static_cast<BYTE>(nDarkness);
    if (m_status & kShadowShown)
        Update();
    return TRUE;
}

BOOL CWndShadow::SetPosition(int x, int y)
{
    if (x > 20 || x < -20 || y > 20 || y < -20)
        return FALSE;
    m_xOffset = static_cast<signed char>(x);
    m_yOffset = static_cast<signed char>(y);
    if (m_status & kShadowShown)
        Update();
    return TRUE;
}

BOOL CWndShadow::SetColor(COLORREF crColor)
{
    m_color = crColor;
    if (m_status & kShadowShown)
        Update();
    return TRUE;
}

// Screen position of the bitmap's top-left corner. In image mode it lies the left and top margins
// outside the parent; otherwise it is the shape's size-pixel margin moved by the offset. E.g. a
// parent at (100,100) with size 5 and offset (3,4) gives (98,99).
POINT CWndShadow::ShadowOrigin(const RECT& rcParent) const
{
    if (m_bImageMode)
        return POINT{rcParent.left - m_nLeft, rcParent.top - m_nTop};
    return POINT{rcParent.left + m_xOffset - m_size, rcParent.top + m_yOffset - m_size};
}

// Rebuilds the whole shadow. The bitmap is the parent's window size plus the margins (2 * size per
// axis, or the image margins), cleared to transparent, filled from the image or the region shape,
// then moved and handed over with per-pixel alpha. Nothing happens without Initialize, before
// Create, or when the bitmap would be empty, e.g. a 30-pixel-tall parent with size -15.
void CWndShadow::Update()
{
    UpdateLayeredWindowFn pfnUpdate;
    {
        ShadowState& st = State();
        CriticalSectionLock lock(st.lock);
        // Only the function pointer is read under the lock; all drawing runs unlocked.
        pfnUpdate = st.pfnUpdateLayeredWindow;
    }
    if (!pfnUpdate || !m_hWnd || !m_hParent)
        return;
    RECT rcParent;
    if (!::GetWindowRect(m_hParent, &rcParent))
        return;
    int nWidth = rcParent.right - rcParent.left;
    int nHeight = rcParent.bottom - rcParent.top;
    int ex = m_bImageMode ? m_nLeft + m_nRight : 2 * m_size;
    int ey = m_bImageMode ? m_nTop + m_nBottom : 2 * m_size;
    int cx = nWidth + ex;
    int cy = nHeight + ey;
    if (cx <= 0 || cy <= 0)
        return;

    CBitmap bitmap;
    void* pvBits = nullptr;
    if (!bitmap.CreateDIBSection32(cx, cy, &pvBits) || !pvBits)
        return;
    CMemoryDC memDC(nullptr);
    if (memDC.IsNull() || !memDC.SelectObject(bitmap))
        return;
    ::GdiFlush();
    auto* pBits = static_cast<DWORD*>(pvBits);
    std::fill(pBits, pBits + static_cast<size_t>(cx) * static_cast<size_t>(cy), 0u);
    if (m_bImageMode)
    {
        if (m_pImage)
        {
            Gdiplus::Graphics graphics(memDC.GetSafeHdc());
            RECT rcDest = {0, 0, cx, cy};
            DrawNineGridImageBorders(&graphics, m_pImage, rcDest, 0, 0, static_cast<int>(m_pImage->GetWidth()),
                                     static_cast<int>(m_pImage->GetHeight()), m_nLeft, m_nTop, m_nRight + 1,
                                     m_nBottom + 1);
        }
    }
    else
    {
        MakeRegionShadow(pBits, cx, cy, rcParent);
    }
    ::GdiFlush();

    POINT ptDst = ShadowOrigin(rcParent);
    ::MoveWindow(m_hWnd, ptDst.x, ptDst.y, cx, cy, FALSE);
    SIZE size = {cx, cy};
    POINT ptSrc = {0, 0};
    // A constant alpha of 255 lets the bitmap's own premultiplied alpha alone set the
    // transparency.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    pfnUpdate(m_hWnd, nullptr, &ptDst, &size, memDC.GetSafeHdc(), &ptSrc, 0, &blend, ULW_ALPHA);
}

// Paints the shape from ShapeSpans with a fade at its edges, then clears the pixels under the
// parent. Alpha is darkness * (depth + 1) / (sharpness + 1) below full depth; e.g. with darkness
// 200 and sharpness 4, depths 0 to 3 give 40, 80, 120 and 160, and depth 4 or more gives 200.
void CWndShadow::MakeRegionShadow(DWORD* pBits, int nBitsWidth, int nBitsHeight, const RECT& rcParent) const
{
    int nWidth = rcParent.right - rcParent.left;
    int nHeight = rcParent.bottom - rcParent.top;
    std::vector<Span> window = RowSpans(m_hParent, nWidth, nHeight);
    const std::vector<Span> shape = ShapeSpans(window, m_size);
    auto shapeSpan = [&shape](int y) -> Span {
        return (y < 0 || y >= static_cast<int>(shape.size())) ? Span() : shape[static_cast<size_t>(y)];
    };

    const int nSoft = m_sharpness;
    const BYTE r = GetRValue(m_color), g = GetGValue(m_color), b = GetBValue(m_color);
    // Per-pixel alpha needs colour premultiplied by alpha. Red goes to bits 16 to 23, matching the
    // blue-green-red-alpha byte order of the DIB.
    auto premultiplied = [&](int alpha) -> DWORD {
        return (static_cast<DWORD>(alpha) << 24) | (static_cast<DWORD>(r * alpha / 255) << 16) |
               (static_cast<DWORD>(g * alpha / 255) << 8) | static_cast<DWORD>(b * alpha / 255);
    };
    for (int y = 0; y < nBitsHeight; ++y)
    {
        Span s = shapeSpan(y);
        if (s.Empty())
            continue;
        for (int x = std::max(s.left, 0); x <= std::min(s.right, nBitsWidth - 1); ++x)
        {
            // Depth inside the shape: the distance to its nearest edge, measured along the row and up
            // and down the column, at most the width of the soft edge.
            int depth = std::min(x - s.left, s.right - x);
            // The vertical check stops at the first row above or below that does not cover x, so
            // depth becomes the smaller of the horizontal and vertical distances. It is capped at
            // nSoft, since any deeper pixel is at full darkness anyway.
            for (int dy = 1; dy <= depth && dy <= nSoft; ++dy)
            {
                Span up = shapeSpan(y - dy);
                Span down = shapeSpan(y + dy);
                if (up.Empty() || x < up.left || x > up.right || down.Empty() || x < down.left || x > down.right)
                {
                    depth = dy - 1;
                    break;
                }
            }
            int alpha = m_darkness;
            if (depth < nSoft)
                alpha = m_darkness * (depth + 1) / (nSoft + 1);
            pBits[static_cast<size_t>(y) * static_cast<size_t>(nBitsWidth) + static_cast<size_t>(x)] =
                premultiplied(alpha);
        }
    }

    // The window's own pixels stay clear: the shadow is drawn only where the window is not.
    int dx = m_size - m_xOffset;
    // The parent starts size - offset pixels in from the bitmap's corner; e.g. with size 5 and
    // offset (3,4), dx is 2 and dy is 1.
    int dy = m_size - m_yOffset;
    for (int y = 0; y < nHeight; ++y)
    {
        const Span& s = window[static_cast<size_t>(y)];
        int by = y + dy;
        if (s.Empty() || by < 0 || by >= nBitsHeight)
            continue;
        int x1 = std::max(s.left + dx, 0);
        int x2 = std::min(s.right + dx, nBitsWidth - 1);
        if (x1 <= x2)
            std::fill(pBits + static_cast<size_t>(by) * static_cast<size_t>(nBitsWidth) + static_cast<size_t>(x1),
                      pBits + static_cast<size_t>(by) * static_cast<size_t>(nBitsWidth) + static_cast<size_t>(x2) + 1,
                      0u);
    }
}

// Keeps the shadow in step with the parent through the status bits: kEnabled gates everything,
// kParentShown tracks the parent's visibility and kShadowShown tracks the shadow's. Messages
// arrive here before the parent's own procedure handles them.
void CWndShadow::OnParentMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!(m_status & kEnabled))
        return;
    switch (uMsg)
    {
    case WM_MOVE:
        // A move only repositions the shadow window, and its bitmap stays as it is.
        if (m_status & kShadowShown)
        {
            RECT rc;
            ::GetWindowRect(hWnd, &rc);
            POINT pt = ShadowOrigin(rc);
            ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_SIZE:
        // A maximised or minimised parent hides the shadow but keeps kParentShown, so a later
        // restoring size message shows the shadow again.
        if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED)
        {
            ::ShowWindow(m_hWnd, SW_HIDE);
            m_status &= static_cast<BYTE>(~kShadowShown);
        }
        else if (m_status & kParentShown)
        {
            // Growing waits for the parent's next paint, so the shadow is not drawn ahead of it.
            if (LOWORD(lParam) > LOWORD(m_lastSize) || HIWORD(lParam) > HIWORD(m_lastSize))
                m_bUpdatePending = true;
            else
                Update();
            if (!(m_status & kShadowShown))
            {
                ::ShowWindow(m_hWnd, SW_SHOWNA);
                m_status |= kShadowShown;
            }
        }
        // Stored for every size message, maximise and minimise included.
        m_lastSize = lParam;
        break;
    case WM_PAINT:
        // The deferred redraw runs on the parent's WM_PAINT, before the parent's own procedure
        // paints.
        if (m_bUpdatePending)
        {
            Update();
            m_bUpdatePending = false;
        }
        break;
    case WM_SHOWWINDOW:
        if (m_status & kNeverSet)
            break;
        if (!wParam)
        {
            ::ShowWindow(m_hWnd, SW_HIDE);
            m_status &= static_cast<BYTE>(~(kShadowShown | kParentShown));
        }
        else
        {
            // The parent comes back: the size message posted here shows the shadow again once the
            // parent has its place.
            m_status |= kParentShown;
            m_status &= static_cast<BYTE>(~kShadowShown);
            m_bUpdatePending = true;
            ::ShowWindow(m_hWnd, SW_HIDE);
            // Only popup parents get the posted size message. The shadow of any other parent stays
            // hidden until a WM_SIZE arrives some other way.
            if (::GetWindowLongW(hWnd, GWL_STYLE) & WS_POPUP)
            {
                RECT rc;
                ::GetClientRect(hWnd, &rc);
                ::PostMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
            }
        }
        break;
    case WM_EXITSIZEMOVE:
        // The shadow is redrawn in full once a move or resize loop ends.
        if (m_status & kShadowShown)
            Update();
        break;
    default:
        break;
    }
}

// Finds the shadow through the map rather than through window data. A parent missing from the map
// falls back to DefWindowProcW. On WM_DESTROY the shadow window goes first. On WM_NCDESTROY the
// map entry is dropped and the parent and status are cleared, so the destructor later neither
// restores the procedure nor touches the parent.
LRESULT CALLBACK CWndShadow::ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWndShadow* pThis = FindShadow(hWnd);
    if (!pThis)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // Read before the branches, so the original procedure is still called after the shadow has
    // been detached.
    WNDPROC pfnParent = pThis->m_pfnParentProc;
    if (uMsg == WM_DESTROY)
    {
        if (pThis->m_hWnd)
            ::DestroyWindow(pThis->m_hWnd);
        pThis->m_hWnd = nullptr;
    }
    else if (uMsg == WM_NCDESTROY)
    {
        ForgetParent(hWnd);
        pThis->m_hParent = nullptr;
        pThis->m_status = 0;
    }
    else
    {
        pThis->OnParentMessage(hWnd, uMsg, wParam, lParam);
    }
    return ::CallWindowProcW(pfnParent, hWnd, uMsg, wParam, lParam);
}
