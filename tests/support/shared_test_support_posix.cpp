// The POSIX bodies: the scratch folder and its environment, running programs.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "shared_test_support.h"

extern char** environ;

namespace quellory::testing {

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
    if (const char* log = std::getenv("TRACEKIT_LOG")) previousLog_ = log;
    setenv("TRACEKIT_LOG", (path_ / "trace.log").c_str(), 1);
}

ScratchFolder::~ScratchFolder() {
    if (previousLog_) setenv("TRACEKIT_LOG", previousLog_->c_str(), 1);
    else unsetenv("TRACEKIT_LOG");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::optional<int> WaitOrKill(pid_t pid, std::chrono::milliseconds timeout) {
    constexpr auto kPoll = std::chrono::milliseconds(50);
    int status = 0;
    for (auto waited = std::chrono::milliseconds(0); waited < timeout; waited += kPoll) {
        if (waitpid(pid, &status, WNOHANG) != 0) return status;
        std::this_thread::sleep_for(kPoll);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    ProgramResult result;
    if (argv.empty()) return result;
    int out[2] = {-1, -1}, err[2];
    const bool captureOutput = options.stdoutPath.empty();
    if (pipe2(err, O_CLOEXEC) != 0) return result;
    if (captureOutput && pipe2(out, O_CLOEXEC) != 0) {
        close(err[0]);
        close(err[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.stdinPath.empty() ? "/dev/null" : options.stdinPath.c_str(),
                                     O_RDONLY, 0);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) close(out[1]);
    close(err[1]);
    if (spawned == 0) {
        // Both pipes are drained together, so neither can fill and stall the child.
        pollfd fds[2] = {{err[0], POLLIN, 0}, {captureOutput ? out[0] : -1, POLLIN, 0}};
        std::string* sinks[2] = {&result.errors, &result.output};
        char buffer[65536];
        for (int open = captureOutput ? 2 : 1; open > 0;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, std::size_t(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    }
    for (int fd : {err[0], out[0]})
        if (fd >= 0 && spawned != 0) close(fd);
    return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

namespace {

// Runs ffprobe and cuts its flat key=value output into records, a new one
// at every line that starts with `first`.
std::vector<std::map<std::string, std::string>> ProbeRecords(std::vector<std::string> args,
                                                             const std::string& first) {
    args.insert(args.begin(), {"ffprobe", "-v", "error", "-of", "default=noprint_wrappers=1"});
    std::vector<std::map<std::string, std::string>> records;
    std::istringstream lines(RunProgram(args).output);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        if (key == first) records.emplace_back();
        if (!records.empty()) records.back().emplace(key, line.substr(equals + 1));
    }
    return records;
}

}  // namespace

std::vector<std::map<std::string, std::string>> ProbeStreams(const std::filesystem::path& file,
                                                             const std::string& selector) {
    std::vector<std::string> args{"-show_streams"};
    if (!selector.empty()) args.insert(args.end(), {"-select_streams", selector});
    args.push_back(file.string());
    return ProbeRecords(args, "index");
}

std::map<std::string, std::string> ProbeFormat(const std::filesystem::path& file) {
    auto records = ProbeRecords({"-show_format", file.string()}, "filename");
    return records.empty() ? std::map<std::string, std::string>{} : records.front();
}

}  // namespace quellory::testing
