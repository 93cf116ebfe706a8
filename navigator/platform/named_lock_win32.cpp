#include "named_lock.h"

#include "win32_text.h"

#include <windows.h>

#include <utility>

namespace quellory::platform {

// A mutex of the session's namespace, named with the full name as an "A"
// call would see it, not initially owned; the system removes it when the
// last copy holding it ends.
NamedLock NamedLock::Acquire(std::string_view name) {
    if (name.empty()) return NamedLock(Outcome::Unnamed, 0);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, ThroughAnsi(name).c_str());
    if (mutex == nullptr) return NamedLock(Outcome::Unavailable, 0);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    return NamedLock(existed ? Outcome::AlreadyHeld : Outcome::Acquired, reinterpret_cast<std::intptr_t>(mutex));
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : outcome_(other.outcome_), handle_(std::exchange(other.handle_, 0)) {}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
    if (this != &other) {
        if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
        outcome_ = other.outcome_;
        handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
}

NamedLock::~NamedLock() {
    if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace quellory::platform
