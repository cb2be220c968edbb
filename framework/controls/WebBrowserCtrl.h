#pragma once
// The web browser's site: the ActiveX site with the browser's event sink (DWebBrowserEvents2) added.
// With the owner's "invoke" notification every event goes to the page as a control message whose
// code is the dispatch id (wParam the DISPPARAMS, lParam the result VARIANT); otherwise downloads
// proceed and navigation events are answered without effect.
#include <windows.h>
#include <exdisp.h>

#include "framework/controls/ActiveXCtrl.h"

class CWebBrowserCtrl : public CActiveXCtrl, public DWebBrowserEvents2
{
public:
    CWebBrowserCtrl();
    ~CWebBrowserCtrl() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
};
