/*
 * Records a yes or no answer, copies it into the opener's variable and ends the popup by posting a
 * message to its dialog window.
 */
#include "face/source/ConfirmPopupHandler.h"

#include "framework/ControlBase.h"

CConfirmPopupHandler::CConfirmPopupHandler(const PageTraits& traits) : CDuiPageHandler(traits, nullptr) {}

CConfirmPopupHandler::~CConfirmPopupHandler() = default;

const CDuiPageHandler::RouteTable& CConfirmPopupHandler::Routes() const
{
    static const Route kRoutes[] = {
        On(L"btnyes", MSG_BUTTON_UP, &CConfirmPopupHandler::OnYes),
        On(L"btnno", MSG_BUTTON_UP, &CConfirmPopupHandler::OnNo),
    };
    static const RouteTable table(kRoutes);
    return table;
}

LRESULT CConfirmPopupHandler::OnYes(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The answer is stored before the end message is posted, so the opener's variable already
    // holds it when the modal loop returns.
    Answer(1);
    ClosePopup();
    return 1;
}

LRESULT CConfirmPopupHandler::OnNo(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Answer(0);
    ClosePopup();
    return 1;
}

void CConfirmPopupHandler::ClosePopup() const
{
    // Without a dialog window nothing is posted and the popup stays open; the post only queues the
    // message, so the click handler returns first.
    if (HWND hWnd = DialogWindow())
        ::PostMessageW(hWnd, WM_DUI_END_DIALOG, 2, 0);
}

void CConfirmPopupHandler::Answer(int nAnswer)
{
    m_nAnswer = nAnswer;
    if (m_pAnswerSink)
        *m_pAnswerSink = nAnswer;
}
