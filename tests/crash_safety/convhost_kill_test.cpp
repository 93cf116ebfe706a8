// convhost killed with SIGKILL in the middle of a conversion, as an
// out-of-memory kill or a logout ends it. The .avi must open and decode up
// to its last checkpoint, the .ac3 keeps its whole frames, the .vob is the
// input's first bytes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shared_test_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace quellory::testing;
using quellory::rgbmovie::testing::AviHeader;
using quellory::rgbmovie::testing::CountChunks;
using quellory::rgbmovie::testing::ReadAviHeader;
using quellory::rgbmovie::testing::ScanMovi;

extern char** environ;

namespace {

bool Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv).exitCode == 0;
}

// Starts `convhost -y -q INPUT OUTPUT` and kills it with SIGKILL once the
// output holds at least `killAt` bytes. False when it ended first.
bool ConvertAndKill(const fs::path& input, const fs::path& output, uintmax_t killAt) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string in = input.string(), out = output.string();
    const char* argv[] = {CONVHOST_PATH, "-y", "-q", in.c_str(), out.c_str(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, CONVHOST_PATH, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    bool killed = false;
    for (;;) {
        std::error_code error;
        const uintmax_t size = fs::file_size(output, error);
        if (!error && size >= killAt) {
            killed = ::kill(child, SIGKILL) == 0;
            break;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return false;  // it finished first
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class ConvhostKilled : public ::testing::Test {
protected:
    ScratchFolder dir_;
};

TEST_F(ConvhostKilled, AviOpensAndDecodesToItsLastCheckpoint) {
    const auto input = dir_ / "in.mkv", output = dir_ / "out.avi";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=60", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=44100:duration=60", "-c:v", "mpeg4", "-q:v", "5", "-c:a",
                        "aac", "-ac", "2", input.string()}));
    // About 2.6 s of stream time at 320x240 and 15 frames per second.
    ASSERT_TRUE(ConvertAndKill(input, output, 6 << 20)) << "the conversion ended before the kill";

    const auto bytes = ReadFileBytes(output);
    AviHeader header;
    ASSERT_NO_THROW(header = ReadAviHeader(bytes));
    ASSERT_EQ(header.lengths.size(), 2u);
    const uint32_t frames = header.lengths[0], blocks = header.lengths[1];
    EXPECT_GT(frames, 15u) << "no checkpoint after more than a second";
    EXPECT_GE(CountChunks(ScanMovi(bytes), "00db"), frames);
    EXPECT_NEAR(blocks * 1017 / 22050.0, frames / 15.0, 1017 / 22050.0) << "more than one IMA block apart";

    ASSERT_EQ(ProbeStreams(output).size(), 2u);
    const auto video = RunProgram({"ffmpeg", "-v", "error", "-i", output.string(), "-map", "0:v", "-f", "rawvideo",
                                   "-pix_fmt", "rgb565le", "-"});
    EXPECT_EQ(video.errors, "");
    EXPECT_GE(video.output.size() / (320 * 240 * 2), frames);
    const auto audio = RunProgram({"ffmpeg", "-v", "error", "-i", output.string(), "-map", "0:a", "-f", "s16le",
                                   "-c:a", "pcm_s16le", "-"});
    EXPECT_EQ(audio.errors, "");
    EXPECT_GE(audio.output.size() / 4, std::size_t(blocks) * 1017);
    const auto gst = RunProgram({"gst-launch-1.0", "-q", "filesrc", "location=" + output.string(), "!", "avidemux",
                                 "name=d", "d.video_0", "!", "queue", "!", "fakesink", "d.audio_0", "!", "queue", "!",
                                 "fakesink"});
    EXPECT_EQ(gst.exitCode, 0) << gst.errors;
}

TEST_F(ConvhostKilled, Ac3KeepsItsWholeFrames) {
    // 20 minutes of mono sound take convhost long enough to be caught.
    const auto input = dir_ / "in.wav", output = dir_ / "out.ac3";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=1200", "-c:a",
                        "pcm_s16le", input.string()}));
    ASSERT_TRUE(ConvertAndKill(input, output, 64 << 10)) << "the conversion ended before the kill";

    const auto bytes = ReadFileBytes(output);
    ASSERT_GE(bytes.size(), 64u << 10);
    // Walk the sync frames by their own sample rate and frame size codes.
    static const int kWords[3][38] = {
        {64, 64, 80, 80, 96, 96, 112, 112, 128, 128, 160, 160, 192, 192, 224, 224, 256, 256, 320,
         320, 384, 384, 448, 448, 512, 512, 640, 640, 768, 768, 896, 896, 1024, 1024, 1152, 1152, 1280, 1280},
        {69, 70, 87, 88, 104, 105, 121, 122, 139, 140, 174, 175, 208, 209, 243, 244, 278, 279, 348,
         349, 417, 418, 487, 488, 557, 558, 696, 697, 835, 836, 975, 976, 1114, 1115, 1253, 1254, 1393, 1394},
        {96, 96, 120, 120, 144, 144, 168, 168, 192, 192, 240, 240, 288, 288, 336, 336, 384, 384, 480,
         480, 576, 576, 672, 672, 768, 768, 960, 960, 1152, 1152, 1344, 1344, 1536, 1536, 1728, 1728, 1920, 1920}};
    std::size_t at = 0, frames = 0;
    while (at + 5 <= bytes.size()) {
        ASSERT_EQ(bytes[at], 0x0B) << "at " << at;
        ASSERT_EQ(bytes[at + 1], 0x77) << "at " << at;
        const int fscod = bytes[at + 4] >> 6, frmsizecod = bytes[at + 4] & 0x3F;
        ASSERT_LT(fscod, 3);
        ASSERT_LT(frmsizecod, 38);
        const std::size_t frameBytes = 2 * std::size_t(kWords[fscod][frmsizecod]);
        if (at + frameBytes > bytes.size()) break;  // the frame the kill cut off
        at += frameBytes;
        ++frames;
    }
    ASSERT_GT(frames, 10u);

    const auto decoded = RunProgram({"ffmpeg", "-v", "error", "-i", output.string(), "-f", "s16le", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
    // Every whole frame decodes; ffmpeg also conceals what it has of the
    // frame the kill cut off.
    EXPECT_GE(decoded.output.size() / 2, frames * 1536);
    EXPECT_LE(decoded.output.size() / 2, (frames + 1) * 1536);
    // liba52, which knows nothing of concealment, counts the whole frames.
    const auto liba52 = RunProgram({"a52dec", "-o", "wav", output.string()});
    EXPECT_EQ(liba52.exitCode, 0) << liba52.errors;
    EXPECT_NE(liba52.errors.find(std::to_string(frames) + " frames decoded"), std::string::npos) << liba52.errors;
}

TEST_F(ConvhostKilled, VobIsTheInputsFirstBytes) {
    // A program stream large enough that the byte copy is caught at work:
    // one short stream repeated.
    const auto part = dir_ / "part.vob", input = dir_ / "in.vob", output = dir_ / "out.vob";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "mpeg2video",
                        "-q:v", "1", "-f", "vob", part.string()}));
    const std::string one = ReadFileText(part);
    {
        std::ofstream out(input, std::ios::binary);
        while (out.tellp() < (256 << 20)) out.write(one.data(), std::streamsize(one.size()));
    }
    ASSERT_TRUE(ConvertAndKill(input, output, 1)) << "the copy ended before the kill";

    const auto copied = ReadFileBytes(output);
    const auto original = ReadFileBytes(input);
    ASSERT_GT(copied.size(), 0u);
    ASSERT_LT(copied.size(), original.size());
    EXPECT_EQ(std::memcmp(copied.data(), original.data(), copied.size()), 0);
    const auto streams = ProbeStreams(output);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("codec_name"), "mpeg2video");
}

}  // namespace
