#include "damaged_media.h"

#include <cstdint>
#include <sstream>

namespace quellory::testing {
namespace {

uint32_t BigEndian24(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 | uint8_t(b[at + 2]);
}

uint32_t LittleEndian32(const std::string& b, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(b[at + std::size_t(i)]);
    return value;
}

}  // namespace

std::string DamageEveryFlacFrame(std::string flac) {
    // "fLaC", then metadata blocks: a flag byte (0x80: the last) and a
    // 24-bit length each.
    std::size_t at = 4;
    for (bool last = false; !last && at + 4 <= flac.size(); at += 4 + BigEndian24(flac, at + 1))
        last = uint8_t(flac[at]) & 0x80;
    // Each frame starts with the sync code 0xFFF8; its header is kept, the
    // subframes after it are damaged.
    const std::string sync("\xFF\xF8", 2);
    for (std::size_t frame = flac.find(sync, at); frame != std::string::npos; frame = flac.find(sync, frame + 2))
        for (std::size_t i = frame + 8; i < frame + 40 && i < flac.size(); ++i) flac[i] = char(flac[i] ^ 0x55);
    return flac;
}

std::string BlankAviVideo(std::string avi) {
    const std::size_t movi = avi.find("movi"), index = avi.find("idx1");
    if (movi == std::string::npos) return avi;
    for (std::size_t chunk = avi.find("00dc", movi); chunk != std::string::npos && chunk + 8 <= index;
         chunk = avi.find("00dc", chunk + 8)) {
        const std::size_t size = LittleEndian32(avi, chunk + 4);
        if (chunk + 8 + size > avi.size()) break;
        avi.replace(chunk + 8, size, size, '\0');
    }
    return avi;
}

std::string Mutate(std::string bytes, double from, double to, std::size_t step) {
    for (std::size_t i = std::size_t(double(bytes.size()) * from); i < std::size_t(double(bytes.size()) * to);
         i += step)
        bytes[i] = char(~bytes[i]);
    return bytes;
}

std::vector<std::string> ForeignLines(const std::string& errors) {
    std::vector<std::string> foreign;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("convhost: ", 0) != 0) foreign.push_back(line);
    return foreign;
}

}  // namespace quellory::testing
