// Ctrl-C and SIGTERM end a conversion between two blocks, so the plugin
// still closes its file and the partial output is named.
#pragma once

namespace quellory::convhost {

// Catches SIGINT and SIGTERM from now on; a second signal ends the
// program at once.
void CatchInterruptions();

// Throws ConversionError once a signal has come.
void StopIfInterrupted();

// The signal that came (SIGINT, SIGTERM), 0 while none has.
int CaughtSignal();

// A write beyond the file size limit (ulimit -f) fails with EFBIG instead
// of killing the program, so the partial output is closed and named.
void IgnoreFileSizeLimitSignal();

}  // namespace quellory::convhost
