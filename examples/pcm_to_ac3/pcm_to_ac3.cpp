// pcm_to_ac3: encodes raw interleaved signed 16-bit little-endian PCM into a
// raw .ac3 file through the a52enc plugin's slots, as a converter host does.
//
//   pcm_to_ac3 [--rate=48000] [--channels=2] [--bitrate=192000]
//              [--plugin=PATH] INPUT OUTPUT.ac3
//
// INPUT "-" reads standard input. The plugin defaults to ../plugins/a52enc.so
// beside this program.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "utf16.h"

namespace {

struct Options {
    int32_t rate = 48000;
    int32_t channels = 2;
    int32_t bitRate = 192000;
    std::filesystem::path plugin;
    std::string input;
    std::string output;
};

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--rate=HZ] [--channels=N] [--bitrate=BPS] [--plugin=PATH] INPUT OUTPUT.ac3\n"
                 "  INPUT: raw interleaved s16le PCM, or - for standard input\n"
                 "  defaults: --rate=48000 --channels=2 --bitrate=192000\n",
                 program);
    return 2;
}

bool ParseNumber(const char* text, int32_t* value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno || end == text || *end || parsed <= 0 || parsed > INT32_MAX) return false;
    *value = int32_t(parsed);
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::size_t n = std::strlen(name);
            return arg.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
        };
        if (const char* v = value("--rate=")) {
            if (!ParseNumber(v, &options->rate)) return false;
        } else if (const char* v = value("--channels=")) {
            if (!ParseNumber(v, &options->channels)) return false;
        } else if (const char* v = value("--bitrate=")) {
            if (!ParseNumber(v, &options->bitRate)) return false;
        } else if (const char* v = value("--plugin=")) {
            options->plugin = v;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return false;
    options->input = positional[0];
    options->output = positional[1];
    if (options->plugin.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        options->plugin = self.parent_path() / ".." / "plugins" / "a52enc.so";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) return Usage(argv[0]);

    std::FILE* in = options.input == "-" ? stdin : std::fopen(options.input.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "pcm_to_ac3: cannot open %s: %s\n", options.input.c_str(), std::strerror(errno));
        return 1;
    }

    try {
        auto plugin = quellory::host::PluginLibrary::Open(options.plugin);
        const EncoderDescriptor* encoder = plugin.FindEncoder(FourCC("AC3 "));
        const FileFormatDescriptor* format = plugin.FindFormat(FourCC("ac3 "));
        if (!encoder || !format) {
            std::fprintf(stderr, "pcm_to_ac3: %s has no AC-3 encoder or .ac3 format\n", options.plugin.c_str());
            return 1;
        }

        MediaParams params{};
        params.audio.fourcc = encoder->fourcc;
        params.audio.sampleRate = options.rate;
        params.audio.channels = options.channels;
        params.audio.bitRate = options.bitRate;
        params.audio.bitsPerSample = 16;
        params.suppressVideo = 1;
        encoder->AdjustAudioParams(&params.audio);

        // Every call can complete at most a few frames of at most 3840 bytes.
        constexpr std::size_t kChunk = 64 << 10;
        std::vector<uint8_t> pcm(kChunk), frames((kChunk / 1536 + 2) * 3840);
        const int64_t frameBytes = int64_t(1536) * options.channels * 2;
        auto encodeNext = [&](std::size_t* got) {
            *got = std::fread(pcm.data(), 1, kChunk, in);
            return *got > 0 ? encoder->Encode(0, pcm.data(), int32_t(*got), frames.data(), 0, 0, 0) : 0;
        };
        auto refused = [&] {
            std::fprintf(stderr, "pcm_to_ac3: no frames: the encoder refused %d Hz, %d channels, %d bit/s\n",
                         options.rate, options.channels, options.bitRate);
            return 1;
        };

        // Open returns 100 whatever the encoder makes of the parameters, so
        // the first chunk is encoded before the output exists: a stream it
        // refuses leaves a file of that name as it was.
        encoder->Open(0, &params);
        std::size_t got = 0;
        int32_t written = encodeNext(&got);
        if (written == 0 && int64_t(got) >= frameBytes) {
            encoder->Close(0);
            if (in != stdin) std::fclose(in);
            return refused();
        }

        const std::u16string output = quellory::Utf8ToUtf16(options.output);
        FormatHandle file = format->Create(output.c_str(), &params);
        if (!file) {
            encoder->Close(0);
            std::fprintf(stderr, "pcm_to_ac3: cannot create %s (see the tracekit log)\n", options.output.c_str());
            return 1;
        }
        int64_t pcmBytes = 0, ac3Bytes = 0;
        bool writeFailed = false;
        for (; got > 0; written = encodeNext(&got)) {
            pcmBytes += int64_t(got);
            if (written > 0 && format->WriteAudio(file, frames.data(), written, 0) != written) writeFailed = true;
            ac3Bytes += written;
        }
        const bool readFailed = std::ferror(in) != 0;
        encoder->Close(0);
        format->Close(file, 0, 0);
        if (in != stdin) std::fclose(in);

        if (readFailed || writeFailed) {
            std::fprintf(stderr, "pcm_to_ac3: %s failed\n", readFailed ? "reading the input" : "writing the output");
            return 1;
        }
        if (ac3Bytes == 0 && pcmBytes >= frameBytes) return refused();
        std::fprintf(stderr, "pcm_to_ac3: %lld PCM bytes -> %lld AC-3 bytes in %s (%lld trailing PCM bytes dropped)\n",
                     (long long)pcmBytes, (long long)ac3Bytes, options.output.c_str(),
                     (long long)(pcmBytes % frameBytes));
        return 0;
    } catch (const quellory::host::PluginError& error) {
        std::fprintf(stderr, "pcm_to_ac3: %s\n", error.what());
        return 1;
    }
}
