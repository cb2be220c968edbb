#pragma once
// Flash host ("flash"): the ActiveX host fixed to the Shockwave Flash control. It keeps the
// control's IShockwaveFlash and plays the "url" through it. The interface is dual; it is driven by
// name through its IDispatch part. Where the control is not installed, or was made through
// "modulename", the interface is absent and these calls are skipped.
#include <windows.h>
#include <oaidl.h>

#include "framework/controls/DuiActiveX.h"

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
extern const CLSID kCLSID_ShockwaveFlash;
// IShockwaveFlash {D27CDB6C-AE6D-11CF-96B8-444553540000}
extern const IID kIID_IShockwaveFlash;

class CDuiFlashCtrl : public CDuiActiveX
{
public:
    static constexpr const wchar_t* kClassTag = L"flash";

    CDuiFlashCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiFlashCtrl() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiActiveX::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    void SetDefaultClsid() override;
    // Keeps IShockwaveFlash in place of an earlier one; with it: window mode "transparent" when the
    // flag is set, local security off, script access "always".
    void OnControlCreated(IUnknown* pUnknown) override;
    HRESULT Navigate(const CString& strUrl) override;

    IDispatch* GetFlash() const { return m_pFlash; }
    BOOL IsTransparent() const { return m_bTransparent != 0; }

private:
    void ReleaseFlash();

    IDispatch* m_pFlash = nullptr;  // IShockwaveFlash, one reference
    BYTE m_bTransparent = 0;
};
