// quellory-video-heron: the Video Heron window on Linux.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

#include "child_job_runner.h"
#include "heron_window_qt.h"
#include "launch_arguments.h"
#include "program_files.h"
#include "settings.h"

int main(int argc, char** argv) {
    // Help needs no display.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(quellory::heron::LaunchUsage().c_str(), stdout);
            return 0;
        }
    QApplication app(argc, argv);  // takes the toolkit's own options out of argv
    QApplication::setApplicationName("Video Heron");
    QApplication::setDesktopFileName("example.quellory.VideoHeron");
    QApplication::setWindowIcon(QIcon::fromTheme("example.quellory.VideoHeron"));

    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());
    quellory::heron::LaunchArguments launch = quellory::heron::ParseLaunchArguments(args);
    if (!launch.error.empty()) {
        std::fprintf(stderr, "quellory-video-heron: %s\n%s", launch.error.c_str(), quellory::heron::LaunchUsage().c_str());
        return 2;
    }

    quellory::heron::ChildJobRunner runner(quellory::heron::ConvhostProgram());
    quellory::heron::HeronWindow window(runner, quellory::heron::SettingsPath(), launch);
    window.show();
    return QApplication::exec();
}
