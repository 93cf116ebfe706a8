// A lock named by a text, shared by every process of the current user
// session: the first holder keeps it until it ends, and the kernel lets go of
// it even when the holder crashes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quellory::platform {

class NamedLock {
public:
    enum class Outcome {
        Acquired,     // this process holds the name now
        AlreadyHeld,  // another process holds it
        Unnamed,      // empty name: nothing is locked, nothing can collide
        Unavailable,  // the lock folder or file could not be used
    };

    // Tries, without waiting, to take the lock named `name`.
    static NamedLock Acquire(std::string_view name);

    // Where the POSIX form keeps its lock files and sockets.
    // The folder that holds the lock files: $XDG_RUNTIME_DIR/quellory when the
    // runtime folder is set, else /tmp/quellory-<uid>.
    static std::filesystem::path Folder();
    // The lock file of `name`: its file name is a hash of the whole name, so
    // any text is safe and names differing anywhere use different files.
    static std::filesystem::path PathFor(std::string_view name);
    // The local socket on which the holder of `name` takes requests, beside
    // its lock file and named from the same hash (shortened, as socket paths
    // are limited to 107 bytes).
    static std::filesystem::path SocketPathFor(std::string_view name);

    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&& other) noexcept;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock();

    Outcome outcome() const { return outcome_; }
    bool AlreadyExists() const { return outcome_ == Outcome::AlreadyHeld; }

private:
    NamedLock(Outcome outcome, std::intptr_t handle) : outcome_(outcome), handle_(handle) {}

    Outcome outcome_;
    // What holds the lock: a file descriptor on POSIX systems (-1: none), a
    // mutex handle on Windows (0: none).
    std::intptr_t handle_;
};

}  // namespace quellory::platform
