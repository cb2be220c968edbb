/*
 * Shows the last check-up on the home page and keeps it current across visits. Refresh first keeps
 * the dialog's own "tips" and "shuoming" texts, once. It rereads the result store only when its
 * FileStamp changed, then computes a HomeResultView against the local clock. Last it sets the
 * picture, score, texts and QQ label, each only where it differs unless bEverything is set. The
 * check-up button and any worker request both lead to OnStartCheckup: tab 0 is selected,
 * g_bCheckupRequested is set and kRequestCheckup goes to "tab.lijitijian".
 */
#include "face/source/DuiHandlerShouye.h"

#include "shell/ShellGlobals.h"
#include "face/source/HomeResultView.h"
#include "face/source/LocalClock.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "interfaces/OxLog.h"

namespace {

const char kModule[] = "首页";
const char kSource[] = "face\\source\\DuiHandlerShouye";

// The line numbers this page's operation-log lines carry: fixed numbers, not the lines of this
// file, so the log reads the same whatever becomes of the source.
enum ShouyeLogLine : int
{
    kInitLine = 141,
    // Used only through kTraits below. No Info call in this file logs this number.
    kSoftwareManagerFailedLine = 269,
};

// The home page's common-action lines carry the menu's module.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerShouye", kModule, kSource, CDuiPageHandler::DispatchForm::A, 0, L"QQnumber_shouye", "菜单",
    kSoftwareManagerFailedLine};

const wchar_t kPicture[] = L"imgWenhao";
const wchar_t kScore[] = L"fenshu";
const wchar_t kTips[] = L"tips";
const wchar_t kSentence[] = L"shuoming";
const wchar_t kQQLabel[] = L"QQnumber_shouye";

// The index that SelectMainTab takes for the check-up page.
const int kCheckupPage = 0;

}  // namespace

const wchar_t CDuiHandlerShouye::kQuestionPicture[] = L".\\DARuvuRA\\skins\\morveltavrin\\wenhao.png";
const wchar_t CDuiHandlerShouye::kScorePicture[] = L".\\DARuvuRA\\skins\\morveltavrin\\tijianfenshu.png";

// Delegates, so both constructors start with the same initial record.
CDuiHandlerShouye::CDuiHandlerShouye() : CDuiHandlerShouye(nullptr) {}

CDuiHandlerShouye::CDuiHandlerShouye(CDlgBase* pDlg)
    : CDuiPageHandler(kTraits, pDlg),
      m_record(HomeResultView::InitialRecord())
{
}

CDuiHandlerShouye::~CDuiHandlerShouye() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerShouye::Routes() const
{
    static const Route kRoutes[] = {
        On(L"btnlijitijian", MSG_BUTTON_UP, &CDuiHandlerShouye::OnStartCheckup),
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &CDuiHandlerShouye::OnGoBootSpeedup),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &CDuiHandlerShouye::LaunchSoftwareManager),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &CDuiHandlerShouye::OpenHomePageProtection),
        On(L"btnfankui", MSG_BUTTON_UP, &CDuiHandlerShouye::OpenFeedback),
        On(L"btnzuixiaohua", MSG_BUTTON_UP, &CDuiHandlerShouye::OnMinimize),
        On(L"btnguanbi", MSG_BUTTON_UP, &CDuiHandlerShouye::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &CDuiHandlerShouye::OpenSupportChat),
        On(L"QQ", MSG_MOUSE_MOVE, &CDuiHandlerShouye::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &CDuiHandlerShouye::OnQQLeave),
        // A worker request delivered to this page starts a check-up as the button does.
        OnAnyWorker(&CDuiHandlerShouye::OnStartCheckup),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerShouye::OnInit()
{
    Refresh();
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 首页初始化", kSource, kInitLine);
}

LRESULT CDuiHandlerShouye::OnStartCheckup(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The selection comes first: while no check-up was asked for, the main handler turns index 0
    // back to this page, and the check-up page selects itself when it takes the request.
    SelectMainTab(kCheckupPage);
    ::InterlockedExchange(&g_bCheckupRequested, 1);
    SendPageRequest(kRequestCheckup, L"tab.lijitijian");
    return 1;
}

// ---- refresh ------------------------------------------------------------------------------------

bool CDuiHandlerShouye::FileStamp::operator==(const FileStamp& other) const
{
    // Equal only when existence, both halves of the write time and the size all match. Two stamps
    // of a missing file compare equal, because their fields keep their defaults.
    return bExists == other.bExists && ftWrite.dwLowDateTime == other.ftWrite.dwLowDateTime &&
           ftWrite.dwHighDateTime == other.ftWrite.dwHighDateTime && nSize == other.nSize;
}

CDuiHandlerShouye::FileStamp CDuiHandlerShouye::StampOf(const CString& strPath)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // When the attributes cannot be read, for example because there is no file, the stamp keeps
    // its defaults: not existing, zero time, zero size.
    if (::GetFileAttributesExW(strPath.GetString(), GetFileExInfoStandard, &data))
    {
        stamp.bExists = true;
        stamp.ftWrite = data.ftLastWriteTime;
        // Joins the two 32-bit halves of the size. High 1 and low 16 give 4294967312.
        stamp.nSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return stamp;
}

bool CDuiHandlerShouye::ReadStoreIfChanged(bool bAlways)
{
    FileStamp stamp = StampOf(CheckupResultPath());
    // The parse is skipped only after a first read and when the stamp is unchanged. A file that is
    // still missing is also skipped, since missing stamps compare equal.
    if (!bAlways && m_bStoreRead && stamp == m_stamp)
        return false;
    // The stamp is stored before the read. A read that stops partway is therefore not repeated
    // until the file changes again.
    m_stamp = stamp;
    m_bStoreRead = true;
    ++m_nStoreReads;
    // Every visit starts from the same defined record: the reader fills it up to the first key it
    // cannot read.
    m_record = HomeResultView::InitialRecord();
    ReadCheckupResult(&m_record);
    // The QQ number is reread together with the record and shares its stamp check.
    m_strSupportQQ = ReadSupportQQ();
    return true;
}

void CDuiHandlerShouye::KeepDialogTexts()
{
    // Runs once per handler, and only when a dialog exists. A call without a dialog leaves the
    // capture to a later Refresh.
    if (m_bDialogTextsKept || !m_pDlg)
        return;
    m_bDialogTextsKept = true;
    // Taken before ShowView can overwrite these controls with the score texts, so the question
    // view can put the dialog's own texts back.
    if (auto* pTips = dynamic_cast<CControlBaseFont*>(FindDlgControl(kTips)))
        m_strDialogTips = pTips->GetTitle();
    if (auto* pSentence = dynamic_cast<CControlBaseFont*>(FindDlgControl(kSentence)))
        m_strDialogShuoming = pSentence->GetTitle();
}

void CDuiHandlerShouye::Refresh(bool bEverything)
{
    // Must come first, because the question view below reads the kept texts.
    KeepDialogTexts();
    ReadStoreIfChanged(bEverything);
    // Recomputed on every call from the record and the current time. The age sentence can
    // therefore change between visits while the file stays the same.
    HomeResultView view = HomeResultView::Compute(m_record, CLocalClock::Now());
    ShowView(view, bEverything);
    SetText(kQQLabel, m_strSupportQQ, bEverything);
}

void CDuiHandlerShouye::ShowView(const HomeResultView& view, bool bEverything)
{
    // With no score, the question picture shows, the score control is hidden and both texts return
    // to the dialog's own.
    if (!view.bScore)
    {
        ShowPicture(Picture::kQuestion, bEverything);
        SetShown(kScore, FALSE, bEverything);
        SetText(kTips, m_strDialogTips, bEverything);
        SetText(kSentence, m_strDialogShuoming, bEverything);
        return;
    }
    ShowPicture(Picture::kScore, bEverything);
    SetPos(kScore, view.strScorePos, bEverything);
    SetText(kScore, view.strScore, bEverything);
    SetShown(kScore, TRUE, bEverything);
    SetText(kTips, HomeResultView::kTipsText, bEverything);
    SetText(kSentence, view.strSentence, bEverything);
}

void CDuiHandlerShouye::ShowPicture(Picture picture, bool bEverything)
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(FindDlgControl(kPicture));
    if (!pControl)
        return;
    // Loads the file only when the picture kind changes or bEverything is set. m_picture starts at
    // kNone, so the first call always loads.
    if (bEverything || m_picture != picture)
    {
        // Both pictures are single frames.
        pControl->SetImageCount(1);
        pControl->SetImageFromFile(picture == Picture::kScore ? kScorePicture : kQuestionPicture);
        m_picture = picture;
    }
    SetShown(kPicture, TRUE, bEverything);
}

void CDuiHandlerShouye::SetText(const wchar_t* pszName, const CString& strText, bool bEverything) const
{
    auto* pControl = dynamic_cast<CControlBaseFont*>(FindDlgControl(pszName));
    // A control that is missing, or that is not a font control, is skipped.
    if (pControl && (bEverything || pControl->GetTitle() != strText))
        pControl->SetTitle(strText);
}

void CDuiHandlerShouye::SetShown(const wchar_t* pszName, BOOL bShown, bool bEverything) const
{
    CControlBase* pControl = FindDlgControl(pszName);
    // Both sides are negated, so any non-zero BOOL counts as shown. For example, GetVisible 1 and
    // bShown TRUE compare equal, and nothing is set.
    if (pControl && (bEverything || !pControl->GetVisible() != !bShown))
        pControl->SetVisible(bShown);
}

void CDuiHandlerShouye::SetPos(const wchar_t* pszName, const CString& strPos, bool bEverything) const
{
    CControlBase* pControl = FindDlgControl(pszName);
    // Compared as position strings. A position that is already applied is not applied again.
    if (pControl && (bEverything || pControl->GetPosStr() != strPos))
        pControl->ApplyPos(strPos, FALSE);
}
