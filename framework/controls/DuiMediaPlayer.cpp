/*
 * Drives the media player control hosted by the ActiveX base through a single IWMPPlayer4
 * reference. The reference is taken when the control is created, released before any replacement,
 * and released on destruction. Navigation and visibility go through that interface, and they
 * return early or fall back to the base class while it is absent.
 */
#include "framework/controls/DuiMediaPlayer.h"

#include <cwchar>

const CLSID kCLSID_WindowsMediaPlayer = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

CDuiMediaPlayer::CDuiMediaPlayer(HWND hWnd, CDuiObject* pParent) : CDuiActiveX(hWnd, pParent) {}

CDuiMediaPlayer::~CDuiMediaPlayer()
{
    ReleasePlayer();
}

BOOL CDuiMediaPlayer::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiActiveX::kClassTag) == 0)) ? TRUE
                                                                                                             : FALSE;
}

void CDuiMediaPlayer::ReleasePlayer()
{
    if (m_pPlayer)
    {
        // The member is cleared before Release, so it never holds a pointer that is being or has
        // been released.
        IWMPPlayer4* pPlayer = m_pPlayer;
        m_pPlayer = nullptr;
        pPlayer->Release();
    }
}

void CDuiMediaPlayer::SetDefaultClsid()
{
    m_clsid = kCLSID_WindowsMediaPlayer;
}

void CDuiMediaPlayer::OnControlCreated(IUnknown* pUnknown)
{
    // A second creation must not keep the first control's interface.
    ReleasePlayer();
    // On failure the member is reset as well, so it is null rather than whatever the query left in
    // it.
    if (!pUnknown || FAILED(pUnknown->QueryInterface(__uuidof(IWMPPlayer4), reinterpret_cast<void**>(&m_pPlayer))))
        m_pPlayer = nullptr;
}

// Callers must hold a player, since m_pPlayer is used unchecked; SetWindowVisible checks it before
// calling.
HRESULT CDuiMediaPlayer::PutUiMode(LPCWSTR pszMode)
{
    BSTR bstrMode = ::SysAllocString(pszMode);
    HRESULT hr = m_pPlayer->put_uiMode(bstrMode);
    ::SysFreeString(bstrMode);
    return hr;
}

HRESULT CDuiMediaPlayer::Navigate(const CString& strUrl)
{
    if (!m_pPlayer)
        return S_FALSE;
    // Close runs before the empty check, so an empty address only stops the current media and
    // keeps the previously stored address.
    m_pPlayer->close();
    if (strUrl.IsEmpty())
        return S_OK;
    m_strUrl = strUrl;
    BSTR bstrUrl = ::SysAllocString(ResolveMediaPath(strUrl).GetString());
    HRESULT hr = m_pPlayer->put_URL(bstrUrl);
    ::SysFreeString(bstrUrl);
    return hr;
}

void CDuiMediaPlayer::SetWindowVisible(BOOL bIsVisible)
{
    // Without a native window or a player, the base class handles visibility instead.
    if (!m_hNativeWnd || !m_pPlayer)
    {
        CDuiActiveX::SetWindowVisible(bIsVisible);
        return;
    }
    if (bIsVisible)
    {
        ::ShowWindow(m_hNativeWnd, SW_SHOW);
        PutUiMode(L"full");
    }
    else
    {
        // The window stays shown: the player only switches its interface off.
        PutUiMode(L"Invisible");
    }
}
