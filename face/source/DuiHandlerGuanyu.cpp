/*
 * Ties the about dialog's handler to the shared page base through fixed traits, with or without a
 * dialog. It routes a button-up on "tijiao" to OnSubmit, which returns 0. The route table is built
 * once on first use and shared.
 */
#include "face/source/DuiHandlerGuanyu.h"

namespace {

const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerGuanyu", nullptr, "face\\source\\DuiHandlerGuanyu", CDuiPageHandler::DispatchForm::A, 0, nullptr,
    nullptr};

}  // namespace

CDuiHandlerGuanyu::CDuiHandlerGuanyu() : CDuiPageHandler(kTraits, nullptr) {}

CDuiHandlerGuanyu::CDuiHandlerGuanyu(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerGuanyu::~CDuiHandlerGuanyu() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerGuanyu::Routes() const
{
    static const Route kRoutes[] = {
        On(L"tijiao", MSG_BUTTON_UP, &CDuiHandlerGuanyu::OnSubmit),
    };
    static const RouteTable table(kRoutes);
    return table;
}

LRESULT CDuiHandlerGuanyu::OnSubmit(UINT, const CString&, UINT, WPARAM, LPARAM) { return 0; }
