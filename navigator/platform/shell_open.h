// Opening web addresses in the user's browser.
#pragma once

#include <string_view>

namespace quellory::platform {

// True for an absolute http or https address with a host.
bool IsWebAddress(std::string_view address);

// Hands a web address to the desktop's browser. Anything that is not a web
// address (a file, a command, another scheme) is never opened: false.
bool OpenWebAddress(std::string_view address);

}  // namespace quellory::platform
