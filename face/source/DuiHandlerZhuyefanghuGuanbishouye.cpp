/*
 * Gives this popup's confirm handler its page traits: form A dispatch, no QQ label, the page's own
 * module for action lines and a default software-manager line.
 */
#include "face/source/DuiHandlerZhuyefanghuGuanbishouye.h"

namespace {

// The null QQ label means the hover and leave actions find no control and change nothing.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerZhuyefanghuGuanbishouye", "主页防护", "face\\source\\DuiHandlerZhuyefanghuGuanbishouye",
    CDuiPageHandler::DispatchForm::A, 0, nullptr, nullptr};

}  // namespace

// Only the traits distinguish this popup's handler from its CConfirmPopupHandler base.
CDuiHandlerZhuyefanghuGuanbishouye::CDuiHandlerZhuyefanghuGuanbishouye() : CConfirmPopupHandler(kTraits) {}

CDuiHandlerZhuyefanghuGuanbishouye::~CDuiHandlerZhuyefanghuGuanbishouye() = default;
