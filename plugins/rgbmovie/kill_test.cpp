// A writer killed with SIGKILL: a child process writes a movie (video and
// audio, small RIFF parts) and is killed, by the test or by itself at a
// chosen write, one of them in the middle of a part switch. The file it
// leaves must open in ffprobe, decode without an error up to the last
// checkpoint (and past it, as far as whole chunks go), and be walked by
// GStreamer's avidemux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>

#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using namespace testing;

constexpr int kWidth = 160, kHeight = 120;
constexpr double kFps = 15;
// The child never gets this far: even a test process that gets no CPU
// for a while kills it long before.
constexpr int kMaxFrames = 20000;
constexpr std::size_t kFrameBytes = 2 * std::size_t(kWidth) * kHeight;

struct KillCase {
    const char* name;
    bool throughPluginSlots;
    uint64_t riffSplit;
    // Killed by the test once this many frames are written (the child
    // goes on writing, so the kill lands anywhere) ...
    int framesBeforeKill = 0;
    // ... or by itself right after the nth write of this kind.
    avi::DiskWrite killAfter = avi::DiskWrite::kChunk;
    int killAfterNth = 0;
    // A kill between the pages of a header write may leave counts of two
    // checkpoints side by side: the streams' lengths then need not agree.
    bool headerMayBeTorn = false;
};

struct SelfKill {
    avi::DiskWrite kind;
    int left;
    static void After(void* context, avi::DiskWrite what) {
        auto* self = static_cast<SelfKill*>(context);
        if (what == self->kind && --self->left == 0) ::raise(SIGKILL);
    }
};

// The child's whole life: a host feeding a frame, then its sound, until it
// is killed. Reports each finished frame as one byte on `progress`.
[[noreturn]] void WriteUntilKilled(const KillCase& c, const std::filesystem::path& path, int progress) {
    MediaParams params = AdjustedParams(kWidth, kHeight, kFps, 22050, 2);
    const std::u16string name = path.u16string();
    SelfKill selfKill{c.killAfter, c.killAfterNth};
    avi::FileOptions options;
    options.riffSplit = c.riffSplit;
    if (c.killAfterNth > 0) {
        options.afterWrite = SelfKill::After;
        options.afterWriteContext = &selfKill;
    }
    const PluginSlots slots = c.throughPluginSlots ? LoadPluginSlots(RGBMOVIE_PLUGIN_PATH) : PluginSlots{};
    void* handle = c.throughPluginSlots ? slots.Create(name.c_str(), &params) : Create(name.c_str(), &params, options);
    if (!handle) ::_exit(2);
    int64_t fed = 0;  // sample frames
    std::vector<int16_t> pcm;
    for (int i = 0; i < kMaxFrames; ++i) {
        const auto picture = TestPicture(kWidth, kHeight, i);
        // The sound of this frame's duration: a plain saw, made as it goes.
        const auto until = int64_t(std::llround((i + 1) * 22050 / kFps));
        pcm.clear();
        for (int64_t n = fed; n < until; ++n) pcm.insert(pcm.end(), 2, int16_t(n % 2000 * 16 - 16000));
        const auto bytes = int32_t(2 * pcm.size());
        if (c.throughPluginSlots) {
            slots.WriteVideo(handle, picture.data(), int32_t(picture.size()), 0);
            slots.WriteAudio(handle, pcm.data(), bytes, 0);
        } else {
            WriteVideo(static_cast<AviWriter*>(handle), picture.data(), int32_t(picture.size()));
            WriteAudio(static_cast<AviWriter*>(handle), pcm.data(), bytes);
        }
        fed = until;
        const char done = 1;
        if (::write(progress, &done, 1) != 1) ::_exit(3);
    }
    ::_exit(4);  // was never killed
}

// Runs the child and kills it as the case says; returns how it ended.
int RunAndKill(const KillCase& c, const std::filesystem::path& path) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(pipeEnds[0]);
        WriteUntilKilled(c, path, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    int frames = 0;
    char byte;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        if (c.framesBeforeKill > 0 && ++frames == c.framesBeforeKill) ::kill(child, SIGKILL);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

void ExpectReadableAfterKill(const KillCase& c, ScratchFolder& dir, const std::filesystem::path& file) {
    const auto bytes = ReadFileBytes(file);
    AviHeader header;
    ASSERT_NO_THROW(header = ReadAviHeader(bytes)) << "the sizes in the header run past the file";
    ASSERT_EQ(header.lengths.size(), 2u);
    const uint32_t checkpointFrames = header.lengths[0], checkpointBlocks = header.lengths[1];
    EXPECT_GT(checkpointFrames, 0u) << "no checkpoint after a second of stream time";
    const auto chunks = ScanMovi(bytes);
    const int64_t framesOnDisk = CountChunks(chunks, "00db");
    ASSERT_GE(framesOnDisk, checkpointFrames) << "the header counts frames that are not there";
    EXPECT_LE(framesOnDisk - checkpointFrames, 2 * kFps) << "the header falls behind";

    const auto streams = ProbeStreams(file);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("codec_name"), "rawvideo");
    EXPECT_EQ(streams[1].at("codec_name"), "adpcm_ima_wav");

    const auto video = RunProgram({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v", "-f", "rawvideo",
                                   "-pix_fmt", "rgb565le", "-"});
    EXPECT_EQ(video.exitCode, 0);
    EXPECT_EQ(video.errors, "") << "an error beyond the last chunk";
    const std::size_t decoded = video.output.size() / kFrameBytes;
    EXPECT_GE(decoded, checkpointFrames) << "frames up to the last checkpoint are lost";
    EXPECT_EQ(int64_t(decoded), framesOnDisk);
    for (std::size_t i = 0; i < decoded; ++i) {
        const auto expected = ExpectedRgb565(TestPicture(kWidth, kHeight, int(i)), kWidth, kHeight);
        ASSERT_EQ(std::memcmp(video.output.data() + i * kFrameBytes, expected.data(), kFrameBytes), 0)
            << "frame " << i;
    }

    const auto audio = RunProgram({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-f", "s16le",
                                   "-c:a", "pcm_s16le", "-"});
    EXPECT_EQ(audio.errors, "");
    EXPECT_GE(audio.output.size() / 4, std::size_t(checkpointBlocks) * 1017);
    if (!c.headerMayBeTorn) {
        // The checkpoint counts the streams in step.
        const double videoSeconds = checkpointFrames / kFps;
        const double audioSeconds = checkpointBlocks * 1017 / 22050.0;
        EXPECT_NEAR(audioSeconds, videoSeconds, 1017 / 22050.0) << "more than one IMA block apart";
    }

    const auto videoOut = dir / "gst-video.raw", audioOut = dir / "gst-audio.raw";
    const auto gst = RunProgram({"gst-launch-1.0", "-q", "filesrc", "location=" + file.string(), "!", "avidemux",
                                 "name=d", "d.video_0", "!", "queue", "!", "filesink", "location=" + videoOut.string(),
                                 "d.audio_0", "!", "queue", "!", "filesink", "location=" + audioOut.string()});
    EXPECT_EQ(gst.exitCode, 0) << gst.errors;
    // GStreamer reads by index where the header has one: the finished parts
    // of an OpenDML file. Without, it walks the movi list.
    const auto gstFrames = ReadFileBytes(videoOut).size() / kFrameBytes;
    uint64_t indexedFrames = 0;
    for (const auto& entry : header.superIndex[0]) indexedFrames += entry.duration;
    if (header.superIndex[0].empty()) {
        EXPECT_GE(gstFrames, checkpointFrames);
    } else {
        EXPECT_EQ(gstFrames, indexedFrames);
    }
    std::printf("%s: %u frames at the last checkpoint, %lld on disk, ffmpeg %zu, GStreamer %zu\n", c.name,
                checkpointFrames, (long long)framesOnDisk, decoded, gstFrames);
}

TEST(KilledWriter, LeavesAFileReadersOpen) {
    constexpr uint64_t kSmallParts = 256 * 1024;  // about six frames a part
    const KillCase cases[] = {
        {"through the plugin's slots, by the test", true, avi::kDefaultRiffSplit, 40},
        {"small parts, by the test", false, kSmallParts, 50},
        {"in a part switch: the part's indexes written", false, kSmallParts, 0, avi::DiskWrite::kIndexes, 4},
        {"in a part switch: the new part's head written", false, kSmallParts, 0, avi::DiskWrite::kPartStart, 5},
        {"after a chunk", false, kSmallParts, 0, avi::DiskWrite::kChunk, 61},
        {"inside a header write", false, kSmallParts, 0, avi::DiskWrite::kHeader, 3 * 4 + 1, true},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        const auto file = dir / "killed.avi";
        const int status = RunAndKill(c, file);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ExpectReadableAfterKill(c, dir, file);
    }
}

}  // namespace
}  // namespace quellory::rgbmovie
