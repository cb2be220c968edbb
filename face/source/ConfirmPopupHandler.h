#pragma once
// The yes/no popups of the home-page protection dialog: one design under two names (the handler
// classes CDuiHandlerZhuyefanghuGuanbishouye and CDuiHandlerZhuyefanghuGuanbiliulanqi). "btnyes"
// answers 1 and "btnno" 0, each closing the popup; a popup that ends any other way (Esc, its close
// button, the application ending) keeps the answer 0, so only an explicit yes unlocks anything.
#include "face/source/DuiPageHandler.h"

class CConfirmPopupHandler : public CDuiPageHandler
{
public:
    ~CConfirmPopupHandler() override;

    // Nothing to set up: the popup's file holds everything it shows.
    void OnInit() override {}

    int IsConfirmed() const { return m_nAnswer; }
    // The popup routine deletes the handler when the loop ends: the opener reads the answer from
    // its own variable, which the handler keeps up to date (not owned; null: none).
    void SetAnswerSink(int* pAnswer) { m_pAnswerSink = pAnswer; }

    LRESULT OnYes(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnNo(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    explicit CConfirmPopupHandler(const PageTraits& traits);
    const RouteTable& Routes() const override;

private:
    // Ends the popup's modal loop as a cancel (WM_USER+5, wParam 2).
    void ClosePopup() const;
    void Answer(int nAnswer);

    int m_nAnswer = 0;
    int* m_pAnswerSink = nullptr;
};
