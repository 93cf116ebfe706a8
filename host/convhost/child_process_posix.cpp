#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "errors.h"

extern char** environ;

namespace quellory::convhost {
namespace {

// A pipe whose ends stay out of every other child: both close on exec, and
// both sit above the descriptors a child is given.
void MakePipe(int ends[2]) {
    int made[2];
    if (pipe(made) != 0) throw ConversionError(std::string("cannot make a pipe: ") + std::strerror(errno));
    for (int i = 0; i < 2; ++i) {
        ends[i] = fcntl(made[i], F_DUPFD_CLOEXEC, 10);
        close(made[i]);
    }
    if (ends[0] < 0 || ends[1] < 0) throw ConversionError(std::string("cannot make a pipe: ") + std::strerror(errno));
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
}

// Reads what is there; false once the writing end is closed.
bool ReadAvailable(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, std::size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace

struct ChildProcess::Pipes {
    pid_t pid = -1;
    int errors = -1;    // the child's standard error
    int progress = -1;  // its --progress-fd reports
    ~Pipes() {
        if (errors >= 0) close(errors);
        if (progress >= 0) close(progress);
    }
};

bool ChildProcessesAvailable() { return true; }

ChildProcess::ChildProcess(const std::vector<std::string>& args) : pipes_(std::make_unique<Pipes>()) {
    int errorPipe[2], progressPipe[2];
    MakePipe(errorPipe);
    try {
        MakePipe(progressPipe);
    } catch (...) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        throw;
    }
    pipes_->errors = errorPipe[0];
    pipes_->progress = progressPipe[0];

    std::vector<std::string> argv{"convhost"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    posix_spawn_file_actions_adddup2(&actions, progressPipe[1], kProgressFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    int result = posix_spawn(&pipes_->pid, "/proc/self/exe", &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(errorPipe[1]);
    close(progressPipe[1]);
    if (result != 0) throw ConversionError(std::string("cannot start a conversion: ") + std::strerror(result));
}

ChildProcess::~ChildProcess() {
    if (!running_) return;
    kill(pipes_->pid, SIGKILL);
    int status = 0;
    while (waitpid(pipes_->pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void ChildProcess::Signal(int signal) {
    if (running_) kill(pipes_->pid, signal);
}

void ChildProcess::Take(bool ended) {
    if (pipes_->errors >= 0 && !ReadAvailable(pipes_->errors, errors_) && ended) {
        close(pipes_->errors);
        pipes_->errors = -1;
    }
    if (pipes_->progress >= 0) {
        bool open = ReadAvailable(pipes_->progress, progressLine_);
        // Only the last whole report counts.
        if (std::size_t end = progressLine_.rfind('\n'); end != std::string::npos) {
            std::string whole = progressLine_.substr(0, end);
            progressLine_.erase(0, end + 1);
            std::size_t start = whole.rfind('\n');
            double done = 0, total = 0;
            if (std::sscanf(whole.c_str() + (start == std::string::npos ? 0 : start + 1), "%lf %lf", &done, &total) == 2)
                fraction_ = total > 0 ? std::clamp(done / total, 0.0, 1.0) : -1;
        }
        if (!open && ended) {
            close(pipes_->progress);
            pipes_->progress = -1;
        }
    }
}

void ChildProcess::Poll(const std::vector<ChildProcess*>& children, int milliseconds) {
    std::vector<pollfd> fds;
    for (ChildProcess* child : children) {
        if (!child->running_) continue;
        for (int fd : {child->pipes_->errors, child->pipes_->progress})
            if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    // A signal ends the wait early (EINTR); the caller looks at it.
    if (!fds.empty()) poll(fds.data(), nfds_t(fds.size()), milliseconds);
    for (ChildProcess* child : children) {
        if (!child->running_) continue;
        child->Take(false);
        int status = 0;
        if (waitpid(child->pipes_->pid, &status, WNOHANG) != child->pipes_->pid) continue;
        // Ended: what it wrote last is in the pipes still.
        child->Take(true);
        child->running_ = false;
        child->exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

ProgressLine::Reporter ReportProgressTo(int fd) {
    // A batch that has gone away is no reason to leave the file unfinished:
    // the report fails with EPIPE instead of ending the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    return [fd](double done, double total) {
        char line[64];
        int length = std::snprintf(line, sizeof line, "%.3f %.3f\n", done, total);
        if (length > 0 && write(fd, line, std::size_t(length)) < 0) return;
    };
}

}  // namespace quellory::convhost
