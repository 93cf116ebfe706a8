// A child for the layer's tests, one mode per job it plays:
//   [--progress=N] args A...      writes each argument back, one per line, in hex
//   [--progress=N] report K       K progress reports of K, then one line "reported"
//   wait SECONDS                  waits; Ctrl-C (or SIGTERM) ends it with 128 + SIGINT (SIGTERM)
//   sleep SECONDS                 sleeps, heeding nothing but the system
//   exit CODE                     ends at once with CODE
//   print LINE COUNT              writes LINE COUNT times on standard output
//   parent SELF                   starts SELF "sleep 60" as its own child, writes its id, waits
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "parent_interrupt.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "utf16.h"
#endif

namespace {

volatile std::sig_atomic_t caught = 0;

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD) {
    caught = SIGINT;
    return TRUE;
}
void CatchInterruptions() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    quellory::CallOnParentInterrupt([] { caught = SIGINT; });
}
#else
extern "C" void OnSignal(int signal) { caught = signal; }
void CatchInterruptions() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}
#endif

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) hex += {digits[c >> 4], digits[c & 15]};
    return hex;
}

int Run(std::vector<std::string> args) {
    long long channel = -1;
    if (!args.empty() && args[0].rfind("--progress=", 0) == 0) {
        channel = std::atoll(args[0].c_str() + 11);
        args.erase(args.begin());
    }
    if (args.empty()) return 2;
    const std::string mode = args[0];
    if (mode == "args") {
        for (std::size_t i = 1; i < args.size(); ++i) std::fprintf(stderr, "%s\n", Hex(args[i]).c_str());
        return 0;
    }
    if (mode == "report" && args.size() == 2 && channel >= 0) {
        const int count = std::atoi(args[1].c_str());
        quellory::ProgressReporter report = quellory::ReportProgressTo(channel);
        for (int i = 1; i <= count; ++i) report(i, count);
        std::fprintf(stderr, "reported\n");
        return 0;
    }
    if (mode == "wait" && args.size() == 2) {
        CatchInterruptions();
        std::fprintf(stderr, "waiting\n");
        std::fflush(stderr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(args[1].c_str()));
        while (caught == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (caught == 0) return 0;
        std::fprintf(stderr, "stopped by %d\n", int(caught));
        return 128 + caught;
    }
    if (mode == "sleep" && args.size() == 2) {
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(args[1].c_str())));
        return 0;
    }
    if (mode == "exit" && args.size() == 2) return std::atoi(args[1].c_str());
    if (mode == "print" && args.size() == 3) {
        for (int i = std::atoi(args[2].c_str()); i > 0; --i) std::printf("%s\n", args[1].c_str());
        return 0;
    }
    if (mode == "parent" && args.size() == 2) {
        quellory::ChildProcess child(args[1], {"sleep", "60"});
        std::fprintf(stderr, "%lu\n", child.Id());
        std::fflush(stderr);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    return 2;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(quellory::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    // The C runtime's parse and the shell's must agree on every argument.
    int count = 0;
    LPWSTR* shell = CommandLineToArgvW(GetCommandLineW(), &count);
    bool same = shell && count == argc;
    for (int i = 1; same && i < argc; ++i) same = std::wstring(shell[i]) == argv[i];
    LocalFree(shell);
    if (!same) {
        std::fprintf(stderr, "CommandLineToArgvW parses the command line otherwise\n");
        return 3;
    }
    return Run(args);
}
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
