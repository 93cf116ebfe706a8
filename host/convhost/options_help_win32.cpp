#include "options.h"

namespace quellory::convhost {

PlatformHelp PlatformHelpText() {
    return {R"(Plugins are looked for in --plugins DIR, then in each folder of
QUELLORY_PLUGIN_PATH (separated by ';'), then in the folder plugins beside
convhost.exe. Their log lines go to TRACEKIT_LOG, by default
%LOCALAPPDATA%\Quellory\tracekit.log.
In the batch form convhost.exe expands * and ? in each INPUT itself, as
cmd.exe does not: clips\*.mp4 is every .mp4 in clips, sorted by name.
)",
            "130 after Ctrl-C,\nCtrl-Break or closing the console window.\n"};
}

}  // namespace quellory::convhost
