#include "media_check.h"

#include <cmath>
#include <cstring>
#include <filesystem>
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

std::string TempName(const char* suffix) {
    return (std::filesystem::temp_directory_path() / ("convhost-check-" + std::to_string(getpid()) + suffix)).string();
}

}  // namespace

double DecodedAudioSeconds(const std::string& path) {
    std::string raw = TempName(".pcm");
    std::string rate = Probe(path, "a:0")["sample_rate"];
    double seconds = NAN;
    if (!rate.empty() && Ffmpeg({"-i", path, "-map", "0:a:0", "-ac", "1", "-f", "s16le", raw}))
        seconds = double(std::filesystem::file_size(raw)) / 2 / std::atof(rate.c_str());
    std::filesystem::remove(raw);
    return seconds;
}

std::vector<uint8_t> DecodeRgb(const std::string& path, int index) {
    std::string raw = TempName(".rgb");
    std::vector<uint8_t> picture;
    if (Ffmpeg({"-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1",
                "-f", "rawvideo", "-pix_fmt", "rgb24", raw})) {
        std::string bytes = ReadFileText(raw);
        picture.assign(bytes.begin(), bytes.end());
    }
    std::filesystem::remove(raw);
    return picture;
}

std::vector<std::vector<uint8_t>> DecodeGrayFrames(const std::string& path) {
    auto video = Probe(path, "v:0");
    std::size_t width = std::size_t(std::atoi(video["width"].c_str())), height = std::size_t(std::atoi(video["height"].c_str()));
    std::vector<std::vector<uint8_t>> frames;
    std::string raw = TempName(".gray");
    if (width > 0 && height > 0 && Ffmpeg({"-i", path, "-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "gray", raw})) {
        std::string bytes = ReadFileText(raw);
        for (std::size_t at = 0; at + width * height <= bytes.size(); at += width * height)
            frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + width * height));
    }
    std::filesystem::remove(raw);
    return frames;
}

std::vector<int16_t> DecodePcm(const std::string& path) {
    std::string raw = TempName(".s16");
    std::vector<int16_t> samples;
    if (Ffmpeg({"-i", path, "-map", "0:a:0", "-f", "s16le", "-c:a", "pcm_s16le", raw})) {
        std::string bytes = ReadFileText(raw);
        samples.resize(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    std::filesystem::remove(raw);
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
