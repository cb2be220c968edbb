/*
 * Registers the product's page-control factories with the framework instance that
 * DuiSystem::Instance returns.
 */
#include "PageControlsFramework.h"

#include "framework/DuiSystem.h"
#include "pagecontrols/PageControlFactories.h"

namespace mt_test {

void EnsureFrameworkWithPageControls()
{
    RegisterPageControlFactories(*DuiSystem::Instance());
}

}  // namespace mt_test
