/*
 * Runs a borderless popup window whose controls are loaded from XML and whose picture is pushed
 * whole to the screen through UpdateLayeredWindow. Every popup object is kept in a process-wide
 * list from construction to destruction, so an owner that goes away can find and close the popups
 * that point at it. Create only makes the window. Its WM_CREATE handler sizes the window to a
 * plain background image, sets m_bInit and starts the animation timer, and DrawWindow does nothing
 * until then. Mouse and key messages are routed to the hover control and then to m_vecControl,
 * while m_vecArea controls are only drawn. Timer ticks arrive on another thread and are handed to
 * the window thread, which ticks the controls.
 */
#include "framework/DlgPopup.h"

#include <gdiplus.h>

#include <algorithm>
#include <cwchar>

#include "pugixml.hpp"

#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiHandler.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "platform/Bitmap.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "platform/MemoryDC.h"

namespace {

// Registered with CS_DBLCLKS, so the window receives WM_LBUTTONDBLCLK as well as single clicks.
const wchar_t kPopupClass[] = L"DuiPopupWnd";

CPoint PointFrom(LPARAM lParam)
{
    // The casts to short keep coordinates left of or above the client origin negative: a LOWORD of
    // 0xFFFF becomes -1, not 65535.
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

// Every popup object alive, in construction order. Popups belong to their window thread; the lock
// only keeps the list whole should two window threads ever open popups.
struct LivePopups
{
    // Guards popups. Each constructor and destructor takes it, as do FindOwnedBy and GetLiveCount.
    CriticalSection lock;
    // Plain pointers only. An entry is added in the constructor and removed at the start of the
    // destructor.
    std::vector<CDlgPopup*> popups;
};

LivePopups& Live()
{
    // A function-local static is built on first use, so the list exists before the first popup
    // registers.
    static LivePopups live;
    return live;
}

}  // namespace

CDlgPopup::CDlgPopup()
{
    CriticalSectionLock lock(Live().lock);
    // Registered before any window exists, so FindOwnedBy also finds popups that were never
    // created.
    Live().popups.push_back(this);
}

CDlgPopup::~CDlgPopup()
{
    {
        CriticalSectionLock lock(Live().lock);
        std::vector<CDlgPopup*>& vec = Live().popups;
        // Erase-remove drops every entry equal to this, not just the first.
        vec.erase(std::remove(vec.begin(), vec.end(), this), vec.end());
    }
    // Timers are stopped while the object is still whole, before its window and controls go.
    KillAllTimers();
    // The opener keeps a plain pointer: a dialog is told here; a control notices that the
    // window it remembered is gone.
    if (auto* pDialog = dynamic_cast<CDlgBase*>(m_pOwner))
        pDialog->ForgetPopup(this);
    if (m_hWnd && ::IsWindow(m_hWnd))
    {
        // The handle is detached from this object before it is destroyed, so the destroy messages
        // are not routed back into a half-torn-down popup.
        HWND hWnd = UnsubclassWindow();
        ::DestroyWindow(hWnd);
    }
    // Hover and focus are cleared before the controls they may point to are deleted.
    m_pHoverControl = nullptr;
    m_pFocusControl = nullptr;
    for (std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea})
    {
        // The list is swapped out first, so the member lists are already empty while each
        // control's destructor runs.
        std::vector<CControlBase*> vec;
        vec.swap(*pList);
        for (CControlBase* pControl : vec)
            delete pControl;
    }
    m_pImage.reset();
}

void CDlgPopup::DetachOwner(const CDuiObject* pOwner)
{
    // A null owner matches nothing, so it returns at once.
    if (!pOwner)
        return;
    // FindOwnedBy returns a copy, so closing runs outside the lock.
    for (CDlgPopup* pPopup : FindOwnedBy(pOwner))
    {
        // Cleared before closing, so NotifyOwner and the destructor no longer reach the departing
        // owner.
        pPopup->m_pOwner = nullptr;
        // The base close: a subclass's Close would walk up from the owner that is going.
        pPopup->CDlgPopup::Close();
    }
}

std::vector<CDlgPopup*> CDlgPopup::FindOwnedBy(const CDuiObject* pOwner)
{
    std::vector<CDlgPopup*> vecOwned;
    CriticalSectionLock lock(Live().lock);
    for (CDlgPopup* pPopup : Live().popups)
    {
        // A null pOwner matches nothing, even though popups with no owner are in the list.
        if (pOwner && pPopup->m_pOwner == pOwner)
            vecOwned.push_back(pPopup);
    }
    return vecOwned;
}

int CDlgPopup::GetLiveCount()
{
    CriticalSectionLock lock(Live().lock);
    // Only a snapshot: other threads may add or remove popups right after.
    return static_cast<int>(Live().popups.size());
}

LPCWSTR CDlgPopup::GetPopupClassName()
{
    // If registration yields no name, Create fails.
    return CWnd::RegisterWndClass(kPopupClass, CS_DBLCLKS, ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr);
}

BOOL CDlgPopup::IsClass(LPCWSTR lpszName) const
{
    // Only the exact, case-sensitive name "popup" matches.
    return (lpszName && std::wcscmp(lpszName, L"popup") == 0) ? TRUE : FALSE;
}

// ================================================================================================
// Creation and loading
// ================================================================================================

BOOL CDlgPopup::Create(HWND hParent, const CRect& rc, UINT uMessageID)
{
    LPCWSTR lpszClass = GetPopupClassName();
    // A second Create on a popup that already has a window returns FALSE.
    if (!lpszClass || m_hWnd)
        return FALSE;
    m_uMessageID = uMessageID;
    m_point = CPoint(rc.left, rc.top);
    CRect rcWnd = rc;
    // A size from XML wins only when both parts are non-zero. Example: rc (10,20,110,70) with
    // width 200 and height 0 uses rc and stores 100 by 50.
    if (m_nWidth != 0 && m_nHeight != 0)
        rcWnd = CRect(rc.left, rc.top, rc.left + m_nWidth, rc.top + m_nHeight);
    else
    {
        m_nWidth = rc.Width();
        m_nHeight = rc.Height();
    }
    DWORD dwExStyle = WS_EX_TOOLWINDOW | (m_bTopMost ? WS_EX_TOPMOST : 0);
    CreateEx(dwExStyle, lpszClass, L"", WS_POPUP, rcWnd.left, rcWnd.top, rcWnd.Width(), rcWnd.Height(), hParent);
    // The result is whether the window exists after CreateEx.
    return IsWindow();
}

BOOL CDlgPopup::Create(HWND hParent, const CString& strImage, int nBkMode, int x, int y, int nSize, UINT uMessageID,
                       int nFrameSize)
{
    // The image is set before the window exists, so WM_CREATE can size a mode 0 window to it.
    SetBackgroundImageFile(strImage);
    m_nBkMode = nBkMode;
    m_nFrameSize = nFrameSize;
    return Create(hParent, CRect(x, y, x + nSize, y + nSize), uMessageID);
}

BOOL CDlgPopup::Create(HWND hParent, UINT nIDResource, int nBkMode, int x, int y, int nSize, UINT uMessageID,
                       int nFrameSize)
{
    SetBackgroundImageResource(nIDResource);
    m_nBkMode = nBkMode;
    m_nFrameSize = nFrameSize;
    return Create(hParent, CRect(x, y, x + nSize, y + nSize), uMessageID);
}

BOOL CDlgPopup::CreatePopupWindow(HWND hParent, const CRect& rcScreen, UINT uMessage)
{
    return Create(hParent, rcScreen, uMessage);
}

BOOL CDlgPopup::LoadXmlFile(const CString& strFileName)
{
    // The name is kept even when loading fails. The result is TRUE in every case, so an empty
    // name, no DuiSystem or an unreadable file just leave the popup without controls.
    m_strXmlFile = strFileName;
    pugi::xml_document doc;
    if (strFileName.IsEmpty() || !DuiSystem::HasInstance() || !DuiSystem::Instance()->LoadXmlFile(doc, strFileName))
        return TRUE;
    // Only a root element named popup is read; any other root is ignored.
    if (pugi::xml_node root = doc.child(L"popup"))
        LoadXmlNode(root);
    return TRUE;
}

BOOL CDlgPopup::LoadXmlText(const CString& strXml)
{
    // Same contract as LoadXmlFile: TRUE whatever the parse result.
    m_strXmlContent = strXml;
    pugi::xml_document doc;
    if (!doc.load_string(strXml.GetString()))
        return TRUE;
    if (pugi::xml_node root = doc.child(L"popup"))
        LoadXmlNode(root);
    return TRUE;
}

BOOL CDlgPopup::LoadXmlNode(pugi::xml_node xmlNode)
{
    // Attributes come first, because width and height must be set before the rectangle and the
    // controls are laid out.
    if (!CDuiObject::LoadXmlNode(xmlNode))
        return FALSE;
    SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    LoadControls(GetRect(), xmlNode);
    // The handler is initialised only after every control exists.
    if (CDuiHandler* pHandler = GetDuiHandler())
        pHandler->OnInit();
    return TRUE;
}

void CDlgPopup::LoadControls(const CRect&, const pugi::xml_node& xmlNode)
{
    // Nothing is loaded without a node or a DuiSystem instance, and m_bOpened is then left
    // untouched.
    if (!xmlNode || !DuiSystem::HasInstance())
        return;
    for (pugi::xml_node child = xmlNode.first_child(); child; child = child.next_sibling())
    {
        // Comments, text and other non-element nodes are skipped.
        if (child.type() != pugi::node_element)
            continue;
        // Controls are created with the current m_hWnd, which is null when loading runs before
        // Create.
        CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(child.name(), m_hWnd, this);
        if (!pControl)
            continue;
        if (!pControl->LoadXmlNode(child))
        {
            // A control that fails to load is deleted here and never listed.
            delete pControl;
            continue;
        }
        // Area and frame controls are drawn beneath the others. Mouse, key and tab handling only
        // search m_vecControl.
        if (pControl->IsClass(L"area") || pControl->IsClass(L"frame"))
            m_vecArea.push_back(pControl);
        else
            m_vecControl.push_back(pControl);
    }
    m_bOpened = TRUE;
}

HRESULT CDlgPopup::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // Only E_FAIL from the base means the name is unknown. Any other result is final.
    HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    // Evaluated lazily, so strValue is parsed only for the attributes that need a number.
    auto intValue = [&strValue]() {
        return ParseDecimalInt(strValue);
    };
    // Plain decimal numbers.
    if (SetIntAttribute({{L"width", &m_nWidth}, {L"height", &m_nHeight}, {L"framesize", &m_nFrameSize}, {L"width-lt", &m_nFrameWLT}, {L"height-lt", &m_nFrameHLT}, {L"width-rb", &m_nFrameWRB}, {L"height-rb", &m_nFrameHRB}, {L"autoclose", &m_bAutoClose}, {L"topmost", &m_bTopMost}},
                        strName, strValue))
        return 1;
    if (strName == L"bkmode")
    {
        // Mode numbers match DrawWindow: 1 is a nine-grid frame, 2 uses the four border sizes, and
        // anything else draws the image at its own size.
        if (strValue == L"image")
            m_nBkMode = 0;
        else if (strValue == L"frame")
            m_nBkMode = 1;
        else if (strValue == L"mid")
            m_nBkMode = 2;
        else
            return E_FAIL;
        return bLoading;
    }
    // img-ecm takes effect only for images loaded after it, so in XML it must come before bkimg.
    if (strName == L"bkimg")
        return LoadBackground(strValue) ? bLoading : E_FAIL;
    if (strName == L"bkalpha")
    {
        m_bAlpha = intValue();
        return 0;
    }
    if (strName == L"translucent")
    {
        m_nTranslucent = intValue();
        return 0;
    }
    if (strName == L"img-ecm")
    {
        m_nImageUseECM = intValue();
        return 0;
    }
    return E_FAIL;
}

BOOL CDlgPopup::LoadBackground(const CString& strValue)
{
    if (strValue.IsEmpty() || !DuiSystem::HasInstance())
        return FALSE;
    CString strImage = strValue;
    // A skin: prefix is resolved through DuiSystem, and an unresolved name fails.
    if (strImage.Left(5) == L"skin:")
    {
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
        if (strImage.IsEmpty())
            return FALSE;
    }
    // A dot means a file name. Otherwise the text is a decimal resource id, so "130" loads PNG
    // resource 130.
    if (strImage.Find(L'.') >= 0)
        return SetBackgroundImageFile(strImage);
    return SetBackgroundImageResource(static_cast<UINT>(ParseDecimalInt(strImage)));
}

BOOL CDlgPopup::SetBackgroundImageFile(const CString& strFile)
{
    Gdiplus::Image* pImage = nullptr;
    // A failed load leaves the previous image and size in place.
    if (!DuiSystem::HasInstance() || !DuiSystem::Instance()->LoadImageFile(strFile, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    // m_pImage takes ownership of the loaded image and frees the one it held.
    m_pImage.reset(pImage);
    m_sizeBKImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    Invalidate(TRUE);
    return TRUE;
}

BOOL CDlgPopup::SetBackgroundImageResource(UINT nIDResource)
{
    Gdiplus::Image* pImage = nullptr;
    // Only resources of type PNG are looked up.
    if (!LoadImageFromResource(nIDResource, L"PNG", m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    m_pImage.reset(pImage);
    m_sizeBKImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    Invalidate(TRUE);
    return TRUE;
}

void CDlgPopup::SetFrameSize(int nFrameSize)
{
    // Used by mode 1 only, and takes effect at the next paint.
    m_nFrameSize = nFrameSize;
    Invalidate(TRUE);
}

// ================================================================================================
// Controls and messages of controls
// ================================================================================================

CControlBase* CDlgPopup::FindControlById(UINT uID) const
{
    // m_vecControl is searched first, so a control shares its id with an area only at the area's
    // expense.
    if (CControlBase* pControl = FindByIdIn(m_vecControl, uID, true))
        return pControl;
    return FindByIdIn(m_vecArea, uID, true);
}

CControlBase* CDlgPopup::FindControlByName(const CString& strName) const
{
    if (CControlBase* pControl = FindByNameIn(m_vecControl, strName, true))
        return pControl;
    return FindByNameIn(m_vecArea, strName, true);
}

LRESULT CDlgPopup::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CControlBase* pControl = FindControlById(uID);
    if (!pControl)
        return 0;
    // The close control is matched by its id or its name. Close posts, so the popup ends after
    // this handler returns.
    if (pControl->MatchesIdOrName(902, L"button.close"))
        Close();
    else
        ForwardToControl(uID, uMsg, wParam, lParam);
    return 0;
}

LRESULT CDlgPopup::ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A copy, so actions that change the list do not break the loop. Every control with the id
    // runs its action, not only the first.
    std::vector<CControlBase*> vec = m_vecControl;
    for (CControlBase* pControl : vec)
    {
        if (pControl->GetID() == uID)
            pControl->RunAction(uID, uMsg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgPopup::NotifyOwner(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Without an owner, nothing is sent and the result is 0.
    CDuiObject* pOwner = m_pOwner;
    if (!pOwner)
        return 0;
    // Tried in order: dialog, then popup, then plain control. The popup's own id identifies the
    // sender.
    if (auto* pDialog = dynamic_cast<CDlgBase*>(pOwner))
        return pDialog->ForwardToControl(GetID(), uMsg, wParam, lParam);
    if (auto* pPopup = dynamic_cast<CDlgPopup*>(pOwner))
        return pPopup->ForwardToControl(GetID(), uMsg, wParam, lParam);
    if (auto* pControl = dynamic_cast<CControlBase*>(pOwner))
        return pControl->RunAction(GetID(), uMsg, wParam, lParam);
    return 0;
}

int CDlgPopup::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    // Unlike the dialog, no back colour is passed here.
    if (bUpdate)
        pControl->SetUpdate(FALSE);
    CRect rcAll = rcUpdate;
    // Overlap handling runs only while open: after Close it invalidates just the control's own
    // rectangle.
    if (m_bOpened)
        StaleLaterOverlaps({&m_vecControl}, pControl, rcUpdate, 0, rcAll);
    InvalidateRect(&rcAll, TRUE);
    return 0;
}

void CDlgPopup::RefreshHover()
{
    if (!m_hWnd)
        return;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    // Replays a move at the current cursor position with no key flags, so hover follows controls
    // that moved under a still mouse.
    OnMouseMove(0, CPoint(pt));
}

void CDlgPopup::RefreshAll()
{
    for (CControlBase* pControl : m_vecArea)
        pControl->SetUpdate(FALSE);
    for (CControlBase* pControl : m_vecControl)
        pControl->SetUpdate(FALSE);
    Invalidate(TRUE);
}

// Only m_vecControl takes part in tabbing.
CControlBase* CDlgPopup::FindNextTabStop()
{
    return FindTabStop(m_vecControl, true, false);
}

CControlBase* CDlgPopup::FindPrevTabStop()
{
    return FindTabStop(m_vecControl, false, false);
}

void CDlgPopup::ShowTooltip(CControlBase* pControl, const CString&, const CRect&, BOOL, int)
{
    // Popups show no tool tips; the owner is still recorded so the control does not ask again.
    SetTooltipOwner(pControl ? pControl->GetID() : 0);
}

void CDlgPopup::ClearTooltip() {}

BOOL CDlgPopup::SendToParentWindow(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A popup with no parent, or no window, reports FALSE and sends nothing.
    HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!hParent)
        return FALSE;
    ::SendMessageW(hParent, uMsg, wParam, lParam);
    // TRUE means only that the message was sent; the parent's answer is dropped.
    return TRUE;
}

BOOL CDlgPopup::PostToParentWindow(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND hParent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!hParent)
        return FALSE;
    return ::PostMessageW(hParent, uMsg, wParam, lParam);
}

BOOL CDlgPopup::Close()
{
    // Posted, not sent, so the window closes after the running handler returns. m_bOpened drops at
    // once.
    PostMessage(WM_CLOSE);
    m_bOpened = FALSE;
    return TRUE;
}

// ================================================================================================
// Virtual hooks of the subclasses
// ================================================================================================

void CDlgPopup::OnInitPopup(const CRect&) {}
// The base popup draws nothing extra and its hooks return FALSE, so they ask for no immediate
// paint.
void CDlgPopup::DrawContent(HDC, const CRect&) {}
void CDlgPopup::DrawTopLayer(HDC, const CRect&) {}
BOOL CDlgPopup::OnMouseMoveHook(CPoint)
{
    return FALSE;
}
BOOL CDlgPopup::OnLButtonDownHook(CPoint)
{
    return FALSE;
}
BOOL CDlgPopup::OnLButtonUpHook(CPoint)
{
    return FALSE;
}
BOOL CDlgPopup::OnLButtonDblClkHook(CPoint)
{
    return FALSE;
}
BOOL CDlgPopup::OnKeyDownHook(UINT, UINT, UINT)
{
    return FALSE;
}

// ================================================================================================
// Painting
// ================================================================================================

void CDlgPopup::DrawWindow(HDC hDC)
{
    // Before WM_CREATE sets m_bInit, or without a window, nothing is drawn.
    if (!m_bInit || !m_hWnd)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return;
    // A fresh DIB the size of the client each time. It and memDC are released when the function
    // returns.
    CBitmap bitmap(CreateRectDib(rcClient));
    if (bitmap.IsNull())
        return;
    CMemoryDC memDC(hDC);
    if (memDC.IsNull() || !memDC.SelectObject(bitmap))
        return;
    ::SetBkMode(memDC, TRANSPARENT);

    if (m_pImage)
    {
        Gdiplus::Graphics graphics(memDC.GetSafeHdc());
        RECT rcDest = rcClient;
        // A popup with an image draws it in the mode chosen by bkmode.
        if (m_nBkMode == 1)
            DrawNineGridImage(&graphics, m_pImage.get(), rcDest, 0, 0, m_sizeBKImage.cx, m_sizeBKImage.cy,
                              m_nFrameSize);
        else if (m_nBkMode == 2)
            DrawNineGridImageBorders(&graphics, m_pImage.get(), rcDest, 0, 0, m_sizeBKImage.cx, m_sizeBKImage.cy,
                                     m_nFrameWLT, m_nFrameHLT, m_nFrameWRB, m_nFrameHRB);
        else
            graphics.DrawImage(m_pImage.get(), 0, 0, m_sizeBKImage.cx, m_sizeBKImage.cy);
    }
    else
    {
        // No image: a one-pixel blue frame around a white face.
        ::FillRect(memDC, &rcClient, CBrushHandle(::CreateSolidBrush(RGB(0, 147, 209))));
        // Inset by one pixel on each side: a 100 by 50 client gets a face of (1,1,99,49), leaving
        // the blue rim.
        RECT rcFace = {rcClient.left + 1, rcClient.top + 1, rcClient.right - 1, rcClient.bottom - 1};
        ::FillRect(memDC, &rcFace, CBrushHandle(::CreateSolidBrush(RGB(255, 255, 255))));
    }
    // Layering from bottom to top: background, DrawContent, DrawTopLayer, area controls, then the
    // other controls.
    DrawContent(memDC, rcClient);
    DrawTopLayer(memDC, rcClient);
    // The layered window takes the whole picture at once, so every control is drawn every time.
    for (CControlBase* pControl : m_vecArea)
        pControl->Draw(memDC, rcClient);
    for (CControlBase* pControl : m_vecControl)
        pControl->Draw(memDC, rcClient);

    if (!m_pImage)
    {
        // GDI leaves the alpha bytes at 0. The colour key decides here; with the alpha bytes set the
        // same picture also shows where the system shapes layered windows by their alpha.
        DIBSECTION ds = {};
        // Only a 32-bit DIB with reachable bits is touched.
        if (::GetObjectW(bitmap, sizeof(ds), &ds) == sizeof(ds) && ds.dsBm.bmBits && ds.dsBm.bmBitsPixel == 32)
        {
            ::GdiFlush();
            auto* pPixel = static_cast<DWORD*>(ds.dsBm.bmBits);
            for (size_t i = 0, n = static_cast<size_t>(ds.dsBm.bmWidth) * static_cast<size_t>(ds.dsBm.bmHeight); i < n;
                 ++i)
            {
                // Any pixel with some colour becomes opaque. Example: white 0x00FFFFFF becomes
                // 0xFFFFFFFF, while pure black 0x00000000 keeps alpha 0.
                if (pPixel[i] & 0x00FFFFFF)
                    pPixel[i] |= 0xFF000000;
            }
        }
    }
    // The layered style is set before every UpdateLayeredWindow call, which needs it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    RECT rcWindow;
    GetWindowRect(&rcWindow);
    POINT ptDst = {rcWindow.left, rcWindow.top};
    SIZE size = {rcClient.Width(), rcClient.Height()};
    POINT ptSrc = {0, 0};
    // The whole picture's constant alpha comes from translucent: 255 is opaque and 128 about half.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(m_nTranslucent), AC_SRC_ALPHA};
    DWORD dwFlags = 0;
    // With bkalpha set, an image uses per-pixel alpha, and the plain frame uses the colour key 0,
    // so black pixels vanish. Otherwise no flag is passed.
    if (m_bAlpha)
        dwFlags = m_pImage ? ULW_ALPHA : ULW_COLORKEY;
    ::UpdateLayeredWindow(m_hWnd, nullptr, &ptDst, &size, memDC, &ptSrc, 0, &blend, dwFlags);
}

void CDlgPopup::PaintNow()
{
    if (!m_hWnd)
        return;
    // Draws through a window DC outside WM_PAINT. The hooks use it to show a change at once.
    CWindowDCHandle dc(m_hWnd);
    if (!dc.Get())
        return;
    DrawWindow(dc);
}

// ================================================================================================
// Input
// ================================================================================================

void CDlgPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    // Tracking is asked for on each move, so WM_MOUSELEAVE reaches OnMouseLeave.
    BeginMouseTracking();
    // Only Free moves go on to hit-testing. Dispatched moves repaint and stop, and Held moves do
    // neither.
    switch (MoveOverHover(nFlags, point))
    {
    case HoverMove::Dispatched:
        RefreshAll();
        return;
    case HoverMove::Held:
        return;
    case HoverMove::Free:
        break;
    }
    MoveOverLists({&m_vecControl}, nFlags, point);
    // A hook's immediate paint is skipped until the window is initialised.
    if (OnMouseMoveHook(point) && m_bInit)
        PaintNow();
    RefreshAll();
}

void CDlgPopup::OnMouseLeave()
{
    if (LeaveHover())
        RefreshAll();
}

void CDlgPopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    BeginPress({&m_vecControl}, point);
    // A hidden hover control must not take the press.
    if (m_pHoverControl && !m_pHoverControl->GetVisible())
        m_pHoverControl = nullptr;
    if (PressHover(nFlags, point, false) != Press::NotPressed)
    {
        if (!m_hWnd)
            return;
        // Capture is taken only after a control took the press, so its button-up comes back here.
        CaptureAfterPress(nFlags, point, false);
        RefreshAll();
        return;
    }
    if (OnLButtonDownHook(point) && m_bInit)
        PaintNow();
    else
        RefreshAll();
}

void CDlgPopup::OnLButtonUp(UINT nFlags, CPoint point)
{
    EndPress();
    PassToHover(&CControlBase::DispatchLButtonUp, nFlags, point, false);
    // The double-click state lasts only until the button is released.
    m_bIsLButtonDblClk = FALSE;
    if (OnLButtonUpHook(point) && m_bInit)
        PaintNow();
    RefreshAll();
    if (m_hWnd)
        DefWindowProc(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

void CDlgPopup::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    m_bIsLButtonDblClk = TRUE;
    // The double-click goes only to the hover control.
    PassToHover(&CControlBase::DispatchLButtonDblClk, nFlags, point, true);
    if (OnLButtonDblClkHook(point) && m_bInit)
        PaintNow();
    RefreshAll();
    if (m_hWnd)
        DefWindowProc(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
}

BOOL CDlgPopup::OnMouseWheel(short zDelta, CPoint ptScreen)
{
    // A wheel event no control takes falls through to default handling in WindowProc.
    return DispatchWheel({&m_vecControl}, m_hWnd, zDelta, ptScreen);
}

BOOL CDlgPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The hover control sees the key first, then each control in order on a copy of the list, then
    // the hook.
    if (m_pHoverControl && m_pHoverControl->DispatchKeyDown(nChar, nRepCnt, nFlags))
        return TRUE;
    std::vector<CControlBase*> vec = m_vecControl;
    for (CControlBase* pControl : vec)
    {
        if (pControl->DispatchKeyDown(nChar, nRepCnt, nFlags))
            return TRUE;
    }
    return OnKeyDownHook(nChar, nRepCnt, nFlags);
}

void CDlgPopup::OnNcActivate(BOOL bActive)
{
    m_bActive = bActive;
    // Losing activation drops any pointer state held by a press or hover.
    if (!bActive)
        DropPointer();
    Invalidate(TRUE);
}

// ================================================================================================
// Timer and the window's life
// ================================================================================================

void CDlgPopup::OnTimer(UINT uTimerID)
{
    // On the timer service's thread: only hand the tick to the window thread.
    HandOffReport(m_hWnd, uTimerID);
}

void CDlgPopup::PostNcDestroy()
{
    // Not under a handler of this popup that is still running: that one returns first.
    DeleteAfterDispatch();
}

LRESULT CDlgPopup::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CREATE:
    {
        // Caption is removed and clip and frame styles added; the extended style is then replaced
        // by WS_EX_TOOLWINDOW alone.
        ModifyStyle(WS_CAPTION, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME);
        ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
        // Default creation runs first, so the window exists for the resizing and timer below.
        LRESULT lResult = DefWindowProc(uMsg, wParam, lParam);
        // In plain image mode the window takes the image's size and is shown at the creation
        // point.
        if (m_nBkMode == 0 && m_pImage)
        {
            m_nWidth = m_sizeBKImage.cx;
            m_nHeight = m_sizeBKImage.cy;
            ::SetWindowPos(m_hWnd, nullptr, m_point.x, m_point.y, m_nWidth, m_nHeight,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
        Invalidate(TRUE);
        // Set after Invalidate, which only queues a paint. By the time that paint runs, DrawWindow
        // no longer returns early.
        m_bInit = TRUE;
        CRect rcClient;
        GetClientRect(&rcClient);
        OnInitPopup(rcClient);
        // Its ticks reach the controls through WM_DUI_TIMER_REPORT below.
        m_uTimerAnimation = CTimer::SetTimer(30);
        m_bOpened = TRUE;
        return lResult;
    }
    case WM_NCCALCSIZE:
        // Client area equals the whole window rectangle, the new position when given, so
        // WS_THICKFRAME adds no visible frame.
        if (wParam)
        {
            auto* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            RECT rc = pParams->rgrc[0];
            if (pParams->lppos)
                rc = RECT{pParams->lppos->x, pParams->lppos->y, pParams->lppos->x + pParams->lppos->cx,
                          pParams->lppos->y + pParams->lppos->cy};
            pParams->rgrc[0] = rc;
        }
        return 0;
    case WM_NCHITTEST:
        // Every point is client, so the frame offers no sizing and no caption dragging.
        return HTCLIENT;
    case WM_ERASEBKGND:
        // Skipped, because DrawWindow replaces the whole picture.
        return TRUE;
    case WM_MOUSEHOVER:
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(m_hWnd, &ps);
        // The update rectangle is ignored: the whole layered picture is redrawn.
        DrawWindow(hDC);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), PointFrom(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), PointFrom(lParam)))
            return 0;
        break;
    case WM_KEYDOWN:
        if (OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
            return 0;
        break;
    case WM_NCACTIVATE:
        // With autoclose on, losing activation closes the popup instead of repainting it.
        if (!wParam && m_bAutoClose)
        {
            Close();
            return TRUE;
        }
        OnNcActivate(static_cast<BOOL>(wParam));
        return TRUE;
    case WM_CLOSE:
    {
        HWND hParent = ::GetParent(m_hWnd);
        // The parent hears of the close through m_uMessageID with wParam 1. Default handling then
        // goes on to destroy the window.
        if (hParent)
            ::SendMessageW(hParent, m_uMessageID, 1, 0);
        break;
    }
    case WM_DESTROY:
    {
        LRESULT lResult = DefWindowProc(uMsg, wParam, lParam);
        KillAllTimers();
        // Zeroed, so a report already queued no longer matches the animation timer.
        m_uTimerAnimation = 0;
        return lResult;
    }
    case WM_DUI_TIMER_REPORT:
        // Its paint and the user's input come before the next tick, as on the top-level window: held
        // before the report is taken, so the next tick cannot be posted while this one's work runs.
        if (m_hWnd)
            HoldHandOffs(m_hWnd, TRUE);
        // A report is handled only once. Only the animation timer ticks the controls, using a copy
        // so a tick may change the list.
        if (TakeHandedOffReport(static_cast<UINT>(wParam)) && static_cast<UINT>(wParam) == m_uTimerAnimation)
        {
            std::vector<CControlBase*> vec = m_vecControl;
            for (CControlBase* pControl : vec)
                pControl->TickAll();
        }
        // Hand-offs resume only when nothing waits to be painted and no input is queued. Otherwise
        // the turn timer resumes them later.
        if (m_hWnd && !::GetUpdateRect(m_hWnd, nullptr, FALSE) && !::GetInputState())
            ResumeHandOffs(m_hWnd);
        return 0;
    case WM_TIMER:
        if (wParam == kHandOffTurnTimerId)
        {
            ResumeHandOffs(m_hWnd);
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(uMsg, wParam, lParam);
}
