// convhost --probe FILE...: one JSON line per file, each written as soon as
// the file is read, so that a reader shows results while later files are
// still being probed.
#include <iostream>
#include <string>

#include "commands.h"
#include "errors.h"
#include "interruption.h"
#include "media_probe.h"

namespace quellory::convhost {

int RunProbe(const Options& options) {
    bool allRead = true;
    for (const std::filesystem::path& file : options.inputs) {
        // The name as given; u8string keeps a Linux name's bytes as they are.
        std::u8string name = file.u8string();
        std::string_view given(reinterpret_cast<const char*>(name.data()), name.size());
        std::string line;
        try {
            line = ProbeLine(given, ProbeMedia(file));
        } catch (const ConversionError& error) {
            // Ctrl-C ends the whole run, not just this file.
            if (CaughtSignal() != 0) throw;
            line = ProbeFailureLine(given, error.what());
            allRead = false;
        }
        std::cout << line << '\n' << std::flush;
    }
    return allRead ? kExitSuccess : kExitConversionError;
}

}  // namespace quellory::convhost
