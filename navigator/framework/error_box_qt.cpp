#include "error_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace quellory::framework {

void ShowMessageBox(const std::string& message) {
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), QString::fromStdString(message));
}

}  // namespace quellory::framework
