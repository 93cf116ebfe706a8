// The two kinds of failure the program reports, each with its exit code.
#pragma once

#include <stdexcept>

namespace quellory::convhost {

// The command line is wrong: exit code 2, with a hint to --help.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file, a decoder or a plugin slot failed: exit code 1. The message says
// what failed and with which file.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kExitSuccess = 0;
constexpr int kExitConversionError = 1;
constexpr int kExitUsageError = 2;

}  // namespace quellory::convhost
