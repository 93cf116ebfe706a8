// A file that really passes 4 GiB, written with the default split size:
// ffmpeg must find the frames beyond 4 GiB through the OpenDML indexes.
// This is the test that keeps the 32-bit build honest about file offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "avi_writer_state.h"
#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using namespace testing;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr std::size_t kFrameBytes = 2 * std::size_t(kWidth) * kHeight;
constexpr int kFrames = 1040;  // 4.3 GB of chunks

// Stored row r of frame f holds the 16-bit value f * 7 + r everywhere.
void FillFrame(int frame, std::vector<uint8_t>& bytes) {
    for (int r = 0; r < kHeight; ++r) {
        const uint16_t value = uint16_t(frame * 7 + r);
        uint8_t* row = &bytes[std::size_t(r) * 2 * kWidth];
        for (int x = 0; x < kWidth; ++x) StoreLe16(row + 2 * x, value);
    }
}

TEST(LargeFile, FramesPastFourGibDecode) {
    ScratchFolder dir;
    // The file needs 4.3 GB; leave the machine room for everything else.
    const auto space = std::filesystem::space(dir.path());
    if (space.available < (uint64_t(8) << 30))
        GTEST_SKIP() << "needs 8 GiB free beside " << dir.path() << ", has " << (space.available >> 20) << " MiB";
    const auto path = dir / "large.avi";
    avi::File* file = avi::File::Create(path.string());
    ASSERT_NE(file, nullptr);
    avi::StreamInfo info;
    info.fccType = avi::Fcc("vids");
    info.fccHandler = avi::Fcc("DIB ");
    info.scale = 1;
    info.rate = 15;
    info.frameRight = kWidth;
    info.frameBottom = kHeight;
    avi::Stream* video = file->CreateStream(info);
    const BitmapFormat format = Rgb565DibFormat(kWidth, kHeight);
    const auto formatBytes = format.Serialize();
    ASSERT_TRUE(video->SetFormat(0, formatBytes.data(), formatBytes.size()));
    std::vector<uint8_t> frame(kFrameBytes);
    for (int f = 0; f < kFrames; ++f) {
        FillFrame(f, frame);
        ASSERT_TRUE(video->Write(f, 1, frame.data(), int32_t(kFrameBytes), avi::kKeyFrame, nullptr, nullptr))
            << "frame " << f;
    }
    const std::size_t riffs = file->riffCount();
    avi::Release(video);
    avi::Release(file);
    EXPECT_GE(riffs, 5u);
    ASSERT_GT(std::filesystem::file_size(path), uint64_t(1) << 32);

    const auto streams = ProbeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams.at(0).at("nb_frames"), std::to_string(kFrames));

    // Seek close to the end and decode what is left.
    const auto tail = RunProgram({"ffmpeg", "-v", "error", "-sseof", "-0.3", "-i", path.string(), "-map",
                                  "0:v", "-f", "rawvideo", "-pix_fmt", "rgb565le", "-"});
    ASSERT_EQ(tail.exitCode, 0) << tail.errors;
    const std::size_t decoded = tail.output.size() / kFrameBytes;
    ASSERT_GE(decoded, 1u);
    ASSERT_EQ(tail.output.size() % kFrameBytes, 0u);
    for (std::size_t k = 0; k < decoded; ++k) {
        const int f = kFrames - int(decoded) + int(k);
        FillFrame(f, frame);
        // Decoders hand rows back top-down; the file stores them bottom-up.
        for (int y = 0; y < kHeight; y += 97) {
            const uint8_t* got = reinterpret_cast<const uint8_t*>(tail.output.data()) + k * kFrameBytes +
                                 std::size_t(y) * 2 * kWidth;
            const uint8_t* want = &frame[std::size_t(kHeight - 1 - y) * 2 * kWidth];
            ASSERT_EQ(std::memcmp(got, want, 2 * kWidth), 0) << "frame " << f << " row " << y;
        }
    }
}

}  // namespace
}  // namespace quellory::rgbmovie
