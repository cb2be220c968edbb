#include "platform/Dialog.h"

namespace {

HINSTANCE g_hResourceInstance = nullptr;

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate),
                                                       m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

void CDialog::SetResourceInstance(HINSTANCE hInst)
{
    g_hResourceInstance = hInst;
}

HINSTANCE CDialog::GetResourceInstance()
{
    return g_hResourceInstance ? g_hResourceInstance : ::GetModuleHandleW(nullptr);
}

const DLGTEMPLATE* CDialog::FindTemplate() const
{
    if (m_nIDTemplate == 0)
        return nullptr;
    HINSTANCE hInst = GetResourceInstance();
    HRSRC hRes = ::FindResourceW(hInst, MAKEINTRESOURCEW(m_nIDTemplate), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!hRes)
        return nullptr;
    HGLOBAL hData = ::LoadResource(hInst, hRes);
    return hData ? static_cast<const DLGTEMPLATE*>(::LockResource(hData)) : nullptr;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND, UINT, WPARAM, LPARAM)
{
    // Everything is handled by the bound object before the dialog manager sees it.
    return FALSE;
}

BOOL CDialog::CreateFromTemplate(HWND hWndOwner)
{
    const DLGTEMPLATE* pTemplate = FindTemplate();
    if (!pTemplate || m_hWnd)
        return FALSE;
    HWND hWnd = nullptr;
    {
        CreationScope scope(this);
        if (!scope.IsHooked())
            return FALSE;
        hWnd = ::CreateDialogIndirectParamW(GetResourceInstance(), pTemplate, hWndOwner, &CDialog::DialogProc, 0);
    }
    return (hWnd && m_hWnd == hWnd) ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (nIDTemplate)
        m_nIDTemplate = nIDTemplate;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_bModal = false;
    return CreateFromTemplate(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

HWND CDialog::FindModalOwner()
{
    HWND hOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    return (hOwner && ::IsWindow(hOwner)) ? hOwner : nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd || !FindTemplate())
        return -1;
    HWND hOwner = FindModalOwner();
    // Only an owner that we disabled is enabled again: a nested dialog must not wake a window that
    // an outer loop keeps disabled.
    bool bDisabledOwner = hOwner && ::IsWindowEnabled(hOwner);
    if (bDisabledOwner)
        ::EnableWindow(hOwner, FALSE);

    m_bModal = true;
    m_bEndModal = false;
    m_nModalResult = -1;
    if (CreateFromTemplate(hOwner))
    {
        if (!m_bEndModal && !::IsWindowVisible(m_hWnd))
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        RunModalLoop();
    }

    // The owner comes back before this window goes, so activation passes to it rather than to
    // whatever window the system would pick.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (bDisabledOwner && ::IsWindow(hOwner))
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && ::IsWindow(hOwner) && ::IsWindowEnabled(hOwner))
        ::SetActiveWindow(hOwner);
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    m_bModal = false;
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    m_bInLoop = true;
    MSG msg;
    while (!m_bEndModal && m_hWnd)
    {
        BOOL bRet = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bRet == 0)
        {
            // Hand the quit on to the loop further out.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_nModalResult = -1;
            break;
        }
        if (bRet == -1)
        {
            m_nModalResult = -1;
            break;
        }
        if (!CWnd::WalkPreTranslateTree(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    m_bInLoop = false;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bModal)
    {
        m_bEndModal = true;
        // Wakes the loop when the call came from outside a message of this thread.
        PostMessage(WM_NULL);
    }
    else if (m_hWnd)
    {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (lParam == 0 && LOWORD(wParam) == IDOK)
        {
            OnOK();
            return 0;
        }
        if (lParam == 0 && LOWORD(wParam) == IDCANCEL)
        {
            OnCancel();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(uMsg, wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keyboard navigation among native child windows of the dialog.
    if (m_hWnd && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessageW(m_hWnd, pMsg);
    return FALSE;
}
