#pragma once
// Handler of the main window's menu: registered for "main_menu", whose "menu:menu_main" action
// opens the menu, so the clicks on its items come here. The items start the settings program,
// switch the floating speed ball, ask the guard program for an update and open the about dialog.
#include "face/source/DuiPageHandler.h"

class CDuiHandlerMenu : public CDuiPageHandler
{
public:
    CDuiHandlerMenu();
    explicit CDuiHandlerMenu(CDlgBase* pDlg);
    ~CDuiHandlerMenu() override;

    void OnInit() override;

    LRESULT OnSettings(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Runs the about dialog inside this click's dispatch (the menu closes under it).
    LRESULT OnAbout(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Asks the guard program for the other speed-ball state; the state changes only when the guard
    // program could be started.
    LRESULT OnSpeedBall(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnUpgrade(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // 1 on, 0 off, as last asked for; 1 at the start of every process, whatever the ball does.
    int GetSpeedBallState() const { return m_nSpeedBallState; }

protected:
    const RouteTable& Routes() const override;

private:
    int m_nSpeedBallState = 1;
};
