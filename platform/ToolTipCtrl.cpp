#include "platform/ToolTipCtrl.h"

#include <commctrl.h>

namespace {

// The tool record that every comctl32 version accepts (the larger one needs a manifest).
const UINT kToolInfoSize = TTTOOLINFOW_V2_SIZE;

}  // namespace

BOOL CToolTipCtrl::Create(HWND hWndOwner, DWORD dwStyle)
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        return TRUE;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_hWnd = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, hWndOwner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    m_hWndOwner = m_hWnd ? hWndOwner : nullptr;
    return m_hWnd != nullptr;
}

void CToolTipCtrl::DestroyWindow()
{
    // The system destroys an owned window with its owner; only a window that still exists is ours
    // to destroy.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_hWndOwner = nullptr;
}

BOOL CToolTipCtrl::AddTool(UINT nIDTool, LPCWSTR lpszText, const RECT& rcTool)
{
    if (!m_hWnd)
        return FALSE;
    TTTOOLINFOW ti = {};
    ti.cbSize = kToolInfoSize;
    // No TTF_SUBCLASS: the owner relays its mouse messages itself.
    ti.hwnd = m_hWndOwner;
    ti.uId = nIDTool;
    ti.rect = rcTool;
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(UINT nIDTool)
{
    if (!m_hWnd)
        return;
    TTTOOLINFOW ti = {};
    ti.cbSize = kToolInfoSize;
    ti.hwnd = m_hWndOwner;
    ti.uId = nIDTool;
    ::SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, TTM_ACTIVATE, bActivate, 0);
}

int CToolTipCtrl::SetMaxTipWidth(int nWidth)
{
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, nWidth)) : 0;
}

void CToolTipCtrl::RelayEvent(const MSG* pMsg)
{
    if (m_hWnd && pMsg)
        ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}
