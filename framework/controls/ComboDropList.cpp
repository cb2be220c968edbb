#include "framework/controls/ComboDropList.h"

namespace {

// Set once at start-up by the list's side (and by tests), on the window thread.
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
    return g_pfnFactory ? g_pfnFactory() : nullptr;
}
