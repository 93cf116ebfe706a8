// A later start of the launcher asks the running copy to come forward: the
// copy that holds a name listens for requests addressed to that name (on
// Linux a local socket beside its lock, in the same private folder; on
// Windows a message window named after it), and a copy that finds the name
// taken asks it to come forward.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace quellory::platform {

class RaiseRequests {
public:
    // Listens for requests to the holder of `name`; call only while holding
    // its NamedLock, which also makes removing a stale socket safe. Listens
    // for nothing under an empty name or where the socket cannot be made.
    RaiseRequests(std::string_view name, std::function<void()> onRaise);
    ~RaiseRequests();
    RaiseRequests(const RaiseRequests&) = delete;
    RaiseRequests& operator=(const RaiseRequests&) = delete;

    bool Listening() const;

    struct Listener;  // each system's own

private:
    std::unique_ptr<Listener> listener_;
};

// Asks the copy that holds `name` to come forward; false when none listens.
// Needs no event loop and no display, and never waits on the other copy.
bool RequestRaise(std::string_view name);

}  // namespace quellory::platform
