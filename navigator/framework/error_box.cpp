#include "error_box.h"

#include <utility>

namespace quellory::framework {
namespace {

ErrorReporter& CurrentReporter() {
    static ErrorReporter reporter = ShowMessageBox;
    return reporter;
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    return std::exchange(CurrentReporter(), reporter ? std::move(reporter) : ShowMessageBox);
}

void ShowErrorBox(const std::string& message) {
    CurrentReporter()(message);
}

}  // namespace quellory::framework
