/*
 * Gives this popup's confirm handler its page traits: form A dispatch, no QQ label, an unmatched
 * answer of 0 and the page's own module for action log lines.
 */
#include "face/source/DuiHandlerZhuyefanghuGuanbiliulanqi.h"

namespace {

// With no action module set, ActionModule() falls back to the page module. A zero software-manager
// line means that failure line logs its own number.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerZhuyefanghuGuanbiliulanqi", "主页防护", "face\\source\\DuiHandlerZhuyefanghuGuanbiliulanqi",
    CDuiPageHandler::DispatchForm::A, 0, nullptr, nullptr};

}  // namespace

// All behaviour comes from CConfirmPopupHandler, which receives kTraits.
CDuiHandlerZhuyefanghuGuanbiliulanqi::CDuiHandlerZhuyefanghuGuanbiliulanqi() : CConfirmPopupHandler(kTraits) {}

CDuiHandlerZhuyefanghuGuanbiliulanqi::~CDuiHandlerZhuyefanghuGuanbiliulanqi() = default;
