#include "startup.h"

#include "Main.h"
#include "framework/fonts.h"
#include "platform/file_exists.h"
#include "platform/named_lock.h"
#include "program_folder.h"
#include "tracekit.h"
#include "utf16.h"

#include <QApplication>
#include <QIcon>

namespace quellory::navigator {

std::string ReadFullName(const std::string& programFolder) {
    const std::string configPath = programFolder + "Sys.dat";
    if (!platform::FileExists(configPath)) return {};
    const std::u16string widePath = Utf8ToUtf16(configPath);
    const ConfigHandle handle = ConfigFileInit(widePath.c_str());
    // Copied at once: the value lives only until ConfigFileDestroy.
    std::string fullName = Utf16ToUtf8(ConfigGetStrPtr(handle, u"System.FullName"));
    ConfigFileDestroy(handle);
    return fullName;
}

int RunNavigator(int argc, char** argv) {
    const std::string fullName = ReadFullName(ProgramFolder());
    const platform::NamedLock instance = platform::NamedLock::Acquire(fullName);
    if (instance.AlreadyExists()) return 0;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellory Navigator"));
    // The menu entry and the icon theme's picture, so that window managers
    // and task bars show the launcher's own icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quellory.Navigator"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("example.quellory.Navigator")));
    framework::RegisterDesignFonts();
    TFrmMain mainForm;
    mainForm.show();
    application.exec();
    return 0;
}

}  // namespace quellory::navigator
