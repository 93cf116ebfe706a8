// convhost's command line: the input's NUL-separated pieces are argv[1..].
// Any list of arguments gives options or a UsageError, never another
// exception or a fault.
#include "errors.h"
#include "options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    try {
        (void)quellory::convhost::ParseOptions(args);
    } catch (const quellory::convhost::UsageError&) {
    }
    return 0;
}
