// convhost: converts media files through the Quellory output plugins. The
// platform's entry point (entry_point_*.cpp) hands over the arguments.
#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "commands.h"
#include "errors.h"
#include "interruption.h"
#include "libav_log.h"
#include "parent_interrupt.h"
#include "plugin_log.h"

using namespace quellory::convhost;

namespace {

std::string LibraryVersion(const char* name, unsigned version) {
    return std::string(name) + " " + std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xff) +
           "." + std::to_string(version & 0xff);
}

int Run(const Options& options) {
    switch (options.mode) {
        case Options::Mode::Help: std::cout << HelpText(); return kExitSuccess;
        case Options::Mode::Version:
            std::cout << VersionText() << "with " << LibraryVersion("libavformat", avformat_version()) << ", "
                      << LibraryVersion("libavcodec", avcodec_version()) << ", "
                      << LibraryVersion("libavfilter", avfilter_version()) << "\n";
            return kExitSuccess;
        case Options::Mode::List: return RunList(options);
        case Options::Mode::Demo: return RunDemo(options);
        case Options::Mode::Convert: return RunConvert(options);
        case Options::Mode::Batch: return RunBatch(options);
        case Options::Mode::Probe: return RunProbe(options);
        case Options::Mode::Still: return RunStill(options);
    }
    return kExitConversionError;
}

}  // namespace

int quellory::convhost::ConvhostMain(const std::vector<std::string>& args) {
    // Until the log is known FFmpeg says nothing; it is not used before.
    av_log_set_level(AV_LOG_QUIET);
    CatchInterruptions();
    IgnoreFileSizeLimitSignal();

    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.options) {
        std::cerr << "convhost: " << parsed.usageError << "\nTry 'convhost --help' for more information.\n";
        return kExitUsageError;
    }
    const Options& options = *parsed.options;
    // A job of a batch: its parent may interrupt it (on Windows through the
    // standard input it gave it).
    if (options.progressFd >= 0) quellory::CallOnParentInterrupt([] { RecordInterruption(SIGINT); });
    PluginLog log(options.verbose);
    // FFmpeg's warnings and errors go into the plugins' log, never straight
    // onto standard error: there every line is the host's own.
    RouteLibavLog(AV_LOG_WARNING);
    auto echo = [&] {
        FlushLibavLog();
        log.Echo(std::cerr);
    };
    auto fail = [&](const std::string& message, int code) {
        echo();
        std::cerr << "convhost: " << message << "\n";
        if (code == kExitUsageError) std::cerr << "Try 'convhost --help' for more information.\n";
        // Ctrl-C and SIGTERM end with the shell's code for them.
        if (int signal = CaughtSignal(); signal != 0) return 128 + signal;
        return code;
    };
    try {
        int code = Run(options);
        echo();
        return code;
    } catch (const UsageError& error) {
        return fail(error.what(), kExitUsageError);
    } catch (const ConversionError& error) {
        return fail(error.what(), kExitConversionError);
    } catch (const std::bad_alloc&) {
        return fail("out of memory", kExitConversionError);
    } catch (const std::exception& error) {
        return fail(error.what(), kExitConversionError);
    }
}
