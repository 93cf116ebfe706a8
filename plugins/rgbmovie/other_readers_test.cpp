// The same files through GStreamer's AVI demuxer and mediainfo. GStreamer
// has no decoder for 16-bit bitfield DIBs, so it is checked at the demuxer:
// its caps, and every chunk's bytes from every RIFF part.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using namespace testing;

struct Written {
    ScratchFolder dir;
    Movie movie;
    std::filesystem::path file;
    Written(int frames, uint64_t split) {
        movie.frames = frames;
        file = dir / "m.avi";
        EXPECT_TRUE(WriteMovie(movie, file, nullptr, split));
    }
};

// The DIB rows as the file stores them: bottom-up, padded to 4 bytes.
std::string StoredFrames(const Movie& movie) {
    const std::size_t row = std::size_t(DibRowBytes(movie.width));
    std::string out;
    for (const auto& picture : movie.pictures) {
        const auto rgb = ExpectedRgb565(picture, movie.width, movie.height);
        for (int i = movie.height - 1; i >= 0; --i) {
            std::string stored(row, '\0');
            std::memcpy(stored.data(), &rgb[2 * std::size_t(i) * movie.width], 2 * std::size_t(movie.width));
            out += stored;
        }
    }
    return out;
}

void ExpectGstreamerDemuxesEverything(Written& w) {
    const auto caps = RunProgram({"gst-launch-1.0", "-v", "filesrc", "location=" + w.file.string(), "!",
                                  "avidemux", "name=d", "d.audio_0", "!", "queue", "!", "fakesink"});
    ASSERT_EQ(caps.exitCode, 0) << caps.errors;
    EXPECT_NE(caps.output.find("audio/x-adpcm, layout=(string)dvi, rate=(int)22050, channels=(int)2, "
                               "block_align=(int)1024"),
              std::string::npos)
        << caps.output;

    const auto video = w.dir / "video.raw", audio = w.dir / "audio.raw";
    const auto run = RunProgram({"gst-launch-1.0", "-q", "filesrc", "location=" + w.file.string(), "!",
                                 "avidemux", "name=d", "d.video_0", "!", "queue", "!", "filesink",
                                 "location=" + video.string(), "d.audio_0", "!", "queue", "!",
                                 "filesink", "location=" + audio.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto frames = ReadFileBytes(video);
    const std::string expected = StoredFrames(w.movie);
    ASSERT_EQ(frames.size(), expected.size());
    EXPECT_EQ(std::memcmp(frames.data(), expected.data(), expected.size()), 0);

    // The demuxed IMA blocks, wrapped in a WAV, decode by libsndfile.
    const auto blocks = ReadFileBytes(audio);
    ASSERT_EQ(int64_t(blocks.size()), w.movie.audioFrames() / 1017 * 1024);
    const ImaAdpcmWaveFormat format{{kWaveFormatImaAdpcm, 2, 22050, 22201, 1024, 4, 2}, 1017};
    const auto wav = ImaWav(format, blocks, uint32_t(w.movie.audioFrames()));
    WriteFileBytes(w.dir / "audio.wav", wav.data(), wav.size());
    SF_INFO info{};
    SNDFILE* sf = sf_open((w.dir / "audio.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    std::vector<int16_t> pcm(std::size_t(info.frames) * 2);
    sf_readf_short(sf, pcm.data(), info.frames);
    sf_close(sf);
    EXPECT_GT(SnrDb(w.movie.pcm, pcm), 20.0);
}

double MediaInfoNumber(const std::filesystem::path& file, const std::string& inform) {
    const auto result = RunProgram({"mediainfo", "--Inform=" + inform, file.string()});
    EXPECT_EQ(result.exitCode, 0);
    return std::atof(result.output.c_str());
}

void ExpectMediaInfoDurations(Written& w) {
    const double frameMs = 1000.0 / w.movie.fps;
    const double videoMs = w.movie.frames * frameMs;
    EXPECT_NEAR(MediaInfoNumber(w.file, "General;%Duration%"), videoMs, frameMs);
    EXPECT_NEAR(MediaInfoNumber(w.file, "Video;%Duration%"), videoMs, frameMs);
    EXPECT_EQ(MediaInfoNumber(w.file, "Video;%FrameCount%"), w.movie.frames);
    EXPECT_EQ(MediaInfoNumber(w.file, "Video;%Width%"), w.movie.width);
    EXPECT_NEAR(MediaInfoNumber(w.file, "Video;%FrameRate%"), w.movie.fps, 1e-3);
    const double audioMs = 1000.0 * double(w.movie.audioFrames()) / w.movie.sampleRate;
    EXPECT_NEAR(MediaInfoNumber(w.file, "Audio;%Duration%"), audioMs, frameMs);
    EXPECT_EQ(MediaInfoNumber(w.file, "Audio;%SamplingRate%"), 22050);
}

TEST(GstreamerReadsFiles, SingleRiff) {
    Written w(12, avi::kDefaultRiffSplit);
    ExpectGstreamerDemuxesEverything(w);
}

TEST(GstreamerReadsFiles, MultiRiff) {
    Written w(40, 400 * 1024);
    ASSERT_GE(ParseRiff(ReadFileBytes(w.file)).size(), 10u);
    ExpectGstreamerDemuxesEverything(w);
}

TEST(MediaInfoReadsFiles, DurationsAgreeWithFramesOverRate) {
    Written single(30, avi::kDefaultRiffSplit);
    ExpectMediaInfoDurations(single);
    Written multi(40, 400 * 1024);
    ExpectMediaInfoDurations(multi);
    const auto profile = RunProgram({"mediainfo", "--Inform=General;%Format_Profile%", multi.file.string()});
    EXPECT_NE(profile.output.find("OpenDML"), std::string::npos) << profile.output;
}

}  // namespace
}  // namespace quellory::rgbmovie
