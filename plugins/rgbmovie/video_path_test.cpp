#include <gtest/gtest.h>

#include <cstring>

#include "avi_writer_state.h"
#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using testing::AdjustedParams;
using testing::FindChild;
using testing::ParseRiff;
using testing::ReadFileBytes;
using testing::ScratchFolder;
using testing::TestPicture;

struct VideoFile {
    ScratchFolder dir;
    AviWriter* writer = nullptr;
    explicit VideoFile(int width, int height, bool suppressVideo = false) {
        MediaParams params = AdjustedParams(width, height, 15.0, 22050, 2);
        params.suppressAudio = 1;
        params.suppressVideo = suppressVideo;
        writer = Create((dir / "v.avi").u16string().c_str(), &params);
    }
    // Closes the writer and parses the finished file.
    std::vector<testing::RiffNode> Finish() {
        rgbmovie::Close(writer);
        writer = nullptr;
        bytes = ReadFileBytes(dir / "v.avi");
        return ParseRiff(bytes);
    }
    ~VideoFile() { rgbmovie::Close(writer); }
    std::vector<uint8_t> bytes;
};

TEST(WriteVideo, StoresOneBottomUpKeyFramePerPicture) {
    VideoFile file(320, 240);
    ASSERT_NE(file.writer, nullptr);
    const auto picture = TestPicture(320, 240, 1);
    ASSERT_EQ(picture.size(), 115200u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(WriteVideo(file.writer, picture.data(), 115200), 115200);
    EXPECT_EQ(file.writer->frameCount, 10);
    EXPECT_EQ(file.writer->frameBufferAllocations, 1) << "ten frames of one size, one allocation";
    EXPECT_EQ(file.writer->frameBufferSize, 153600);

    const auto expected = testing::ExpectedRgb565(picture, 320, 240);
    const auto top = file.Finish();
    const auto* movi = FindChild(top[0], "movi");
    ASSERT_EQ(movi->children.size(), 10u);
    const auto& chunk = movi->children[0];
    EXPECT_EQ(chunk.id, "00db");
    ASSERT_EQ(chunk.size, 153600u);
    // The chunk's first row is the picture's bottom row.
    EXPECT_EQ(std::memcmp(&file.bytes[chunk.offset + 8], &expected[239 * 640], 640), 0);
    EXPECT_EQ(std::memcmp(&file.bytes[chunk.offset + 8 + 239 * 640], &expected[0], 640), 0);

    const auto* strf = FindChild(*FindChild(*FindChild(top[0], "hdrl"), "strl"), "strf");
    ASSERT_EQ(strf->size, 56u);
    const uint8_t* f = &file.bytes[strf->offset + 8];
    EXPECT_EQ(LoadLe32(f), 40u);
    EXPECT_EQ(LoadLe32(f + 4), 320u);
    EXPECT_EQ(LoadLe32(f + 8), 240u);
    EXPECT_EQ(LoadLe16(f + 12), 1);
    EXPECT_EQ(LoadLe16(f + 14), 16);
    EXPECT_EQ(LoadLe32(f + 16), 3u);
    EXPECT_EQ(LoadLe32(f + 20), 153600u);
    EXPECT_EQ(LoadLe32(f + 40), 0xF800u);
    EXPECT_EQ(LoadLe32(f + 44), 0x07E0u);
    EXPECT_EQ(LoadLe32(f + 48), 0x001Fu);
    EXPECT_EQ(LoadLe32(f + 52), 0u);
}

TEST(WriteVideo, OddWidthsUsePaddedDibRows) {
    VideoFile file(5, 3);
    const auto picture = TestPicture(5, 3, 2);
    ASSERT_EQ(picture.size(), 15u + 2 * 3 * 2);
    WriteVideo(file.writer, picture.data(), int32_t(picture.size()));
    EXPECT_EQ(file.writer->videoFormat.biSizeImage, 12u * 3u);
    const auto expected = testing::ExpectedRgb565(picture, 5, 3);
    const auto top = file.Finish();
    const auto& chunk = FindChild(top[0], "movi")->children.at(0);
    ASSERT_EQ(chunk.size, 36u);
    for (int row = 0; row < 3; ++row) {
        const uint8_t* stored = &file.bytes[chunk.offset + 8 + 12 * (2 - row)];
        EXPECT_EQ(std::memcmp(stored, &expected[10 * row], 10), 0) << "row " << row;
        EXPECT_EQ(stored[10] | stored[11], 0) << "padding is zero";
    }
}

TEST(WriteVideo, RejectsNullAndDropsWhatItCannotUse) {
    VideoFile file(16, 16);
    const auto picture = TestPicture(16, 16, 3);
    EXPECT_EQ(WriteVideo(nullptr, picture.data(), 384), -1);
    EXPECT_EQ(WriteVideo(file.writer, nullptr, 384), -1);
    EXPECT_EQ(WriteVideo(file.writer, picture.data(), 383), 383) << "short block dropped";
    EXPECT_EQ(file.writer->frameCount, 0);
    EXPECT_EQ(file.writer->frameBufferAllocations, 0);
    const auto top = file.Finish();
    EXPECT_TRUE(FindChild(top[0], "movi")->children.empty());

    VideoFile audioOnly(16, 16, true);
    EXPECT_EQ(WriteVideo(audioOnly.writer, picture.data(), 384), 384);
    EXPECT_EQ(audioOnly.writer->frameCount, 0);
}

TEST(FlipRows, MovesWholeDibRowsLastFirst) {
    const uint8_t source[3 * 8] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                                   3, 3, 3, 3, 3, 3, 3, 3};
    uint8_t flipped[3 * 8] = {};
    FlipRows(3, source, 3, flipped);  // width 3: rows of 8 bytes
    EXPECT_EQ(flipped[0], 3);
    EXPECT_EQ(flipped[7], 3);
    EXPECT_EQ(flipped[8], 2);
    EXPECT_EQ(flipped[23], 1);
}

}  // namespace
}  // namespace quellory::rgbmovie
