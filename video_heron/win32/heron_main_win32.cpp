// VideoHeron.exe: the converter window, its queue run by convhost.exe
// beside it.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "child_job_runner.h"
#include "heron_window_win32.h"
#include "launch_arguments.h"
#include "program_files.h"
#include "settings.h"
#include "utf16.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    using namespace quellory;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]))));
    LocalFree(wide);

    heron::LaunchArguments launch = heron::ParseLaunchArguments(args);
    if (launch.help || !launch.error.empty()) {
        std::string text = launch.error.empty() ? heron::LaunchUsage() : launch.error + "\n\n" + heron::LaunchUsage();
        std::u16string message = Utf8ToUtf16(text);
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(message.c_str()), L"Video Heron",
                    launch.help ? MB_ICONINFORMATION : MB_ICONERROR);
        return launch.help ? 0 : 2;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                                       ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    int code;
    {
        heron::ChildJobRunner runner(heron::ConvhostProgram());
        code = heron::RunHeronWindow(instance, runner, heron::SettingsPath(), launch, show);
    }
    CoUninitialize();
    return code;
}
