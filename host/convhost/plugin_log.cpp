#include "plugin_log.h"

#include <fstream>
#include <ostream>
#include <system_error>

#include "process_environment.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {

PluginLog::PluginLog(bool verbose) : verbose_(verbose) {
    std::optional<std::string> target = EnvironmentText("TRACEKIT_LOG");
    if (target && !target->empty()) {
        if (*target != "-") file_ = PathFromUtf8(*target);
    } else {
        file_ = DefaultPluginLogPath();
        std::error_code error;
        // A folder made here holds the user's own data only.
        if (!file_.empty() && fs::create_directories(file_.parent_path(), error))
            fs::permissions(file_.parent_path(), fs::perms::owner_all, error);
        // With no folder for it the lines are dropped rather than shown.
        SetEnvironmentText("TRACEKIT_LOG", file_.empty() || error ? kNullDevice : file_.string());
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
    const std::string mine = " [" + std::to_string(CurrentProcessId()) + "] ";
    for (std::string line; std::getline(in, line);)
        if (line.find(mine) != std::string::npos) out << line << "\n";
}

}  // namespace quellory::convhost
