// The standard error box that reports an error raised while a window is
// being created. One reporter serves the whole program, so tests can capture
// what a user would see.
#pragma once

#include <functional>
#include <string>

namespace quellory::framework {

using ErrorReporter = std::function<void(const std::string& message)>;

// Replaces the reporter and returns the previous one. The default shows a
// modal error message box with the program's name as its title.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

void ShowErrorBox(const std::string& message);

// The toolkit's own message box, the default reporter.
void ShowMessageBox(const std::string& message);

}  // namespace quellory::framework
