/*
 * Ties the feedback dialog's handler to the shared page base through fixed traits, with or without
 * a dialog. It routes a button-up on "tijiao" to OnSubmit, which returns 0. The route table is
 * built once and shared by all instances.
 */
#include "face/source/DuiHandlerFankui.h"

namespace {

const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerFankui", nullptr, "face\\source\\DuiHandlerFankui", CDuiPageHandler::DispatchForm::A, 0, nullptr,
    nullptr};

}  // namespace

CDuiHandlerFankui::CDuiHandlerFankui() : CDuiPageHandler(kTraits, nullptr) {}

CDuiHandlerFankui::CDuiHandlerFankui(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerFankui::~CDuiHandlerFankui() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerFankui::Routes() const
{
    static const Route kRoutes[] = {
        On(L"tijiao", MSG_BUTTON_UP, &CDuiHandlerFankui::OnSubmit),
    };
    static const RouteTable table(kRoutes);
    return table;
}

LRESULT CDuiHandlerFankui::OnSubmit(UINT, const CString&, UINT, WPARAM, LPARAM) { return 0; }
