// The dialog window: creation from the dialog file, its controls, window operations and the message
// map. Painting, background, frame, input and timers live in the DlgBase<Concern>.cpp files.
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
#include "framework/DuiHandler.h"
#include "framework/DuiMenu.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/WndShadow.h"
#include "framework/controls/DuiPicture.h"
#include "interfaces/InterprocessMessage.h"
#include "interfaces/WorkerMessage.h"
#include "platform/HandleOwners.h"
#include "platform/MappedView.h"

// ================================================================================================
// Creation and destruction
// ================================================================================================

CDlgBase::CDlgBase(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd)
{
    // The icon is taken from the shared system only when one exists; OnInitDialog later sends
    // whatever m_hIcon holds as both the small and the big icon.
    if (DuiSystem::HasInstance())
        m_hIcon = DuiSystem::Instance()->GetWindowIcon();
}

CDlgBase::~CDlgBase()
{
    // Timers are stopped first, before the window and the members their reports would touch are
    // taken down.
    KillAllTimers();
    // The window goes first, while everything its last messages reach (controls, the shadow's
    // subclass procedure, the tool tip) still exists.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    // After the DestroyWindow above, the WM_DESTROY handler has already closed and cleared the
    // popup, so this only acts on a popup still held when no window was destroyed.
    if (m_pPopup)
        ClosePopup();
    m_memDCBk.DeleteDC();
    m_bitmapBk.DeleteObject();
    // Deletes every control in all four lists. This comes after the window is gone, so no paint or
    // mouse message can reach a deleted control.
    DestroyControls();
    m_pWndShadow.reset();
    m_pImageShadow.reset();
    m_vecControlValue.clear();
    m_wndToolTip.DestroyWindow();
    // Published again after teardown, as in PostNcDestroy and at the end of OnInitDialog, so the
    // system sees this dialog's change of state.
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->PublishFirstDialogWindow();
}

// Hover and focus pointers are cleared before any control is deleted, so neither can be followed
// to a freed control.
void CDlgBase::DestroyControls()
{
    m_pHoverControl = nullptr;
    m_pFocusControl = nullptr;
    // The lists are emptied in this order: body controls, body areas, base controls, base areas.
    for (std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea, &m_vecBaseControl, &m_vecBaseArea})
    {
        // Each list is swapped out before its controls are deleted. Anything a control's
        // destructor does with the dialog's lists then sees them empty rather than half-deleted.
        std::vector<CControlBase*> vec;
        vec.swap(*pList);
        for (CControlBase* pControl : vec)
            delete pControl;
    }
}

BOOL CDlgBase::IsClass(LPCWSTR lpszName) const
{
    // Only the exact name "dlg" matches, the same element name OnInitDialog reads as the root. A
    // null name gives FALSE.
    return (lpszName && std::wcscmp(lpszName, L"dlg") == 0) ? TRUE : FALSE;
}

void CDlgBase::PreSubclassWindow()
{
    // Files are accepted only when the config value is exactly "1". Dropped files then arrive as
    // WM_DROPFILES, which WindowProc hands to OnDropFiles.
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
    // With no owner from the base class, the dialog at index 0 of the system is used, unless that
    // dialog is this one.
    if (!hOwner && DuiSystem::HasInstance())
    {
        CDlgBase* pFirst = DuiSystem::Instance()->GetDialogAt(0);
        if (pFirst && pFirst != this)
            hOwner = pFirst->GetSafeHwnd();
    }
    // A handle equal to this window's own, or one that no longer names a window, gives nullptr, so
    // the dialog opens without an owner.
    return (hOwner && hOwner != m_hWnd && ::IsWindow(hOwner)) ? hOwner : nullptr;
}

void CDlgBase::AddControlValue(const CString& strName, const CString& strType, const CString& strValue)
{
    // Entries with an empty name are dialog-level width or height overrides, read in OnInitDialog.
    // Named entries are applied to controls by ApplyControlValues once the controls exist.
    m_vecControlValue.push_back(ControlValue{strName, strType, strValue});
}

void CDlgBase::SetSize(int nWidth, int nHeight)
{
    // Only stores the size. The window and the rect are untouched; ResizeDialog does those.
    m_nWidth = nWidth;
    m_nHeight = nHeight;
}

void CDlgBase::ResizeDialog(int nWidth, int nHeight)
{
    SetSize(nWidth, nHeight);
    SetRect(CRect(0, 0, nWidth, nHeight));
    // Before the window exists, only the stored size and rect change. OnInitDialog later sizes the
    // window from them.
    if (!m_hWnd)
        return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Every control recomputes its position against the new size: base areas first, then base
    // controls, body areas and body controls.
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
    // Removes the caption and sets the remaining frame and box styles. It runs at WM_CREATE and
    // whenever the "resize" attribute is set; without a window it does nothing, and WM_CREATE
    // applies the rule later.
    DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    dwStyle &= ~static_cast<DWORD>(WS_CAPTION);
    // The window is a dialog, so the low word holds dialog styles: DS_FIXEDSYS stays as it always was.
    dwStyle |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
               DS_FIXEDSYS;
    // A dialog that is not resizable loses the sizing border.
    if (!m_bResize)
        dwStyle &= ~static_cast<DWORD>(WS_THICKFRAME);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(dwStyle));
}

HRESULT CDlgBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class answers E_FAIL for names it does not handle. Any other result, success or a
    // real error, is returned unchanged.
    HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    auto intValue = [&strValue]() {
        return ParseDecimalInt(strValue);
    };
    // Plain decimal numbers.
    if (SetIntAttribute({{L"appwin", &m_bAppWin}, {L"width", &m_nWidth}, {L"height", &m_nHeight}, {L"framesize", &m_nFrameSize}, {L"width-lt", &m_nFrameWLT}, {L"height-lt", &m_nFrameHLT}, {L"width-rb", &m_nFrameWRB}, {L"height-rb", &m_nFrameHRB}, {L"translucent", &m_nTranslucent}, {L"shadow-wlt", &m_nShadowWLT}, {L"shadow-hlt", &m_nShadowHLT}, {L"shadow-wrb", &m_nShadowWRB}, {L"shadow-hrb", &m_nShadowHRB}, {L"shadow-size", &m_nShadowSize}, {L"topmost", &m_bTopMost}, {L"drag-flag", &m_nDragFlag}},
                        strName, strValue))
        return 1;
    // The decimal fields above are handled first. The names below take strings, colours or images,
    // and each returns 1 when it has taken the value, except where noted.
    if (strName == L"title")
    {
        m_strTitle = strValue;
        // References inside the title are expanded once, when the attribute is stored.
        ExpandStringRefs(m_strTitle);
        return 1;
    }
    if (strName == L"resize")
    {
        // An empty value is refused with E_FAIL instead of being read as 0.
        if (strValue.IsEmpty())
            return E_FAIL;
        m_bResize = intValue();
        ApplyWindowStyleRule();
        // Returns bLoading, so the result is TRUE while the dialog file is loading and FALSE for a
        // later change.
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
        // Colours are given as hex strings and stored as COLORREF values.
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
        // LoadShadowImage reads this value when it loads, so "img-ecm" must come before
        // "img-shadow" in the attributes to affect the shadow image. This branch returns 0.
        m_nImageUseECM = intValue();
        return 0;
    }
    if (strName == L"img-shadow")
        return LoadShadowImage(strValue, bLoading);
    return E_FAIL;
}

HRESULT CDlgBase::LoadShadowImage(const CString& strValue, BOOL bLoading)
{
    // Fails without a value or without the system, which does the loading.
    if (strValue.IsEmpty() || !DuiSystem::HasInstance())
        return E_FAIL;
    CString strImage = strValue;
    // A "skin:" value is resolved through the system first. An empty result means no image.
    if (strImage.Left(5) == L"skin:")
    {
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    Gdiplus::Image* pImage = nullptr;
    BOOL bOk;
    // A dot marks a file name, for example "shadow.png". Otherwise the value is a resource number:
    // "120" loads resource 120 as PNG, and failing that as BMP.
    if (strImage.Find(L'.') >= 0)
        bOk = DuiSystem::Instance()->LoadImageFile(strImage, m_nImageUseECM, pImage);
    else
    {
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        bOk = LoadImageFromResource(nID, L"PNG", m_nImageUseECM, pImage) ||
              LoadImageFromResource(nID, L"BMP", m_nImageUseECM, pImage);
    }
    // On failure any earlier shadow image is dropped as well, so a bad value leaves the dialog
    // with no shadow image.
    m_pImageShadow.reset(bOk ? pImage : nullptr);
    if (!bOk)
    {
        // The holder was reset to null on failure, so whatever the loader left in pImage is
        // deleted here.
        delete pImage;
        return E_FAIL;
    }
    // The shadow size is taken from the image's own pixel dimensions.
    m_sizeShadow = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return bLoading;
}

CControlBase* CDlgBase::CreateControl(const CString& strTag)
{
    // Without the system no control can be made. Callers skip null results.
    if (!DuiSystem::HasInstance())
        return nullptr;
    return DuiSystem::Instance()->CreateControlFromTag(strTag, m_hWnd, this);
}

void CDlgBase::LoadControlList(const pugi::xml_node& xmlParent, std::vector<CControlBase*>& vecControls,
                               std::vector<CControlBase*>& vecAreas)
{
    if (!xmlParent || !DuiSystem::HasInstance())
        return;
    // Only element children become controls. Text, comments and other node kinds are skipped, and
    // so are tags for which no control is created.
    for (pugi::xml_node child = xmlParent.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        CControlBase* pControl = CreateControl(child.name());
        if (!pControl)
            continue;
        // The control reads its own attributes and children from the node before it is sorted.
        pControl->LoadXmlNode(child);
        // Controls whose class is "area" or "frame" go to the area list, and every other control
        // to the control list. Document order is kept in both.
        if (pControl->IsClass(L"area") || pControl->IsClass(L"frame"))
            vecAreas.push_back(pControl);
        else
            vecControls.push_back(pControl);
    }
}

void CDlgBase::LoadBaseControls(const CRect&, const pugi::xml_node& xmlBase)
{
    // The client rect is not used for base controls.
    LoadControlList(xmlBase, m_vecBaseControl, m_vecBaseArea);
}

void CDlgBase::LoadBodyControls(const CRect& rcClient, const pugi::xml_node& xmlBody)
{
    // The frame picture is made only when a "frame" attribute was given. It joins the base areas
    // before any body control is loaded.
    if (!m_strFramePicture.IsEmpty())
    {
        auto* pPicture = new CDuiPicture(m_hWnd, this, kFramePictureId, rcClient, TRUE);
        pPicture->SetAttribute(L"image", m_strFramePicture, FALSE);
        // A nonzero left-top width selects the four-margin mode from the width-lt, height-lt,
        // width-rb and height-rb attributes. Otherwise show mode 3 uses the single framesize.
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
    // Runs after both base and body controls exist. Each named entry looks in the body lists
    // first, then in the base lists.
    for (const ControlValue& value : m_vecControlValue)
    {
        // Unnamed entries belong to the dialog itself and were read in OnInitDialog.
        if (value.strName.IsEmpty())
            continue;
        CControlBase* pControl = FindControl(value.strName);
        if (!pControl)
            pControl = FindBaseControl(value.strName);
        if (!pControl)
            continue;
        // Types other than the six below are ignored, and so is an entry whose control cannot be
        // found.
        if (value.strType == L"visible")
            pControl->SetVisible(ParseDecimalInt(value.strValue));
        else if (value.strType == L"disable")
            pControl->SetDisable(ParseDecimalInt(value.strValue));
        else if (value.strType == L"title")
        {
            // Only controls that derive from CControlBaseFont have a title. For any other control
            // a "title" entry does nothing.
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
            // A "value" entry reaches combo boxes only.
            if (pControl->IsClass(L"combobox"))
                pControl->SetAttribute(L"value", value.strValue, FALSE);
        }
    }
}

BOOL CDlgBase::OnInitDialog()
{
    // The order of the steps below matters: document, size, placement, controls, background,
    // showing, shadow, animation timer, and the handler last.
    CDialog::OnInitDialog();
    // The small icon goes first: a window given its big icon while it has no small one gets a
    // scaled-down copy made for it, which the small icon would replace at once.
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));

    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->WaitFontWarmUp();
    // A document set before the window was created is used as it stands. Otherwise it is read now
    // from the file or the string.
    if (!m_pDocument)
        LoadDialogFile();
    // Only for the length of the initialisation: the controls keep copies of what they read.
    std::unique_ptr<pugi::xml_document> pDocument = std::move(m_pDocument);
    // Only a root element named "dlg" counts. Without it no attributes or controls are loaded, and
    // the window keeps the size it already had.
    pugi::xml_node root = pDocument ? pDocument->child(L"dlg") : pugi::xml_node();
    if (root)
    {
        LoadXmlNode(root);
        // The rect follows the width and height just read from the attributes.
        SetRect(CRect(0, 0, m_nWidth, m_nHeight));
    }

    // Unnamed entries override the file's size. For example, a name of "", type "width" and value
    // "640" sets the width to 640 and resets the rect.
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
    // The window takes its place with its size: each move of a window is a round trip to the display,
    // and the place depends on nothing the controls do.
    CPoint ptPlace = CentredPosition(CSize(m_nWidth, m_nHeight));
    ::SetWindowPos(m_hWnd, m_bTopMost ? HWND_TOPMOST : HWND_TOP, ptPlace.x, ptPlace.y, m_nWidth, m_nHeight,
                   SWP_HIDEWINDOW);
    // The client rect is read after the window has its final size, so controls are laid out
    // against that size.
    CRect rcClient;
    GetClientRect(&rcClient);
    // Base controls load before body controls. Values are applied only after both lists are
    // complete.
    if (root)
    {
        LoadBaseControls(rcClient, root.child(L"base"));
        LoadBodyControls(rcClient, root.child(L"body"));
        ApplyControlValues();
    }
    // Without appwin the dialog takes the tool-window style, which keeps it off the taskbar.
    if (!m_bAppWin)
        ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);

    // A region marked as due is applied once, here, after the controls and the size are settled.
    if (m_bRegionDue)
    {
        m_bRegionDue = FALSE;
        SetWindowRegion(nullptr, 0);
    }
    InitBackground();
    // Usually finds the window already in its centred place and does nothing.
    CenterOnOwner();
    if (!m_bHiddenAtInit)
        ::ShowWindow(m_hWnd, SW_SHOW);
    // The shadow is created after the window is placed and shown, and follows it from there.
    CreateShadow();
    // A 30 ms timer drives animation.
    m_uTimerAnimation = CTimer::SetTimer(30);
    // m_bInit turns TRUE only now that everything above is done; PostNcDestroy turns it back to
    // FALSE. The handler's OnInit comes last, with the whole dialog ready.
    m_bInit = TRUE;
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->PublishFirstDialogWindow();
    if (CDuiHandler* pHandler = GetDuiHandler())
        pHandler->OnInit();
    return TRUE;
}

BOOL CDlgBase::LoadDialogFile()
{
    // The file is tried first. An inline string is the fallback when there is no file or the file
    // fails to load.
    auto pDocument = std::make_unique<pugi::xml_document>();
    bool bLoaded = false;
    if (!m_strXmlFile.IsEmpty() && DuiSystem::HasInstance())
        bLoaded = DuiSystem::Instance()->LoadXmlFile(*pDocument, m_strXmlFile) != FALSE;
    if (!bLoaded && !m_strXmlContent.IsEmpty())
        bLoaded = static_cast<bool>(pDocument->load_string(m_strXmlContent.GetString()));
    // A document that parses but has no "dlg" root is still kept. The result is then FALSE, and
    // OnInitDialog loads nothing from it.
    m_pDocument = bLoaded ? std::move(pDocument) : nullptr;
    return m_pDocument && m_pDocument->child(L"dlg") ? TRUE : FALSE;
}

CPoint CDlgBase::CentredPosition(const CSize& size) const
{
    // Centres on the owner when the owner is visible and not minimised, else on the work area. The
    // result is then clamped into the work area.
    RECT rcWork = WorkArea();
    RECT rcRef = rcWork;
    HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hOwner && ::IsWindowVisible(hOwner) && !::IsIconic(hOwner))
        ::GetWindowRect(hOwner, &rcRef);
    // For example, with a work area of 0,0,1920,1040 and no visible owner, an 800x600 window gets
    // x = 960 - 400 = 560 and y = 520 - 300 = 220.
    int x = (rcRef.left + rcRef.right) / 2 - size.cx / 2;
    int y = (rcRef.top + rcRef.bottom) / 2 - size.cy / 2;
    // max is applied after min, so a window larger than the work area keeps its left and top edges
    // on the work area.
    x = std::max<int>(rcWork.left, std::min<int>(x, rcWork.right - size.cx));
    y = std::max<int>(rcWork.top, std::min<int>(y, rcWork.bottom - size.cy));
    return CPoint(x, y);
}

void CDlgBase::CenterOnOwner()
{
    RECT rcWnd;
    GetWindowRect(&rcWnd);
    // Keeps the current size and only moves the window.
    CPoint pt = CentredPosition(CSize(rcWnd.right - rcWnd.left, rcWnd.bottom - rcWnd.top));
    // Normally placed there with its size already.
    if (pt.x != rcWnd.left || pt.y != rcWnd.top)
        ::SetWindowPos(m_hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgBase::CreateShadow()
{
    // No shadow window is made unless there is a shadow image or a positive shadow size.
    if (!m_pImageShadow && m_nShadowSize <= 0)
        return;
    // Only the first dialog finds the entry point; every later one still gets its shadow.
    CWndShadow::Initialize(DuiSystem::HasInstance() ? DuiSystem::Instance()->GetInstance() : nullptr);
    m_pWndShadow = std::make_unique<CWndShadow>();
    m_pWndShadow->Create(m_hWnd);
    // An image takes precedence; shadow-size is used only when there is no image.
    if (m_pImageShadow)
        m_pWndShadow->SetImage(m_pImageShadow.get(), m_nShadowWLT, m_nShadowHLT, m_nShadowWRB, m_nShadowHRB);
    else
        m_pWndShadow->SetSize(m_nShadowSize);
    // The shadow sits at zero offset from the window.
    m_pWndShadow->SetPosition(0, 0);
}

// ================================================================================================
// Controls
// ================================================================================================

CControlBase* CDlgBase::FindControl(const CString& strName) const
{
    // The first match wins. Body controls are searched before body areas.
    if (CControlBase* pControl = FindByNameIn(m_vecControl, strName, true))
        return pControl;
    return FindByNameIn(m_vecArea, strName, true);
}

CControlBase* CDlgBase::FindBaseControl(const CString& strName) const
{
    // Base lookups search base controls first, then base areas.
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
        // Every control carrying the ID runs its action, so duplicate IDs all act. Only body
        // controls are searched, never body areas.
        if (pControl->GetID() == uID)
            pControl->RunAction(uID, uMsg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgBase::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Base controls are checked first and take the message. A body control with the same ID is
    // then never reached.
    CControlBase* pBase = FindBaseControlById(uID);
    if (pBase)
    {
        // The four system buttons are known by ID (900, 901, 902, 904) or by name. Each acts on
        // button-up only, except for a close button whose action is "hide-window".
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
            // A "hide-window" close button hides on any message it sends, not only on button-up.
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
            // A copy, since an action may change the list; every base control with the ID runs.
            std::vector<CControlBase*> vec = m_vecBaseControl;
            for (CControlBase* pControl : vec)
            {
                if (pControl->GetID() == uID)
                    pControl->RunAction(uID, uMsg, wParam, lParam);
            }
        }
        return 0;
    }
    // Body messages are forwarded only when the ID exists in the body lists.
    if (FindControlById(uID))
        ForwardToControl(uID, uMsg, wParam, lParam);
    return 0;
}

CControlBase* CDlgBase::FindNextTabStop()
{
    // Tab order covers body controls only; base controls and areas are never tab stops.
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
    // Sends a mouse move at the cursor's current client position with no key flags, so hover state
    // is recomputed without real mouse input.
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    OnMouseMove(0, CPoint(pt));
}

void CDlgBase::ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc, BOOL bWidthFromRect,
                           int nTipWidth)
{
    // The tool tip holds a single tool with ID 1. It is removed and deactivated first, so an empty
    // tip simply hides it.
    m_wndToolTip.DelTool(1);
    m_wndToolTip.Activate(FALSE);
    if (!strTip.IsEmpty())
    {
        // Made with the first tip, not with the window: most windows (the hidden notification
        // dialog among them) never show one, and its creation cost each of them a window of the
        // common controls before their first paint.
        m_wndToolTip.Create(m_hWnd);
        // The width comes from the rect when asked for. Otherwise it comes from a positive
        // nTipWidth; with neither, the width is left as it was.
        if (bWidthFromRect)
            m_wndToolTip.SetMaxTipWidth(rc.Width());
        else if (nTipWidth > 0)
            m_wndToolTip.SetMaxTipWidth(nTipWidth);
        m_wndToolTip.AddTool(1, strTip, rc);
        m_wndToolTip.Activate(TRUE);
    }
    // The owner ID is recorded even when the tip is empty. It is 0 when no control is given.
    SetTooltipOwner(pControl ? pControl->GetID() : 0);
}

void CDlgBase::ClearTooltip()
{
    // Removes the tool but leaves the active state as it is.
    m_wndToolTip.DelTool(1);
}

LRESULT CDlgBase::OnRunTask(WPARAM wParam, LPARAM lParam)
{
    // wParam carries the task and lParam its queue, so the task runs on this window's thread.
    auto* pTask = reinterpret_cast<ZerIvurid::IBaseTask*>(wParam);
    auto* pQueue = reinterpret_cast<CTaskQueue*>(lParam);
    if (!pTask || !pQueue)
        return 0;
    // The result of Run decides whether OnFinished is told ok or failed. It is also returned as 1
    // or 0.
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
    // lParam carries the mouse message that happened on the tray icon.
    switch (static_cast<UINT>(lParam))
    {
    case WM_LBUTTONDOWN:
        // A left press is reported to the handlers as a button-up from control 800, "tray.icon".
        pSystem->QueueActionTask(800, MSG_BUTTON_UP, 0, 0, L"tray.icon", CString(), this);
        break;
    case WM_LBUTTONDBLCLK:
        // When the config value "trayDbClickMsg" is "1", a double click goes to the handlers as a
        // button-down. Otherwise the window is restored, shown and brought to the front.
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
        // A right-button release opens the stored tray menu.
        CDuiMenu::OpenTrayMenu(this, m_strTrayMenuXml, m_pTrayHandler);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CDlgBase::OnEndDialog(WPARAM wParam)
{
    // Timers stop, and their IDs are zeroed, before the dialog ends, so no report arrives for a
    // dialog that is closing.
    KillAllTimers();
    m_uTimerAnimation = 0;
    m_uTimerAutoClose = 0;
    // IDOK and IDCANCEL go through OnOK and OnCancel. Any other code ends the dialog directly with
    // that code; for example, 5 gives EndDialog(5).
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
    // Without a block or a target the result is 0, so the sender keeps anything it handed over.
    if (!pBlock || !pBlock->target)
        return 0;
    auto* pTarget = static_cast<CDuiObject*>(pBlock->target);
    // The target gets the message under its own ID, and lParam still points to the sender's block.
    pTarget->OnMessage(pTarget->GetID(), MSG_WORKER_EVENT, wParam, lParam);
    return 1;
}

LRESULT CDlgBase::OnInterprocessMessage(WPARAM wParam, LPARAM)
{
    if (!DuiSystem::HasInstance())
        return 0;
    DuiSystem* pSystem = DuiSystem::Instance();
    // Only the first dialog answers, and only when wParam equals the application's ID. Every other
    // window ignores the broadcast.
    if (pSystem->GetDialogAt(0) != this || wParam != static_cast<WPARAM>(static_cast<UINT>(pSystem->GetAppId())))
        return 0;

    InterprocessMessageRecord record;
    {
        // The named section is opened, or created when absent, with the fixed record size.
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
        // The mapped region must be at least one record long before it is copied.
        if (::VirtualQuery(view.Get(), &mbi, sizeof(mbi)) == 0 || mbi.RegionSize < sizeof(record))
            return 0;
        // The record is copied out, and the view and mapping close at the end of this block.
        // Everything after works on the local copy only.
        std::memcpy(&record, view.Get(), sizeof(record));
    }
    // Every field ends inside the copy, whatever the writer put there.
    record.szAppName[127] = L'\0';
    record.szControlName[63] = L'\0';
    record.szInfo[10239] = L'\0';
    // Only records carrying the interprocess UID and an empty control name are accepted.
    if (record.uID != MT_INTERPROCESS_UID || record.szControlName[0] != L'\0')
        return 0;
    // The record's application name must equal the configured "appMutex" value.
    if (CString(record.szAppName) != pSystem->GetConfigValue(L"appMutex"))
        return 0;
    // lParam points to the local copy, which stays valid only for the length of this call.
    pSystem->CallAllHandlers(record.uID, CString(record.szControlName), record.uMsg, record.wParam,
                             reinterpret_cast<LPARAM>(&record));
    return 1;
}

// ================================================================================================
// Window operations
// ================================================================================================

void CDlgBase::RequestClose()
{
    // Without a close button, a close request does nothing. WM_CLOSE is routed here, so such a
    // window does not close through the system menu or Alt+F4.
    CControlBase* pClose = FindBaseControl(L"button.close");
    if (!pClose)
        return;
    // Mirrors the close button in OnMessage: "hide-window" hides the window, and anything else
    // posts a cancel.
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
    // Returns 0 after restoring a maximised window, and 1 after maximising.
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
    // These three handlers act on button-up only; any other message is ignored and returns 0.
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
    // Needs the skin button, a window and the system. Without any of them nothing opens.
    if (!pButton || !m_hWnd || !DuiSystem::HasInstance())
        return;
    CRect rc = pButton->GetRect();
    // The picker's rect is the button's rect moved 95 pixels left and one button height down, then
    // converted to screen coordinates. For example, a button at 300,5,330,25 gives 205,25,235,45
    // before the conversion.
    rc.OffsetRect(-95, rc.Height());
    POINT pt = {rc.left, rc.top};
    ::ClientToScreen(m_hWnd, &pt);
    rc.OffsetRect(pt.x - rc.left, pt.y - rc.top);
    auto* pSkin = new CDlgSkin();
    pSkin->LoadXmlFile(DuiSystem::Instance()->GetXmlFile(L"dlg_skin"));
    // When creation fails the dialog object is deleted here and nothing is shown. Its choice comes
    // back as WM_DUI_SKIN.
    if (!pSkin->Create(m_hWnd, rc, WM_DUI_SKIN))
    {
        delete pSkin;
        return;
    }
    pSkin->ShowWindow(SW_SHOW);
}

void CDlgBase::OpenPopup(CDuiDialogHost* pPopup, const CRect& rc, UINT uMessageID, BOOL bShow)
{
    // Any open popup is closed first. A null popup, or a dialog with no window, therefore only
    // closes the current one.
    ClosePopup();
    if (!pPopup || !m_hWnd)
        return;
    CRect rcScreen = rc;
    // rc is in client coordinates; only its origin is converted, so the size is kept.
    POINT pt = {rc.left, rc.top};
    ::ClientToScreen(m_hWnd, &pt);
    rcScreen.OffsetRect(pt.x - rc.left, pt.y - rc.top);
    // The popup tells its opener when it goes (and routes its controls' messages on through it).
    if (auto* pDlgPopup = dynamic_cast<CDlgPopup*>(pPopup))
    {
        // An owner control already set on the popup is kept.
        if (!pDlgPopup->GetOwnerControl())
            pDlgPopup->SetOwnerControl(this);
    }
    m_pPopup = pPopup;
    // When creation fails the popup field is cleared again, and no handle is recorded.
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
    // The focus control is dropped unless it is also the hovered control. The field is cleared
    // before ChangeFocus, so anything that call triggers sees no focus.
    if (m_pFocusControl && m_pFocusControl != m_pHoverControl)
    {
        CControlBase* pOld = m_pFocusControl;
        m_pFocusControl = nullptr;
        pOld->ChangeFocus(FALSE);
    }
    HWND hPopup = m_hPopupWnd;
    // Both fields are cleared before WM_CLOSE is sent. A ForgetPopup reached while the popup
    // closes then finds nothing to match.
    m_pPopup = nullptr;
    m_hPopupWnd = nullptr;
    if (hPopup && ::IsWindow(hPopup))
        ::SendMessageW(hPopup, WM_CLOSE, 0, 0);
}

void CDlgBase::ForgetPopup(CDuiDialogHost* pPopup)
{
    // Clears the fields only when they belong to this popup, so a popup closing late cannot clear
    // a newer one.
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
    // The interprocess message ID is registered at run time rather than a constant, so it is
    // checked before the switch, which needs constant labels.
    if (uMsg == DuiSystem::GetInterprocessMessageId())
        return OnInterprocessMessage(wParam, lParam);
    switch (uMsg)
    {
    // Sets the style, then falls through to the default handling.
    case WM_CREATE:
        ApplyWindowStyleRule();
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    // TRUE without erasing: the whole background is drawn in OnPaint.
    case WM_ERASEBKGND:
        return TRUE;
    // The non-client area is never drawn by the system.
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
    // Returning TRUE lets activation change without the default frame being drawn.
    case WM_NCACTIVATE:
        OnNcActivate(static_cast<BOOL>(wParam));
        return TRUE;
    // Default handling runs first, so OnSize sees the window after the size change.
    case WM_SIZE:
    {
        LRESULT lResult = DefWindowProc(uMsg, wParam, lParam);
        OnSize(static_cast<UINT>(wParam));
        return lResult;
    }
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
    // Close requests go through RequestClose instead of the default handling.
    case WM_CLOSE:
        RequestClose();
        return 0;
    // Coordinates are read as signed shorts, so positions left of or above the window stay
    // negative instead of wrapping.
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
        // A wheel message that no control handles goes on to the default handling.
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
        // Default handling first, then timers, the tool tip, the kept picture and any popup are
        // released while the window still exists.
        LRESULT lResult = DefWindowProc(uMsg, wParam, lParam);
        KillAllTimers();
        m_uTimerAnimation = 0;
        m_uTimerAutoClose = 0;
        m_wndToolTip.DestroyWindow();
        m_picture.Release();
        m_picture.ForgetDeferred(m_hWnd);
        if (m_pPopup)
            ClosePopup();
        return lResult;
    }
    case WM_TIMER:
        // Two timer IDs are handled here: one flushes the kept picture, the other resumes
        // hand-offs. All other timers go to the base class.
        if (wParam == CKeptPicture::kTimerId)
        {
            m_picture.Flush(m_hWnd);
            return 0;
        }
        if (wParam == kHandOffTurnTimerId)
        {
            ResumeHandOffs(m_hWnd);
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
    case WM_WORKER_REQUEST:
        return OnWorkerRequest(wParam, lParam);
    default:
        break;
    }
    return CDialog::WindowProc(uMsg, wParam, lParam);
}
