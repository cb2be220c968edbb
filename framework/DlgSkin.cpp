/*
 * Implements the skin picker's behaviour: ForwardToControl receives every control message routed
 * from the popup, switches pages through ShowPage and passes the choices on to the opening window
 * under m_uMessageID. ShowPage keeps m_bImage, the marker's position and the two boxes' visibility
 * in step. The guards in ForwardToControl call it only on a real change of page, so the marker
 * stays on one of its two positions.
 */
#include "framework/DlgSkin.h"

#include "framework/ControlBase.h"
#include "framework/DlgBase.h"

namespace {

// The marker under the current page button moves this far between the two buttons.
const int kMarkerStep = 40;

}  // namespace

CDlgSkin::CDlgSkin() = default;

CDlgSkin::~CDlgSkin() = default;

void CDlgSkin::OnInitPopup(const CRect&) {}

void CDlgSkin::DrawTopLayer(HDC, const CRect&) {}

void CDlgSkin::ShowPage(BOOL bImage)
{
    m_bImage = bImage;
    if (CControlBase* pMarker = FindControlByName(L"skin.pic.select"))
    {
        CRect rc = pMarker->GetRect();
        // The image page moves the marker 40 pixels left and the colour page 40 right; a repeated
        // call for the same page would walk it further, hence the m_bImage guards below.
        rc.OffsetRect(bImage ? -kMarkerStep : kMarkerStep, 0);
        MoveControl(pMarker, rc);
    }
    if (CControlBase* pHide = FindControlByName(bImage ? L"skin.box.color" : L"skin.box.image"))
        pHide->SetVisible(FALSE);
    if (CControlBase* pShow = FindControlByName(bImage ? L"skin.box.image" : L"skin.box.color"))
        pShow->SetVisible(TRUE);
}

LRESULT CDlgSkin::ForwardToControl(UINT uID, UINT uMsg, WPARAM, LPARAM lParam)
{
    CControlBase* pControl = FindControlById(uID);
    if (!pControl)
        return 0;
    const CString strName = pControl->GetName();
    if (strName == L"skin.button.image")
    {
        if (uMsg == MSG_BUTTON_UP && !m_bImage)
            ShowPage(TRUE);
    }
    else if (strName == L"skin.button.color")
    {
        if (uMsg == MSG_BUTTON_UP && m_bImage)
            ShowPage(FALSE);
    }
    else if (strName == L"skin.box.color" || strName == L"skin.box.image")
    {
        // The choice record lives on the box's stack: the window must apply it before we return.
        if (uMsg == MSG_BUTTON_DOWN)
            SendToParentWindow(m_uMessageID, kSkinChooseColorOrImage, lParam);
    }
    else if (strName == L"skin.button.customize")
    {
        // Posted: the window handles the request only after this handler has returned.
        if (uMsg == MSG_BUTTON_DOWN)
            PostToParentWindow(m_uMessageID, kSkinChooseFile, lParam);
    }
    return 0;
}
