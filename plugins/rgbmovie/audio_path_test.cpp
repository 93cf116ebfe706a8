#include <gtest/gtest.h>

#include <numeric>

#include "avi_writer_state.h"
#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using testing::AdjustedParams;
using testing::FindChild;
using testing::ParseRiff;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// The sizes of the audio chunks in a finished file.
std::vector<uint32_t> AudioChunks(const std::filesystem::path& path) {
    std::vector<uint32_t> sizes;
    for (const auto& riff : ParseRiff(ReadFileBytes(path)))
        for (const auto& chunk : FindChild(riff, "movi")->children)
            if (chunk.id == "00wb") sizes.push_back(chunk.size);
    return sizes;
}

struct Step {
    int32_t bytes;
    int32_t staged;  // pcmStagingFill afterwards
};

struct StagingCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<uint32_t> chunks;
};

// 22050 Hz stereo: one 1024-byte block stands for 4068 PCM bytes.
TEST(WriteAudio, StagesAndCompressesInWholeBlocks) {
    const StagingCase cases[] = {
        {"one 88200-byte block: three passes", {{88200, 2772}}, {10240, 10240, 1024}},
        {"4096 twice", {{4096, 28}, {4096, 56}}, {1024, 1024}},
        {"exactly the staging size", {{102400, 700}}, {10240, 10240, 5120}},
        {"less than one block", {{4000, 4000}}, {}},
        // 102401 does not fit: 102400 go first, the last byte after them.
        {"one byte too many, in pieces", {{102401, 701}}, {10240, 10240, 5120}},
    };
    for (const StagingCase& c : cases) {
        ScratchFolder dir;
        MediaParams params = AdjustedParams(0, 0, 15, 22050, 2);
        params.suppressVideo = 1;
        AviWriter* writer = Create((dir / "a.avi").u16string().c_str(), &params);
        ASSERT_NE(writer, nullptr);
        std::vector<uint8_t> pcm(200000, 0x01);
        for (const Step& step : c.steps) {
            EXPECT_EQ(WriteAudio(writer, pcm.data(), step.bytes), step.bytes) << c.name;
            EXPECT_EQ(writer->pcmStagingFill, step.staged) << c.name;
        }
        const uint32_t written = std::accumulate(c.chunks.begin(), c.chunks.end(), 0u);
        EXPECT_EQ(writer->audioPosition, int32_t(written / 1024)) << c.name;
        Close(writer);
        EXPECT_EQ(AudioChunks(dir / "a.avi"), c.chunks) << c.name;
    }
}

// A host feeding about 100 KB per call: nothing is dropped, so every PCM
// byte ends up in a block or in the staged tail.
TEST(WriteAudio, LargeBlocksLoseNoPcm) {
    ScratchFolder dir;
    MediaParams params = AdjustedParams(0, 0, 15, 22050, 2);
    params.suppressVideo = 1;
    AviWriter* writer = Create((dir / "a.avi").u16string().c_str(), &params);
    std::vector<uint8_t> pcm(100000, 0x01);
    constexpr int kCalls = 12;
    for (int i = 0; i < kCalls; ++i) WriteAudio(writer, pcm.data(), 100000);
    const int64_t consumed = int64_t(writer->audioPosition) * 4068 + writer->pcmStagingFill;
    EXPECT_EQ(consumed, int64_t(kCalls) * 100000);
    Close(writer);
}

// The passes of one WriteAudio stop below 4096 staged bytes, which can
// be whole blocks; Close compresses them, only a partial block is left.
TEST(Close, CompressesEveryWholeStagedBlock) {
    struct Case {
        int sampleRate, channels;
        int32_t bytes, staged;  // written, and staged afterwards
        uint32_t blocks;        // in the file after Close
        uint32_t blockAlign;
    };
    const Case cases[] = {
        {22050, 1, 40680 + 2776, 2776, 20 + 1, 512},  // 2034 PCM bytes a block
        {8000, 1, 40400 + 4000, 4000, 40 + 3, 256},   // 1010 PCM bytes a block
        {22050, 2, 4000, 4000, 0, 1024},              // less than one block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.channels) + " channels");
        ScratchFolder dir;
        MediaParams params = AdjustedParams(0, 0, 15, c.sampleRate, c.channels);
        params.suppressVideo = 1;
        AviWriter* writer = Create((dir / "a.avi").u16string().c_str(), &params);
        ASSERT_NE(writer, nullptr);
        std::vector<uint8_t> pcm(std::size_t(c.bytes), 0x01);
        WriteAudio(writer, pcm.data(), c.bytes);
        EXPECT_EQ(writer->pcmStagingFill, c.staged);
        Close(writer);
        const auto chunks = AudioChunks(dir / "a.avi");
        EXPECT_EQ(std::accumulate(chunks.begin(), chunks.end(), 0u), c.blocks * c.blockAlign);
    }
}

TEST(WriteAudio, RejectsNullAndIgnoresWritersWithoutAudio) {
    ScratchFolder dir;
    MediaParams params = AdjustedParams(16, 16, 15, 22050, 2);
    AviWriter* writer = Create((dir / "a.avi").u16string().c_str(), &params);
    const uint8_t pcm[4096] = {};
    EXPECT_EQ(WriteAudio(nullptr, pcm, 4096), -1);
    EXPECT_EQ(WriteAudio(writer, nullptr, 4096), -1);
    EXPECT_EQ(writer->pcmStagingFill, 0);
    EXPECT_FALSE(writer->pcmStaging);
    Close(writer);

    params.suppressAudio = 1;
    writer = Create((dir / "b.avi").u16string().c_str(), &params);
    EXPECT_EQ(WriteAudio(writer, pcm, 4096), 4096);
    EXPECT_EQ(writer->audioPosition, 0);
    Close(writer);
}

TEST(WriteAudio, EachWriterStartsWithAnEmptyStage) {
    ScratchFolder dir;
    MediaParams params = AdjustedParams(0, 0, 15, 22050, 2);
    params.suppressVideo = 1;
    const uint8_t pcm[4000] = {};
    AviWriter* first = Create((dir / "a.avi").u16string().c_str(), &params);
    WriteAudio(first, pcm, 4000);
    Close(first);
    AviWriter* second = Create((dir / "b.avi").u16string().c_str(), &params);
    EXPECT_EQ(second->pcmStagingFill, 0);
    WriteAudio(second, pcm, 100);
    EXPECT_EQ(second->pcmStagingFill, 100);
    Close(second);
}

}  // namespace
}  // namespace quellory::rgbmovie
