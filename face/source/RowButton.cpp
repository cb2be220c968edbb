/*
 * Row button that takes a shared decoded picture and forwards menu actions to its page as a click.
 */
#include "face/source/RowButton.h"

CRowButton::CRowButton(HWND hWnd, CDuiObject* pParent) : CDuiButton(hWnd, pParent) {}

CRowButton::~CRowButton() = default;

BOOL CRowButton::SetPicture(std::shared_ptr<Gdiplus::Image> pPicture)
{
    // Read before the move, which leaves pPicture empty.
    const BOOL bShown = pPicture != nullptr;
    ShareImage(std::move(pPicture));
    return bShown;
}

LRESULT CRowButton::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Both press and release are routed as button-up.
    if ((uMsg == MSG_BUTTON_DOWN || uMsg == MSG_BUTTON_UP) && GetAction().Find(L"menu:") == 0)
        RouteToHandler(MSG_BUTTON_UP, wParam, lParam);
    return CDuiButton::RunAction(uID, uMsg, wParam, lParam);
}
