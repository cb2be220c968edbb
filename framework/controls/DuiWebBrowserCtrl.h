#pragma once
// Web browser host ("webbrowser"): the ActiveX host fixed to the web browser control, its events
// taken by the site's sink. With "duimsg" "invoke" every browser event reaches the page as a control
// message whose code is the dispatch id.
#include <windows.h>
#include <exdisp.h>

#include "framework/controls/DuiActiveX.h"

// {8856F961-340A-11D0-A96B-00C04FD705A2}
extern const CLSID kCLSID_WebBrowser;

class CDuiWebBrowserCtrl : public CDuiActiveX
{
public:
    static constexpr const wchar_t* kClassTag = L"webbrowser";

    CDuiWebBrowserCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiWebBrowserCtrl() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiActiveX::kClassTag; }
    // The framework's names, then "invoke" (every browser event to the page).
    BOOL EnableDuiMsg(const CString& strDuiMsg) override;

    void SetDefaultClsid() override;
    CActiveXCtrl* CreateSite() override;
    void OnControlReady() override;
    // IWebBrowser2::Navigate with the address as written; -1 without a browser.
    HRESULT Navigate(const CString& strUrl) override;

    // Connects the site's sink to the browser's DWebBrowserEvents2 connection point.
    HRESULT ConnectEvents();
    BOOL IsForwardingEvents() const { return m_bForwardEvents != 0; }

    HRESULT GoBack();
    HRESULT GoForward();
    HRESULT Refresh();
    HRESULT Stop();
    BOOL IsBusy();
    CString GetLocationURL();

private:
    // The browser's IWebBrowser2 (one reference for the caller), null without one.
    IWebBrowser2* QueryBrowser() const;

    int m_bForwardEvents = 0;
};
