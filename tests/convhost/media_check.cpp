#include "media_check.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "shared_test_support.h"

namespace quellory::testing {

bool HaveFfmpeg() {
    return RunProgram("ffmpeg", {"-version"}).exitCode == 0 && RunProgram("ffprobe", {"-version"}).exitCode == 0;
}

bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("ffmpeg", all).exitCode == 0;
}

std::map<std::string, std::string> Probe(const std::string& path, const std::string& stream) {
    if (stream.empty()) return ProbeFormat(path);
    auto streams = ProbeStreams(path, stream);
    return streams.empty() ? std::map<std::string, std::string>{} : streams.front();
}

double Number(const std::map<std::string, std::string>& entries, const std::string& key) {
    auto it = entries.find(key);
    if (it == entries.end()) return NAN;
    char* end = nullptr;
    double value = std::strtod(it->second.c_str(), &end);
    return end == it->second.c_str() ? NAN : value;
}

int CountStreams(const std::string& path, const std::string& type) {
    std::string out = RunProgram("ffprobe", {"-v", "error", "-select_streams", type, "-show_entries",
                                             "stream=index", "-of", "csv=p=0", path}).output;
    int count = 0;
    for (char c : out) count += c == '\n';
    return count;
}

namespace {

// The raw output of ffmpeg given `args` and a temporary output file (which
// is always removed); nothing when ffmpeg fails.
std::optional<std::string> DecodeToRaw(std::vector<std::string> args, const char* suffix) {
    const std::string raw =
        (std::filesystem::temp_directory_path() / ("convhost-check-" + std::to_string(getpid()) + suffix)).string();
    args.push_back(raw);
    std::optional<std::string> bytes;
    if (Ffmpeg(args)) bytes = ReadFileText(raw);
    std::filesystem::remove(raw);
    return bytes;
}

}  // namespace

double DecodedAudioSeconds(const std::string& path) {
    std::string rate = Probe(path, "a:0")["sample_rate"];
    if (rate.empty()) return NAN;
    auto bytes = DecodeToRaw({"-i", path, "-map", "0:a:0", "-ac", "1", "-f", "s16le"}, ".pcm");
    return bytes ? double(bytes->size()) / 2 / std::atof(rate.c_str()) : NAN;
}

std::vector<uint8_t> DecodeRgb(const std::string& path, int index) { return DecodePicture(path, index, "rgb24"); }

std::vector<uint8_t> DecodePicture(const std::string& path, int index, const std::string& pixelFormat) {
    auto bytes = DecodeToRaw({"-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1",
                              "-f", "rawvideo", "-pix_fmt", pixelFormat},
                             ".picture");
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

std::vector<std::vector<uint8_t>> DecodeGrayFrames(const std::string& path) {
    auto video = Probe(path, "v:0");
    std::size_t width = std::size_t(std::atoi(video["width"].c_str())), height = std::size_t(std::atoi(video["height"].c_str()));
    std::vector<std::vector<uint8_t>> frames;
    if (width == 0 || height == 0) return frames;
    auto bytes = DecodeToRaw({"-i", path, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "gray"}, ".gray");
    if (!bytes) return frames;
    for (std::size_t at = 0; at + width * height <= bytes->size(); at += width * height)
        frames.emplace_back(bytes->begin() + long(at), bytes->begin() + long(at + width * height));
    return frames;
}

std::vector<int16_t> DecodePcm(const std::string& path) {
    auto bytes = DecodeToRaw({"-i", path, "-map", "0:a:0", "-f", "s16le", "-c:a", "pcm_s16le"}, ".s16");
    std::vector<int16_t> samples;
    if (!bytes) return samples;
    samples.resize(bytes->size() / 2);
    std::memcpy(samples.data(), bytes->data(), samples.size() * 2);
    return samples;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    double mse = sum / double(a.size());
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace quellory::testing
