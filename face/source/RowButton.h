#pragma once
// A button that sits in a grid row's cell ("button" to the skin and the page). Two differences from
// the framework's button:
//  - its picture strip can be a picture already decoded, shared with the other rows that show it
//    (never copied: drawing only reads it), so a grid rebuilt from its items neither decodes nor
//    copies a picture for its hundreds of row buttons;
//  - when it runs a "menu:" action on a press or a click, its page hears of it first, as a click
//    (code 2) under the button's name: a control with an action runs it instead of reporting the
//    click, yet the page must know from which row each opening of the menu came.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "framework/controls/DuiButton.h"

class CRowButton : public CDuiButton
{
public:
    CRowButton(HWND hWnd, CDuiObject* pParent);
    ~CRowButton() override;

    // Shows the picture as its strip; FALSE (and no strip) when there is none.
    BOOL SetPicture(std::shared_ptr<Gdiplus::Image> pPicture);

    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};
