#include "options.h"

namespace quellory::convhost {

PlatformHelp PlatformHelpText() {
    return {R"(Plugins are looked for in --plugins DIR, then in each folder of
QUELLORY_PLUGIN_PATH (separated by ':'), then beside the program in its
build tree, then in the installed plugin folder. Their log lines go to
TRACEKIT_LOG, by default $XDG_STATE_HOME/quellory/tracekit.log.
)",
            "130 after Ctrl-C, 143 after SIGTERM.\n"};
}

}  // namespace quellory::convhost
