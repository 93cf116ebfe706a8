#include "plugin_catalog.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <system_error>
#include <unistd.h>

#include "errors.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

// Set by CMake: the plugin folder relative to the installed executable.
#ifndef QUELLORY_RELATIVE_PLUGIN_DIR
#define QUELLORY_RELATIVE_PLUGIN_DIR "../lib/quellory/plugins"
#endif

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Describe(const FormatChoice& choice) {
    return "'" + host::FourCCText(choice.format->fourcc) + "' (" + PluginName(*choice.plugin) + ")";
}

const char* MediaTypeText(int32_t type) {
    switch (type) {
        case kAudioEncoder: return "audio";
        case kVideoEncoder: return "video";
        default: return "unknown";
    }
}

}  // namespace

fs::path DefaultPluginDir() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return fs::path("plugins");
    fs::path beside = exe.parent_path() / ".." / "plugins";
    if (fs::is_directory(beside, error)) return beside.lexically_normal();
    return (exe.parent_path() / QUELLORY_RELATIVE_PLUGIN_DIR).lexically_normal();
}

std::string PluginName(const host::PluginLibrary& plugin) {
    return plugin.path().stem().string();
}

FourCC FourCCFromText(std::string_view text) {
    char padded[5] = {' ', ' ', ' ', ' ', 0};
    for (std::size_t i = 0; i < text.size() && i < 4; ++i) padded[i] = text[i];
    return FourCC(padded);
}

PluginCatalog PluginCatalog::Discover(const fs::path& dir) {
    PluginCatalog catalog;
    catalog.dir_ = dir;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".so" && it->is_regular_file(error)) files.push_back(it->path());
    }
    if (error)
        throw ConversionError("cannot read the plugins folder '" + dir.string() + "': " + error.message());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        try {
            catalog.plugins_.push_back(host::PluginLibrary::Open(file));
        } catch (const host::PluginError& failure) {
            catalog.failures_.push_back({file.filename().string(), failure.what()});
        }
    }
    return catalog;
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
    std::string text = "no plugin in '" + dir_.string() + "' offers the file format '" +
                       std::string(code) + "'";
    if (caseless.size() > 1) {
        text = "the file format '" + std::string(code) + "' is ambiguous:";
        for (const auto& choice : caseless) text += " " + Describe(choice);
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
        throw UsageError("no plugin in '" + dir_.string() + "' writes '" + extension +
                         "' files; name a file format with -f (see convhost --list)");
    std::string text = "several file formats write '" + extension + "':";
    for (const auto& choice : matches) text += " " + Describe(choice);
    throw UsageError(text + "; choose one with -f");
}

void PrintCatalog(std::ostream& out, const PluginCatalog& catalog) {
    out << "Plugins in " << catalog.dir().string() << ":\n";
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
