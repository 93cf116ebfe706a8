#include "startup.h"

#include "Main.h"
#include "framework/application.h"
#include "platform/file_exists.h"
#include "platform/named_lock.h"
#include "platform/raise_request.h"
#include "program_folder.h"
#include "tracekit.h"
#include "utf16.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quellory::navigator {
namespace {

constexpr char kUsage[] =
    "Usage: navigator [--help] [--version]\n"
    "\n"
    "Shows the Quellory catalogue. Installed products carry a mark and start\n"
    "on a click; the others open a prompt with their download page.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Only one copy runs per user session under the name in Sys.dat beside the\n"
    "program; a second start brings that copy forward and ends. Products\n"
    "register with .reg files in /etc/quellory/registry.d/ or the folder named\n"
    "by QUELLORY_REGISTRY_DIR.\n";

}  // namespace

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

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("navigator (Quellory Suite) %s\n", QUELLORY_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

void BringToFront(TFrmMain& mainWindow) {
    framework::BringApplicationToFront(mainWindow);
}

int RunNavigator(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerInformationOptions(argc, argv)) return *answered;

    const std::string fullName = ReadFullName(ProgramFolder());
    const platform::NamedLock instance = platform::NamedLock::Acquire(fullName);
    if (instance.AlreadyExists()) {
        platform::RequestRaise(fullName);
        return 0;
    }
    if (!DisplayAvailable(argc, argv)) {
        std::fputs("navigator: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset)\n", stderr);
        return 1;
    }

    framework::TApplication application(argc, argv, "Quellory Navigator");
    TFrmMain mainForm;
    std::optional<platform::RaiseRequests> raiseRequests;
    if (instance.outcome() == platform::NamedLock::Outcome::Acquired) {
        raiseRequests.emplace(fullName, [&mainForm] { BringToFront(mainForm); });
    }
    mainForm.Show();
    application.Run();
    return 0;
}

}  // namespace quellory::navigator
