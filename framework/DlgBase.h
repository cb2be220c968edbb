#pragma once
// The framework's top-level window: the main window and every dialog. A borderless window made
// from the program's empty dialog template, whose whole client area is drawn from a control tree
// described by a dialog file ("dlg" with "base" and "body"). It composes every paint off screen
// and copies it once, dispatches mouse and keys to its top-level controls, and receives the
// framework's private messages: the skin choice, tasks, the tray icon, the end request, worker
// requests from other threads and the inter-process hand-over.
//
// The object outlives its window (PostNcDestroy deletes nothing); DuiSystem deletes it, and its
// destructor destroys a window that is still alive before anything it owns goes.
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/DuiDialogHost.h"
#include "framework/KeptPicture.h"
#include "framework/Timer.h"
#include "platform/Bitmap.h"
#include "platform/Dialog.h"
#include "platform/MemoryDC.h"
#include "platform/ToolTipCtrl.h"

namespace Gdiplus {
class Image;
}
namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi
class BackgroundPicture;
class CControlBase;
class CDuiHandler;
class CWndShadow;
struct InterprocessMessageRecord;

// The framework's private window messages.
const UINT WM_DUI_SKIN = WM_USER + 1;  // the skin picker's choice
const UINT WM_DUI_TRAY = WM_USER + 4;  // tray icon notification
// WM_USER + 6 is the worker request, WM_WORKER_REQUEST (interfaces/WorkerMessage.h).
// Skin choices carried by WM_DUI_SKIN.
const WPARAM kSkinChooseColorOrImage = 1001;  // lParam: SkinChoice*
const WPARAM kSkinChooseFile = 1002;
// Posted by the timer layer when the auto-close delay has passed (the animation tick uses the timer
// layer's own hand-off message).
const UINT WM_DUI_AUTOCLOSE = WM_APP + 0x127;
// Posted by the timer layer for a named timer's tick (wParam = timer id), which the framework's
// timer hook takes on the window thread.
const UINT WM_DUI_NAMED_TIMER = WM_APP + 0x129;

// The record of a WM_DUI_SKIN 1001 choice, as the skin picker's swatch box reports it.
struct SkinChoice
{
    INT32 nKind;     // 0 image (by index), 1 colour
    UINT32 crColor;  // ARGB: 0xAARRGGBB
    INT32 nIndex;    // image index for "SKIN_PIC_%d"
};

class CDlgBase : public CDialog, public CTimer, public CDuiDialogHost
{
public:
    CDlgBase(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDlgBase() override;

    // ---- CDuiObject / CDuiDialogHost ---------------------------------------------------------------
    BOOL IsClass(LPCWSTR lpszName) const override;
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    HWND GetDialogHwnd() const override { return m_hWnd; }
    CDuiObject* GetOwnerObject() const override { return m_pParentControl; }
    void ForgetControl(CControlBase* pControl) override;
    // Marks the part of the kept picture stale, then invalidates it. While the window thread serves
    // a message sent by another thread (an engine's stream of worker requests), the invalidation
    // waits until a frame time has passed since the last paint, so a burst costs one paint per frame
    // instead of one per request.
    void InvalidateArea(const RECT* pRect, BOOL bErase) override;
    // TRUE while a paint is due: an update region, or an invalidation still waiting for its frame.
    BOOL IsPaintPending() const;
    void ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc, BOOL bWidthFromRect,
                     int nTipWidth) override;
    void ClearTooltip() override;

    // ---- creation and the dialog file ------------------------------------------------------------
    void SetParentControl(CDuiObject* pParentControl) { m_pParentControl = pParentControl; }
    CDuiObject* GetParentControl() const { return m_pParentControl; }
    void SetXmlFile(const CString& strXmlFile) { m_strXmlFile = strXmlFile; }
    void SetXmlContent(const CString& strXmlContent) { m_strXmlContent = strXmlContent; }
    CString GetXmlFile() const { return m_strXmlFile; }
    void SetTitle(const CString& strTitle) { m_strTitle = strTitle; }
    CString GetTitle() const { return m_strTitle; }
    // A window that waits hidden for its first use is made without ever being shown: showing and
    // hiding it again maps a window the user never sees and moves the focus twice.
    void SetHiddenAtInit(BOOL bHidden) { m_bHiddenAtInit = bHidden; }
    // Applied while the window initialises; an empty control name means the dialog ("width", "height").
    void AddControlValue(const CString& strName, const CString& strType, const CString& strValue);
    void SetSize(int nWidth, int nHeight);
    // A new size for a dialog whose window exists: the window is resized and shown, the controls
    // laid out again.
    void ResizeDialog(int nWidth, int nHeight);
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    BOOL IsInit() const { return m_bInit; }
    // Reads the dialog file (else parses the dialog XML text) before the window exists and keeps the
    // document for the window's initialisation, which then reads nothing again. TRUE when it has a
    // "dlg" root: a caller that refuses to run a dialog without one asks here.
    BOOL LoadDialogFile();
    INT_PTR DoModal() override;

    // ---- controls --------------------------------------------------------------------------------
    CControlBase* FindControl(const CString& strName) const;      // body controls, then body areas
    CControlBase* FindBaseControl(const CString& strName) const;  // base controls, then base areas
    CControlBase* FindControlById(UINT uID) const override;
    CControlBase* FindBaseControlById(UINT uID) const;
    CControlBase* CreateControl(const CString& strTag);
    const std::vector<CControlBase*>& GetBodyControls() const { return m_vecControl; }
    const std::vector<CControlBase*>& GetBaseControls() const { return m_vecBaseControl; }
    const std::vector<CControlBase*>& GetBodyAreas() const { return m_vecArea; }
    const std::vector<CControlBase*>& GetBaseAreas() const { return m_vecBaseArea; }
    LRESULT ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    CControlBase* FindNextTabStop();
    CControlBase* FindPrevTabStop();
    void RefreshHover() override;

    // ---- painting and frame ----------------------------------------------------------------------
    void PaintControls(HDC hDC, const CRect& rcUpdate);
    void RefreshAll();
    void InitBackground();
    BOOL LoadBackgroundFile(const CString& strFile);
    BOOL LoadBackgroundResource(UINT nIDResource, const CString& strType);
    // Rounds the corners by the cut widths of the first nRows rows; the region belongs to the window.
    void SetWindowRegion(const int* pCutWidths, int nRows);
    void ApplyWindowPos(const WINDOWPOS& pos);
    void ApplyLayeredAttributes();
    COLORREF GetBackgroundColor() const { return m_crlBack; }
    BOOL HasBackgroundImage() const { return m_bDrawImage; }

    // ---- window operations -----------------------------------------------------------------------
    void RequestClose();
    void MinimizeWindow();
    int ToggleMaximize();
    void OpenSkinPicker();
    LRESULT OnMinButton(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMaxButton(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnSkinButton(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void SetAutoClose(UINT uDelayTime, BOOL bHide);
    // Closes the open popup, then creates pPopup's window owned by this window at rc (client
    // coordinates) and shows it when asked.
    void OpenPopup(CDuiDialogHost* pPopup, const CRect& rc, UINT uMessageID, BOOL bShow);
    void ClosePopup();
    // A popup that goes tells its opener here, so the opener's pointer never dangles.
    void ForgetPopup(CDuiDialogHost* pPopup);
    CDuiDialogHost* GetOpenPopup() const { return m_pPopup; }
    void PostCancelMessage();
    void SetTrayHandler(CDuiHandler* pHandler) { m_pTrayHandler = pHandler; }
    void SetTrayMenu(const CString& strMenu, int nDbClickMsg);

    // ---- private messages -------------------------------------------------------------------------
    LRESULT OnRunTask(WPARAM wParam, LPARAM lParam);
    LRESULT OnInterprocessMessage(WPARAM wParam, LPARAM lParam);

    // Work area of the desktop; 0, 0, 1024, 768 when it cannot be read.
    static RECT WorkArea();

    // The shadow (null while none was made).
    CWndShadow* GetShadow() const { return m_pWndShadow.get(); }

protected:
    LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    HWND FindModalOwner() override;
    void OnTimer(UINT uTimerID) override;
    void OnTimer(UINT uTimerID, const CString& strTimerName) override;

    // Called after every size change with the new client rectangle; nothing in the base.
    virtual void OnClientResized(const CRect& rcClient);
    virtual void LoadBodyControls(const CRect& rcClient, const pugi::xml_node& xmlBody);
    virtual void DrawWindow(HDC hDC, const CRect& rcClient, const CRect& rcUpdate);
    // The open-file dialog of the custom background; FALSE when cancelled.
    virtual BOOL ChooseBackgroundFile(CString& strPath);

private:
    struct ControlValue
    {
        CString strName;
        CString strType;
        CString strValue;
    };

    // Creation and loading.
    void LoadBaseControls(const CRect& rcClient, const pugi::xml_node& xmlBase);
    void LoadControlList(const pugi::xml_node& xmlParent, std::vector<CControlBase*>& vecControls,
                         std::vector<CControlBase*>& vecAreas);
    void ApplyControlValues();
    void ApplyWindowStyleRule();
    HRESULT LoadShadowImage(const CString& strValue, BOOL bLoading);
    void CreateShadow();
    // Centred on the owner when it is shown, else on the work area, and inside the work area.
    CPoint CentredPosition(const CSize& size) const;
    void CenterOnOwner();
    void DestroyControls();

    // Painting and frame.
    void OnPaint();
    void OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(LPARAM lParam);
    void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    void OnWindowPosChanging(WINDOWPOS* pPos);
    void OnNcActivate(BOOL bActive);
    void OnSize(UINT nType);
    void BuildBackground(BackgroundPicture& background);
    void ComposeStale(HDC hMemDC, const CRect& rcClient);
    BOOL FrameCovers(const CRect& rcUpdate) const;
    void FillUncovered(HDC hDC, const CRect& rcUpdate, const CRect& rcCovered);

    // Input.
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnDropFiles(HDROP hDropInfo);
    LRESULT OnSkinChoice(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndDialog(WPARAM wParam);
    LRESULT OnWorkerRequest(WPARAM wParam, LPARAM lParam);
    void OnTimerReport(UINT uTimerID);
    void OnAutoCloseReport(UINT uTimerID);
    void OnNamedTimerReport(UINT uTimerID);
    void StartAutoCloseDelay();
    void StopAutoCloseDelay();
    BOOL InDragStrip(CPoint point) const;
    static UINT KeyModifier();
    // Id of the picture control the window creates as its frame.
    static constexpr UINT kFramePictureId = 903;
    CControlBase* FindCaption() const;
    BOOL ApplyUserBackground(const CString& strFile);

    // Creation.
    CString m_strXmlFile;
    CString m_strXmlContent;
    std::unique_ptr<pugi::xml_document> m_pDocument;  // read ahead by LoadDialogFile, until the initialisation
    CDuiObject* m_pParentControl = nullptr;           // not owned
    BOOL m_bInit = FALSE;
    BOOL m_bHiddenAtInit = FALSE;

    // Timers.
    volatile UINT m_uTimerAnimation = 0;
    volatile UINT m_uTimerAutoClose = 0;
    volatile LONG m_nAutoClosePending = 0;
    static constexpr LONG kMaxNamedTimerPending = 64;
    volatile LONG m_nNamedTimerPending = 0;

    // Size and frame.
    int m_nWidth = 0;
    int m_nHeight = 0;
    BOOL m_bResize = FALSE;
    int m_nResizeBorderWidth = 3;
    int m_nResizeBorderHeight = 3;
    BOOL m_bRegionDue = FALSE;  // a size taken while the window was built, before its region

    // Appearance.
    CString m_strTitle;
    HICON m_hIcon = nullptr;  // the framework's (DuiSystem::GetWindowIcon), never destroyed here
    BOOL m_bAppWin = FALSE;
    BOOL m_bTopMost = FALSE;
    COLORREF m_crlBack = 0x00EFE2BA;
    CBitmap m_bitmapBk;  // declared before the DC that selects it
    CMemoryDC m_memDCBk;
    CSize m_sizeBKImage{100, 100};
    BOOL m_bDrawImage = FALSE;
    int m_nFadeWidth = 100;
    int m_nFadeHeight = 100;
    CString m_strFramePicture;
    int m_nFrameSize = 3;
    int m_nFrameWLT = 0;
    int m_nFrameHLT = 0;
    int m_nFrameWRB = 0;
    int m_nFrameHRB = 0;
    CString m_strBkImg;
    COLORREF m_crlBK = 0;
    COLORREF m_crlTransparent = 0xFFFFFF;
    int m_nTranslucent = 255;
    int m_nImageUseECM = 0;

    // Shadow.
    std::unique_ptr<CWndShadow> m_pWndShadow;
    std::unique_ptr<Gdiplus::Image> m_pImageShadow;
    CSize m_sizeShadow;
    int m_nShadowWLT = 0;
    int m_nShadowHLT = 0;
    int m_nShadowWRB = 0;
    int m_nShadowHRB = 0;
    int m_nShadowSize = 0;

    // Controls, owned.
    std::vector<CControlBase*> m_vecControl;
    std::vector<CControlBase*> m_vecArea;
    std::vector<CControlBase*> m_vecBaseControl;
    std::vector<CControlBase*> m_vecBaseArea;
    CDuiDialogHost* m_pPopup = nullptr;  // not owned
    HWND m_hPopupWnd = nullptr;

    // Input state.
    BOOL m_bActive = FALSE;
    CPoint m_ptDragStart;
    CRect m_rcDragStart;
    BOOL m_bDragEnded = FALSE;
    int m_nDragFlag = 0;

    CKeptPicture m_picture;

    // Tool tip.
    CToolTipCtrl m_wndToolTip;

    // Auto-close.
    BOOL m_bAutoClose = FALSE;
    BOOL m_bAutoHide = FALSE;
    UINT m_uAutoCloseDelayTime = 0;

    // Tray.
    CDuiHandler* m_pTrayHandler = nullptr;  // not owned
    CString m_strTrayMenuXml;
    int m_nTrayDbClickMsg = 0;

    std::vector<ControlValue> m_vecControlValue;
};
