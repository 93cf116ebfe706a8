// The child's side of ChildProcess::Interrupt(). On Linux that is SIGINT,
// which the child catches as it would a terminal's. Windows has no signal
// to send one process: the parent closes the pipe it gave the child as
// standard input, and the child learns of it here.
#pragma once

namespace quellory {

// Windows: when standard input is a pipe, a thread of its own calls
// `interrupt` once that pipe is closed (by Interrupt(), or by the parent
// ending). Linux: nothing.
void CallOnParentInterrupt(void (*interrupt)());

}  // namespace quellory
