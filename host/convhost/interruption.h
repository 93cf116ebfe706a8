// Ctrl-C and SIGTERM end a conversion between two blocks, so the plugin
// still closes its file and the partial output is named. On Windows the
// console's Ctrl-C, Ctrl-Break and close events count as SIGINT.
#pragma once

namespace quellory::convhost {

// Catches SIGINT and SIGTERM (Windows: the console events) from now on;
// a second one ends the program at once.
void CatchInterruptions();

// Throws ConversionError once a signal has come.
void StopIfInterrupted();

// The signal that came (SIGINT, SIGTERM), 0 while none has.
int CaughtSignal();

// For the platform's handler: records the signal and returns the one
// recorded before, 0 when this is the first.
int RecordInterruption(int signal);

// A write beyond the file size limit (ulimit -f) fails with EFBIG instead
// of killing the program, so the partial output is closed and named.
void IgnoreFileSizeLimitSignal();

}  // namespace quellory::convhost
