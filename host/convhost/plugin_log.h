// Where the plugins' tracekit log lines go: not onto the user's terminal
// but into a log file under the user's own folder (the XDG state folder;
// on Windows the local application data), unless TRACEKIT_LOG already
// names a place; --verbose repeats this run's lines on standard error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace quellory::convhost {

// $XDG_STATE_HOME/quellory/tracekit.log, or ~/.local/state/... when
// XDG_STATE_HOME is unset or not absolute; on Windows
// %LOCALAPPDATA%\Quellory\tracekit.log. Empty when no folder is known.
std::filesystem::path DefaultPluginLogPath();

class PluginLog {
public:
    // Points TRACEKIT_LOG at the default file (creating its folder) unless
    // it is set, and remembers where this run's lines begin.
    explicit PluginLog(bool verbose);
    PluginLog(const PluginLog&) = delete;
    PluginLog& operator=(const PluginLog&) = delete;

    // With --verbose: writes the lines this process logged since the start
    // to `out`, once.
    void Echo(std::ostream& out);

private:
    bool verbose_;
    std::filesystem::path file_;  // empty: the lines go elsewhere (standard error)
    uintmax_t start_ = 0;
    bool echoed_ = false;
};

}  // namespace quellory::convhost
