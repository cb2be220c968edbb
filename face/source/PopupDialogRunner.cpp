#include "face/source/PopupDialogRunner.h"

#include <string>
#include <utility>
#include <vector>

#include "face/source/DuiPageHandler.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"

namespace {

// Dialogs whose modal loop is running, by the name they were opened with. Window thread only.
std::vector<std::pair<std::wstring, CDlgBase*>>& OpenDialogs()
{
    static std::vector<std::pair<std::wstring, CDlgBase*>> s_open;
    return s_open;
}

// Marks the dialog open for the length of its modal loop.
class OpenDialogMark
{
public:
    OpenDialogMark(const wchar_t* pszDialog, CDlgBase* pDlg) : m_pDlg(pDlg) { OpenDialogs().emplace_back(pszDialog, pDlg); }
    ~OpenDialogMark()
    {
        auto& open = OpenDialogs();
        for (auto it = open.begin(); it != open.end(); ++it)
        {
            if (it->second == m_pDlg)
            {
                open.erase(it);
                break;
            }
        }
    }
    OpenDialogMark(const OpenDialogMark&) = delete;
    OpenDialogMark& operator=(const OpenDialogMark&) = delete;

private:
    CDlgBase* m_pDlg;
};

void BringToFront(CDlgBase* pDlg)
{
    HWND hWnd = pDlg ? pDlg->GetSafeHwnd() : nullptr;
    if (!hWnd || !::IsWindow(hWnd))
        return;
    ::SetForegroundWindow(hWnd);
    ::BringWindowToTop(hWnd);
}

}  // namespace

CDlgBase* CPopupDialogRunner::OpenDialog(const wchar_t* pszDialog)
{
    for (const auto& entry : OpenDialogs())
    {
        if (entry.first == pszDialog)
            return entry.second;
    }
    return nullptr;
}

LRESULT CPopupDialogRunner::Run(const wchar_t* pszDialog, CDuiObject* pParent, CDuiPageHandler* pHandler)
{
    if (CDlgBase* pOpen = OpenDialog(pszDialog))
    {
        delete pHandler;
        BringToFront(pOpen);
        return 1;
    }
    if (!DuiSystem::HasInstance())
    {
        delete pHandler;
        return 1;
    }
    DuiSystem* pSystem = DuiSystem::Instance();
    CDlgBase* pDlg = pSystem->CreateDialogFromXml(pszDialog, pParent, CString(), TRUE, 0, TRUE);
    // A dialog whose file does not load would open as an empty window without a close button, and
    // its modal loop would never end: such a dialog is not run. The document read here is the one
    // the window builds itself from.
    if (!pDlg || !pDlg->LoadDialogFile())
    {
        if (pDlg)
            pSystem->DestroyDialog(pDlg);
        delete pHandler;
        return 1;
    }
    if (pHandler)
    {
        pHandler->SetDialog(pDlg);
        // The dialog calls the handler's OnInit itself while its window initialises.
        pSystem->RegisterHandler(pDlg, pHandler, CString(), FALSE);
    }
    {
        OpenDialogMark mark(pszDialog, pDlg);
        pDlg->DoModal();
    }
    pSystem->DestroyDialog(pDlg);
    if (pHandler)
        pSystem->RemoveHandler(pHandler);
    return 1;
}
