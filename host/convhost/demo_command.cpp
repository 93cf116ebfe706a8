#include <cstdio>
#include <iostream>
#include <system_error>

#include "commands.h"
#include "conversion.h"
#include "demo_source.h"
#include "errors.h"
#include "media_summary.h"
#include "plugin_catalog.h"
#include "program_stream_encoder.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

constexpr const char* kDemoFiles[] = {"demo.avi", "demo.ac3", "demo.vob"};

struct Written {
    std::string file;
    std::string format;
    MediaSummary summary;
};

void PrintTable(std::ostream& out, const std::vector<Written>& rows) {
    std::size_t formatWidth = 6, streamsWidth = 7;
    for (const auto& row : rows) {
        formatWidth = std::max(formatWidth, row.format.size());
        streamsWidth = std::max(streamsWidth, row.summary.streams.size());
    }
    char line[512];
    std::snprintf(line, sizeof line, "%-10s  %-*s  %-*s  %9s  %10s\n", "file", int(formatWidth), "format",
                  int(streamsWidth), "streams", "duration", "size");
    out << line;
    for (const auto& row : rows) {
        char duration[32];
        std::snprintf(duration, sizeof duration, "%.2f s", row.summary.duration);
        std::snprintf(line, sizeof line, "%-10s  %-*s  %-*s  %9s  %10llu\n", row.file.c_str(), int(formatWidth),
                      row.format.c_str(), int(streamsWidth), row.summary.streams.c_str(), duration,
                      static_cast<unsigned long long>(row.summary.size));
        out << line;
    }
}

}  // namespace

int RunDemo(const Options& options) {
    const fs::path& dir = options.output;
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) throw ConversionError("cannot create the folder '" + dir.string() + "': " + error.message());
    PluginCatalog catalog = LoadCatalog(options);

    std::vector<Written> rows;
    std::string failures;
    for (const char* name : kDemoFiles) {
        fs::path path = dir / name;
        FormatChoice choice;
        try {
            choice = catalog.FormatByExtension(path);
        } catch (const UsageError& missing) {
            // A missing plugin costs its file only; the others are still made.
            failures += std::string("\n  ") + name + ": " + missing.what();
            continue;
        }
        // The demo replaces its own files of an earlier run.
        CheckOutputPath(path, nullptr, true);
        DemoSource source;
        ConversionPlan plan = Negotiate(PluginName(*choice.plugin), choice.plugin->encoders(), *choice.format,
                                        source.Info(), RequestFrom(options));
        ProgressLine progress(!options.quiet, source.Info().duration);
        if (plan.video && plan.video->encoder->fourcc == kStreamCopyEncoder) {
            // The stream-copy format stores an encoded stream: the demo makes
            // one from the same source.
            CopyBytes(plan, path, [&](const std::function<void(std::span<const uint8_t>)>& write) {
                EncodeProgramStream(source, write);
            });
        } else {
            ConvertFrames(plan, source, path, PictureOptionsFrom(options), progress);
        }
        progress.Finish();
        rows.push_back({name, host::FourCCText(choice.format->fourcc) + " (" + PluginName(*choice.plugin) + ")",
                        Summarize(path)});
    }
    if (!rows.empty()) PrintTable(std::cout, rows);
    if (!failures.empty()) throw ConversionError("the demo could not write every file:" + failures);
    return kExitSuccess;
}

}  // namespace quellory::convhost
