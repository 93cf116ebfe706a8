// Files written through the plugin, read back by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using namespace testing;

const PluginSlots& Slots() {
    static const PluginSlots slots = LoadPluginSlots(RGBMOVIE_PLUGIN_PATH);
    return slots;
}

// Every frame ffmpeg decodes must be exactly the picture converted by the
// formula, and there must be as many as were written.
void ExpectFramesDecodeExactly(const std::filesystem::path& file, const Movie& movie) {
    const std::string decoded = DecodeWithFfmpeg(file, "v:0", {"-f", "rawvideo", "-pix_fmt", "rgb565le"});
    const std::size_t frameBytes = 2 * std::size_t(movie.width) * movie.height;
    ASSERT_EQ(decoded.size(), frameBytes * movie.pictures.size()) << file;
    for (std::size_t i = 0; i < movie.pictures.size(); ++i) {
        const auto expected = ExpectedRgb565(movie.pictures[i], movie.width, movie.height);
        ASSERT_EQ(std::memcmp(decoded.data() + i * frameBytes, expected.data(), frameBytes), 0)
            << "frame " << i << " of " << file;
    }
}

void ExpectAudioDecodes(const std::filesystem::path& file, const Movie& movie, double minSnr) {
    const std::string decoded = DecodeWithFfmpeg(file, "a:0", {"-f", "s16le", "-c:a", "pcm_s16le"});
    const int64_t frames = int64_t(decoded.size()) / 2 / movie.channels;
    EXPECT_EQ(frames, movie.audioFrames()) << "whole blocks only, nothing lost";
    std::vector<int16_t> pcm(decoded.size() / 2);
    std::memcpy(pcm.data(), decoded.data(), pcm.size() * 2);
    EXPECT_GT(SnrDb(movie.pcm, pcm), minSnr);
}

TEST(FfmpegReadsPluginFiles, HeadersFormatsFramesAndAudio) {
    ASSERT_TRUE(Slots().Create) << "plugin module " << RGBMOVIE_PLUGIN_PATH;
    ScratchFolder dir;
    Movie movie;
    ASSERT_TRUE(WriteMovie(movie, dir / "m.avi", &Slots()));
    const auto streams = ProbeStreams(dir / "m.avi");
    ASSERT_EQ(streams.size(), 2u);
    auto video = streams[0], audio = streams[1];
    EXPECT_EQ(video["codec_type"], "video");
    EXPECT_EQ(video["codec_name"], "rawvideo");
    EXPECT_EQ(video["pix_fmt"], "rgb565le");
    EXPECT_EQ(video["width"], "320");
    EXPECT_EQ(video["height"], "240");
    EXPECT_EQ(video["r_frame_rate"], "15/1");
    EXPECT_EQ(video["nb_frames"], "15");
    EXPECT_EQ(audio["codec_name"], "adpcm_ima_wav");
    EXPECT_EQ(audio["sample_rate"], "22050");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_EQ(audio["bits_per_sample"], "4");
    EXPECT_EQ(audio["time_base"], "1024/22201");
    // The stream's length counts blocks: the whole blocks of one second.
    EXPECT_EQ(audio["nb_frames"], std::to_string(movie.audioFrames() / 1017));
    ExpectFramesDecodeExactly(dir / "m.avi", movie);
    ExpectAudioDecodes(dir / "m.avi", movie, 20.0);
}

TEST(FfmpegReadsPluginFiles, OddSizesAndEveryAudioRow) {
    struct Case {
        int width, height, rate, channels;
        double fps;
        int scale, timeRate;  // the stream's time base as MapFrameRate gives it
    } cases[] = {{33, 17, 8000, 1, 12.5, 1000, 12500}, {7, 5, 11025, 2, 10, 1, 10},
                 {2, 2, 44100, 2, 14.985, 1000, 14985}, {1, 1, 44100, 1, 15, 1, 15},
                 {17, 32, 22050, 1, 5, 1, 5},           {18, 3, 8000, 2, 2.01, 1000, 2009}};
    for (const Case& c : cases) {
        ScratchFolder dir;
        Movie movie;
        movie.width = c.width;
        movie.height = c.height;
        movie.sampleRate = c.rate;
        movie.channels = c.channels;
        movie.fps = c.fps;
        movie.frames = 8;
        ASSERT_TRUE(WriteMovie(movie, dir / "m.avi", &Slots()));
        auto streams = ProbeStreams(dir / "m.avi");
        ASSERT_EQ(streams.size(), 2u);
        const int g = std::gcd(c.scale, c.timeRate);
        EXPECT_EQ(streams[0]["time_base"], std::to_string(c.scale / g) + "/" + std::to_string(c.timeRate / g));
        EXPECT_EQ(streams[0]["nb_frames"], "8") << c.width << "x" << c.height;
        EXPECT_EQ(streams[1]["sample_rate"], std::to_string(c.rate));
        ExpectFramesDecodeExactly(dir / "m.avi", movie);
        ExpectAudioDecodes(dir / "m.avi", movie, 15.0);
    }
}

TEST(FfmpegReadsPluginFiles, VideoOnlyAndAudioOnly) {
    ScratchFolder dir;
    Movie videoOnly;
    videoOnly.audio = false;
    videoOnly.frames = 4;
    ASSERT_TRUE(WriteMovie(videoOnly, dir / "v.avi", &Slots()));
    EXPECT_EQ(ProbeStreams(dir / "v.avi").size(), 1u);
    ExpectFramesDecodeExactly(dir / "v.avi", videoOnly);

    // Audio only, and a video stream that never got a frame: both files
    // still describe their streams.
    for (bool suppressVideo : {true, false}) {
        MediaParams params = AdjustedParams(320, 240, 15, 22050, 2);
        params.suppressVideo = suppressVideo;
        const auto path = (dir / "a.avi").u16string();
        FormatHandle handle = Slots().Create(path.c_str(), &params);
        ASSERT_NE(handle, nullptr);
        const auto pcm = SweepWithNoise(22050, 2, 1.0, 0.5);
        EXPECT_EQ(Slots().WriteAudio(handle, pcm.data(), 88200, 0), 88200);
        Slots().Close(handle, 0, 0);
        auto streams = ProbeStreams(dir / "a.avi");
        ASSERT_EQ(streams.size(), suppressVideo ? 1u : 2u);
        if (!suppressVideo) {
            EXPECT_EQ(streams[0]["codec_name"], "rawvideo");
            EXPECT_EQ(streams[0]["width"], "320");
        }
        EXPECT_EQ(streams.back()["codec_name"], "adpcm_ima_wav");
        EXPECT_EQ(streams.back()["nb_frames"], "21");
    }
}

// A small split size gives many RIFF parts; ffmpeg must read all of them
// through the OpenDML indexes.
TEST(FfmpegReadsPluginFiles, MultiRiffFilesReadBackCompletely) {
    ScratchFolder dir;
    Movie movie;
    movie.frames = 40;
    ASSERT_TRUE(WriteMovie(movie, dir / "big.avi", nullptr, 400 * 1024));
    const auto top = ParseRiff(ReadFileBytes(dir / "big.avi"));
    ASSERT_GE(top.size(), 10u);
    auto streams = ProbeStreams(dir / "big.avi");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0]["nb_frames"], "40");
    ExpectFramesDecodeExactly(dir / "big.avi", movie);
    ExpectAudioDecodes(dir / "big.avi", movie, 20.0);
}

}  // namespace
}  // namespace quellory::rgbmovie
