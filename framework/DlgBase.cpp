#include "framework/DlgBase.h"

#include <gdiplus.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "pugixml.hpp"

#include "framework/ControlBase.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgSkin.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiHandler.h"
#include "framework/DuiMenu.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/WndShadow.h"
#include "framework/controls/DuiPicture.h"
#include "interfaces/InterprocessMessage.h"
#include "interfaces/WorkerMessage.h"
#include "platform/FileDialog.h"
#include "platform/HandleOwners.h"
#include "platform/MappedView.h"
#include "platform/Rgn.h"

namespace {

const UINT kFramePictureId = 903;
const UINT kCaptionId = 906;
const RECT kDragStrip = {120, 0, 880, 120};
const wchar_t kSkinFileFilter[] = L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||";

BOOL HasPictureExtension(const CString& strPath)
{
    if (strPath.GetLength() < 3)
        return FALSE;
    CString strExt = strPath.Right(3);
    return (strExt.CompareNoCase(L"bmp") == 0 || strExt.CompareNoCase(L"jpg") == 0 ||
            strExt.CompareNoCase(L"png") == 0)
               ? TRUE
               : FALSE;
}

// Repaints asked for by other threads' requests come at most once per frame.
const DWORD kFrameMs = 16;
const UINT_PTR kDeferTimerId = 0x4D54;

// Work area of the desktop; 0, 0, 1024, 768 when it cannot be read.
RECT WorkArea()
{
    RECT rc = {0, 0, 1024, 768};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0))
        rc = RECT{0, 0, 1024, 768};
    return rc;
}

}  // namespace

// ================================================================================================
// Creation and destruction
// ================================================================================================

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd)
{
    if (!DuiSystem::HasInstance())
        return;
    CString strIcon = DuiSystem::Instance()->ResolveSkin(L"IDB_TRAY_ICON");
    if (strIcon.Find(L'.') >= 0)
    {
        HICON hIcon = nullptr;
        if (DuiSystem::Instance()->LoadIconFile(strIcon, hIcon))
            m_hIcon.Reset(hIcon);
    }
    else if (!strIcon.IsEmpty())
    {
        HICON hIcon = nullptr;
        if (LoadIconResource(static_cast<UINT>(ParseDecimalInt(strIcon)), hIcon))
            m_hIcon.Reset(hIcon);
    }
}

CDlgBase::~CDlgBase()
{
    KillAllTimers();
    // The window goes first, while everything its last messages reach (controls, the shadow's
    // subclass procedure, the tool tip) still exists.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    if (m_pPopup)
        ClosePopup();
    m_memDCBk.DeleteDC();
    m_bitmapBk.DeleteObject();
    DestroyControls();
    m_pWndShadow.reset();
    m_pImageShadow.reset();
    m_vecControlValue.clear();
    m_wndToolTip.DestroyWindow();
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->PublishFirstDialogWindow();
}

void CDlgBase::DestroyControls()
{
    m_pHoverControl = nullptr;
    m_pFocusControl = nullptr;
    for (std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea, &m_vecBaseControl, &m_vecBaseArea})
    {
        std::vector<CControlBase*> vec;
        vec.swap(*pList);
        for (CControlBase* pControl : vec)
            delete pControl;
    }
}

BOOL CDlgBase::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && std::wcscmp(lpszName, L"dlg") == 0) ? TRUE : FALSE;
}

void CDlgBase::PreSubclassWindow()
{
    if (DuiSystem::HasInstance() && DuiSystem::Instance()->GetConfigValue(L"enableDragFile") == L"1")
        ::DragAcceptFiles(m_hWnd, TRUE);
}

void CDlgBase::PostNcDestroy()
{
    // The owner (DuiSystem) deletes the object; the window's end deletes nothing. From here on the
    // task thread must not hand anything to this window.
    m_bInit = FALSE;
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->PublishFirstDialogWindow();
}

INT_PTR CDlgBase::DoModal()
{
    return CDialog::DoModal();
}

HWND CDlgBase::FindModalOwner()
{
    // The dialog that opened this one, else the first dialog, never this one itself.
    HWND hOwner = CDialog::FindModalOwner();
    if (!hOwner && DuiSystem::HasInstance())
    {
        CDlgBase* pFirst = DuiSystem::Instance()->GetDialogAt(0);
        if (pFirst && pFirst != this)
            hOwner = pFirst->GetSafeHwnd();
    }
    return (hOwner && hOwner != m_hWnd && ::IsWindow(hOwner)) ? hOwner : nullptr;
}

void CDlgBase::AddControlValue(const CString& strName, const CString& strType, const CString& strValue)
{
    m_vecControlValue.push_back(ControlValue{strName, strType, strValue});
}

void CDlgBase::SetSize(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
}

void CDlgBase::ResizeDialog(int nWidth, int nHeight)
{
    SetSize(nWidth, nHeight);
    SetRect(CRect(0, 0, nWidth, nHeight));
    if (!m_hWnd)
        return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    for (const std::vector<CControlBase*>* pList : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl})
    {
        for (CControlBase* pControl : *pList)
            pControl->ReapplyPos();
    }
    RefreshAll();
}

void CDlgBase::ApplyWindowStyleRule()
{
    if (!m_hWnd)
        return;
    DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    dwStyle &= ~static_cast<DWORD>(WS_CAPTION);
    dwStyle |= 0x060F0008;
    if (!m_bResize)
        dwStyle &= ~static_cast<DWORD>(WS_THICKFRAME);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle));
}

HRESULT CDlgBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    auto intValue = [&strValue]() { return ParseDecimalInt(strValue); };
    // Plain decimal numbers.
    if (SetIntAttribute({{L"appwin", &m_bAppWin}, {L"width", &m_nWidth},
                         {L"height", &m_nHeight}, {L"framesize", &m_nFrameSize}, {L"width-lt", &m_nFrameWLT},
                         {L"height-lt", &m_nFrameHLT}, {L"width-rb", &m_nFrameWRB}, {L"height-rb", &m_nFrameHRB},
                         {L"translucent", &m_nTranslucent}, {L"shadow-wlt", &m_nShadowWLT},
                         {L"shadow-hlt", &m_nShadowHLT}, {L"shadow-wrb", &m_nShadowWRB},
                         {L"shadow-hrb", &m_nShadowHRB}, {L"shadow-size", &m_nShadowSize}, {L"topmost", &m_bTopMost},
                         {L"drag-flag", &m_nDragFlag}},
                        strName, strValue))
        return 1;
    if (strName == L"title")
    {
        m_strTitle = strValue;
        ExpandStringRefs(m_strTitle);
        return 1;
    }
    if (strName == L"resize")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        m_bResize = intValue();
        ApplyWindowStyleRule();
        return bLoading;
    }
    if (strName == L"frame")
    {
        m_strFramePicture = strValue;
        ExpandStringRefs(m_strFramePicture);
        return 1;
    }
    if (strName == L"bkimg")
    {
        m_strBkImg = strValue;
        ExpandStringRefs(m_strBkImg);
        return 1;
    }
    if (strName == L"crbk")
    {
        m_crlBK = ParseHexColorRef(strValue);
        return 1;
    }
    if (strName == L"crtransparent")
    {
        m_crlTransparent = ParseHexColorRef(strValue);
        return 1;
    }
    if (strName == L"img-ecm")
    {
        m_nImageUseECM = intValue();
        return 0;
    }
    if (strName == L"img-shadow")
        return LoadShadowImage(strValue, bLoading);
    return E_FAIL;
}

HRESULT CDlgBase::LoadShadowImage(const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty() || !DuiSystem::HasInstance())
        return E_FAIL;
    CString strImage = strValue;
    if (strImage.Left(5) == L"skin:")
    {
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    Gdiplus::Image* pImage = nullptr;
    BOOL bOk;
    if (strImage.Find(L'.') >= 0)
        bOk = DuiSystem::Instance()->LoadImageFile(strImage, m_nImageUseECM, pImage);
    else
    {
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        bOk = LoadImageFromResource(nID, L"PNG", m_nImageUseECM, pImage) ||
              LoadImageFromResource(nID, L"BMP", m_nImageUseECM, pImage);
    }
    m_pImageShadow.reset(bOk ? pImage : nullptr);
    if (!bOk)
    {
        delete pImage;
        return E_FAIL;
    }
    m_sizeShadow = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return bLoading;
}

CControlBase* CDlgBase::CreateControl(const CString& strTag)
{
    if (!DuiSystem::HasInstance())
        return nullptr;
    return DuiSystem::Instance()->CreateControlFromTag(strTag, m_hWnd, this);
}

void CDlgBase::LoadControlList(const pugi::xml_node& xmlParent, std::vector<CControlBase*>& vecControls,
                               std::vector<CControlBase*>& vecAreas)
{
    if (!xmlParent || !DuiSystem::HasInstance())
        return;
    for (pugi::xml_node child = xmlParent.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        CControlBase* pControl = CreateControl(child.name());
        if (!pControl)
            continue;
        pControl->LoadXmlNode(child);
        if (pControl->IsClass(L"area") || pControl->IsClass(L"frame"))
            vecAreas.push_back(pControl);
        else
            vecControls.push_back(pControl);
    }
}

void CDlgBase::LoadBaseControls(const CRect&, const pugi::xml_node& xmlBase)
{
    LoadControlList(xmlBase, m_vecBaseControl, m_vecBaseArea);
}

void CDlgBase::LoadBodyControls(const CRect& rcClient, const pugi::xml_node& xmlBody)
{
    if (!m_strFramePicture.IsEmpty())
    {
        auto* pPicture = new CDuiPicture(m_hWnd, this, kFramePictureId, rcClient, TRUE);
        pPicture->SetAttribute(L"image", m_strFramePicture, FALSE);
        if (m_nFrameWLT != 0)
            pPicture->SetMidMode(m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
        else
            pPicture->SetShowMode(3, m_nFrameSize);
        pPicture->SetAttribute(L"pos", L"0,0,-0,-0", FALSE);
        m_vecBaseArea.push_back(pPicture);
    }
    LoadControlList(xmlBody, m_vecControl, m_vecArea);
}

void CDlgBase::ApplyControlValues()
{
    for (const ControlValue& value : m_vecControlValue)
    {
        if (value.strName.IsEmpty())
            continue;
        CControlBase* pControl = FindControl(value.strName);
        if (!pControl)
            pControl = FindBaseControl(value.strName);
        if (!pControl)
            continue;
        if (value.strType == L"visible")
            pControl->SetVisible(ParseDecimalInt(value.strValue));
        else if (value.strType == L"disable")
            pControl->SetDisable(ParseDecimalInt(value.strValue));
        else if (value.strType == L"title")
        {
            if (auto* pFont = dynamic_cast<CControlBaseFont*>(pControl))
                pFont->SetTitle(value.strValue);
        }
        else if (value.strType == L"image")
            pControl->SetAttribute(L"image", value.strValue, TRUE);
        else if (value.strType == L"check")
        {
            // The check and radio buttons take their state through their own "check" attribute.
            if (pControl->IsClass(L"chkbtn") || pControl->IsClass(L"radiobtn"))
                pControl->SetAttribute(L"check", value.strValue == L"true" ? L"true" : L"false", FALSE);
        }
        else if (value.strType == L"value")
        {
            if (pControl->IsClass(L"combobox"))
                pControl->SetAttribute(L"value", value.strValue, FALSE);
        }
    }
}

BOOL CDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon.Get()));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon.Get()));

    pugi::xml_document doc;
    bool bLoaded = false;
    if (!m_strXmlFile.IsEmpty() && DuiSystem::HasInstance())
        bLoaded = DuiSystem::Instance()->LoadXmlFile(doc, m_strXmlFile) != FALSE;
    if (!bLoaded && !m_strXmlContent.IsEmpty())
        bLoaded = static_cast<bool>(doc.load_string(m_strXmlContent.GetString()));
    pugi::xml_node root = bLoaded ? doc.child(L"dlg") : pugi::xml_node();
    if (root)
    {
        LoadXmlNode(root);
        SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    }

    for (const ControlValue& value : m_vecControlValue)
    {
        if (!value.strName.IsEmpty())
            continue;
        if (value.strType == L"width")
            m_nWidth = ParseDecimalInt(value.strValue);
        else if (value.strType == L"height")
            m_nHeight = ParseDecimalInt(value.strValue);
        else
            continue;
        SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    }

    ::SetWindowTextW(m_hWnd, m_strTitle);
    ::SetWindowPos(m_hWnd, m_bTopMost ? HWND_TOPMOST : HWND_TOP, 0, 0, m_nWidth, m_nHeight,
                   SWP_NOMOVE | SWP_HIDEWINDOW);
    CRect rcClient;
    GetClientRect(&rcClient);
    if (root)
    {
        LoadBaseControls(rcClient, root.child(L"base"));
        LoadBodyControls(rcClient, root.child(L"body"));
        ApplyControlValues();
    }
    if (!m_bAppWin)
        ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);

    InitBackground();
    CenterOnOwner();
    ::ShowWindow(m_hWnd, SW_SHOW);
    CreateShadow();
    m_uTimerAnimation = CTimer::SetTimer(30);
    m_wndToolTip.Create(m_hWnd);
    m_bInit = TRUE;
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->PublishFirstDialogWindow();
    if (CDuiHandler* pHandler = GetDuiHandler())
        pHandler->OnInit();
    return TRUE;
}

void CDlgBase::CenterOnOwner()
{
    RECT rcWnd;
    GetWindowRect(&rcWnd);
    int w = rcWnd.right - rcWnd.left;
    int h = rcWnd.bottom - rcWnd.top;
    RECT rcWork = WorkArea();
    RECT rcRef = rcWork;
    HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hOwner && ::IsWindowVisible(hOwner) && !::IsIconic(hOwner))
        ::GetWindowRect(hOwner, &rcRef);
    int x = (rcRef.left + rcRef.right) / 2 - w / 2;
    int y = (rcRef.top + rcRef.bottom) / 2 - h / 2;
    x = std::max<int>(rcWork.left, std::min<int>(x, rcWork.right - w));
    y = std::max<int>(rcWork.top, std::min<int>(y, rcWork.bottom - h));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgBase::CreateShadow()
{
    if (!m_pImageShadow && m_nShadowSize <= 0)
        return;
    // Only the first dialog finds the entry point; every later one still gets its shadow.
    CWndShadow::Initialize(DuiSystem::HasInstance() ? DuiSystem::Instance()->GetInstance() : nullptr);
    m_pWndShadow = std::make_unique<CWndShadow>();
    m_pWndShadow->Create(m_hWnd);
    if (m_pImageShadow)
        m_pWndShadow->SetImage(m_pImageShadow.get(), m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB);
    else
        m_pWndShadow->SetSize(m_nShadowSize);
    m_pWndShadow->SetPosition(0, 0);
}

// ================================================================================================
// Controls
// ================================================================================================

CControlBase* CDlgBase::FindControl(const CString& strName) const
{
    if (CControlBase* pControl = FindByNameIn(m_vecControl, strName, true))
        return pControl;
    return FindByNameIn(m_vecArea, strName, true);
}

CControlBase* CDlgBase::FindBaseControl(const CString& strName) const
{
    if (CControlBase* pControl = FindByNameIn(m_vecBaseControl, strName, false))
        return pControl;
    return FindByNameIn(m_vecBaseArea, strName, false);
}

CControlBase* CDlgBase::FindControlById(UINT uID) const
{
    if (CControlBase* pControl = FindByIdIn(m_vecControl, uID, true))
        return pControl;
    return FindByIdIn(m_vecArea, uID, true);
}

CControlBase* CDlgBase::FindBaseControlById(UINT uID) const
{
    if (CControlBase* pControl = FindByIdIn(m_vecBaseControl, uID, false))
        return pControl;
    return FindByIdIn(m_vecBaseArea, uID, false);
}

void CDlgBase::ForgetControl(CControlBase* pControl)
{
    CDuiDialogHost::ForgetControl(pControl);
}

LRESULT CDlgBase::ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A copy: an action may change the list.
    std::vector<CControlBase*> vec = m_vecControl;
    for (CControlBase* pControl : vec)
    {
        if (pControl->GetID() == uID)
            pControl->RunAction(uID, uMsg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgBase::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CControlBase* pBase = FindBaseControlById(uID);
    if (pBase)
    {
        if (pBase->MatchesIdOrName(900, L"button.min"))
        {
            if (uMsg == MSG_BUTTON_UP)
                MinimizeWindow();
        }
        else if (pBase->MatchesIdOrName(901, L"button.max"))
        {
            if (uMsg == MSG_BUTTON_UP)
                ToggleMaximize();
        }
        else if (pBase->MatchesIdOrName(902, L"button.close"))
        {
            if (pBase->GetAction() == L"hide-window")
                ShowWindow(SW_HIDE);
            else if (uMsg == MSG_BUTTON_UP)
                PostMessage(WM_DUI_END_DIALOG, IDCANCEL, 0);
        }
        else if (pBase->MatchesIdOrName(904, L"button.skin"))
        {
            if (uMsg == MSG_BUTTON_UP)
                OpenSkinPicker();
        }
        else
        {
            std::vector<CControlBase*> vec = m_vecBaseControl;
            for (CControlBase* pControl : vec)
            {
                if (pControl->GetID() == uID)
                    pControl->RunAction(uID, uMsg, wParam, lParam);
            }
        }
        return 0;
    }
    if (FindControlById(uID))
        ForwardToControl(uID, uMsg, wParam, lParam);
    return 0;
}

CControlBase* CDlgBase::FindNextTabStop()
{
    return FindTabStop(m_vecControl, true, true);
}

CControlBase* CDlgBase::FindPrevTabStop()
{
    return FindTabStop(m_vecControl, false, true);
}

void CDlgBase::RefreshHover()
{
    if (!m_hWnd)
        return;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    OnMouseMove(0, CPoint(pt));
}

void CDlgBase::ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc, BOOL bWidthFromRect,
                           int nTipWidth)
{
    m_wndToolTip.DelTool(1);
    m_wndToolTip.Activate(FALSE);
    if (!strTip.IsEmpty())
    {
        if (bWidthFromRect)
            m_wndToolTip.SetMaxTipWidth(rc.Width());
        else if (nTipWidth > 0)
            m_wndToolTip.SetMaxTipWidth(nTipWidth);
        m_wndToolTip.AddTool(1, strTip, rc);
        m_wndToolTip.Activate(TRUE);
    }
    SetTooltipOwner(pControl ? pControl->GetID() : 0);
}

void CDlgBase::ClearTooltip()
{
    m_wndToolTip.DelTool(1);
}

// ================================================================================================
// Painting and frame
// ================================================================================================

HDC CDlgBase::PreparePaintBuffer(HDC hDC, const CRect& rcClient)
{
    if (m_memDCPaint.IsNull() || m_sizePaint.cx != rcClient.Width() || m_sizePaint.cy != rcClient.Height())
    {
        ReleasePaintBuffer();
        if (!m_bitmapPaint.CreateCompatibleBitmap(hDC, rcClient.Width(), rcClient.Height()) ||
            !m_memDCPaint.CreateCompatibleDC(hDC) || !m_memDCPaint.SelectObject(m_bitmapPaint))
        {
            ReleasePaintBuffer();
            return nullptr;
        }
        m_sizePaint = CSize(rcClient.Width(), rcClient.Height());
        m_rcStale = rcClient;
    }
    return m_memDCPaint.GetSafeHdc();
}

void CDlgBase::ComposeStale(HDC hMemDC, const CRect& rcClient)
{
    CRect rcCompose;
    if (!rcCompose.IntersectRect(m_rcStale, rcClient))
    {
        m_rcStale.SetRectEmpty();
        return;
    }
    // Emptied first: a control that asks for another paint while it draws stays stale for that paint.
    m_rcStale.SetRectEmpty();
    // Controls copy their whole rectangles; outside the stale part the picture already holds what
    // lies on top, which must not be overdrawn by a control lower in the order.
    ::IntersectClipRect(hMemDC, rcCompose.left, rcCompose.top, rcCompose.right, rcCompose.bottom);
    DrawWindow(hMemDC, rcClient, rcCompose);
    ::SelectClipRgn(hMemDC, nullptr);
}

void CDlgBase::InvalidateArea(const RECT* pRect, BOOL bErase)
{
    CRect rcArea;
    if (pRect)
        rcArea = *pRect;
    else if (m_hWnd)
        GetClientRect(&rcArea);
    else
        rcArea = CRect(0, 0, m_sizePaint.cx, m_sizePaint.cy);
    if (!rcArea.IsRectEmpty())
    {
        if (m_rcStale.IsRectEmpty())
            m_rcStale = rcArea;
        else
            m_rcStale.UnionRect(m_rcStale, rcArea);
    }
    if (m_hWnd && !DeferInvalidation(rcArea))
        CDialog::InvalidateRect(pRect, bErase);
}

BOOL CDlgBase::DeferInvalidation(const CRect& rcArea)
{
    // Only requests from other threads are held: code on the window thread that invalidates and
    // then calls UpdateWindow expects the paint at once.
    if (rcArea.IsRectEmpty() || !::InSendMessage())
        return FALSE;
    const DWORD dwElapsed = ::GetTickCount() - m_dwLastPaint;
    if (dwElapsed >= kFrameMs && !m_bDeferTimer)
        return FALSE;
    if (!m_bDeferTimer)
    {
        // Should the timer fail, the invalidation goes out now rather than never.
        if (!::SetTimer(m_hWnd, kDeferTimerId, kFrameMs - dwElapsed, nullptr))
            return FALSE;
        m_bDeferTimer = TRUE;
    }
    if (m_rcDeferred.IsRectEmpty())
        m_rcDeferred = rcArea;
    else
        m_rcDeferred.UnionRect(m_rcDeferred, rcArea);
    return TRUE;
}

void CDlgBase::FlushDeferred()
{
    if (m_bDeferTimer && m_hWnd)
        ::KillTimer(m_hWnd, kDeferTimerId);
    m_bDeferTimer = FALSE;
    if (!m_rcDeferred.IsRectEmpty() && m_hWnd)
        CDialog::InvalidateRect(&m_rcDeferred, FALSE);
    m_rcDeferred.SetRectEmpty();
}

BOOL CDlgBase::IsPaintPending() const
{
    if (!m_hWnd)
        return FALSE;
    return (!m_rcDeferred.IsRectEmpty() || ::GetUpdateRect(m_hWnd, nullptr, FALSE)) ? TRUE : FALSE;
}

void CDlgBase::ReleasePaintBuffer()
{
    // The DC first: it puts its original bitmap back, so the picture's bitmap can go.
    m_memDCPaint.DeleteDC();
    m_bitmapPaint.DeleteObject();
    m_sizePaint = CSize(0, 0);
}

void CDlgBase::OnPaint()
{
    if (::IsIconic(m_hWnd))
    {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    if (hDC && rcClient.Width() > 0 && rcClient.Height() > 0)
    {
        // Composed off screen, then copied once: the screen changes only inside the update
        // rectangle, and only once per paint. Only what changed since the last paint is composed.
        if (HDC hMemDC = PreparePaintBuffer(hDC, rcClient))
        {
            ComposeStale(hMemDC, rcClient);
            const RECT& rcUpdate = ps.rcPaint;
            ::BitBlt(hDC, rcUpdate.left, rcUpdate.top, rcUpdate.right - rcUpdate.left, rcUpdate.bottom - rcUpdate.top,
                     hMemDC, rcUpdate.left, rcUpdate.top, SRCCOPY);
        }
    }
    m_dwLastPaint = ::GetTickCount();
    ::EndPaint(m_hWnd, &ps);
}

BOOL CDlgBase::FrameCovers(const CRect& rcUpdate) const
{
    // The frame picture holds, in its valid cache, everything drawn under it (background and body
    // areas) and copies that cache opaquely over the whole client area.
    if (m_vecBaseArea.empty())
        return FALSE;
    CControlBase* pFrame = m_vecBaseArea.front();
    if (pFrame->GetID() != kFramePictureId || !pFrame->GetVisible() || !pFrame->IsCacheValid())
        return FALSE;
    CRect rcFrame = pFrame->GetRect();
    CRect rcMeet;
    return rcMeet.IntersectRect(rcFrame, rcUpdate) && rcMeet == rcUpdate;
}

void CDlgBase::FillUncovered(HDC hDC, const CRect& rcUpdate, const CRect& rcCovered)
{
    CRect rcMeet;
    if (!rcMeet.IntersectRect(rcUpdate, rcCovered))
        rcMeet = CRect(rcUpdate.left, rcUpdate.top, rcUpdate.left, rcUpdate.top);
    const RECT parts[4] = {
        {rcUpdate.left, rcUpdate.top, rcUpdate.right, rcMeet.top},
        {rcUpdate.left, rcMeet.bottom, rcUpdate.right, rcUpdate.bottom},
        {rcUpdate.left, rcMeet.top, rcMeet.left, rcMeet.bottom},
        {rcMeet.right, rcMeet.top, rcUpdate.right, rcMeet.bottom},
    };
    ::SetDCBrushColor(hDC, m_crlBack);
    HBRUSH hBrush = static_cast<HBRUSH>(::GetStockObject(DC_BRUSH));
    for (const RECT& part : parts)
    {
        if (part.right > part.left && part.bottom > part.top)
            ::FillRect(hDC, &part, hBrush);
    }
}

void CDlgBase::DrawWindow(HDC hDC, const CRect&, const CRect& rcUpdate)
{
    if (FrameCovers(rcUpdate))
    {
        for (const std::vector<CControlBase*>* pList : {&m_vecBaseArea, &m_vecControl, &m_vecBaseControl})
        {
            for (CControlBase* pControl : *pList)
                pControl->Draw(hDC, rcUpdate);
        }
        return;
    }
    // The fill colour shows only where the background picture does not.
    CRect rcBk(1, 1, m_sizeBKImage.cx + 1, m_sizeBKImage.cy + 1);
    bool bPicture = m_bDrawImage && !m_memDCBk.IsNull();
    FillUncovered(hDC, rcUpdate, bPicture ? rcBk : CRect(0, 0, 0, 0));
    if (bPicture)
    {
        CRect rcDraw;
        if (rcDraw.IntersectRect(rcUpdate, rcBk))
            ::BitBlt(hDC, rcDraw.left, rcDraw.top, rcDraw.Width(), rcDraw.Height(), m_memDCBk, rcDraw.left,
                     rcDraw.top, SRCCOPY);
    }
    PaintControls(hDC, rcUpdate);
}

void CDlgBase::PaintControls(HDC hDC, const CRect& rcUpdate)
{
    for (const std::vector<CControlBase*>* pList : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl})
    {
        for (CControlBase* pControl : *pList)
            pControl->Draw(hDC, rcUpdate);
    }
}

int CDlgBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    if (bUpdate)
        pControl->SetUpdate(FALSE, m_crlBack);
    CRect rcAll = rcUpdate;
    if (m_bInit)
        StaleLaterOverlaps({&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}, pControl, rcUpdate, m_crlBack,
                           rcAll);
    InvalidateArea(&rcAll, TRUE);
    return 0;
}

void CDlgBase::RefreshAll()
{
    for (const std::vector<CControlBase*>* pList : {&m_vecBaseControl, &m_vecBaseArea, &m_vecControl, &m_vecArea})
    {
        for (CControlBase* pControl : *pList)
            pControl->SetUpdate(FALSE, m_crlBack);
    }
    InvalidateArea(nullptr, TRUE);
}

void CDlgBase::InitBackground()
{
    if (!DuiSystem::HasInstance())
        return;
    DuiSystem* pSystem = DuiSystem::Instance();
    auto loadDefault = [this, pSystem]() { LoadBackgroundFile(pSystem->ResolveSkin(L"SKIN_PIC_BK")); };
    auto loadValue = [this, &loadDefault](const CString& strValue) {
        if (strValue.Find(L'.') >= 0)
        {
            LoadBackgroundFile(strValue);
            return;
        }
        UINT nID = static_cast<UINT>(ParseDecimalInt(strValue));
        if (nID != 0)
            LoadBackgroundResource(nID, L"PNG");
        else
            loadDefault();
    };
    if (!m_strBkImg.IsEmpty())
    {
        loadValue(m_strBkImg.Left(5) == L"skin:" ? pSystem->ResolveSkin(m_strBkImg) : m_strBkImg);
        return;
    }
    if (m_crlBK != 0)
    {
        m_crlBack = m_crlBK;
        m_bDrawImage = FALSE;
        RefreshAll();
        return;
    }
    int nType = -1;
    UINT uID = 0;
    COLORREF clr = 0;
    CString strFile;
    if (!pSystem->GetSkinBackground(nType, uID, clr, strFile))
    {
        loadDefault();
        return;
    }
    switch (nType)
    {
    case 0:
        if (uID != 0)
            LoadBackgroundResource(uID, L"PNG");
        else
            loadDefault();
        break;
    case 1:
        m_crlBack = clr;
        m_bDrawImage = FALSE;
        RefreshAll();
        break;
    case 2:
        LoadBackgroundFile(strFile);
        break;
    default:
        break;
    }
}

BOOL CDlgBase::LoadBackgroundFile(const CString& strFile)
{
    if (strFile.IsEmpty() || !DuiSystem::HasInstance())
        return FALSE;
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (!DuiSystem::Instance()->LoadBitmapFile(strFile, bitmap, size))
        return FALSE;
    BuildBackground(bitmap, size);
    return TRUE;
}

BOOL CDlgBase::LoadBackgroundResource(UINT nIDResource, const CString& strType)
{
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (!LoadBitmapFromResource(nIDResource, strType, bitmap, size))
        return FALSE;
    BuildBackground(bitmap, size);
    return TRUE;
}

void CDlgBase::BuildBackground(CBitmap& bitmap, const SIZE& size)
{
    const int W = size.cx;
    const int H = size.cy;
    if (W < m_nWidth - 2 || H < m_nHeight - 2 || m_bResize)
    {
        m_nFadeWidth = (W < m_nWidth - 2) ? std::min(W - 2, 100) : 0;
        m_nFadeHeight = (H < m_nHeight - 2) ? std::min(H - 2, 100) : 0;
    }
    else
    {
        m_nFadeWidth = 0;
        m_nFadeHeight = 0;
    }
    if (bitmap.IsNull() || W <= 0 || H <= 0)
        return;

    m_bDrawImage = TRUE;
    m_sizeBKImage = CSize(W, H);
    m_memDCBk.DeleteDC();
    {
        CWindowDCHandle screen(nullptr);
        m_memDCBk.CreateCompatibleDC(screen);
        m_bitmapBk.CreateCompatibleBitmap(screen, W, H);
    }
    m_memDCBk.SelectObject(m_bitmapBk);

    COLORREF crAverage = m_crlBack;
    if (GetAverageColor(m_memDCBk, bitmap, size, crAverage))
        m_crlBack = crAverage;
    RECT rcAll = {0, 0, W, H};
    CBrushHandle brush(::CreateSolidBrush(m_crlBack));
    if (brush.Get())
        ::FillRect(m_memDCBk, &rcAll, brush);

    CMemoryDC srcDC(m_memDCBk.GetSafeHdc());
    if (srcDC.IsNull() || !srcDC.SelectObject(bitmap))
    {
        RefreshAll();
        return;
    }
    const int fw = m_nFadeWidth;
    const int fh = m_nFadeHeight;
    if (fw > 0 && fh > 0)
    {
        int f = std::min(fw, fh);
        ::BitBlt(m_memDCBk, 0, 0, W - f, H - f, srcDC, 0, 0, SRCCOPY);
        RECT rcCorner = {W - f, H - f, W, H};
        AlphaBlendCornerFade(m_memDCBk, srcDC, rcCorner, f);
        RECT rcRight = {W - f, 0, W, H - f};
        AlphaBlendGradientColumns(m_memDCBk, srcDC, rcRight, POINT{W - f, 0}, 0, 100);
        RECT rcBottom = {0, H - f, W - f, H};
        AlphaBlendGradient(m_memDCBk, srcDC, rcBottom, POINT{0, H - f}, 0, 100);
    }
    else if (fw > 0)
    {
        ::BitBlt(m_memDCBk, 0, 0, W - fw, H, srcDC, 0, 0, SRCCOPY);
        RECT rcRight = {W - fw, 0, W, H};
        AlphaBlendGradientColumns(m_memDCBk, srcDC, rcRight, POINT{W - fw, 0}, 0, 100);
    }
    else if (fh > 0)
    {
        ::BitBlt(m_memDCBk, 0, 0, W, H - fh, srcDC, 0, 0, SRCCOPY);
        RECT rcBottom = {0, H - fh, W, H};
        AlphaBlendGradient(m_memDCBk, srcDC, rcBottom, POINT{0, H - fh}, 0, 100);
    }
    else
    {
        ::BitBlt(m_memDCBk, 0, 0, W, H, srcDC, 0, 0, SRCCOPY);
    }
    srcDC.DeleteDC();
    RefreshAll();
}

void CDlgBase::OnNcCalcSize(WPARAM wParam, LPARAM lParam)
{
    // No non-client area: the client rectangle is the whole window.
    if (wParam)
    {
        auto* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        RECT rcProposed = pParams->rgrc[0];
        DefWindowProc(WM_NCCALCSIZE, wParam, lParam);
        if (pParams->lppos)
            rcProposed = RECT{pParams->lppos->x, pParams->lppos->y, pParams->lppos->x + pParams->lppos->cx,
                              pParams->lppos->y + pParams->lppos->cy};
        pParams->rgrc[0] = rcProposed;
    }
    else
    {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        RECT rcProposed = *pRect;
        DefWindowProc(WM_NCCALCSIZE, wParam, lParam);
        *pRect = rcProposed;
    }
}

LRESULT CDlgBase::OnNcHitTest(LPARAM lParam)
{
    if (!m_bResize)
        return HTCLIENT;
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rc;
    GetWindowRect(&rc);
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    const int bw = m_nResizeBorderWidth;
    const int bh = m_nResizeBorderHeight;
    const int x = pt.x;
    const int y = pt.y;
    if (x < bw && y < bh)
        return HTTOPLEFT;
    if (x <= bw && y >= H - bh)
        return HTBOTTOMLEFT;
    if (x > W - bw && y < bh)
        return HTTOPRIGHT;
    if (x >= W - bw && y >= H - bh)
        return HTBOTTOMRIGHT;
    if (x < bw)
        return HTLEFT;
    if (x >= W - bw)
        return HTRIGHT;
    if (y < bh)
        return HTTOP;
    if (y > H - bh)
        return HTBOTTOM;
    return HTCLIENT;
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    pInfo->ptMinTrackSize.x = m_nWidth;
    pInfo->ptMinTrackSize.y = m_nHeight;
    RECT rcWork = WorkArea();
    pInfo->ptMaxPosition.x = rcWork.left;
    pInfo->ptMaxPosition.y = rcWork.top;
    pInfo->ptMaxSize.x = rcWork.right - rcWork.left;
    pInfo->ptMaxSize.y = rcWork.bottom - rcWork.top;
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* pPos)
{
    if (pPos->flags & SWP_NOSIZE)
        return;
    if (pPos->cx < m_nWidth)
        pPos->cx = m_nWidth;
    if (pPos->cy < m_nHeight)
        pPos->cy = m_nHeight;
}

void CDlgBase::OnNcActivate(BOOL bActive)
{
    m_bActive = bActive;
    if (!bActive)
    {
        m_bTracking = FALSE;
        m_bIsSetCapture = FALSE;
        m_bIsLButtonDblClk = FALSE;
        CControlBase* pHover = m_pHoverControl;
        if (m_bIsLButtonDown)
        {
            m_bIsLButtonDown = FALSE;
            if (pHover)
                pHover->DispatchLButtonUp(0, CPoint(-1, -1));
        }
        else if (pHover)
        {
            pHover->DispatchMouseMove(0, CPoint(-1, -1));
        }
        m_pHoverControl = nullptr;
    }
    InvalidateArea(nullptr, TRUE);
}

void CDlgBase::SetWindowRegion(const int* pCutWidths, int nRows)
{
    if (!m_hWnd)
        return;
    RECT rc;
    GetWindowRect(&rc);
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    CRgn rgn;
    if (!rgn.CreateRectRgn(0, 0, W, H))
        return;
    for (int i = 0; pCutWidths && i < nRows; ++i)
    {
        int c = pCutWidths[i];
        rgn.CombineRect(0, i, c, i + 1, RGN_XOR);
        rgn.CombineRect(W - c, i, W, i + 1, RGN_XOR);
        rgn.CombineRect(0, H - i - 1, c, H - i, RGN_XOR);
        rgn.CombineRect(W - c, H - i - 1, W, H - i, RGN_XOR);
    }
    // Once the system has the region it is the system's: the holder deletes it only when it was
    // not taken.
    if (::SetWindowRgn(m_hWnd, rgn, TRUE))
        rgn.Detach();
}

void CDlgBase::ApplyLayeredAttributes()
{
    if (m_nTranslucent != 255)
    {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nTranslucent), LWA_ALPHA);
    }
    else if (m_crlTransparent != 0xFFFFFF)
    {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, m_crlTransparent, 255, LWA_COLORKEY);
    }
}

void CDlgBase::OnSize(UINT nType)
{
    if (nType != SIZE_MINIMIZED)
    {
        SetWindowRegion(nullptr, 0);
        const int nBorder = (nType == SIZE_MAXIMIZED) ? 0 : 3;
        m_nResizeBorderWidth = nBorder;
        m_nResizeBorderHeight = nBorder;
        ApplyLayeredAttributes();
        if (m_nFrameWLT == 0)
        {
            if (CControlBase* pFrame = FindByIdIn(m_vecBaseArea, kFramePictureId, false))
                pFrame->SetVisible(nType != SIZE_MAXIMIZED);
        }
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    SetRect(rcClient);
    OnClientResized(rcClient);
    if (m_bResize && nType != SIZE_MINIMIZED)
    {
        for (const std::vector<CControlBase*>* pList : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl})
        {
            for (CControlBase* pControl : *pList)
            {
                pControl->ReapplyPos();
                RefreshHover();
            }
        }
    }
    InvalidateArea(nullptr, TRUE);
}

void CDlgBase::OnClientResized(const CRect&) {}

void CDlgBase::ApplyWindowPos(const WINDOWPOS& pos)
{
    ::SetWindowPos(m_hWnd, nullptr, pos.x, pos.y, pos.cx, pos.cy, 0x433);
    ::SendMessageW(m_hWnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos.cx, pos.cy));
}

// ================================================================================================
// Input
// ================================================================================================

UINT CDlgBase::KeyModifier()
{
    UINT nModifier = 0;
    if (::GetKeyState(VK_MENU) & 0x8000)
        nModifier = DUI_MOD_ALT;
    else if (::GetKeyState(VK_SHIFT) & 0x8000)
        nModifier = DUI_MOD_SHIFT;
    if (::GetKeyState(VK_CONTROL) & 0x8000)
        nModifier |= DUI_MOD_CTRL;
    return nModifier;
}

BOOL CDlgBase::InDragStrip(CPoint point) const
{
    return ::PtInRect(&kDragStrip, point);
}

void CDlgBase::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_nDragFlag && m_bIsLButtonDown && !m_bDragEnded && InDragStrip(point))
    {
        POINT ptCursor;
        ::GetCursorPos(&ptCursor);
        ::SetWindowPos(m_hWnd, nullptr, m_rcDragStart.left + ptCursor.x - m_ptDragStart.x,
                       m_rcDragStart.top + ptCursor.y - m_ptDragStart.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!m_bTracking)
    {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE | TME_HOVER;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 1;
        m_bTracking = ::TrackMouseEvent(&tme);
        if (m_bTracking && m_uTimerAutoClose)
            StopAutoCloseDelay();
    }
    CControlBase* pHover = m_pHoverControl;
    if (pHover)
    {
        if ((pHover->PtInControl(point) && pHover->CanRespond(nFlags, point)) || m_bIsLButtonDown)
        {
            if (m_bTracking)
            {
                pHover->DispatchMouseMove(nFlags, point);
                return;
            }
            if (m_bIsLButtonDown)
                return;
        }
    }
    else if (m_bIsLButtonDown)
    {
        return;
    }
    if (m_bTracking)
    {
        CControlBase* pFound = nullptr;
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
        {
            pControl->DispatchMouseMove(nFlags, point);
            if (pControl->GetResponse() && pControl->PtInControl(point))
                pFound = pControl;
        }
        bool bBaseTaken = pFound != nullptr;
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
        {
            pControl->DispatchMouseMove(nFlags, point);
            if (!bBaseTaken && pControl->GetResponse() && pControl->PtInControl(point))
                pFound = pControl;
        }
        if (pFound)
        {
            m_pHoverControl = pFound;
            return;
        }
    }
    m_pHoverControl = nullptr;
}

void CDlgBase::OnMouseLeave()
{
    m_bTracking = FALSE;
    if (!m_bIsLButtonDown)
    {
        if (CControlBase* pHover = m_pHoverControl)
            pHover->DispatchMouseMove(0, CPoint(-1, -1));
        m_pHoverControl = nullptr;
    }
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime != 0 && m_uTimerAutoClose == 0)
        StartAutoCloseDelay();
}

CControlBase* CDlgBase::ControlAt(CPoint point) const
{
    // As the mouse move chooses: a base control wins over the body, and the last one found wins.
    CControlBase* pFound = nullptr;
    for (CControlBase* pControl : m_vecBaseControl)
    {
        if (pControl->GetResponse() && pControl->PtInControl(point))
            pFound = pControl;
    }
    if (pFound)
        return pFound;
    for (CControlBase* pControl : m_vecControl)
    {
        if (pControl->GetResponse() && pControl->PtInControl(point))
            pFound = pControl;
    }
    return pFound;
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_nDragFlag && InDragStrip(point))
    {
        ::SetCapture(m_hWnd);
        POINT ptCursor;
        ::GetCursorPos(&ptCursor);
        m_ptDragStart = CPoint(ptCursor);
        GetWindowRect(&m_rcDragStart);
        m_bIsLButtonDown = TRUE;
        m_bDragEnded = FALSE;
    }
    // The pointer can come back into the window straight onto a control, with no move over it
    // first: the press takes the control a move would have found, so that control gets the release
    // and no caption drag (which would swallow the release) starts under it.
    if (!m_pHoverControl)
        m_pHoverControl = ControlAt(point);
    m_bIsLButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pHoverControl)
    {
        CControlBase* pOld = m_pFocusControl;
        m_pFocusControl = nullptr;
        pOld->ChangeFocus(FALSE);
    }
    CControlBase* pHover = m_pHoverControl;
    if (!pHover)
    {
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
        {
            pControl->DispatchLButtonDown(nFlags, point);
            if (pControl->GetResponse() && pControl->PtInControl(point))
                m_pHoverControl = pControl;
        }
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
            pControl->DispatchLButtonDown(nFlags, point);
    }
    else if (pHover->GetVisible() && pHover->GetResponse() && pHover->PtInControl(point) &&
             pHover->CanRespond(nFlags, point))
    {
        m_bIsLButtonDown = TRUE;
        m_pFocusControl = pHover;
        BOOL bTaken = pHover->DispatchLButtonDown(nFlags, point);
        if (!m_hWnd)
            return;
        CControlBase* pAfter = m_pHoverControl;
        if (!m_bIsSetCapture && (!pAfter || pAfter->CanRespond(nFlags, point)))
        {
            ::SetCapture(m_hWnd);
            m_bIsSetCapture = TRUE;
            return;
        }
        if (bTaken)
        {
            DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
            return;
        }
    }
    if (!m_hWnd)
        return;
    // A press on empty space moves the window with the system's caption drag.
    POINT ptScreen = point;
    ::ClientToScreen(m_hWnd, &ptScreen);
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
    DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CDlgBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nDragFlag && InDragStrip(point))
    {
        ::ReleaseCapture();
        m_bIsLButtonDown = FALSE;
        m_bDragEnded = TRUE;
    }
    if (m_bIsSetCapture)
    {
        ::ReleaseCapture();
        m_bIsSetCapture = FALSE;
    }
    m_bIsLButtonDown = FALSE;
    if (CControlBase* pHover = m_pHoverControl)
    {
        if (pHover->GetVisible() && pHover->GetResponse())
        {
            pHover->DispatchLButtonUp(nFlags, point);
            if (m_pHoverControl == pHover && !pHover->GetRect().PtInRect(point))
                m_pHoverControl = nullptr;
        }
        else
        {
            m_pHoverControl = nullptr;
        }
    }
    m_bIsLButtonDblClk = FALSE;
    if (m_hWnd)
        DefWindowProc(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

CControlBase* CDlgBase::FindCaption() const
{
    if (CControlBase* pCaption = FindByNameIn(m_vecBaseControl, L"win.caption", false))
        return pCaption;
    return FindBaseControlById(kCaptionId);
}

void CDlgBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    m_bIsLButtonDblClk = TRUE;
    if (CControlBase* pHover = m_pHoverControl)
    {
        if (!pHover->GetVisible() || !pHover->GetResponse())
            m_pHoverControl = nullptr;
        else
        {
            pHover->DispatchLButtonDblClk(nFlags, point);
            if (m_pHoverControl == pHover && !pHover->GetRect().PtInRect(point))
                m_pHoverControl = nullptr;
        }
    }
    if (!m_hWnd)
        return;
    if (CControlBase* pCaption = FindCaption())
    {
        if (pCaption->GetRect().PtInRect(point))
        {
            POINT ptScreen = point;
            ::ClientToScreen(m_hWnd, &ptScreen);
            PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
        }
    }
    DefWindowProc(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
}

BOOL CDlgBase::OnMouseWheel(UINT, short zDelta, CPoint pt)
{
    return DispatchWheel({&m_vecBaseControl, &m_vecControl}, m_hWnd, zDelta, pt);
}

BOOL CDlgBase::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
    {
        UINT nKey = static_cast<UINT>(pMsg->wParam);
        UINT nModifier = KeyModifier();
        if (nKey == VK_TAB && (nModifier == 0 || nModifier == DUI_MOD_SHIFT))
        {
            CControlBase* pNext = nModifier == 0 ? FindNextTabStop() : FindPrevTabStop();
            if (pNext != m_pFocusControl)
            {
                SetFocusControl(pNext);
                return TRUE;
            }
        }
        UINT nRepeat = LOWORD(pMsg->lParam);
        if (m_pHoverControl && m_pHoverControl->DispatchKeyDown(nKey, nRepeat, nModifier))
            return TRUE;
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
        {
            if (pControl->DispatchKeyDown(nKey, nRepeat, nModifier))
                return TRUE;
        }
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
        {
            if (pControl->DispatchKeyDown(nKey, nRepeat, nModifier))
                return TRUE;
        }
        // Never the platform's default buttons.
        if (nKey == VK_ESCAPE || nKey == VK_RETURN)
            return TRUE;
    }
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
        m_wndToolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgBase::OnDropFiles(HDROP hDropInfo)
{
    CString strFile;
    UINT nCount = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i)
    {
        UINT nLength = ::DragQueryFileW(hDropInfo, i, nullptr, 0);
        std::vector<wchar_t> path(nLength + 1, L'\0');
        ::DragQueryFileW(hDropInfo, i, path.data(), nLength + 1);
        CString strPath(path.data());
        DWORD dwAttr = ::GetFileAttributesW(strPath);
        if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (HasPictureExtension(strPath))
        {
            strFile = strPath;
            break;
        }
    }
    ::DragFinish(hDropInfo);
    if (!strFile.IsEmpty())
        ApplyUserBackground(strFile);
}

BOOL CDlgBase::ApplyUserBackground(const CString& strFile)
{
    if (!LoadBackgroundFile(strFile))
        return FALSE;
    if (DuiSystem::HasInstance())
    {
        DuiSystem::Instance()->SetSkinBackground(2, 0, 0, strFile);
        DuiSystem::Instance()->ReloadDialogBackgrounds();
    }
    return TRUE;
}

BOOL CDlgBase::ChooseBackgroundFile(CString& strPath)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSkinFileFilter, m_hWnd, MAX_PATH);
    dlg.SetTitle(L"Open");
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strPath = dlg.GetPathName();
    return TRUE;
}

LRESULT CDlgBase::OnSkinChoice(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kSkinChooseColorOrImage)
    {
        const auto* pChoice = reinterpret_cast<const SkinChoice*>(lParam);
        if (!pChoice || !DuiSystem::HasInstance())
            return 0;
        DuiSystem* pSystem = DuiSystem::Instance();
        if (pChoice->nKind == 1)
        {
            UINT32 rgb = pChoice->crColor & 0x00FFFFFF;
            m_crlBack = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            m_bDrawImage = FALSE;
            RefreshAll();
            pSystem->SetSkinBackground(1, 0, m_crlBack, CString());
            pSystem->ReloadDialogBackgrounds();
        }
        else if (pChoice->nKind == 0)
        {
            CString strName;
            strName.Format(L"SKIN_PIC_%d", pChoice->nIndex);
            CString strFile = pSystem->ResolveSkin(strName);
            LoadBackgroundFile(strFile);
            pSystem->SetSkinBackground(2, 0, 0, strFile);
            pSystem->ReloadDialogBackgrounds();
        }
    }
    else if (wParam == kSkinChooseFile)
    {
        CString strPath;
        if (ChooseBackgroundFile(strPath) && HasPictureExtension(strPath))
            ApplyUserBackground(strPath);
    }
    return 0;
}

LRESULT CDlgBase::OnRunTask(WPARAM wParam, LPARAM lParam)
{
    auto* pTask = reinterpret_cast<ZerIvurid::IBaseTask*>(wParam);
    auto* pQueue = reinterpret_cast<CTaskQueue*>(lParam);
    if (!pTask || !pQueue)
        return 0;
    BOOL bResult = pTask->Run(pQueue);
    pTask->OnFinished(pQueue, bResult ? ZerIvurid::IBaseTask::kFinishedOk : ZerIvurid::IBaseTask::kFinishedFailed);
    return bResult;
}

void CDlgBase::SetTrayMenu(const CString& strMenu, int nDbClickMsg)
{
    m_strTrayMenuXml = strMenu;
    m_nTrayDbClickMsg = nDbClickMsg;
}

LRESULT CDlgBase::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (!DuiSystem::HasInstance())
        return 0;
    DuiSystem* pSystem = DuiSystem::Instance();
    switch (static_cast<UINT>(lParam))
    {
    case WM_LBUTTONDOWN:
        pSystem->QueueActionTask(800, MSG_BUTTON_UP, 0, 0, L"tray.icon", CString(), this);
        break;
    case WM_LBUTTONDBLCLK:
        if (pSystem->GetConfigValue(L"trayDbClickMsg") == L"1")
        {
            pSystem->QueueActionTask(800, MSG_BUTTON_DOWN, 0, 0, L"tray.icon", CString(), this);
        }
        else
        {
            ::SetForegroundWindow(m_hWnd);
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            ::ShowWindow(m_hWnd, SW_SHOW);
            ::UpdateWindow(m_hWnd);
            ::BringWindowToTop(m_hWnd);
        }
        break;
    case WM_RBUTTONUP:
        CDuiMenu::OpenTrayMenu(this, m_strTrayMenuXml, m_pTrayHandler);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CDlgBase::OnEndDialog(WPARAM wParam)
{
    KillAllTimers();
    m_uTimerAnimation = 0;
    m_uTimerAutoClose = 0;
    if (wParam == IDOK)
        OnOK();
    else if (wParam == IDCANCEL)
        OnCancel();
    else
        EndDialog(static_cast<int>(wParam));
    return 0;
}

LRESULT CDlgBase::OnWorkerRequest(WPARAM wParam, LPARAM lParam)
{
    // The block belongs to the sender (on its stack, or allocated for the posted request): it is
    // read here, never copied or freed. The result tells the sender whether a page got it: a record
    // handed over with the request is the page's then, and still the sender's when it was dropped.
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    if (!pBlock || !pBlock->target)
        return 0;
    auto* pTarget = static_cast<CDuiObject*>(pBlock->target);
    pTarget->OnMessage(pTarget->GetID(), MSG_WORKER_EVENT, wParam, lParam);
    return 1;
}

LRESULT CDlgBase::OnInterprocessMessage(WPARAM wParam, LPARAM)
{
    if (!DuiSystem::HasInstance())
        return 0;
    DuiSystem* pSystem = DuiSystem::Instance();
    if (pSystem->GetDialogAt(0) != this || wParam != static_cast<WPARAM>(static_cast<UINT>(pSystem->GetAppId())))
        return 0;

    InterprocessMessageRecord record;
    {
        CKernelHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                   MT_INTERPROCESS_MAPPING_SIZE, MT_INTERPROCESS_MAPPING_NAME));
        if (!mapping.IsValid())
            return 0;
        // Exactly the record: a smaller section that someone else created under this name fails
        // here instead of being read past its end.
        CMappedView view(mapping.Get(), FILE_MAP_READ, sizeof(record));
        if (!view.IsValid())
            return 0;
        MEMORY_BASIC_INFORMATION mbi = {};
        if (::VirtualQuery(view.Get(), &mbi, sizeof(mbi)) == 0 || mbi.RegionSize < sizeof(record))
            return 0;
        std::memcpy(&record, view.Get(), sizeof(record));
    }
    // Every field ends inside the copy, whatever the writer put there.
    record.szAppName[127] = L'\0';
    record.szControlName[63] = L'\0';
    record.szInfo[10239] = L'\0';
    if (record.uID != MT_INTERPROCESS_UID || record.szControlName[0] != L'\0')
        return 0;
    if (CString(record.szAppName) != pSystem->GetConfigValue(L"appMutex"))
        return 0;
    pSystem->CallAllHandlers(record.uID, CString(record.szControlName), record.uMsg, record.wParam,
                             reinterpret_cast<LPARAM>(&record));
    return 1;
}

// ================================================================================================
// Timers and the auto-close delay
// ================================================================================================

void CDlgBase::OnTimer(UINT uTimerID)
{
    // On the timer service's thread: only hand the report over, never touch the window or controls,
    // and never send (an owner tearing down waits for this report to end).
    if (uTimerID != 0 && uTimerID == m_uTimerAutoClose)
    {
        if (::InterlockedCompareExchange(&m_nAutoClosePending, 1, 0) == 0)
        {
            if (!m_hWnd || !::PostMessageW(m_hWnd, WM_DUI_AUTOCLOSE, uTimerID, 0))
                ::InterlockedExchange(&m_nAutoClosePending, 0);
        }
        return;
    }
    HandOffReport(m_hWnd, uTimerID);
}

void CDlgBase::OnTimer(UINT uTimerID, const CString&)
{
    // On the timer service's thread, like the unnamed report: only the window thread runs the hook.
    // A window thread that falls behind gets a bounded number of these, not a queue full of ticks.
    if (::InterlockedIncrement(&m_nNamedTimerPending) > kMaxNamedTimerPending ||
        !m_hWnd || !::PostMessageW(m_hWnd, WM_DUI_NAMED_TIMER, uTimerID, 0))
        ::InterlockedDecrement(&m_nNamedTimerPending);
}

void CDlgBase::OnNamedTimerReport(UINT uTimerID)
{
    ::InterlockedDecrement(&m_nNamedTimerPending);
    if (uTimerID != 0 && HasTimer(uTimerID) && DuiSystem::HasInstance())
        DuiSystem::Instance()->OnTimer(uTimerID, GetTimerName(uTimerID));
}

void CDlgBase::OnTimerReport(UINT uTimerID)
{
    if (!TakeHandedOffReport(uTimerID))
        return;
    if (uTimerID == m_uTimerAnimation)
    {
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
            pControl->TickAll();
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
            pControl->TickAll();
    }
}

void CDlgBase::OnAutoCloseReport(UINT uTimerID)
{
    ::InterlockedExchange(&m_nAutoClosePending, 0);
    if (uTimerID == 0 || uTimerID != m_uTimerAutoClose || !HasTimer(uTimerID))
        return;
    StopAutoCloseDelay();
    if (m_bAutoHide)
        ShowWindow(SW_HIDE);
    else
        PostMessage(WM_DUI_END_DIALOG, IDCANCEL, 0);
}

void CDlgBase::StartAutoCloseDelay()
{
    m_uTimerAutoClose = CTimer::SetTimer(m_uAutoCloseDelayTime);
}

void CDlgBase::StopAutoCloseDelay()
{
    UINT uTimer = m_uTimerAutoClose;
    m_uTimerAutoClose = 0;
    if (uTimer)
        KillTimer(uTimer);
}

void CDlgBase::SetAutoClose(UINT uDelayTime, BOOL bHide)
{
    StopAutoCloseDelay();
    m_uAutoCloseDelayTime = uDelayTime;
    m_bAutoClose = FALSE;
    m_bAutoHide = FALSE;
    if (uDelayTime == 0)
        return;
    if (bHide)
        m_bAutoHide = TRUE;
    else
        m_bAutoClose = TRUE;
    // With the mouse inside, the delay starts when it leaves.
    if (!m_bTracking)
        StartAutoCloseDelay();
}

// ================================================================================================
// Window operations
// ================================================================================================

void CDlgBase::RequestClose()
{
    CControlBase* pClose = FindBaseControl(L"button.close");
    if (!pClose)
        return;
    if (pClose->GetAction() == L"hide-window")
        ShowWindow(SW_HIDE);
    else
        PostMessage(WM_DUI_END_DIALOG, IDCANCEL, 0);
}

void CDlgBase::MinimizeWindow()
{
    ShowWindow(SW_MINIMIZE);
    if (m_hWnd)
        ::ShowOwnedPopups(m_hWnd, TRUE);
}

int CDlgBase::ToggleMaximize()
{
    if (m_hWnd && ::IsZoomed(m_hWnd))
    {
        ShowWindow(SW_RESTORE);
        return 0;
    }
    ShowWindow(SW_MAXIMIZE);
    return 1;
}

LRESULT CDlgBase::OnMinButton(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == MSG_BUTTON_UP)
        MinimizeWindow();
    return 0;
}

LRESULT CDlgBase::OnMaxButton(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == MSG_BUTTON_UP)
        ToggleMaximize();
    return 0;
}

LRESULT CDlgBase::OnSkinButton(UINT uMsg, WPARAM, LPARAM)
{
    if (uMsg == MSG_BUTTON_UP)
        OpenSkinPicker();
    return 0;
}

void CDlgBase::OpenSkinPicker()
{
    CControlBase* pButton = FindBaseControl(L"button.skin");
    if (!pButton || !m_hWnd || !DuiSystem::HasInstance())
        return;
    CRect rc = pButton->GetRect();
    rc.OffsetRect(-95, rc.Height());
    POINT pt = {rc.left, rc.top};
    ::ClientToScreen(m_hWnd, &pt);
    rc.OffsetRect(pt.x - rc.left, pt.y - rc.top);
    auto* pSkin = new CDlgSkin();
    pSkin->LoadXmlFile(DuiSystem::Instance()->GetXmlFile(L"dlg_skin"));
    if (!pSkin->Create(m_hWnd, rc, WM_DUI_SKIN))
    {
        delete pSkin;
        return;
    }
    pSkin->ShowWindow(SW_SHOW);
}

void CDlgBase::OpenPopup(CDuiDialogHost* pPopup, const CRect& rc, UINT uMessageID, BOOL bShow)
{
    ClosePopup();
    if (!pPopup || !m_hWnd)
        return;
    CRect rcScreen = rc;
    POINT pt = {rc.left, rc.top};
    ::ClientToScreen(m_hWnd, &pt);
    rcScreen.OffsetRect(pt.x - rc.left, pt.y - rc.top);
    // The popup tells its opener when it goes (and routes its controls' messages on through it).
    if (auto* pDlgPopup = dynamic_cast<CDlgPopup*>(pPopup))
    {
        if (!pDlgPopup->GetOwnerControl())
            pDlgPopup->SetOwnerControl(this);
    }
    m_pPopup = pPopup;
    if (!pPopup->CreatePopupWindow(m_hWnd, rcScreen, uMessageID))
    {
        m_pPopup = nullptr;
        return;
    }
    m_hPopupWnd = pPopup->GetDialogHwnd();
    if (bShow && m_hPopupWnd)
        ::ShowWindow(m_hPopupWnd, SW_SHOW);
}

void CDlgBase::ClosePopup()
{
    if (!m_pPopup)
        return;
    if (m_pFocusControl && m_pFocusControl != m_pHoverControl)
    {
        CControlBase* pOld = m_pFocusControl;
        m_pFocusControl = nullptr;
        pOld->ChangeFocus(FALSE);
    }
    HWND hPopup = m_hPopupWnd;
    m_pPopup = nullptr;
    m_hPopupWnd = nullptr;
    if (hPopup && ::IsWindow(hPopup))
        ::SendMessageW(hPopup, WM_CLOSE, 0, 0);
}

void CDlgBase::ForgetPopup(CDuiDialogHost* pPopup)
{
    if (pPopup && m_pPopup == pPopup)
    {
        m_pPopup = nullptr;
        m_hPopupWnd = nullptr;
    }
}

void CDlgBase::PostCancelMessage()
{
    PostMessage(WM_DUI_END_DIALOG, IDCANCEL, 0);
}

// ================================================================================================
// Message map
// ================================================================================================

LRESULT CDlgBase::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == DuiSystem::GetInterprocessMessageId())
        return OnInterprocessMessage(wParam, lParam);
    switch (uMsg)
    {
    case WM_CREATE:
        ApplyWindowStyleRule();
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCPAINT:
        return 0;
    case WM_NCCALCSIZE:
        OnNcCalcSize(wParam, lParam);
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(lParam);
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_NCACTIVATE:
        OnNcActivate(static_cast<BOOL>(wParam));
        return TRUE;
    case WM_SIZE:
    {
        LRESULT lResult = DefWindowProc(uMsg, wParam, lParam);
        OnSize(static_cast<UINT>(wParam));
        return lResult;
    }
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon.Get());
    case WM_CLOSE:
        RequestClose();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    case WM_MOUSEWHEEL:
        if (OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
                         CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))))
            return 0;
        break;
    case WM_MOUSEHOVER:
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_DESTROY:
    {
        LRESULT lResult = DefWindowProc(uMsg, wParam, lParam);
        KillAllTimers();
        m_uTimerAnimation = 0;
        m_uTimerAutoClose = 0;
        m_wndToolTip.DestroyWindow();
        ReleasePaintBuffer();
        ::KillTimer(m_hWnd, kDeferTimerId);
        m_bDeferTimer = FALSE;
        m_rcDeferred.SetRectEmpty();
        if (m_pPopup)
            ClosePopup();
        return lResult;
    }
    case WM_TIMER:
        if (wParam == kDeferTimerId)
        {
            FlushDeferred();
            return 0;
        }
        break;
    case WM_DUI_TIMER_REPORT:
        OnTimerReport(static_cast<UINT>(wParam));
        return 0;
    case WM_DUI_AUTOCLOSE:
        OnAutoCloseReport(static_cast<UINT>(wParam));
        return 0;
    case WM_DUI_NAMED_TIMER:
        OnNamedTimerReport(static_cast<UINT>(wParam));
        return 0;
    case WM_DUI_SKIN:
        return OnSkinChoice(wParam, lParam);
    case WM_DUI_RUN_TASK:
        return OnRunTask(wParam, lParam);
    case WM_DUI_TRAY:
        return OnTrayNotify(wParam, lParam);
    case WM_DUI_END_DIALOG:
        return OnEndDialog(wParam);
    case WM_DUI_WORKER:
        return OnWorkerRequest(wParam, lParam);
    default:
        break;
    }
    return CDialog::WindowProc(uMsg, wParam, lParam);
}
