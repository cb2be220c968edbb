#pragma once
// A button that sits in a grid row's cell ("button" to the skin and the page). Two differences from
// the framework's button:
//  - its picture strip can come from a picture already decoded (a copy of it), so a grid rebuilt
//    from its items decodes no file for its hundreds of row buttons;
//  - when it runs a "menu:" action on a press or a click, its page hears of it first, as a click
//    (code 2) under the button's name: a control with an action runs it instead of reporting the
//    click, yet the page must know from which row each opening of the menu came.
#include <windows.h>
#include <gdiplus.h>

#include "framework/controls/DuiButton.h"

class CRowButton : public CDuiButton
{
public:
    CRowButton(HWND hWnd, CDuiObject* pParent);
    ~CRowButton() override;

    // Takes a copy of the picture as its strip; FALSE (and no strip) when there is none.
    BOOL SetPicture(const Gdiplus::Image* pPicture);

    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};
