// A later start of the launcher asks the running copy to come forward: the
// copy that holds a name listens on a local socket beside its lock, in the
// same private folder, and a copy that finds the name taken says "raise".
#pragma once

#include <QLocalServer>

#include <functional>
#include <string_view>

namespace quellory::platform {

class RaiseRequests {
public:
    // Listens for requests to the holder of `name`; call only while holding
    // its NamedLock, which also makes removing a stale socket safe. Listens
    // for nothing under an empty name or where the socket cannot be made.
    RaiseRequests(std::string_view name, std::function<void()> onRaise);

    bool Listening() const { return server_.isListening(); }

private:
    QLocalServer server_;
    std::function<void()> onRaise_;
};

// Asks the copy that holds `name` to come forward; false when none listens.
// Needs no event loop and no display, and never waits on the other copy.
bool RequestRaise(std::string_view name);

}  // namespace quellory::platform
