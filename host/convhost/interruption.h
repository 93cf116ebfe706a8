// Ctrl-C and SIGTERM end a conversion between two blocks, so the plugin
// still closes its file and the partial output is named.
#pragma once

namespace quellory::convhost {

// Catches SIGINT and SIGTERM from now on; a second signal ends the
// program at once.
void CatchInterruptions();

// Throws ConversionError once a signal has come.
void StopIfInterrupted();

}  // namespace quellory::convhost
