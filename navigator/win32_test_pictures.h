// For tests of the Windows form: PNG files written byte by byte, so that
// the pictures under test come from no decoder or encoder of the system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellory::testing_support {

inline std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

inline std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// An 8-bit palette PNG of the given rows of palette indices, its image
// data in one stored (uncompressed) deflate block.
inline std::string PalettePng(const std::vector<std::uint32_t>& palette, const std::vector<std::vector<std::uint8_t>>& rows) {
    std::string header = BigEndian(static_cast<std::uint32_t>(rows[0].size())) +
                         BigEndian(static_cast<std::uint32_t>(rows.size())) + std::string("\x08\x03\x00\x00\x00", 5);
    std::string colours;
    for (std::uint32_t rgb : palette) {
        colours += {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
    }
    std::string raw;
    for (const auto& row : rows) {
        raw += '\0';  // no filter
        raw.append(row.begin(), row.end());
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const auto length = static_cast<std::uint16_t>(raw.size());
    std::string deflate = std::string("\x78\x01\x01", 3) + static_cast<char>(length & 0xFF) +
                          static_cast<char>(length >> 8) + static_cast<char>(~length & 0xFF) +
                          static_cast<char>((~length >> 8) & 0xFF) + raw + BigEndian((b << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("PLTE", colours) +
           Chunk("IDAT", deflate) + Chunk("IEND", "");
}

}  // namespace quellory::testing_support
