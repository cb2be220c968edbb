#pragma once
// The in-place frame handed to a control by its site's GetWindowContext. It reaches the owner
// through the site it holds, so that once the owner has let the control go (and cleared itself in
// the site) the frame answers E_UNEXPECTED instead of touching a deleted control.
#include <windows.h>
#include <oleidl.h>

class CActiveXCtrl;

class CActiveXFrameWnd : public IOleInPlaceFrame
{
public:
    // Holds one reference of the site.
    explicit CActiveXFrameWnd(CActiveXCtrl* pSite);
    virtual ~CActiveXFrameWnd();
    CActiveXFrameWnd(const CActiveXFrameWnd&) = delete;
    CActiveXFrameWnd& operator=(const CActiveXFrameWnd&) = delete;

    IOleInPlaceActiveObject* GetActiveObject() const { return m_pActiveObject; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL fEnterMode) override;
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT lprectBorder) override;
    // A control never gets tool space.
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS pborderwidths) override;
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS pborderwidths) override;
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) override;
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS lpMenuWidths) override;
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) override;
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU hmenuShared) override;
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR pszStatusText) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL fEnable) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg, WORD wID) override;

private:
    LONG m_cRef = 1;
    CActiveXCtrl* m_pSite;                               // one reference
    IOleInPlaceActiveObject* m_pActiveObject = nullptr;  // one reference
};
