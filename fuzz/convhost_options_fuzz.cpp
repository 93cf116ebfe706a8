// convhost's command line: the input's NUL-separated pieces are argv[1..].
// Any list of arguments gives options or a usage message, never both or
// neither, never an exception or a fault; the parse leaves getopt's globals
// as it found them, so a second parse of the same list gives the same.
#include "fuzz_input.h"
#include "options.h"

#include <getopt.h>

#include <string>
#include <string_view>
#include <vector>

using quellory::convhost::ParseCommandLine;

namespace {

std::string Describe(const quellory::convhost::ParsedCommandLine& parsed) {
    if (!parsed.options) return "error: " + parsed.usageError;
    const auto& o = *parsed.options;
    return std::to_string(int(o.mode)) + '\n' + o.input.string() + '\n' + o.output.string() + '\n' +
           o.pluginDir.string() + '\n' + o.format.value_or("-") + '\n' + std::to_string(o.BitRate()) + '\n' +
           std::to_string(o.channels.value_or(0)) + '\n' + std::to_string(o.inputs.size()) + '\n' +
           std::to_string(o.noAudio) + std::to_string(o.noVideo) + std::to_string(o.quiet) +
           std::to_string(o.overwrite);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    const int optindBefore = optind, opterrBefore = opterr;
    const auto first = ParseCommandLine(args);
    FUZZ_CHECK(first.options.has_value() == first.usageError.empty());
    FUZZ_CHECK(optind == optindBefore && opterr == opterrBefore);
    FUZZ_CHECK(Describe(ParseCommandLine(args)) == Describe(first));
    return 0;
}
