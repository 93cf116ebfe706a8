// The standard error box that reports an error raised while a window is
// being created. One reporter serves the whole program, so tests can capture
// what a user would see.
#pragma once

#include <QString>

#include <functional>

namespace quellory::framework {

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the reporter and returns the previous one. The default shows a
// modal critical message box with the program's name as its title.
ErrorReporter SetErrorReporter(ErrorReporter reporter);

void ShowErrorBox(const QString& message);

}  // namespace quellory::framework
