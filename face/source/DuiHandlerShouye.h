#pragma once
// The home page "tab.shouye" (index 5 of "tabctrl.vertical"): the last check-up from "Config.xml"
// (score picture, score, warning line and a sentence with its age and counts, or a question mark
// before the first check-up), the button that starts a check-up, the page's common buttons and the
// support QQ number.
//
// One handler serves every visit: the main handler calls Refresh whenever the page is shown. The
// file is parsed again only when its write time or size changed; the age sentence is worked out
// anew on every visit, and only controls whose content changed are touched.
#include "shell/Common.h"
#include "face/source/DuiPageHandler.h"

struct HomeResultView;

class CDuiHandlerShouye : public CDuiPageHandler
{
public:
    static const wchar_t kQuestionPicture[];
    static const wchar_t kScorePicture[];

    CDuiHandlerShouye();
    explicit CDuiHandlerShouye(CDlgBase* pDlg);
    ~CDuiHandlerShouye() override;

    // Shows the result store and announces the page's log module.
    void OnInit() override;
    // Brings the page up to date with the result store and the clock. bEverything reads the file,
    // loads the picture and sets every text even when nothing changed.
    void Refresh(bool bEverything = false);

    // Selects the check-up page, records that a check-up was asked for and sends it request 24.
    LRESULT OnStartCheckup(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // How often the result store was parsed (each parse reads the record and the QQ number).
    int GetStoreReads() const { return m_nStoreReads; }
    const CheckupResultRecord& GetRecord() const { return m_record; }

protected:
    const RouteTable& Routes() const override;

private:
    enum class Picture
    {
        kNone,
        kQuestion,
        kScore,
    };
    struct FileStamp
    {
        bool bExists = false;
        FILETIME ftWrite = {};
        ULONGLONG nSize = 0;
        bool operator==(const FileStamp& other) const;
    };

    static FileStamp StampOf(const CString& strPath);
    bool ReadStoreIfChanged(bool bAlways);
    void KeepDialogTexts();
    void ShowView(const HomeResultView& view, bool bEverything);
    void ShowPicture(Picture picture, bool bEverything);
    // Each sets only what differs from what the control shows (everything when bEverything).
    void SetText(const wchar_t* pszName, const CString& strText, bool bEverything) const;
    void SetShown(const wchar_t* pszName, BOOL bShown, bool bEverything) const;
    void SetPos(const wchar_t* pszName, const CString& strPos, bool bEverything) const;

    CheckupResultRecord m_record;
    CString m_strSupportQQ;
    FileStamp m_stamp;
    bool m_bStoreRead = false;
    int m_nStoreReads = 0;
    // "tips" and "shuoming" as the dialog file has them, for the question view.
    bool m_bDialogTextsKept = false;
    CString m_strDialogTips;
    CString m_strDialogShuoming;
    Picture m_picture = Picture::kNone;
};
