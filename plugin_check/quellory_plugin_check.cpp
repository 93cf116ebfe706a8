// Usage: quellory-plugin-check PLUGIN.so
//
// Checks an output plugin against the contract every host relies on and
// prints one line per check, "ok" or "FAIL" with what was wrong. Each check
// runs in a child process that loads the plugin afresh, so a plugin that
// crashes fails that check and the others still run. Exit status: 0 when
// every check passed, 1 when any failed, 2 on a usage error.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "contract_checks.h"

namespace {

using quellory::plugin_check::CheckContext;
using quellory::plugin_check::Failures;

constexpr const char* kLoadCheckName = "loads as a plugin (dlopen, both exports bound)";

struct Outcome {
    bool ok;
    std::string detail;
};

// Runs body in a child and collects what it wrote to the pipe: nothing on
// success, the failures otherwise.
template <typename Body>
Outcome InChild(Body body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {false, std::string("fork: ") + std::strerror(errno)};
    if (pid == 0) {
        close(pipeFds[0]);
        const std::string failures = body();
        ssize_t ignored = write(pipeFds[1], failures.data(), failures.size());
        (void)ignored;
        _exit(failures.empty() ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return {false, (text.empty() ? "" : text + "; ") + "the plugin crashed (" + strsignal(WTERMSIG(status)) + ")"};
    // Failures come through the pipe; an exit without them means the plugin
    // ended the process (exit, or a sanitizer's report).
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {false, !text.empty() ? text
                                     : "the plugin ended the process (exit status " +
                                           std::to_string(WEXITSTATUS(status)) + ")"};
    return {true, ""};
}

bool Report(const char* name, const Outcome& outcome) {
    if (outcome.ok) std::printf("ok    %s\n", name);
    else std::printf("FAIL  %s: %s\n", name, outcome.detail.c_str());
    return outcome.ok;
}

// A private folder for the files the checks write, removed at the end.
std::filesystem::path MakeScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quellory-plugin-check-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("quellory-plugin-check: mkdtemp");
        std::exit(2);
    }
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: quellory-plugin-check PLUGIN.so\n");
        return 2;
    }
    // A relative name would make dlopen search the library path.
    const std::filesystem::path plugin = std::filesystem::absolute(argv[1]);
    const std::filesystem::path scratch = MakeScratch();
    bool allOk = true;

    allOk &= Report(quellory::plugin_check::kExportsCheckName, InChild([&] {
        Failures failures;
        quellory::plugin_check::CheckExports(plugin, failures);
        return failures.Joined();
    }));

    const Outcome loads = InChild([&]() -> std::string {
        try {
            quellory::host::PluginLibrary::Open(plugin);
            return "";
        } catch (const quellory::host::PluginError& e) {
            return e.what();
        }
    });
    allOk &= Report(kLoadCheckName, loads);

    for (const auto& check : quellory::plugin_check::ContractChecks()) {
        if (!loads.ok) {
            Report(check.name, {false, "not run: the plugin does not load"});
            continue;
        }
        const std::filesystem::path folder = scratch / std::to_string(&check - quellory::plugin_check::ContractChecks().data());
        std::filesystem::create_directory(folder);
        allOk &= Report(check.name, InChild([&] {
            auto library = quellory::host::PluginLibrary::Open(plugin);
            Failures failures;
            check.run(CheckContext{library, folder}, failures);
            return failures.Joined();
        }));
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return allOk ? 0 : 1;
}
