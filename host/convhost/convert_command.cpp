#include <iostream>
#include <system_error>

#include "commands.h"
#include "conversion.h"
#include "errors.h"
#include "media_input.h"
#include "plugin_catalog.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {

PluginCatalog LoadCatalog(const Options& options) {
    PluginCatalog catalog = PluginCatalog::Discover(options.pluginDir.empty() ? DefaultPluginDir() : options.pluginDir);
    for (const auto& failure : catalog.failures())
        std::cerr << "convhost: warning: skipping plugin '" << failure.file << "': " << failure.message << "\n";
    return catalog;
}

void CheckOutputPath(const fs::path& output, const fs::path* input, bool overwrite) {
    std::string name = output.string();
    if (Utf16ToUtf8(Utf8ToUtf16(name)) != name)
        throw UsageError("the output name '" + name + "' is not valid UTF-8, which the plugins need");
    std::error_code error;
    fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    if (!fs::is_directory(folder, error))
        throw ConversionError("the folder of the output '" + name + "' does not exist");
    fs::file_status status = fs::symlink_status(output, error);
    if (!fs::exists(status)) return;
    if (fs::is_directory(status)) throw ConversionError("the output '" + name + "' is a folder");
    // A plugin may delete what is at the path before it writes: a device or
    // a pipe there is never the user's output file.
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        throw ConversionError("the output '" + name + "' is not a regular file");
    if (input && fs::equivalent(*input, output, error))
        throw ConversionError("the output '" + name + "' is the input file itself");
    if (!overwrite) throw ConversionError("the output '" + name + "' exists; use -y to replace it");
}

int RunList(const Options& options) {
    PluginCatalog catalog = PluginCatalog::Discover(options.pluginDir.empty() ? DefaultPluginDir() : options.pluginDir);
    PrintCatalog(std::cout, catalog);
    return kExitSuccess;
}

int RunConvert(const Options& options) {
    PluginCatalog catalog = LoadCatalog(options);
    FormatChoice choice = options.format ? catalog.FormatByCode(*options.format)
                                         : catalog.FormatByExtension(options.output);

    MediaInput input(options.input);
    CheckOutputPath(options.output, &options.input, options.overwrite);

    NegotiationRequest request{options.audioEncoder, options.videoEncoder, options.size,
                               options.bitRate, options.noAudio, options.noVideo};
    ConversionPlan plan =
        Negotiate(PluginName(*choice.plugin), choice.plugin->encoders(), *choice.format, input.Info(), request);

    bool copy = plan.video && plan.video->encoder->fourcc == kStreamCopyEncoder;
    if (copy && options.size)
        throw UsageError("--size cannot be used with the file format '" + host::FourCCText(choice.format->fourcc) +
                         "' (" + plan.pluginName + "): it stores the input's bytes unchanged");
    if (copy) {
        std::error_code error;
        // The bytes are read a second time for the copy: a pipe would give
        // only what the first reading left over.
        if (!fs::is_regular_file(options.input, error))
            throw ConversionError("the input '" + options.input.string() +
                                  "' is not a regular file, which the file format '" +
                                  host::FourCCText(choice.format->fourcc) + "' (" + plan.pluginName +
                                  ") needs to copy it byte for byte");
        ProgressLine progress(!options.quiet, double(fs::file_size(options.input, error)), ProgressUnit::Bytes);
        CopyBytes(plan, options.output, FileBytes(options.input, progress));
    } else {
        ProgressLine progress(!options.quiet, input.Info().duration);
        ConvertFrames(plan, input, options.output,
                      options.rawChroma ? ChromaMode::Raw : ChromaMode::SwapForRgb565, progress);
    }
    return kExitSuccess;
}

}  // namespace quellory::convhost
