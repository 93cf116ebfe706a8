#include "launch_arguments.h"

#include "utf16.h"

namespace quellory::heron {

LaunchArguments ParseLaunchArguments(const std::vector<std::string>& args) {
    LaunchArguments parsed;
    auto fail = [](std::string message) {
        LaunchArguments failed;
        failed.error = std::move(message);
        return failed;
    };
    bool filesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (filesOnly || arg == "-" || !arg.starts_with('-')) {
            parsed.files.push_back(PathFromUtf8(arg));
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            continue;
        }
        // An option with its value in the same word or in the next one.
        std::string value;
        bool isTo = arg == "--to" || arg.starts_with("--to=");
        bool isDir = arg == "-o" || arg.starts_with("-o") || arg == "--output-dir" || arg.starts_with("--output-dir=");
        if (!isTo && !isDir) return fail("unknown option '" + arg + "'");
        if (std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (!arg.starts_with("--") && arg.size() > 2) {
            value = arg.substr(2);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return fail("'" + arg + "' needs a value");
        }
        if (isTo) {
            parsed.kind = OutputKindFromExtension(value);
            if (!parsed.kind) return fail("--to takes avi, ac3 or vob, not '" + value + "'");
        } else {
            if (value.empty()) return fail("-o needs a folder");
            parsed.outputDir = PathFromUtf8(value);
        }
    }
    return parsed;
}

std::string LaunchUsage() {
    return "Usage: quellory-video-heron [--to avi|ac3|vob] [-o DIR] [FILE...]\n"
           "Opens the Video Heron converter window with FILEs in its queue.\n"
           "  --to EXT   the output kind: avi (portable players), ac3 (sound) or vob (copy)\n"
           "  -o DIR     write every output into DIR instead of beside its input\n";
}

}  // namespace quellory::heron
