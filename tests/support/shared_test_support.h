// What many tests need: a private scratch folder that also collects
// tracekit's log lines, running an outside program, reading a file back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellory::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds. While it lives, TRACEKIT_LOG points into it, so the log lines of
// the code under test can be read back; the previous value returns after.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "quellory-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The texts of the lines logged so far, without time stamp and pid.
    std::vector<std::string> LogTexts() const;

private:
    std::filesystem::path path_;
    std::optional<std::string> previousLog_;
};

// Linux only from here to ReadFileBytes: programs run and files probed.
struct ProgramResult {
    int exitCode = -1;   // -1: it could not start or did not end normally
    std::string output;  // standard output, unless redirected to a file
    std::string errors;  // standard error
};

struct RunOptions {
    std::string stdinPath;   // empty: /dev/null
    std::string stdoutPath;  // empty: captured into ProgramResult::output
};

// Runs argv[0] (looked up in PATH when it has no slash) with no shell in
// between, and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// Waits up to `timeout` for the child `pid` to end and returns its wait
// status. A child still running then is killed and reaped, so no test leaves
// one behind, and the answer is empty.
std::optional<int> WaitOrKill(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// ffprobe's key=value entries for each stream the selector picks ("" for
// every stream, or ffprobe's own "v:0", "a"), in file order.
std::vector<std::map<std::string, std::string>> ProbeStreams(const std::filesystem::path& file,
                                                             const std::string& selector = "");
// ffprobe's key=value entries for the container.
std::map<std::string, std::string> ProbeFormat(const std::filesystem::path& file);

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);
// Writes `bytes` to `path`, replacing what is there; true when all of it
// reached the file.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quellory::testing
