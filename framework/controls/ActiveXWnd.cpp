/*
 * Implements the site's child window. Init creates it under hWndParent, and DoVerb forwards an OLE
 * verb to the owner's control. The message handlers turn a mouse activation into in-place
 * activation and a focus gain into UI activation, reporting focus to the site. Each handler looks
 * up the owner through the site on every call, so nothing stale is kept once the owner lets the
 * control go. OnFinalMessage tells the site the window has gone.
 */
#include "framework/controls/ActiveXWnd.h"

#include "framework/controls/ActiveXCtrl.h"
#include "framework/controls/DuiActiveX.h"

namespace {

// WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN.
const DWORD kChildStyle = 0x56000000;

}  // namespace

CActiveXWnd::CActiveXWnd(CActiveXCtrl* pSite) : m_pSite(pSite) {}

CActiveXWnd::~CActiveXWnd() = default;

HWND CActiveXWnd::Init(HWND hWndParent)
{
    if (!hWndParent)
        return nullptr;
    return Create(hWndParent, L"DuiActiveX", kChildStyle, 0, 0, 0, 0, 0);
}

void CActiveXWnd::DoVerb(LONG iVerb)
{
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    if (!pOwner)
        return;
    IOleObject* pObject = nullptr;
    // A failed or empty query leaves nothing to release, so the method returns before taking the
    // client site.
    if (FAILED(pOwner->GetControl(__uuidof(IOleObject), reinterpret_cast<void**>(&pObject))) || !pObject)
        return;
    IOleClientSite* pClientSite = nullptr;
    m_pSite->QueryInterface(__uuidof(IOleClientSite), reinterpret_cast<void**>(&pClientSite));
    RECT rc = pOwner->GetRect();
    pObject->DoVerb(iVerb, nullptr, pClientSite, 0, m_hWnd, &rc);
    if (pClientSite)
        pClientSite->Release();
    pObject->Release();
}

void CActiveXWnd::OnFinalMessage(HWND hWnd)
{
    if (m_pSite)
        m_pSite->OnChildWindowGone(hWnd);
}

LRESULT CActiveXWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (!m_pSite)
    {
        bHandled = FALSE;
        return 0;
    }
    CDuiActiveX* pOwner = m_pSite ? m_pSite->GetOwner() : nullptr;
    IOleObject* pObject = pOwner ? pOwner->GetOleObject() : nullptr;
    DWORD dwMiscStatus = 0;
    if (pObject)
        pObject->GetMiscStatus(DVASPECT_CONTENT, &dwMiscStatus);
    // With OLEMISC_NOUIACTIVATE the click neither activates the window nor activates the control,
    // and bHandled stays as the caller set it.
    if (dwMiscStatus & OLEMISC_NOUIACTIVATE)
        return MA_NOACTIVATE;
    if (!m_pSite->IsInPlaceActive())
        DoVerb(OLEIVERB_INPLACEACTIVATE);
    bHandled = FALSE;
    return 0;
}

LRESULT CActiveXWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (!m_pSite)
        return 0;
    m_pSite->SetFocusFlag(TRUE);
    if (!m_pSite->IsUIActive())
        DoVerb(OLEIVERB_UIACTIVATE);
    return 0;
}

LRESULT CActiveXWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    if (m_pSite)
        m_pSite->SetFocusFlag(FALSE);
    return 0;
}

LRESULT CActiveXWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Without a view object the default erasing runs; otherwise returning 1 with bHandled left set
    // claims the erase, so the background is not wiped before the control paints.
    if (!m_pSite || !m_pSite->GetViewObject())
    {
        bHandled = FALSE;
        return 0;
    }
    return 1;
}

LRESULT CActiveXWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // The control paints itself; the region only has to be validated.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}
