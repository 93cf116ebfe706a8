#include "plugin_log.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quellory::convhost {

fs::path DefaultPluginLogPath(const char* stateHome, const char* home) {
    fs::path state;
    if (stateHome && fs::path(stateHome).is_absolute())
        state = stateHome;
    else if (home && fs::path(home).is_absolute())
        state = fs::path(home) / ".local" / "state";
    else
        return {};
    return state / "quellory" / "tracekit.log";
}

PluginLog::PluginLog(bool verbose) : verbose_(verbose) {
    const char* target = std::getenv("TRACEKIT_LOG");
    if (target && *target) {
        if (std::string(target) != "-") file_ = target;
    } else {
        file_ = DefaultPluginLogPath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
        std::error_code error;
        // A folder made here holds the user's own data only.
        if (!file_.empty() && fs::create_directories(file_.parent_path(), error))
            fs::permissions(file_.parent_path(), fs::perms::owner_all, error);
        // With no folder for it the lines are dropped rather than shown.
        setenv("TRACEKIT_LOG", file_.empty() || error ? "/dev/null" : file_.c_str(), 1);
        if (error) file_.clear();
    }
    std::error_code error;
    if (!file_.empty()) start_ = fs::file_size(file_, error);
    if (error) start_ = 0;
}

void PluginLog::Echo(std::ostream& out) {
    if (!verbose_ || echoed_ || file_.empty()) return;
    echoed_ = true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    in.seekg(std::streamoff(start_));
    // Other programs may log into the same file: only this process's lines.
    const std::string mine = " [" + std::to_string(getpid()) + "] ";
    for (std::string line; std::getline(in, line);)
        if (line.find(mine) != std::string::npos) out << line << "\n";
}

}  // namespace quellory::convhost
