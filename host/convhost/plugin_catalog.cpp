#include "plugin_catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ostream>
#include <system_error>

#include "errors.h"
#include "module_loading.h"
#include "process_environment.h"
#include "utf16.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

// Set by CMake: the plugin folder relative to the installed executable,
// and the build tree's program and plugin folders.
#ifndef QUELLORY_RELATIVE_PLUGIN_DIR
#error "QUELLORY_RELATIVE_PLUGIN_DIR must name the installed plugin folder relative to the program's"
#endif
#ifndef QUELLORY_BUILD_BIN_DIR
#define QUELLORY_BUILD_BIN_DIR ""
#define QUELLORY_BUILD_PLUGIN_DIR ""
#endif

const char* MediaTypeText(int32_t type) {
    switch (type) {
        case kAudioEncoder: return "audio";
        case kVideoEncoder: return "video";
        default: return "unknown";
    }
}

}  // namespace

std::vector<fs::path> PluginSearchPath(const fs::path& first, const char* searchPath, const fs::path& executable) {
    std::vector<fs::path> dirs;
    if (!first.empty()) dirs.push_back(first);
    for (std::string_view rest = searchPath ? searchPath : ""; !rest.empty();) {
        auto separator = rest.find(kPathListSeparator);
        std::string_view entry = rest.substr(0, separator);
        // An empty entry ("a::b", a leading ':') names no folder, not the
        // current one: a plugin is code, and the current folder is anyone's.
        if (!entry.empty()) dirs.push_back(PathFromUtf8(entry));
        rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    }
    if (!executable.empty()) {
        std::error_code error;
        fs::path buildBin = QUELLORY_BUILD_BIN_DIR;
        if (!buildBin.empty() && fs::equivalent(executable.parent_path(), buildBin, error))
            dirs.emplace_back(QUELLORY_BUILD_PLUGIN_DIR);
        dirs.push_back((executable.parent_path() / QUELLORY_RELATIVE_PLUGIN_DIR).lexically_normal());
    }
    return dirs;
}

std::vector<fs::path> DefaultPluginSearchPath(const fs::path& first) {
    std::optional<std::string> searchPath = EnvironmentText("QUELLORY_PLUGIN_PATH");
    return PluginSearchPath(first, searchPath ? searchPath->c_str() : nullptr, ExecutablePath());
}

std::string PluginName(const host::PluginLibrary& plugin) {
    return plugin.path().stem().string();
}

std::string FormatLabel(const FileFormatDescriptor& format, const std::string& pluginName) {
    return "'" + host::FourCCText(format.fourcc) + "' (" + pluginName + ")";
}

std::string FormatLabel(const FormatChoice& choice) { return FormatLabel(*choice.format, PluginName(*choice.plugin)); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

FourCC FourCCFromText(std::string_view text) {
    char padded[5] = {' ', ' ', ' ', ' ', 0};
    for (std::size_t i = 0; i < text.size() && i < 4; ++i) padded[i] = text[i];
    return FourCC(padded);
}

PluginCatalog PluginCatalog::Discover(const std::vector<fs::path>& dirs, const fs::path& required) {
    PluginCatalog catalog;
    catalog.dirs_ = dirs;
    std::vector<std::string> loaded;
    for (const fs::path& dir : dirs) {
        std::error_code error;
        if (dir != required && !fs::is_directory(dir, error)) continue;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            // Windows spells the suffix in any case ("PASSTHRU.DLL").
            bool module = Lower(it->path().extension().string()) == host::kModuleSuffix;
            if (module && it->is_regular_file(error)) files.push_back(it->path());
        }
        if (error)
            throw ConversionError("cannot read the plugins folder '" + dir.string() + "': " + error.message());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string name = file.filename().string();
            if (std::find(loaded.begin(), loaded.end(), name) != loaded.end()) continue;
            loaded.push_back(name);
            try {
                catalog.plugins_.push_back(host::PluginLibrary::Open(file));
            } catch (const host::PluginError& failure) {
                catalog.failures_.push_back({name, failure.what()});
            }
        }
    }
    return catalog;
}

std::string PluginCatalog::DirsText() const {
    std::string text;
    for (const fs::path& dir : dirs_) text += (text.empty() ? "" : "', '") + dir.string();
    return text;
}

FormatChoice PluginCatalog::FormatByCode(std::string_view code) const {
    FourCC wanted = FourCCFromText(code);
    std::vector<FormatChoice> caseless;
    for (const auto& plugin : plugins_) {
        for (const auto& format : plugin.formats()) {
            if (format.fourcc == wanted) return {&plugin, &format};
            if (Lower(host::FourCCText(format.fourcc)) == Lower(host::FourCCText(wanted)))
                caseless.push_back({&plugin, &format});
        }
    }
    if (caseless.size() == 1) return caseless.front();
    std::string text = "no plugin in '" + DirsText() + "' offers the file format '" +
                       std::string(code) + "'";
    if (caseless.size() > 1) {
        text = "the file format '" + std::string(code) + "' is ambiguous:";
        for (const auto& choice : caseless) text += " " + FormatLabel(choice);
    }
    throw UsageError(text + " (see convhost --list)");
}

FormatChoice PluginCatalog::FormatByExtension(const fs::path& output) const {
    std::string extension = Lower(output.extension().string());
    if (extension.empty())
        throw UsageError("the output '" + output.string() +
                         "' has no extension; name a file format with -f");
    std::vector<FormatChoice> matches;
    for (const auto& plugin : plugins_)
        for (const auto& format : plugin.formats())
            if (Lower(host::FieldText(format.extension)) == extension) matches.push_back({&plugin, &format});
    if (matches.size() == 1) return matches.front();
    if (matches.empty())
        throw UsageError("no plugin in '" + DirsText() + "' writes '" + extension +
                         "' files; name a file format with -f (see convhost --list)");
    std::string text = "several file formats write '" + extension + "':";
    for (const auto& choice : matches) text += " " + FormatLabel(choice);
    throw UsageError(text + "; choose one with -f");
}

void PrintCatalog(std::ostream& out, const PluginCatalog& catalog) {
    out << "Plugins in '" << catalog.DirsText() << "':\n";
    if (catalog.plugins().empty()) out << "  (none)\n";
    for (const auto& plugin : catalog.plugins()) {
        out << "\n" << PluginName(plugin) << "  (" << plugin.path().filename().string() << ")\n";
        out << "  formats:\n";
        for (const auto& format : plugin.formats()) {
            out << "    " << host::FourCCText(format.fourcc) << "  " << host::FieldText(format.extension)
                << "  " << host::FieldText(format.shortName) << " - "
                << host::FieldText(format.description) << "\n";
            auto list = [&](const char* kind, const EncoderRef* refs) {
                if (!refs) return;
                out << "          " << kind << ":";
                for (const auto& ref : host::EncoderRefs(refs))
                    out << " '" << host::FourCCText(ref.fourcc) << "'" << (ref.direct ? " (direct)" : "");
                out << "\n";
            };
            list("audio encoders", format.audioEncoders);
            list("video encoders", format.videoEncoders);
        }
        out << "  encoders:\n";
        for (const auto& encoder : plugin.encoders()) {
            // `direct` belongs to a format's list entry; show what the lists say.
            std::string direct = "-";
            for (const auto& format : plugin.formats())
                for (const EncoderRef* refs : {format.audioEncoders, format.videoEncoders})
                    for (const auto& ref : host::EncoderRefs(refs))
                        if (ref.fourcc == encoder.fourcc) direct = ref.direct ? "1" : "0";
            out << "    " << host::FourCCText(encoder.fourcc) << "  " << MediaTypeText(encoder.mediaType)
                << "  direct " << direct << "  " << host::FieldText(encoder.name) << " - "
                << host::FieldText(encoder.description) << "\n";
        }
    }
    for (const auto& failure : catalog.failures())
        out << "\nnot loaded: " << failure.file << ": " << failure.message << "\n";
}

}  // namespace quellory::convhost
