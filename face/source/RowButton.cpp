#include "face/source/RowButton.h"

CRowButton::CRowButton(HWND hWnd, CDuiObject* pParent) : CDuiButton(hWnd, pParent) {}

CRowButton::~CRowButton() = default;

BOOL CRowButton::SetPicture(const Gdiplus::Image* pPicture)
{
    m_pImage.reset();
    m_sizeImage = CSize(0, 0);
    if (!pPicture)
        return FALSE;
    Gdiplus::Image* pCopy = const_cast<Gdiplus::Image*>(pPicture)->Clone();
    if (!pCopy || pCopy->GetLastStatus() != Gdiplus::Ok)
    {
        delete pCopy;
        return FALSE;
    }
    AdoptImage(pCopy);
    return TRUE;
}

LRESULT CRowButton::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if ((uMsg == MSG_BUTTON_DOWN || uMsg == MSG_BUTTON_UP) && GetAction().Find(L"menu:") == 0)
        RouteToHandler(MSG_BUTTON_UP, wParam, lParam);
    return CDuiButton::RunAction(uID, uMsg, wParam, lParam);
}
