// Picture files through WIC: a palette PNG (whose 24-bit conversion the
// system refuses) arrives as opaque 32-bit pixels, top row first; a file
// of another format than the one asked for is refused.
#include "framework/picture_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quellory::framework {
namespace {

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// An 8-bit palette PNG of the given rows of palette indices, its image
// data in one stored (uncompressed) deflate block.
std::string PalettePng(const std::vector<std::uint32_t>& palette, const std::vector<std::vector<std::uint8_t>>& rows) {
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

class Win32Pictures : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::filesystem::path(temp) / ("quellory-pictures-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        CoUninitialize();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::filesystem::path folder_;
};

TEST_F(Win32Pictures, APalettePngArrivesAsOpaqueRowsTopFirst) {
    const std::string path =
        Write("skin.png", PalettePng({0xFF00FF, 0x0A141E, 0xC86432}, {{0, 1, 1, 0}, {0, 0, 0, 0}, {2, 2, 0, 2}}));
    const TPicture picture = LoadPictureFile(path, "png");
    ASSERT_EQ(picture.Width(), 4);
    ASSERT_EQ(picture.Height(), 3);
    EXPECT_EQ(picture.Pixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(picture.Pixel(1, 0), 0xFF0A141Eu);
    EXPECT_EQ(picture.Pixel(0, 2), 0xFFC86432u);
    EXPECT_EQ(picture.Pixel(2, 2), 0xFFFF00FFu);
}

TEST_F(Win32Pictures, MissingOrMismatchedFilesAreRefusedByName) {
    const std::string png = Write("Mark.bmp", PalettePng({0x000000}, {{0}}));
    const struct {
        std::string path;
        const char* format;
        const char* reason;
    } cases[] = {
        {png, "bmp", "not a bmp picture"},
        {Write("broken.png", "\x89PNG but not really"), "png", "Cannot read picture file"},
        {(folder_ / "missing.png").string(), "png", "the file does not exist"},
    };
    for (const auto& c : cases) {
        try {
            LoadPictureFile(c.path, c.format);
            ADD_FAILURE() << c.path << " was read";
        } catch (const EPictureError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
            EXPECT_NE(what.find(c.path), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace quellory::framework
