#include "application.h"

#include "form.h"
#include "fonts.h"
#include "qt_peers.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include <cstdlib>
#include <string_view>

namespace quellory::framework {
namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Qt's platforms that draw on a display server; the others need none.
bool NeedsDisplayServer(std::string_view platform) {
    return platform.starts_with("xcb") || platform.starts_with("wayland");
}

}  // namespace

struct ApplicationPeer {
    ApplicationPeer(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
};

TApplication::TApplication(int& argc, char** argv, const std::string& title)
    : peer_(std::make_unique<ApplicationPeer>(argc, argv)) {
    QApplication::setApplicationName(QString::fromStdString(title));
    // The menu entry and the icon theme's picture, so that window managers
    // and task bars show the launcher's own icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quellory.Navigator"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("example.quellory.Navigator")));
    RegisterDesignFonts();
}

TApplication::~TApplication() = default;

void TApplication::Run() {
    QApplication::exec();
}

bool DisplayAvailable(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET")) return true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") return true;  // Qt's own choice
    }
    // A list such as "wayland;xcb" is tried in order: it needs a display
    // server only when every entry does.
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    if (requested == nullptr || requested[0] == '\0') return false;
    std::string_view list = requested;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        if (!NeedsDisplayServer(list.substr(0, end))) return true;
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return false;
}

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

void BringApplicationToFront(TForm& mainForm) {
    RestoreApplication();
    QWidget* main = Widget(&mainForm);
    main->raise();
    main->activateWindow();
    if (QWidget* prompt = QApplication::activeModalWidget()) {
        prompt->raise();
        prompt->activateWindow();
    }
}

}  // namespace quellory::framework
