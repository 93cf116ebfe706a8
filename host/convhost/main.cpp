// convhost: converts media files through the Quellory output plugins.
#include <iostream>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "commands.h"
#include "errors.h"
#include "interruption.h"

using namespace quellory::convhost;

int main(int argc, char** argv) {
    // FFmpeg's own chatter stays out of the way; its errors still show.
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_flags(AV_LOG_SKIP_REPEATED);
    CatchInterruptions();
    try {
        Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        switch (options.mode) {
            case Options::Mode::Help: std::cout << HelpText(); return kExitSuccess;
            case Options::Mode::List: return RunList(options);
            case Options::Mode::Demo: return RunDemo(options);
            case Options::Mode::Convert: return RunConvert(options);
        }
    } catch (const UsageError& error) {
        std::cerr << "convhost: " << error.what() << "\nTry 'convhost --help' for more information.\n";
        return kExitUsageError;
    } catch (const ConversionError& error) {
        std::cerr << "convhost: " << error.what() << "\n";
        return kExitConversionError;
    } catch (const std::bad_alloc&) {
        std::cerr << "convhost: out of memory\n";
        return kExitConversionError;
    } catch (const std::exception& error) {
        std::cerr << "convhost: " << error.what() << "\n";
        return kExitConversionError;
    }
    return kExitConversionError;
}
