#include "face/source/PopupDialogRunner.h"

#include <string>
#include <utility>
#include <vector>

#include "face/source/DuiPageHandler.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "pugixml.hpp"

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

// A dialog whose file does not load would open as an empty window without a close button, and its
// modal loop would never end: such a dialog is not run.
// pszDialog is what the dialog was made from: its text when it holds the XML itself.
bool DialogFileLoads(const CDlgBase* pDlg, const wchar_t* pszDialog)
{
    pugi::xml_document doc;
    bool bLoaded = pDlg->GetXmlFile().IsEmpty()
                       ? static_cast<bool>(doc.load_string(pszDialog))
                       : DuiSystem::Instance()->LoadXmlFile(doc, pDlg->GetXmlFile()) != FALSE;
    return bLoaded && doc.child(L"dlg");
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
    if (!pDlg || !DialogFileLoads(pDlg, pszDialog))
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
