#include "application.h"

#include <QApplication>
#include <QWidget>

namespace quellory::framework {

void MinimizeApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->isMinimized()) window->showMinimized();
    }
}

void RestoreApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isMinimized()) window->showNormal();
    }
}

void SetApplicationEnabled(bool enabled) {
    for (QWidget* window : QApplication::topLevelWidgets()) window->setEnabled(enabled);
}

}  // namespace quellory::framework
