#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "child_process.h"
#include "system_error_text.h"

extern char** environ;

namespace quellory {
namespace {

// The descriptor a child finds its progress channel on.
constexpr int kProgressFd = 3;

[[noreturn]] void Fail(const std::string& what, int error) {
    throw ChildProcessError(what + ": " + SystemErrorText(unsigned(error)));
}

// A pipe whose ends stay out of every other child: both close on exec, and
// both sit above the descriptors a child is given.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int made[2];
        if (pipe2(made, O_CLOEXEC) != 0) Fail("cannot make a pipe", errno);
        read = fcntl(made[0], F_DUPFD_CLOEXEC, 10);
        write = fcntl(made[1], F_DUPFD_CLOEXEC, 10);
        int error = errno;
        close(made[0]);
        close(made[1]);
        if (read < 0 || write < 0) {
            CloseRead();
            CloseWrite();
            Fail("cannot make a pipe", error);
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
    int TakeRead() { return std::exchange(read, -1); }
};

// Reads what is there into `into`; false once the writing end is closed.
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

// Between fork and exec only async-signal-safe calls: the parent may have
// threads (a window's), whose locks the child's copy cannot take.
[[noreturn]] void BecomeChild(const char* program, char* const* argv, pid_t parent, int output, int errors,
                              int progress, int report) {
    setpgid(0, 0);
    // Killed should the parent's thread end; a parent gone already is seen
    // as a new parent id.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int null = open("/dev/null", O_RDWR);
    bool ok = null >= 0 && dup2(null, 0) == 0 && dup2(output >= 0 ? output : null, 1) == 1 && dup2(errors, 2) == 2 &&
              (progress < 0 || dup2(progress, kProgressFd) == kProgressFd);
    for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (ok) execve(program, argv, environ);
    int error = errno;
    if (write(report, &error, sizeof error) < 0) _exit(127);
    _exit(127);
}

}  // namespace

struct ChildProcess::Handles {
    pid_t pid = -1;
    int output = -1;    // the child's standard output, when captured
    int errors = -1;    // its standard error
    int progress = -1;  // its progress channel
    ~Handles() {
        for (int fd : {output, errors, progress})
            if (fd >= 0) close(fd);
    }
};

bool ChildProcess::ChildrenShareInterruptions() { return false; }

unsigned long ChildProcess::Id() const { return static_cast<unsigned long>(handles_->pid); }

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::string& progressOption, StandardOutput output)
    : handles_(std::make_unique<Handles>()) {
    std::vector<std::string> argv{program.string()};
    if (!progressOption.empty()) argv.push_back(progressOption + "=" + std::to_string(kProgressFd));
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    Pipe errors, report;
    std::unique_ptr<Pipe> progress = progressOption.empty() ? nullptr : std::make_unique<Pipe>();
    std::unique_ptr<Pipe> captured = output == StandardOutput::Captured ? std::make_unique<Pipe>() : nullptr;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) Fail("cannot start '" + program.string() + "'", errno);
    if (pid == 0)
        BecomeChild(argv[0].c_str(), pointers.data(), parent, captured ? captured->write : -1, errors.write,
                    progress ? progress->write : -1, report.write);
    // Also here, so that a signal sent to the group right away finds it.
    setpgid(pid, pid);
    handles_->pid = pid;
    errors.CloseWrite();
    report.CloseWrite();
    if (progress) progress->CloseWrite();
    if (captured) captured->CloseWrite();

    int error = 0;
    ssize_t got;
    while ((got = read(report.read, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == sizeof error) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        running_ = false;
        Fail("cannot start '" + program.string() + "'", error);
    }
    handles_->errors = errors.TakeRead();
    if (progress) handles_->progress = progress->TakeRead();
    if (captured) handles_->output = captured->TakeRead();
    for (int fd : {handles_->output, handles_->errors, handles_->progress})
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (!running_) return;
    kill(handles_->pid, SIGKILL);
    int status = 0;
    while (waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void ChildProcess::Interrupt() {
    if (running_) kill(handles_->pid, SIGINT);
}

void ChildProcess::Terminate() {
    if (running_) kill(handles_->pid, SIGTERM);
}

void ChildProcess::Take() {
    // A pipe is closed as soon as its writer has closed it: nothing more
    // can come, and poll would report it again and again.
    for (auto [fd, into] : {std::pair{&handles_->errors, &errors_}, std::pair{&handles_->output, &output_}}) {
        if (*fd >= 0 && !ReadAvailable(*fd, *into)) {
            close(*fd);
            *fd = -1;
        }
    }
    if (handles_->progress >= 0) {
        std::string got;
        bool open = ReadAvailable(handles_->progress, got);
        progress_.Take(got);
        if (!open) {
            close(handles_->progress);
            handles_->progress = -1;
        }
    }
}

void ChildProcess::Poll(const std::vector<ChildProcess*>& children, int milliseconds) {
    std::vector<pollfd> fds;
    for (ChildProcess* child : children) {
        if (!child->running_) continue;
        for (int fd : {child->handles_->output, child->handles_->errors, child->handles_->progress})
            if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    // A child that ends closes its pipes, which ends the wait; so does a
    // signal (EINTR), which the caller looks at. With no pipe left this
    // only sleeps.
    poll(fds.data(), nfds_t(fds.size()), std::max(milliseconds, 0));
    for (ChildProcess* child : children) {
        if (!child->running_) continue;
        child->Take();
        int status = 0;
        if (waitpid(child->handles_->pid, &status, WNOHANG) != child->handles_->pid) continue;
        // Ended: what it wrote last is in the pipes still.
        child->Take();
        child->running_ = false;
        child->exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}

}  // namespace quellory
