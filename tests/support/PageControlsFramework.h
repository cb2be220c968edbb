// The framework as the program has it at start-up: its own factory rows and the product's page
// controls. Tests of product controls made from XML tags use it in place of the bare framework.
#pragma once

namespace mt_test {

// Creates the framework when it does not exist yet and hands it the product's factory rows once.
void EnsureFrameworkWithPageControls();

}  // namespace mt_test
