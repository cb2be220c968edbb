#pragma once
// The drop shadow of a top-level window: a layered, click-through popup behind and around it,
// either a nine-part skin image stretched around the window (image mode) or a soft shadow computed
// from the window's region (region mode). It follows the window by subclassing the window's
// procedure: it moves with it, is rebuilt when it is resized, hides while the window is minimised,
// maximised or hidden, and goes with it. Window thread only.
#include <windows.h>

namespace Gdiplus {
class Image;
}

class CWndShadow
{
public:
    // How the layered-window entry point is looked up (a test can make it fail).
    using ProcLookup = FARPROC(WINAPI*)(HMODULE, LPCSTR);

    CWndShadow();
    // Destroys a shadow window that still exists and gives a still-subclassed window its
    // procedure back.
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Once per process: finds UpdateLayeredWindow in user32 and registers the "VeskoShadowWnd" class.
    // FALSE when already done, or when the entry point is missing (then no shadow is ever made).
    static BOOL Initialize(HINSTANCE hInstance, ProcLookup pfnLookup = nullptr);
    // TRUE when shadows can be made in this process.
    static BOOL IsAvailable();

    // Creates the shadow of hParentWnd (shown at once when the parent is visible and neither
    // minimised nor maximised) and subclasses the parent. Nothing without the entry point.
    void Create(HWND hParentWnd);

    // Image mode: the image (not owned) and how far the shadow reaches beyond each edge. TRUE.
    BOOL SetImage(Gdiplus::Image* pImage, int nLeft, int nTop, int nRight, int nBottom);
    // Region mode parameters; FALSE and unchanged when out of range.
    BOOL SetSize(int nSize);                     // -20..20
    BOOL SetSharpness(unsigned int nSharpness);  // 0..20
    BOOL SetDarkness(unsigned int nDarkness);    // 0..255
    BOOL SetPosition(int x, int y);              // -20..20 each
    BOOL SetColor(COLORREF crColor);

    HWND GetShadowHwnd() const { return m_hWnd; }

    enum Status : BYTE
    {
        kEnabled = 1,
        kShadowShown = 2,
        kParentShown = 4,
        kNeverSet = 8,
    };
    BYTE GetStatus() const { return m_status; }

private:
    static LRESULT CALLBACK ParentProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static CWndShadow* FindShadow(HWND hParent);
    static void ForgetParent(HWND hParent);

    void OnParentMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void Update();
    POINT ShadowOrigin(const RECT& rcParent) const;
    void MakeRegionShadow(DWORD* pBits, int nBitsWidth, int nBitsHeight, const RECT& rcParent) const;

    HWND m_hWnd = nullptr;
    HWND m_hParent = nullptr;
    WNDPROC m_pfnParentProc = nullptr;
    BYTE m_status = 0;
    BYTE m_darkness = 150;
    BYTE m_sharpness = 5;
    signed char m_size = 0;
    signed char m_xOffset = 5;
    signed char m_yOffset = 5;
    LPARAM m_lastSize = 0;
    bool m_bUpdatePending = false;
    COLORREF m_color = 0;
    bool m_bImageMode = false;
    Gdiplus::Image* m_pImage = nullptr;  // not owned
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
};
