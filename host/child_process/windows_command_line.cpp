#include "windows_command_line.h"

namespace quellory {

std::string QuoteWindowsArgument(const std::string& argument, std::string_view alsoQuoted) {
    const bool plain = argument.find_first_of(" \t\n\v\"") == std::string::npos &&
                       argument.find_first_of(alsoQuoted) == std::string::npos;
    if (!argument.empty() && plain) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line = "\"" + program + "\"";
    for (const std::string& arg : args) line += " " + QuoteWindowsArgument(arg);
    return line;
}

}  // namespace quellory
