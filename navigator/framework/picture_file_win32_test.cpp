// Picture files through WIC: a palette PNG (whose 24-bit conversion the
// system refuses) arrives as opaque 32-bit pixels, top row first; a file
// of another format than the one asked for is refused.
#include "framework/picture_file.h"
#include "win32_test_pictures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quellory::framework {
namespace {

using testing_support::PalettePng;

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
