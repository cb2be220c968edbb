#pragma once
// ActiveX host ("activex"): a control that hosts one ActiveX control named by "clsid" (a CLSID in
// braces or a ProgID), optionally taken from a given module ("modulename"). It creates the control,
// activates it in place on its rectangle through its site (CActiveXCtrl), draws a windowless
// control into the dialog's paint, moves a windowed one with its rectangle, and releases both.
// The browser, Flash and media-player hosts derive from it and fix the CLSID.
//
// COM is the window thread's: the framework initialises it there. A control that cannot be created
// is logged once per "clsid" ("CoCreateInstance %s failed") and the host stays empty.
#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include "framework/ControlBase.h"

class CActiveXCtrl;

class CDuiActiveX : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"activex";

    CDuiActiveX(HWND hWnd, CDuiObject* pParent);
    ~CDuiActiveX() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // Stores the rectangle, creates the control when that was not tried yet, then places it.
    void SetRectOnly(const CRect& rc) override;
    // The visibility notification: the control's window follows.
    void SetWindowVisible(BOOL bIsVisible) override;
    // Hiding the control itself hides its window too.
    void DoSetVisible(BOOL bIsVisible) override;

    // ---- virtual operations of the hosts, in order ------------------------------------------------
    virtual void SetDefaultClsid();
    // The unknown CoCreateInstance gave (null when it failed); not called for a "modulename" control.
    virtual void OnControlCreated(IUnknown* pUnknown);
    virtual CActiveXCtrl* CreateSite();
    virtual void OnControlReady();
    virtual HRESULT Navigate(const CString& strUrl);

    // A null GUID is refused. Otherwise stores it and creates the control unless creation is
    // delayed; TRUE.
    BOOL SetClsid(const CLSID& clsid);
    BOOL CreateControl();
    void ReleaseControl();
    // E_POINTER for a null out, E_PENDING without a control, else the control's QueryInterface.
    HRESULT GetControl(REFIID riid, void** ppvObject) const;
    // A "skin:" value becomes the file of that skin entry (empty when unknown); a path with "." and
    // without ":" is joined to the resource folder; anything else is used as written.
    static CString ResolveMediaPath(const CString& strValue);

    // ---- what the site reads --------------------------------------------------------------------------
    IOleObject* GetOleObject() const { return m_pControl; }
    CActiveXCtrl* GetSite() const { return m_pSite; }
    HWND GetOwnWindow() const { return m_hNativeWnd; }
    void SetOwnWindow(HWND hWnd) { m_hNativeWnd = hWnd; }
    // The window of the dialog that shows the control, taken again from the dialog.
    HWND RefreshHostWindow();
    HWND GetHostWindow() const;
    BOOL IsContextMenuShown() const { return m_bShowContextMenu != 0; }
    BOOL IsScrollShown() const { return m_bShowScroll != 0; }

    CLSID GetClsid() const { return m_clsid; }
    CString GetModuleName() const { return m_strModuleName; }
    CString GetUrl() const { return m_strUrl; }
    BOOL IsCreationAttempted() const { return m_bCreated != 0; }
    BOOL IsDelayCreate() const { return m_bDelayCreate != 0; }

protected:
    CLSID m_clsid;
    CString m_strModuleName;
    CString m_strUrl;
    BYTE m_bCreated = 0;
    BYTE m_bDelayCreate = 0;
    BYTE m_bShowContextMenu = 1;
    BYTE m_bShowScroll = 1;
    IOleObject* m_pControl = nullptr;   // one reference
    IConnectionPoint* m_pCP = nullptr;  // one reference
    DWORD m_dwEventCookie = 0;
    CActiveXCtrl* m_pSite = nullptr;  // one reference
};
