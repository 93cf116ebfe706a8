// A Windows command line that the child's C runtime and CommandLineToArgvW
// both split back into exactly the arguments it was made from. UTF-8 in
// and out: every character the rules treat specially is ASCII.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellory {

// One argument, quoted only when it must be: empty, or holding a blank, a
// double quote or one of `alsoQuoted` (a command shown for cmd.exe quotes
// its operators too). Inside quotes a run of backslashes is doubled where
// a quote follows it (the argument's own, escaped, or the closing one).
std::string QuoteWindowsArgument(const std::string& argument, std::string_view alsoQuoted = {});

// The program's name in quotes (the first word is split by quotes alone,
// and a path holds none), then each argument.
std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace quellory
