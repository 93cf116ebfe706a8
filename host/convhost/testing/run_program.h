// Runs a program to its end and collects its output, for tests.
#pragma once

#include <string>
#include <vector>

namespace quellory::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not end normally
    std::string out;
    std::string err;
};

// `path` without a slash is looked up in PATH.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args);

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace quellory::testing
