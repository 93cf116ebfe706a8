#include "named_lock.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellory::platform {
namespace {

// Opens the lock folder, creating it 0700 when missing. A folder that is a
// link, belongs to someone else or is open to others is refused, so no other
// user can take or plant our locks.
int OpenPrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string NameHash(std::string_view name) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(name.data(), static_cast<qsizetype>(name.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

std::string LockFileName(std::string_view name) {
    return "navigator-" + NameHash(name) + ".lock";
}

constexpr std::size_t kSocketHashDigits = 32;  // 128 bits

}  // namespace

std::filesystem::path NamedLock::Folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / "quellory";
    return std::filesystem::path("/tmp") / ("quellory-" + std::to_string(::getuid()));
}

std::filesystem::path NamedLock::PathFor(std::string_view name) {
    return Folder() / LockFileName(name);
}

std::filesystem::path NamedLock::SocketPathFor(std::string_view name) {
    return Folder() / ("navigator-" + NameHash(name).substr(0, kSocketHashDigits) + ".sock");
}

NamedLock NamedLock::Acquire(std::string_view name) {
    if (name.empty()) return NamedLock(Outcome::Unnamed, -1);

    const int folder = OpenPrivateFolder(Folder());
    if (folder < 0) return NamedLock(Outcome::Unavailable, -1);
    // O_CLOEXEC: started products must not inherit the lock and keep it alive.
    const int fd = ::openat(folder, LockFileName(name).c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
    if (fd < 0) return NamedLock(Outcome::Unavailable, -1);

    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return NamedLock(Outcome::Acquired, fd);
    const Outcome outcome = errno == EWOULDBLOCK ? Outcome::AlreadyHeld : Outcome::Unavailable;
    ::close(fd);
    return NamedLock(outcome, -1);
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : outcome_(other.outcome_), handle_(std::exchange(other.handle_, -1)) {}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        outcome_ = other.outcome_;
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

NamedLock::~NamedLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace quellory::platform
