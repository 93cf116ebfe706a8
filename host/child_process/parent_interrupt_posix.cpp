#include "parent_interrupt.h"

namespace quellory {

// Interrupt() sends SIGINT, which the child's own handler takes.
void CallOnParentInterrupt(void (*)()) {}

}  // namespace quellory
