#include "test_support.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include "parameter_adjustments.h"
#include "yuv_to_rgb565.h"

namespace quellory::rgbmovie::testing {

MediaParams AdjustedParams(int width, int height, double fps, int sampleRate, int channels) {
    MediaParams params{};
    params.video.width = width;
    params.video.height = height;
    params.video.frameRate = fps;
    params.audio.sampleRate = sampleRate;
    params.audio.channels = channels;
    AdjustRgb565VideoParams(&params.video);
    AdjustImaAudioParams(&params.audio);
    params.video.frameRate = fps;  // tests choose their rate freely
    return params;
}

std::vector<uint8_t> TestPicture(int width, int height, int seed) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::vector<uint8_t> picture(std::size_t(width) * height + 2 * std::size_t(cw) * ch);
    std::mt19937 random(uint32_t(seed) * 7919u + 1);
    for (auto& byte : picture) byte = uint8_t(random());
    // A gradient over the noise keeps rows and columns distinguishable.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            picture[std::size_t(i) * width + j] =
                uint8_t((picture[std::size_t(i) * width + j] & 0x3F) + (i * 3 + j * 5 + seed) % 192);
    return picture;
}

std::vector<uint8_t> ExpectedRgb565(const std::vector<uint8_t>& picture, int width, int height) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const uint8_t* c1 = picture.data() + std::size_t(width) * height;
    const uint8_t* c2 = c1 + std::size_t(cw) * ch;
    std::vector<uint8_t> rgb(2 * std::size_t(width) * height);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const std::size_t c = std::size_t(i / 2) * cw + j / 2;
            const uint16_t pixel = YuvToRgb565Pixel(picture[std::size_t(i) * width + j], c1[c], c2[c]);
            rgb[2 * (std::size_t(i) * width + j)] = uint8_t(pixel);
            rgb[2 * (std::size_t(i) * width + j) + 1] = uint8_t(pixel >> 8);
        }
    return rgb;
}

void WriteFileBytes(const std::filesystem::path& path, const void* data, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(bytes));
}

std::vector<uint8_t> ImaWav(const ImaAdpcmWaveFormat& format, const std::vector<uint8_t>& blocks,
                            uint32_t frames) {
    std::vector<uint8_t> wav(12 + 8 + 20 + 8 + 4 + 8 + blocks.size() + (blocks.size() & 1));
    uint8_t* p = wav.data();
    std::memcpy(p, "RIFF", 4);
    StoreLe32(p + 4, uint32_t(wav.size() - 8));
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    StoreLe32(p + 16, 20);
    const auto fmt = format.Serialize();
    std::memcpy(p + 20, fmt.data(), fmt.size());
    std::memcpy(p + 40, "fact", 4);
    StoreLe32(p + 44, 4);
    StoreLe32(p + 48, frames);
    std::memcpy(p + 52, "data", 4);
    StoreLe32(p + 56, uint32_t(blocks.size()));
    std::memcpy(p + 60, blocks.data(), blocks.size());
    return wav;
}

namespace {

std::string FourText(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

void ParseInto(const std::vector<uint8_t>& file, uint64_t begin, uint64_t end,
               std::vector<RiffNode>& out) {
    uint64_t at = begin;
    while (at + 8 <= end) {
        RiffNode node;
        node.id = FourText(&file[at]);
        node.offset = at;
        node.size = LoadLe32(&file[at + 4]);
        const uint64_t dataEnd = at + 8 + node.size;
        if (dataEnd > end) throw std::runtime_error("chunk " + node.id + " runs past its parent");
        if (node.id == "RIFF" || node.id == "LIST") {
            node.type = FourText(&file[at + 8]);
            ParseInto(file, at + 12, dataEnd, node.children);
        }
        out.push_back(std::move(node));
        at = dataEnd + (node.size & 1);
    }
    if (at != end && at != end + 1) throw std::runtime_error("trailing bytes in a list");
}

}  // namespace

std::vector<RiffNode> ParseRiff(const std::vector<uint8_t>& file) {
    std::vector<RiffNode> nodes;
    ParseInto(file, 0, file.size(), nodes);
    return nodes;
}

const RiffNode* FindChild(const RiffNode& parent, const std::string& idOrType) {
    for (const auto& child : parent.children)
        if (child.id == idOrType || (!child.type.empty() && child.type == idOrType)) return &child;
    return nullptr;
}

AviHeader ReadAviHeader(const std::vector<uint8_t>& file) {
    AviHeader header;
    uint64_t at = 0;
    while (at + 12 <= file.size() && FourText(&file[at]) == "RIFF") {
        const uint64_t end = at + 8 + LoadLe32(&file[at + 4]);
        if (end > file.size()) break;
        std::vector<RiffNode> part;
        ParseInto(file, at, end, part);
        header.parts.push_back(std::move(part.at(0)));
        at = end + (end & 1);
    }
    if (header.parts.empty()) throw std::runtime_error("no RIFF whose size fits the file");
    const RiffNode* hdrl = FindChild(header.parts[0], "hdrl");
    if (!hdrl) throw std::runtime_error("no hdrl");
    const auto data = [&](const RiffNode& node) { return &file[node.offset + 8]; };
    for (const auto& child : hdrl->children) {
        if (child.id == "avih") {
            header.flags = LoadLe32(data(child) + 12);
            header.totalFrames = LoadLe32(data(child) + 16);
        } else if (child.type == "strl") {
            const RiffNode* strh = FindChild(child, "strh");
            if (!strh) throw std::runtime_error("strl without strh");
            header.lengths.push_back(LoadLe32(data(*strh) + 32));
            header.superIndex.emplace_back();
            if (const RiffNode* indx = FindChild(child, "indx")) {
                const uint8_t* p = data(*indx);
                std::vector<AviHeader::SuperIndexEntry> entries(LoadLe32(p + 4));
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    const uint8_t* e = p + 24 + 16 * i;
                    entries[i] = {uint64_t(LoadLe32(e)) | uint64_t(LoadLe32(e + 4)) << 32, LoadLe32(e + 8),
                                  LoadLe32(e + 12)};
                }
                header.superIndex.back() = std::move(entries);
            }
        } else if (child.type == "odml") {
            if (const RiffNode* dmlh = FindChild(child, "dmlh")) header.dmlhFrames = LoadLe32(data(*dmlh));
        }
    }
    return header;
}

std::vector<ScannedChunk> ScanMovi(const std::vector<uint8_t>& file) {
    std::vector<ScannedChunk> chunks;
    // The first movi list follows hdrl in RIFF 'AVI '.
    uint64_t at = 12;
    while (at + 12 <= file.size() &&
           !(FourText(&file[at]) == "LIST" && FourText(&file[at + 8]) == "movi"))
        at += 8 + LoadLe32(&file[at + 4]) + (LoadLe32(&file[at + 4]) & 1);
    at += 12;
    std::size_t part = 0;
    while (at + 8 <= file.size()) {
        const std::string id = FourText(&file[at]);
        const uint32_t size = LoadLe32(&file[at + 4]);
        if (id == "RIFF" || id == "LIST") {
            if (id == "RIFF") ++part;
            at += 12;
            continue;
        }
        if (at + 8 + size > file.size()) break;  // cut off
        if (id.compare(0, 2, "ix") != 0 && id != "idx1" && id != "JUNK") chunks.push_back({id, at, size, part});
        at += 8 + uint64_t(size) + (size & 1);
    }
    return chunks;
}

int64_t CountChunks(const std::vector<ScannedChunk>& chunks, const std::string& id) {
    return std::count_if(chunks.begin(), chunks.end(), [&](const ScannedChunk& c) { return c.id == id; });
}

PluginSlots LoadPluginSlots(const std::string& modulePath) {
    PluginSlots slots;
    void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return slots;
    auto get = reinterpret_cast<GetFileFormatsFn>(::dlsym(module, "GetFileFormats"));
    if (!get) return slots;
    const FileFormatDescriptor& format = get()[0];
    slots.Create = format.Create;
    slots.WriteAudio = format.WriteAudio;
    slots.WriteVideo = format.WriteVideo;
    slots.Close = format.Close;
    return slots;  // the module stays loaded for the rest of the test run
}

int64_t Movie::audioFrames() const {
    const int samplesPerBlock = sampleRate >= 44100 ? 2041 : sampleRate >= 22050 ? 1017 : 505;
    const int64_t total = int64_t(pcm.size()) / channels;
    return total / samplesPerBlock * samplesPerBlock;
}

bool WriteMovie(Movie& movie, const std::filesystem::path& path, const PluginSlots* slots,
                uint64_t riffSplit) {
    MediaParams params = AdjustedParams(movie.width, movie.height, movie.fps, movie.sampleRate,
                                        movie.channels);
    params.suppressAudio = !movie.audio;
    const std::u16string name = path.u16string();
    void* handle = slots ? slots->Create(name.c_str(), &params)
                         : Create(name.c_str(), &params, avi::FileOptions{riffSplit});
    if (!handle) return false;
    auto writeVideo = [&](const void* data, int32_t bytes) {
        return slots ? slots->WriteVideo(handle, data, bytes, 0)
                     : WriteVideo(static_cast<AviWriter*>(handle), data, bytes);
    };
    auto writeAudio = [&](const void* data, int32_t bytes) {
        return slots ? slots->WriteAudio(handle, data, bytes, 0)
                     : WriteAudio(static_cast<AviWriter*>(handle), data, bytes);
    };
    if (movie.audio)
        movie.pcm = SweepWithNoise(movie.sampleRate, movie.channels, movie.frames / movie.fps, 0.8);
    std::size_t fed = 0;
    bool ok = true;
    for (int i = 0; i < movie.frames; ++i) {
        movie.pictures.push_back(TestPicture(movie.width, movie.height, i));
        const auto& picture = movie.pictures.back();
        ok &= writeVideo(picture.data(), int32_t(picture.size())) == int32_t(picture.size());
        if (!movie.audio) continue;
        const std::size_t until = std::size_t(double(i + 1) / movie.frames * movie.pcm.size()) &
                                  ~std::size_t(movie.channels - 1);
        const int32_t bytes = int32_t(2 * (until - fed));
        ok &= writeAudio(&movie.pcm[fed], bytes) == bytes;
        fed = until;
    }
    if (slots) slots->Close(handle, 0, 0);
    else Close(static_cast<AviWriter*>(handle));
    return ok;
}

std::string DecodeWithFfmpeg(const std::filesystem::path& file, const std::string& select,
                             const std::vector<std::string>& outputOptions) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:" + select};
    argv.insert(argv.end(), outputOptions.begin(), outputOptions.end());
    argv.push_back("-");
    return RunProgram(argv).output;
}

}  // namespace quellory::rgbmovie::testing
