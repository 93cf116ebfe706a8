#include "process.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quellory::platform {
namespace {

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reaps the child: its exit code (-1 when it cannot be reaped), nullopt
// while it still runs under WNOHANG.
std::optional<int> Reap(pid_t pid, int options) {
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid, &status, options);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return std::nullopt;
    return rc == pid ? ExitCodeOf(status) : -1;
}

// A process file descriptor becomes readable when its process ends.
int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

constexpr int kPollMilliseconds = 100;

}  // namespace

std::optional<ProcessHandle> StartProcess(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        errno = EACCES;
        return std::nullopt;
    }
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn (not posix_spawnp): the path is used as it stands, never
    // looked up in PATH, and reports a failed exec as its result.
    const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        errno = rc;
        return std::nullopt;
    }
    return ProcessHandle{pid};
}

std::string StartFailureReason() {
    return std::strerror(errno);
}

int WaitForProcess(ProcessHandle process) { return *Reap(static_cast<pid_t>(process.value), 0); }

namespace {

// The notifier or timer of a watch are children of its context.
class QtProcessWatch : public ProcessWatch {
public:
    QObject context;
};

}  // namespace

std::unique_ptr<ProcessWatch> WatchProcess(ProcessHandle process, std::function<void(int exitCode)> onExit) {
    auto watch = std::make_unique<QtProcessWatch>();
    QObject* context = &watch->context;
    const pid_t pid = static_cast<pid_t>(process.value);
    const int fd = OpenProcessDescriptor(pid);
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
        QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pid, onExit] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            // Readable means ended: reaping it no longer blocks.
            onExit(WaitForProcess(ProcessHandle{pid}));
        });
        return watch;
    }
    // A kernel without process descriptors (before 5.3): look now and then.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, onExit] {
        const std::optional<int> code = Reap(pid, WNOHANG);
        if (!code) return;
        timer->stop();
        timer->deleteLater();
        onExit(*code);
    });
    timer->start(kPollMilliseconds);
    return watch;
}

}  // namespace quellory::platform
