#include "application.h"

#include <QApplication>
#include <QWidget>

namespace quellory::framework {

void MinimizeApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->isMinimized()) window->showMinimized();
    }
    // Hand the request to the window system now: the caller may block next.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void RestoreApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isMinimized()) window->showNormal();
    }
}

}  // namespace quellory::framework
