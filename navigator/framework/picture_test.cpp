// When a double-size picture is used, the same on every system: it must
// exist, decode and be exactly twice the size; anything else leaves the
// design-size picture in place. Runs in the Linux and the Windows tree.
#include "picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace quellory::framework {
namespace {

namespace fs = std::filesystem;

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A 24-bit bottom-up BMP of one colour (blue, green, red bytes).
std::string Bmp(int width, int height, std::uint32_t rgb) {
    const int rowBytes = (width * 3 + 3) & ~3;
    std::string file = "BM";
    Put32(file, static_cast<std::uint32_t>(54 + rowBytes * height));
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);
    Put16(file, 24);
    for (int i = 0; i < 6; ++i) Put32(file, 0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += static_cast<char>(rgb & 0xFF);
            row += static_cast<char>((rgb >> 8) & 0xFF);
            row += static_cast<char>((rgb >> 16) & 0xFF);
        }
        row.resize(static_cast<std::size_t>(rowBytes), '\0');
        file += row;
    }
    return file;
}

class DoubleSizePictures : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("quellory-double-size-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        design_ = Write("Close.BMP", Bmp(3, 2, 0x0000FF));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder_;
    std::string design_;
};

TEST(DesignScale, TwiceTheDesignSizeFrom144DotsPerInch) {
    for (const auto& [dpi, scale] : {std::pair{96, 1}, {120, 1}, {143, 1}, {144, 2}, {192, 2}, {288, 2}}) {
        EXPECT_EQ(DesignScaleForDpi(dpi), scale) << dpi << " dpi";
    }
}

TEST_F(DoubleSizePictures, OnlyAReadableFileOfExactlyTwiceTheSizeIsUsed) {
    const struct {
        const char* why;
        std::string contents;  // of Close@2x.BMP; empty: no such file
        int scale;
        int width, height, pictureScale;
    } cases[] = {
        {"no double-size file", "", 2, 3, 2, 1},
        {"a file that is no picture", "BM but not really", 2, 3, 2, 1},
        {"one pixel too wide", Bmp(7, 4, 0x00FF00), 2, 3, 2, 1},
        {"one pixel too high", Bmp(6, 5, 0x00FF00), 2, 3, 2, 1},
        {"the design size itself", Bmp(3, 2, 0x00FF00), 2, 3, 2, 1},
        {"exactly twice", Bmp(6, 4, 0x00FF00), 2, 6, 4, 2},
        {"exactly twice, for a window at the design scale", Bmp(6, 4, 0x00FF00), 1, 3, 2, 1},
    };
    for (const auto& c : cases) {
        fs::remove(folder_ / "Close@2x.BMP");
        if (!c.contents.empty()) Write("Close@2x.BMP", c.contents);
        const TPicture picture = LoadPictureForScale(design_, "bmp", c.scale);
        EXPECT_EQ(picture.Width(), c.width) << c.why;
        EXPECT_EQ(picture.Height(), c.height) << c.why;
        EXPECT_EQ(picture.Scale(), c.pictureScale) << c.why;
        EXPECT_EQ(picture.File().path, design_) << c.why;
        // The double size is the second file's pixels, not the first's grown.
        EXPECT_EQ(picture.Pixel(0, 0) & 0xFFFFFFu, c.pictureScale == 2 ? 0x00FF00u : 0x0000FFu) << c.why;
    }
}

TEST_F(DoubleSizePictures, APictureLoadsAgainAtAnotherScaleAndStaysWhenItsFileIsGone) {
    Write("Close@2x.BMP", Bmp(6, 4, 0x00FF00));
    const TPicture design = LoadPictureForScale(design_, "bmp", 1).WithTransparentColor(clFuchsia);
    const TPicture doubleSize = ReloadedForScale(design, 2);
    EXPECT_EQ(doubleSize.Scale(), 2);
    EXPECT_EQ(doubleSize.Width(), 6);
    EXPECT_EQ(ReloadedForScale(doubleSize, 1).Width(), 3);

    fs::remove_all(folder_);
    EXPECT_EQ(ReloadedForScale(doubleSize, 1).Width(), 6) << "a picture whose file went away is kept";
    const TPicture made(1, 1, {0xFF000000u});
    EXPECT_EQ(ReloadedForScale(made, 2).Scale(), 1) << "a picture made in memory has no file to load";
    EXPECT_THROW(LoadPictureForScale(design_, "bmp", 2), EPictureError);
}

}  // namespace
}  // namespace quellory::framework
