#pragma once
// A window made from a dialog template of the program's resources, run modelessly (Create) or with
// its own modal loop on the calling thread (DoModal). The window is bound to the object while it is
// being created, so the object sees WM_CREATE; the dialog procedure itself does nothing.
//
// Modal loops nest on one thread. A loop that meets WM_QUIT ends with -1 and posts the quit again,
// so every loop further out ends too and the quit stays queued for whoever called the outermost.
#include "platform/Wnd.h"

class CDialog : public CWnd
{
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless window from the template, owned by the parent window (none: unowned). FALSE when
    // the template is missing or the window could not be created.
    BOOL Create(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    // Creates the window, disables the owner while the loop runs, and returns the EndDialog value,
    // or -1 when the window could not be created or the loop ended with WM_QUIT.
    virtual INT_PTR DoModal();
    // Ends the modal loop with the result (a modeless dialog is hidden).
    void EndDialog(int nResult);

    UINT GetTemplateId() const { return m_nIDTemplate; }
    void SetTemplateId(UINT nIDTemplate) { m_nIDTemplate = nIDTemplate; }
    CWnd* GetParentWnd() const { return m_pParentWnd; }
    BOOL IsModal() const { return m_bModal ? TRUE : FALSE; }
    BOOL IsInModalLoop() const { return m_bInLoop ? TRUE : FALSE; }

    // Module the templates are taken from (null: the executable).
    static void SetResourceInstance(HINSTANCE hInst);
    static HINSTANCE GetResourceInstance();

protected:
    virtual BOOL OnInitDialog();  // TRUE
    virtual void OnOK();          // EndDialog(IDOK)
    virtual void OnCancel();      // EndDialog(IDCANCEL)
    // The window that owns the modal window and is disabled meanwhile: the parent's window.
    virtual HWND FindModalOwner();

    LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    const DLGTEMPLATE* FindTemplate() const;
    BOOL CreateFromTemplate(HWND hWndOwner);
    void RunModalLoop();

    int m_nModalResult = -1;
    bool m_bModal = false;
    bool m_bInLoop = false;
    bool m_bEndModal = false;
};
