// convhost end to end: ffmpeg-made inputs through the real plugins, the
// outputs read back by ffmpeg's own demuxers and decoders.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "media_check.h"
#include "shared_test_support.h"

namespace fs = std::filesystem;
using namespace quellory::testing;
using ::testing::HasSubstr;

namespace {

// Each test runs only for the plugins that are built.
#define REQUIRE_PLUGIN(name) \
    if (!Built(name)) GTEST_SKIP() << name << " is not built"

constexpr double kSeconds = 4;
constexpr double kAviFrame = 1 / 15.0;
constexpr double kAc3Frame = 1536 / 44100.0;

class ConvhostEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveFfmpeg()) return;
        dir_ = fs::temp_directory_path() / ("convhost-e2e-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string seconds = std::to_string(kSeconds);
        const std::vector<std::string> sources{
            "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30000/1001:duration=" + seconds,
            "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=" + seconds};
        auto make = [&](const std::string& name, std::vector<std::string> codecs) {
            std::vector<std::string> args = sources;
            args.insert(args.end(), codecs.begin(), codecs.end());
            args.push_back(Path(name));
            made_ = made_ && Ffmpeg(args);
        };
        made_ = true;
        make("av.mp4", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2"});
        make("faststart.mp4", {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                               "-ac", "2", "-movflags", "+faststart"});
        make("av.mkv", {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "flac", "-ar", "44100", "-ac", "2"});
        made_ = made_ && Ffmpeg({"-i", Path("av.mp4"), "-an", "-c", "copy", Path("silent.mp4")});
        // 32.5 AC-3 frames of mono sound: its end must be padded by half a frame only.
        made_ = made_ && Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1.04",
                                 "-c:a", "pcm_s16le", Path("mono.wav")});
        // A program stream whose audio first shows after the 5 MB that
        // libavformat probes: three parts joined byte by byte, the outer two
        // padded to a constant 12 Mbit/s.
        auto part = [&](const std::string& name, int offset, int seconds, bool audio) {
            std::vector<std::string> args{"-f", "lavfi", "-i",
                                          "testsrc2=size=320x240:rate=25:duration=" + std::to_string(seconds)};
            if (audio)
                args.insert(args.end(), {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:a", "mp2"});
            else
                args.insert(args.end(), {"-b:v", "12M", "-minrate", "12M", "-maxrate", "12M", "-bufsize", "1835k"});
            args.insert(args.end(), {"-c:v", "mpeg2video", "-output_ts_offset", std::to_string(offset), "-f", "vob",
                                     Path(name)});
            made_ = made_ && Ffmpeg(args);
            return ReadFileText(Path(name));
        };
        std::string joined = part("p1.vob", 0, 4, false) + part("p2.vob", 4, 1, true) + part("p3.vob", 5, 1, false);
        std::ofstream(Path("late-stream.vob"), std::ios::binary).write(joined.data(), std::streamsize(joined.size()));
        // Cut-off copies: one keeps its index at the front, one loses it.
        for (auto [from, to] : {std::pair{"faststart.mp4", "cut.mp4"}, std::pair{"av.mp4", "cut-index.mp4"}}) {
            std::string bytes = ReadFileText(Path(from));
            std::ofstream(Path(to), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
        }
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void SetUp() override {
        if (!made_) GTEST_SKIP() << "ffmpeg could not make the test inputs";
    }
    static bool Built(const std::string& plugin) { return fs::exists(fs::path(PLUGIN_DIR) / (plugin + ".so")); }

    static std::string Path(const std::string& name) { return (dir_ / name).string(); }
    static ProgramResult Convert(std::vector<std::string> args) {
        args.insert(args.begin(), {"--plugins", PLUGIN_DIR, "-q", "-y"});
        return RunProgram(CONVHOST_PATH, args);
    }
    static double InputSeconds(const std::string& name) { return Number(Probe(Path(name), ""), "duration"); }

    static inline fs::path dir_;
    static inline bool made_ = false;
};

TEST_F(ConvhostEndToEnd, AviHasRgb565VideoAndImaAudioInStep) {
    REQUIRE_PLUGIN("rgbmovie");
    // The IMA ADPCM adjustment keeps 44100 Hz and turns 48000 Hz into 22050.
    for (auto [input, rate] : {std::pair{"av.mp4", "22050"}, std::pair{"av.mkv", "44100"}}) {
        SCOPED_TRACE(input);
        std::string out = Path(std::string(input) + ".avi");
        ProgramResult r = Convert({Path(input), out});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        auto video = Probe(out, "v:0");
        auto audio = Probe(out, "a:0");
        EXPECT_EQ(video["codec_name"], "rawvideo");
        EXPECT_EQ(video["pix_fmt"], "rgb565le");
        EXPECT_EQ(video["width"], "640");
        EXPECT_EQ(video["height"], "480");
        EXPECT_EQ(video["r_frame_rate"], "15/1");
        EXPECT_EQ(audio["codec_name"], "adpcm_ima_wav");
        EXPECT_EQ(audio["sample_rate"], rate);
        EXPECT_EQ(audio["channels"], "2");
        double videoSeconds = Number(video, "duration");
        EXPECT_NEAR(videoSeconds, InputSeconds(input), kAviFrame + 1e-3);
        EXPECT_NEAR(DecodedAudioSeconds(out), videoSeconds, 0.1);
        EXPECT_TRUE(Ffmpeg({"-xerror", "-i", out, "-f", "null", "-"})) << "the AVI does not decode cleanly";
    }
}

TEST_F(ConvhostEndToEnd, AviKeepsTheEndOfTheSound) {
    REQUIRE_PLUGIN("rgbmovie");
    // The plugin drops PCM that does not fill a whole IMA ADPCM block
    // (1017 samples at 22050 Hz), so the host pads the end to one.
    std::string out = Path("mono.avi");
    ProgramResult r = Convert({Path("mono.wav"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    double seconds = DecodedAudioSeconds(out);
    EXPECT_GE(seconds, 1.04 - 1e-3);
    EXPECT_LT(seconds, 1.04 + 1017 / 22050.0);
}

TEST_F(ConvhostEndToEnd, AviShowsTheSourceColours) {
    REQUIRE_PLUGIN("rgbmovie");
    std::string out = Path("colours.avi"), raw = Path("raw-chroma.avi");
    ASSERT_EQ(Convert({Path("av.mp4"), out}).exitCode, 0);
    ASSERT_EQ(Convert({"--raw-chroma", Path("av.mp4"), raw}).exitCode, 0);
    // Output frame k at 15 fps shows source frame 2k at 29.97 fps.
    for (int frame : {0, 30}) {
        SCOPED_TRACE(frame);
        auto source = DecodeRgb(Path("av.mp4"), 2 * frame);
        ASSERT_EQ(source.size(), 640u * 480 * 3);
        EXPECT_GE(Psnr(DecodeRgb(out, frame), source), 30.0);
        // The picture's own planes swap red and blue: the check must see it.
        EXPECT_LT(Psnr(DecodeRgb(raw, frame), source), 25.0);
    }
}

TEST_F(ConvhostEndToEnd, AviScaledAndWithoutAudio) {
    REQUIRE_PLUGIN("rgbmovie");
    std::string out = Path("small.avi");
    ProgramResult r = Convert({"--size", "320x240", "--no-audio", Path("av.mkv"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto video = Probe(out, "v:0");
    EXPECT_EQ(video["width"], "320");
    EXPECT_EQ(video["height"], "240");
    EXPECT_EQ(CountStreams(out, "a"), 0);
    EXPECT_NEAR(Number(video, "duration"), InputSeconds("av.mkv"), kAviFrame + 1e-3);
}

TEST_F(ConvhostEndToEnd, Ac3DecodesAndKeepsTheLength) {
    REQUIRE_PLUGIN("a52enc");
    struct Case {
        const char* input;
        const char* rate;
        const char* bitRate;
        const char* channels;
    };
    for (const Case& c : {Case{"av.mp4", "48000", "192000", "2"}, Case{"av.mkv", "44100", "384000", "2"},
                          Case{"mono.wav", "48000", "192000", "1"}}) {
        SCOPED_TRACE(c.input);
        std::string out = Path(std::string(c.input) + ".ac3");
        ProgramResult r = Convert({"--bitrate", c.bitRate, Path(c.input), out});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        auto audio = Probe(out, "a:0");
        EXPECT_EQ(audio["codec_name"], "ac3");
        EXPECT_EQ(audio["sample_rate"], c.rate);
        EXPECT_EQ(audio["channels"], c.channels);
        EXPECT_EQ(audio["bit_rate"], c.bitRate);
        double inputAudio = Number(Probe(Path(c.input), "a:0"), "duration");
        if (std::isnan(inputAudio)) inputAudio = InputSeconds(c.input);
        EXPECT_NEAR(Number(Probe(out, ""), "duration"), inputAudio, kAc3Frame);
        EXPECT_TRUE(Ffmpeg({"-xerror", "-i", out, "-f", "null", "-"})) << "the AC-3 stream does not decode cleanly";
    }
}

TEST_F(ConvhostEndToEnd, AStreamThatShowsOnlyMidFileIsPassedOver) {
    REQUIRE_PLUGIN("rgbmovie");
    std::string out = Path("late-stream.avi");
    ProgramResult r = Convert({Path("late-stream.vob"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NEAR(Number(Probe(out, "v:0"), "duration"), InputSeconds("late-stream.vob"), kAviFrame + 1e-3);
}

TEST_F(ConvhostEndToEnd, VobIsTheInputByteForByte) {
    REQUIRE_PLUGIN("passthru");
    // A program stream by its extension; anything else only when -f says so,
    // since the copy keeps the input's container.
    ProgramResult r = Convert({Path("late-stream.vob"), Path("copy.vob")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(RunProgram("cmp", {Path("late-stream.vob"), Path("copy.vob")}).exitCode, 0);
    for (const char* input : {"av.mp4", "av.mkv"}) {
        SCOPED_TRACE(input);
        std::string out = Path(std::string(input) + ".vob");
        r = Convert({Path(input), out});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.errors, HasSubstr("keeps the input's container byte for byte"));
        EXPECT_THAT(r.errors, HasSubstr("use -f COPY to copy it anyway"));
        EXPECT_FALSE(fs::exists(out));
        r = Convert({"-f", "COPY", Path(input), out});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(RunProgram("cmp", {Path(input), out}).exitCode, 0);
    }
}

TEST_F(ConvhostEndToEnd, BadInputsFailClearlyAndNameAnyPartialFile) {
    REQUIRE_PLUGIN("a52enc");
    ProgramResult r = Convert({Path("silent.mp4"), Path("silent.ac3")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("the input '" + Path("silent.mp4") +
                                    "' has no audio stream, which the file format 'ac3 ' (a52enc) needs"));
    EXPECT_FALSE(fs::exists(Path("silent.ac3")));

    r = Convert({Path("cut-index.mp4"), Path("cut-index.ac3")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("cannot open '" + Path("cut-index.mp4") + "'"));
    EXPECT_FALSE(fs::exists(Path("cut-index.ac3")));

    r = Convert({Path("cut.mp4"), Path("cut.ac3")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("'" + Path("cut.mp4") + "' is damaged or truncated"));
    EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + Path("cut.ac3") + "'"));
    EXPECT_TRUE(fs::exists(Path("cut.ac3")));

    r = Convert({"-f", "MP3 ", Path("av.mp4"), Path("x.mp3")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(Path("x.mp3")));
}

TEST_F(ConvhostEndToEnd, DemoWritesThreeFilesFromTheBuiltInSource) {
    REQUIRE_PLUGIN("passthru");
    REQUIRE_PLUGIN("a52enc");
    REQUIRE_PLUGIN("rgbmovie");
    std::string dir = Path("demo");
    ProgramResult r = RunProgram(CONVHOST_PATH, {"--plugins", PLUGIN_DIR, "-q", "--demo", dir});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    for (const char* file : {"demo.avi", "demo.ac3", "demo.vob"}) EXPECT_THAT(r.output, HasSubstr(file));

    std::string avi = dir + "/demo.avi", ac3 = dir + "/demo.ac3", vob = dir + "/demo.vob";
    EXPECT_EQ(Probe(avi, "v:0")["width"], "640");
    EXPECT_NEAR(Number(Probe(avi, "v:0"), "duration"), 10.0, 0.1);
    EXPECT_NEAR(DecodedAudioSeconds(avi), 10.0, 0.1);
    EXPECT_NEAR(Number(Probe(ac3, ""), "duration"), 10.0, 0.05);
    EXPECT_EQ(Probe(vob, "v:0")["codec_name"], "mpeg2video");
    EXPECT_EQ(CountStreams(vob, "a"), 1);
    EXPECT_NEAR(Number(Probe(vob, ""), "duration"), 10.0, 0.1);
    // A second run replaces its own files.
    EXPECT_EQ(RunProgram(CONVHOST_PATH, {"--plugins", PLUGIN_DIR, "-q", "--demo", dir}).exitCode, 0);
}

}  // namespace
