/*
 * Answers the cancel prompt. Each of its two buttons stores 1 or 0 in the handler and, when one
 * was given, in the asker's Answer record. It then posts WM_DUI_END_DIALOG with 2 to the prompt's
 * window. OnInit only marks that record as shown.
 */
#include "face/source/DuiHandlerQuxiaoloudongxiufu.h"

#include "framework/ControlBase.h"

namespace {

const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerQuxiaoloudongxiufu", "漏洞修复", "face\\source\\DuiHandlerQuxiaoloudongxiufu",
    CDuiPageHandler::DispatchForm::A, 0, nullptr, nullptr};

}  // namespace

CDuiHandlerQuxiaoloudongxiufu::CDuiHandlerQuxiaoloudongxiufu() : CDuiPageHandler(kTraits, nullptr) {}

CDuiHandlerQuxiaoloudongxiufu::CDuiHandlerQuxiaoloudongxiufu(CDlgBase* pDlg, Answer* pAnswer)
    : CDuiPageHandler(kTraits, pDlg),
      m_pAnswer(pAnswer)
{
}

CDuiHandlerQuxiaoloudongxiufu::~CDuiHandlerQuxiaoloudongxiufu() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerQuxiaoloudongxiufu::Routes() const
{
    static const Route kRoutes[] = {
        On(L"LoudongxiufuQueding", MSG_BUTTON_UP, &CDuiHandlerQuxiaoloudongxiufu::OnConfirm),
        On(L"LoudongxiufuQuxiao", MSG_BUTTON_UP, &CDuiHandlerQuxiaoloudongxiufu::OnDecline),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerQuxiaoloudongxiufu::OnInit()
{
    // Without an asker's record, only GetAnswer can tell the outcome.
    if (m_pAnswer)
        m_pAnswer->bShown = true;
}

void CDuiHandlerQuxiaoloudongxiufu::Answered(int nAnswer)
{
    m_nAnswer = nAnswer;
    if (m_pAnswer)
        m_pAnswer->nAnswer = nAnswer;
    // The end is queued to the prompt's window, not handled inside this click. When there is no
    // window, nothing is posted, but the answer is still set.
    if (HWND hWnd = DialogWindow())
        ::PostMessageW(hWnd, WM_DUI_END_DIALOG, 2, 0);
}

LRESULT CDuiHandlerQuxiaoloudongxiufu::OnConfirm(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Answered(1);
    return 1;
}

LRESULT CDuiHandlerQuxiaoloudongxiufu::OnDecline(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Answered(0);
    return 1;
}
