#pragma once
// Handler of the prompt "tishi_quxiaoloudongxiufu", which asks whether a running vulnerability scan
// is to be cancelled. It lives only while the prompt's modal loop runs (CPopupDialogRunner): its
// two buttons end the loop with the answer 1 ("LoudongxiufuQueding") or 0 ("LoudongxiufuQuxiao");
// a prompt closed otherwise leaves no answer.
//
// The answer outlives the handler in a record of the asking page, which also learns there whether
// the prompt was shown at all.
#include "face/source/DuiPageHandler.h"

class CDuiHandlerQuxiaoloudongxiufu : public CDuiPageHandler
{
public:
    static constexpr int kNoAnswer = -1;

    // What the asking page reads after the prompt's loop.
    struct Answer
    {
        bool bShown = false;      // the prompt's window initialised
        int nAnswer = kNoAnswer;  // 1 confirm, 0 decline, kNoAnswer neither
    };

    CDuiHandlerQuxiaoloudongxiufu();
    explicit CDuiHandlerQuxiaoloudongxiufu(CDlgBase* pDlg, Answer* pAnswer = nullptr);
    ~CDuiHandlerQuxiaoloudongxiufu() override;

    // Runs while the prompt's window initialises: notes that it is shown.
    void OnInit() override;

    // Each posts the end of the modal loop (WM_USER+5 with 2) to the prompt and sets the answer.
    LRESULT OnConfirm(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnDecline(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    int GetAnswer() const { return m_nAnswer; }

protected:
    const RouteTable& Routes() const override;

private:
    void Answered(int nAnswer);

    int m_nAnswer = kNoAnswer;
    Answer* m_pAnswer = nullptr;  // the asker's record, not owned
};
