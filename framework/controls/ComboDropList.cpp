#include "framework/controls/ComboDropList.h"

#include "framework/PopupList.h"

namespace {

// Null: the framework's own drop-down list. Tests install stand-ins on the window thread.
ComboDropListFactory g_pfnFactory = nullptr;

}  // namespace

ComboDropListFactory SetComboDropListFactory(ComboDropListFactory pfnFactory)
{
    ComboDropListFactory pfnOld = g_pfnFactory;
    g_pfnFactory = pfnFactory;
    return pfnOld;
}

IComboDropList* CreateComboDropList()
{
    return g_pfnFactory ? g_pfnFactory() : new CPopupList;
}
