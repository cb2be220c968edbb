#pragma once
// Media player host ("mediaplayer"): the ActiveX host fixed to the media player control, driven
// through its IWMPPlayer4. Hiding it switches the player's interface off ("Invisible") and keeps its
// window shown; where the interface is absent those calls are skipped.
#include <windows.h>
#include <wmp.h>

#include "framework/controls/DuiActiveX.h"

// {6BF52A52-394A-11D3-B153-00C04F79FAA6}
extern const CLSID kCLSID_WindowsMediaPlayer;

class CDuiMediaPlayer : public CDuiActiveX
{
public:
    static constexpr const wchar_t* kClassTag = L"mediaplayer";

    CDuiMediaPlayer(HWND hWnd, CDuiObject* pParent);
    ~CDuiMediaPlayer() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiActiveX::kClassTag; }
    void SetWindowVisible(BOOL bIsVisible) override;

    void SetDefaultClsid() override;
    // Keeps IWMPPlayer4 in place of an earlier one.
    void OnControlCreated(IUnknown* pUnknown) override;
    // Closes the current media; a non-empty address is stored and opened.
    HRESULT Navigate(const CString& strUrl) override;

    IWMPPlayer4* GetPlayer() const { return m_pPlayer; }

private:
    void ReleasePlayer();
    HRESULT PutUiMode(LPCWSTR pszMode);

    IWMPPlayer4* m_pPlayer = nullptr;  // one reference
};
