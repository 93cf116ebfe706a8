// The application as one unit: minimising it takes every window of the
// program down, restoring brings them back, and disabling it makes every
// window ignore input while it still paints.
#pragma once

namespace quellory::framework {

// Minimises every visible top-level window of the program.
void MinimizeApplication();

// Shows every minimised top-level window of the program in its normal state.
void RestoreApplication();

// Enables or disables every top-level window. Input that reaches a disabled
// window is dropped, not kept for later.
void SetApplicationEnabled(bool enabled);

}  // namespace quellory::framework
