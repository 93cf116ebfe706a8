#include "options.h"

namespace quellory::convhost {

PlatformHelp PlatformHelpText() {
    return {R"(Plugins are looked for in --plugins DIR, then in each folder of
QUELLORY_PLUGIN_PATH (separated by ';'), then in the folder plugins beside
convhost.exe. Their log lines go to TRACEKIT_LOG, by default
%LOCALAPPDATA%\Quellory\tracekit.log.
)",
            "130 after Ctrl-C,\nCtrl-Break or closing the console window.\n"};
}

}  // namespace quellory::convhost
