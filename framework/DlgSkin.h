#pragma once
// The skin picker: a popup with a page of background images and a page of background colours,
// switched by two buttons, and a button for a picture of the user's own. It only reports choices
// to the window that opened it (its close message, WM_USER+1), which applies them.
#include "framework/DlgPopup.h"

class CDlgSkin : public CDlgPopup
{
public:
    CDlgSkin();
    ~CDlgSkin() override;

    void OnInitPopup(const CRect& rcClient) override;
    void DrawTopLayer(HDC hDC, const CRect& rcClient) override;
    // Page switching and the choices; never the controls' own actions. Always 0.
    LRESULT ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    BOOL IsImagePageShown() const { return m_bImage; }

private:
    void ShowPage(BOOL bImage);

    BOOL m_bImage = TRUE;
};
