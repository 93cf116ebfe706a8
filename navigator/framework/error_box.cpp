#include "error_box.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace quellory::framework {
namespace {

void ShowMessageBox(const QString& message) {
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
}

ErrorReporter& CurrentReporter() {
    static ErrorReporter reporter = ShowMessageBox;
    return reporter;
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    return std::exchange(CurrentReporter(), reporter ? std::move(reporter) : ShowMessageBox);
}

void ShowErrorBox(const QString& message) {
    CurrentReporter()(message);
}

}  // namespace quellory::framework
