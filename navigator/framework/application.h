// The application as one unit: minimising it takes every window of the
// program down, restoring brings them back.
#pragma once

namespace quellory::framework {

// Minimises every visible top-level window of the program.
void MinimizeApplication();

// Shows every minimised top-level window of the program in its normal state.
void RestoreApplication();

}  // namespace quellory::framework
