// convhost on the files people really have: damaged and joined streams,
// phone and TV pictures, odd channel layouts, full disks. Every input is
// made with ffmpeg's lavfi sources (and damaged byte by byte here); every
// output is read back with ffprobe and ffmpeg's decoders, measuring what a
// viewer would see and hear.
#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "built_plugins.h"
#include "media_check.h"
#include "shared_test_support.h"
#include "undecodable_inputs.h"

namespace fs = std::filesystem;
using namespace quellory::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr double kAviFrame = 1 / 15.0;
constexpr std::size_t kTsPacket = 188;

// The 33-bit time stamp of a PES header at `at` (the PTS field), in seconds.
double PesTime(const std::string& b, std::size_t at) {
    auto u = [&](std::size_t i) { return uint64_t(uint8_t(b[at + i])); };
    uint64_t pts = ((u(0) >> 1) & 7) << 30 | u(1) << 22 | (u(2) >> 1) << 15 | u(3) << 7 | u(4) >> 1;
    return double(pts) / 90000;
}

void SetPesTime(std::string& b, std::size_t at, double seconds) {
    uint64_t v = uint64_t(std::llround(seconds * 90000)) & ((uint64_t(1) << 33) - 1);
    b[at] = char((uint8_t(b[at]) & 0xF1) | ((v >> 29) & 0x0E));
    b[at + 1] = char((v >> 22) & 0xFF);
    b[at + 2] = char(((v >> 14) & 0xFE) | 1);
    b[at + 3] = char((v >> 7) & 0xFF);
    b[at + 4] = char(((v << 1) & 0xFE) | 1);
}

// Gives the `nth` PES packet of the stream a time stamp 40000 s away.
std::string CorruptPesTime(std::string bytes, uint8_t streamId, int nth) {
    const char start[] = {0, 0, 1, char(streamId)};
    int seen = 0;
    for (std::size_t at = bytes.find(std::string(start, 4)); at != std::string::npos;
         at = bytes.find(std::string(start, 4), at + 1)) {
        if ((uint8_t(bytes[at + 7]) & 0x80) && ++seen == nth) {
            SetPesTime(bytes, at + 9, PesTime(bytes, at + 9) + 40000);
            break;
        }
    }
    return bytes;
}

// Makes the cluster time code of the third Matroska cluster jump ahead.
std::string CorruptClusterTime(std::string bytes) {
    const std::string cluster("\x1F\x43\xB6\x75", 4);
    std::size_t at = 0;
    for (int n = 0; n < 3 && at != std::string::npos; ++n) at = bytes.find(cluster, at + 1);
    if (at == std::string::npos) return bytes;
    std::size_t code = bytes.find('\xE7', at + 4);
    if (code != std::string::npos && code < at + 20) bytes[code + 2] = char(0x7F);
    return bytes;
}

// A transport stream without the audio PES packets that fall, every other
// one, in the silence between two beeps: many gaps of ~0.1 s each.
std::string DropAudioBetweenBeeps(const std::string& ts, int audioPid) {
    std::string out;
    bool dropping = false;
    int pes = 0;
    double first = NAN;
    for (std::size_t at = 0; at + kTsPacket <= ts.size(); at += kTsPacket) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
        int pid = (p[1] & 0x1F) << 8 | p[2];
        if (pid == audioPid && (p[1] & 0x40)) {
            std::size_t payload = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
            double t = PesTime(ts, at + payload + 9);
            if (std::isnan(first)) first = t;
            double phase = std::fmod(t - first, 1.0);
            dropping = phase > 0.3 && phase < 0.8 && ++pes % 2 == 0;
        }
        if (pid == audioPid && dropping) continue;
        out.append(ts, at, kTsPacket);
    }
    return out;
}

// Pixels of odd rows that differ from both neighbours the same way: the
// teeth a woven pair of fields shows on every moving edge.
long CombCount(const std::vector<uint8_t>& picture, int width, int height) {
    long combs = 0;
    for (int y = 1; y + 1 < height; y += 2)
        for (int x = 0; x < width; ++x) {
            int p = picture[y * width + x], above = picture[(y - 1) * width + x], below = picture[(y + 1) * width + x];
            if ((p - above) * (p - below) > 400) ++combs;
        }
    return combs;
}

// The amplitude of a frequency in one channel of interleaved samples.
double ToneLevel(const std::vector<int16_t>& pcm, int channels, int channel, int rate, double hz) {
    std::complex<double> sum;
    std::size_t frames = pcm.size() / std::size_t(channels), from = frames / 4, to = frames * 3 / 4;
    for (std::size_t i = from; i < to; ++i)
        sum += double(pcm[i * std::size_t(channels) + std::size_t(channel)]) *
               std::polar(1.0, -2 * std::numbers::pi * hz * double(i) / rate);
    return 2 * std::abs(sum) / double(to - from);
}

// Overwrites the 32-bit field `offset` bytes after the first `tag`, little or
// big endian as the container stores it.
std::string PatchField(std::string bytes, const std::string& tag, std::size_t offset, uint32_t value,
                       bool bigEndian = false) {
    std::size_t at = bytes.find(tag);
    if (at == std::string::npos || at + offset + 4 > bytes.size()) return {};
    for (int i = 0; i < 4; ++i) bytes[at + offset + i] = char(value >> (bigEndian ? 24 - 8 * i : 8 * i));
    return bytes;
}

class ConvhostRealFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveFfmpeg()) return;
        dir_ = fs::temp_directory_path() / ("convhost-real-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (dir_.empty()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    }

    static std::string Path(const std::string& name) { return (dir_ / name).string(); }
    // Makes `name` with ffmpeg unless an earlier test did.
    static void Make(const std::string& name, std::vector<std::string> args) {
        if (fs::exists(Path(name))) return;
        args.push_back(Path(name));
        ASSERT_TRUE(Ffmpeg(args)) << "ffmpeg could not make " << name;
    }
    static std::vector<std::string> AudioVideo(double seconds, const std::string& size = "160x120", int rate = 25) {
        std::string d = std::to_string(seconds);
        return {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + std::to_string(rate) + ":duration=" + d,
                "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=" + d};
    }
    static std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // Converts with the real plugins, the file size limited so that a host
    // that writes without end fails quickly instead of filling the disk.
    static ProgramResult Convert(std::vector<std::string> args) {
        args.insert(args.begin(), {"ulimit -f 400000; exec \"$0\" \"$@\"", CONVHOST_PATH, "--plugins", PLUGIN_DIR,
                                   "-q", "-y"});
        args.insert(args.begin(), "-c");
        return RunProgram("/bin/sh", args);
    }
    static double Duration(const std::string& path, const std::string& stream = "v:0") {
        return Number(Probe(path, stream), "duration");
    }

    static inline fs::path dir_;
};

TEST_F(ConvhostRealFiles, DamagedAndJoinedTransportStreamsConvertToTheirEnd) {
    REQUIRE_PLUGIN("rgbmovie");
    Make("av.ts", With(AudioVideo(10), {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}));
    Make("half.ts", With(AudioVideo(5), {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}));
    std::string ts = ReadFileText(Path("av.ts"));
    std::size_t cut = ts.size() / kTsPacket / 3 * kTsPacket;
    WriteFileBytes(Path("dropout.ts"), ts.substr(0, cut) + ts.substr(cut + 30 * kTsPacket));
    std::string half = ReadFileText(Path("half.ts"));
    WriteFileBytes(Path("joined.ts"), half + half);
    for (const char* input : {"dropout.ts", "joined.ts"}) {
        SCOPED_TRACE(input);
        // What ffmpeg makes of the same input.
        std::string reference = Path(std::string(input) + ".ref.mkv");
        ASSERT_TRUE(Ffmpeg({"-i", Path(input), "-vf", "scale=80:60", "-c:v", "mpeg4", "-c:a", "mp2", reference}));
        double expected = Number(Probe(reference, ""), "duration");
        std::string out = Path(std::string(input) + ".avi");
        ProgramResult r = Convert({Path(input), out});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_NEAR(Duration(out), expected, 0.2);
        EXPECT_NEAR(DecodedAudioSeconds(out), expected, 0.2);
    }
}

TEST_F(ConvhostRealFiles, JoinedProgramStreamsGoOnWithTheSecondPart) {
    REQUIRE_PLUGIN("rgbmovie");
    Make("part.vob", With(AudioVideo(3), {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}));
    std::string part = ReadFileText(Path("part.vob"));
    WriteFileBytes(Path("joined.vob"), part + part);
    std::string out = Path("joined-vob.avi");
    ProgramResult r = Convert({Path("joined.vob"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NEAR(Duration(out), 6.0, 0.1);
    EXPECT_NEAR(DecodedAudioSeconds(out), 6.0, 0.1);
    // The second half moves: its pictures differ from one another.
    EXPECT_LT(Psnr(DecodeRgb(out, 60), DecodeRgb(out, 75)), 40);
}

TEST_F(ConvhostRealFiles, AStartOffsetIsNoDamage) {
    REQUIRE_PLUGIN("rgbmovie");
    Make("offset.mp4", With(AudioVideo(4), {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac",
                                            "-output_ts_offset", "10"}));
    Make("offset.mkv", With(AudioVideo(4), {"-c:v", "mpeg4", "-c:a", "flac", "-output_ts_offset", "10"}));
    for (const char* input : {"offset.mp4", "offset.mkv"}) {
        SCOPED_TRACE(input);
        std::string out = Path(std::string(input) + ".avi");
        ProgramResult r = Convert({Path(input), out});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_NEAR(Duration(out), 4.0, 0.1);
    }
}

TEST_F(ConvhostRealFiles, PicturesAreShownAsTheirFilesSay) {
    REQUIRE_PLUGIN("rgbmovie");
    // A phone video: stored 320x240, left half red, with a display matrix
    // that turns it to portrait.
    Make("landscape.mp4", {"-f", "lavfi", "-i",
                           "color=c=blue:s=320x240:r=25:d=1,drawbox=x=0:y=0:w=160:h=240:color=red:t=fill", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p"});
    Make("portrait.mp4", {"-i", Path("landscape.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    std::string out = Path("portrait.avi");
    ProgramResult r = Convert({Path("portrait.mp4"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    {
        auto video = Probe(out, "v:0");
        EXPECT_EQ(video["width"], "240");
        EXPECT_EQ(video["height"], "320");
    }
    // Turned the way ffmpeg's players turn it.
    EXPECT_GE(Psnr(DecodeRgb(out, 0), DecodeRgb(Path("portrait.mp4"), 0)), 30);

    // --fit: the portrait picture inside a 320x240 screen, black at the sides.
    out = Path("portrait-fit.avi");
    r = Convert({"--fit", "320x240", Path("portrait.mp4"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto frames = DecodeGrayFrames(out);
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames[0].size(), 320u * 240);
    auto luma = [&](int x, int y) { return int(frames[0][std::size_t(y * 320 + x)]); };
    EXPECT_LT(luma(20, 120), 20);
    EXPECT_LT(luma(300, 120), 20);
    EXPECT_GT(luma(160, 60), 20);  // the picture, 135 wide in the middle

    // Anamorphic: a disc drawn round for 4:3 pixels, stored squeezed.
    Make("anamorphic.mkv",
         {"-f", "lavfi", "-i",
          "color=c=black:s=240x180:r=25:d=1,format=gray,"
          "geq=lum='if(lt(hypot((X-W/2)*4/3\\,Y-H/2)\\,60)\\,235\\,16)',setsar=4/3",
          "-c:v", "mpeg4", "-q:v", "2"});
    out = Path("anamorphic.avi");
    r = Convert({Path("anamorphic.mkv"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    {
        auto video = Probe(out, "v:0");
        EXPECT_EQ(video["width"], "320");
        EXPECT_EQ(video["height"], "180");
    }
    frames = DecodeGrayFrames(out);
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames[0].size(), 320u * 180);
    int across = 0, down = 0;
    for (int x = 0; x < 320; ++x) across += frames[0][std::size_t(90 * 320 + x)] > 128;
    for (int y = 0; y < 180; ++y) down += frames[0][std::size_t(y * 320 + 160)] > 128;
    ASSERT_GT(down, 0);
    EXPECT_NEAR(double(across) / down, 1.0, 0.02) << across << " across, " << down << " down";
}

TEST_F(ConvhostRealFiles, InterlacedPicturesLoseTheirCombs) {
    REQUIRE_PLUGIN("rgbmovie");
    // Top field first MPEG-2 woven from 50 pictures a second of moving content.
    Make("interlaced.mpg", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=50:duration=2", "-vf",
                            "tinterlace=mode=interleave_top,setfield=tff", "-c:v", "mpeg2video", "-flags",
                            "+ildct+ilme", "-top", "1", "-b:v", "8M"});
    auto combs = [&](const std::vector<std::string>& options) {
        std::string out = Path("interlaced" + std::to_string(options.size()) + ".avi");
        std::vector<std::string> args = options;
        args.insert(args.end(), {Path("interlaced.mpg"), out});
        ProgramResult r = Convert(args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        long total = 0;
        for (const auto& frame : DecodeGrayFrames(out)) total += CombCount(frame, 320, 240);
        return total;
    };
    long woven = combs({"--deinterlace", "off"});
    long automatic = combs({});
    EXPECT_GT(woven, 1000);
    EXPECT_LT(automatic * 5, woven) << automatic << " combs against " << woven << " without deinterlacing";
}

// The whole picture chain (frame rate, deinterlacing, scaling, colours)
// against ffmpeg's conversion of the same input with a Lanczos scaler, both
// through RGB565: a picture a frame early or late, a field out of place or
// a colour matrix mixed up costs several dB.
TEST_F(ConvhostRealFiles, PicturesMatchAReferenceConversion) {
    REQUIRE_PLUGIN("rgbmovie");
    Make("dvd.vob", With(AudioVideo(2, "720x576", 50),
                         {"-vf", "tinterlace=mode=interleave_top,setfield=tff", "-c:v", "mpeg2video", "-flags",
                          "+ildct+ilme", "-top", "1", "-b:v", "8M", "-aspect", "4:3", "-c:a", "ac3", "-ac", "6", "-f",
                          "vob"}));
    Make("h264-640.mp4", With(AudioVideo(2, "640x480", 30), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                                                             "yuv420p", "-c:a", "aac"}));
    struct Case {
        const char* input;
        const char* deinterlace;
        double minimumPsnr;  // measured less 1 dB
    } cases[] = {{"dvd.vob", "bwdif=mode=send_frame,", 29}, {"h264-640.mp4", "", 29.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string out = Path(std::string(c.input) + ".avi"), reference = Path(std::string(c.input) + ".ref.mkv");
        ProgramResult r = Convert({"--size", "320x240", Path(c.input), out});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        ASSERT_TRUE(Ffmpeg({"-i", Path(c.input), "-vf",
                            std::string(c.deinterlace) +
                                "fps=15,scale=320:240:flags=lanczos+accurate_rnd+full_chroma_int,format=rgb565le",
                            "-c:v", "ffv1", "-pix_fmt", "bgr0", "-an", reference}));
        EXPECT_EQ(Probe(out, "v:0")["nb_frames"], "30");
        for (int frame : {1, 10, 20, 29}) {
            EXPECT_GE(Psnr(DecodeRgb(out, frame), DecodeRgb(reference, frame)), c.minimumPsnr) << "frame " << frame;
        }
    }
}

TEST_F(ConvhostRealFiles, TinyPicturesConvert) {
    REQUIRE_PLUGIN("rgbmovie");
    // Chroma planes too small for the deinterlacer, and 9x7 just large
    // enough; with and without --deinterlace on.
    for (const char* size : {"2x2", "7x5", "8x6", "9x7"}) {
        SCOPED_TRACE(size);
        std::string input = std::string("tiny-") + size + ".mkv";
        Make(input, With(AudioVideo(1, size), {"-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "flac"}));
        for (const char* mode : {"auto", "on"}) {
            std::string out = Path(std::string("tiny-") + size + "-" + mode + ".avi");
            ProgramResult r = Convert({"--deinterlace", mode, Path(input), out});
            ASSERT_EQ(r.exitCode, 0) << r.errors;
            EXPECT_EQ(Probe(out, "v:0")["nb_frames"], "15");
            EXPECT_NEAR(DecodedAudioSeconds(out), 1.0, 0.1);
        }
    }
}

TEST_F(ConvhostRealFiles, SoundStaysInStepAcrossSmallDropOuts) {
    REQUIRE_PLUGIN("rgbmovie");
    // A white flash and a 1 kHz beep at the start of every second, the beep
    // exact to the sample; then audio packets dropped between the beeps.
    Make("flashes.ts",
         {"-f", "lavfi", "-i",
          "color=c=black:s=160x120:r=25:d=10,drawbox=x=0:y=0:w=160:h=120:color=white:t=fill:"
          "enable='lt(mod(t\\,1)\\,0.2)'",
          "-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t\\,1)\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=10",
          "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts", "-streamid", "0:256", "-streamid", "1:257"});
    WriteFileBytes(Path("dropouts.ts"), DropAudioBetweenBeeps(ReadFileText(Path("flashes.ts")), 257));
    std::string out = Path("dropouts.avi");
    ProgramResult r = Convert({Path("dropouts.ts"), out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    std::vector<double> flashes, beeps;
    auto frames = DecodeGrayFrames(out);
    bool before = false;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        double mean = 0;
        for (uint8_t v : frames[k]) mean += v;
        bool bright = mean / double(frames[k].size()) > 128;
        if (bright && !before) flashes.push_back(double(k) * kAviFrame);
        before = bright;
    }
    std::vector<int16_t> pcm = DecodePcm(out);
    auto audio = Probe(out, "a:0");
    const int channels = std::atoi(audio["channels"].c_str());
    const double rate = Number(audio, "sample_rate");
    ASSERT_GT(channels, 0);
    for (std::size_t i = 0; i < pcm.size() / std::size_t(channels); ++i)
        if (std::abs(pcm[i * std::size_t(channels)]) > 3000) {
            beeps.push_back(double(i) / rate);
            i += std::size_t(rate / 2);
        }
    ASSERT_EQ(flashes.size(), 10u);
    ASSERT_EQ(beeps.size(), 10u);
    for (std::size_t k = 0; k < flashes.size(); ++k) EXPECT_NEAR(beeps[k], flashes[k], 0.045) << "second " << k;
}

TEST_F(ConvhostRealFiles, ACutFileStillEndsBothStreamsTogether) {
    REQUIRE_PLUGIN("rgbmovie");
    Make("whole.mp4", With(AudioVideo(10, "640x480", 30),
                           {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", "-movflags", "+faststart"}));
    std::string whole = ReadFileText(Path("whole.mp4"));
    WriteFileBytes(Path("cut.mp4"), whole.substr(0, whole.size() / 2));
    std::string out = Path("cut.avi");
    ProgramResult r = Convert({Path("cut.mp4"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("is damaged or truncated"));
    EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + out + "'"));
    double video = Duration(out);
    EXPECT_GT(video, 3.0);
    EXPECT_NEAR(DecodedAudioSeconds(out), video, kAviFrame);
}

TEST_F(ConvhostRealFiles, AFileSizeLimitLeavesAReadableFile) {
    REQUIRE_PLUGIN("rgbmovie");
    Make("limit.mp4", With(AudioVideo(4, "640x480"), {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac"}));
    std::string out = Path("limited.avi");
    // 4096 blocks of 512 bytes: a few pictures of 640x480.
    ProgramResult r = RunProgram("/bin/sh", {"-c", "ulimit -f 4096; exec \"$0\" \"$@\"", CONVHOST_PATH, "--plugins",
                                             PLUGIN_DIR, "-q", "-y", Path("limit.mp4"), out});
    EXPECT_EQ(r.exitCode, 1) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + out + "'"));
    EXPECT_GT(Duration(out), 0) << "ffprobe cannot read the partial file";
}

TEST_F(ConvhostRealFiles, Ac3KeepsEverySpeakerInAChannelOfItsOwn) {
    REQUIRE_PLUGIN("a52enc");
    struct Case {
        const char* layout;
        std::vector<double> tones;       // one per input channel, in layout order
        const char* written;             // the layout the AC-3 stream carries
        std::vector<int> channelOfTone;  // where each tone must be in the decoded output
        std::string speakers;            // of the input channels, in order
    };
    // 3.0 (FL FR FC) fits 4.0 (FL FR FC BC); quad (FL FR BL BR) fits 5.0
    // (FL FR FC + the surround pair), its centre silent; 2.1 stays.
    const Case cases[] = {{"3.0", {300, 500, 700}, "4.0", {0, 1, 2}, "FL|FR|FC"},
                          {"quad", {300, 500, 700, 900}, "5.0(side)", {0, 1, 3, 4}, "FL|FR|BL|BR"},
                          {"2.1", {300, 500, 90}, "2.1", {0, 1, 2}, "FL|FR|LFE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string graph, labels, map;
        std::size_t from = 0;
        for (std::size_t i = 0; i < c.tones.size(); ++i) {
            graph += "sine=f=" + std::to_string(int(c.tones[i])) + ":sample_rate=48000:d=2[t" + std::to_string(i) + "];";
            labels += "[t" + std::to_string(i) + "]";
            std::size_t bar = c.speakers.find('|', from);
            map += (i ? "|" : "") + std::to_string(i) + ".0-" + c.speakers.substr(from, bar - from);
            from = bar + 1;
        }
        graph += labels + "join=inputs=" + std::to_string(c.tones.size()) + ":channel_layout=" + c.layout + ":map=" + map;
        std::string input = Path(std::string("layout-") + c.layout + ".mkv");
        Make(fs::path(input).filename(), {"-filter_complex", graph, "-c:a", "flac"});
        std::string out = Path(std::string("layout-") + c.layout + ".ac3");
        ProgramResult r = Convert({Path(fs::path(input).filename()), out});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        auto audio = Probe(out, "a:0");
        EXPECT_EQ(audio["channel_layout"], c.written);
        int channels = std::atoi(audio["channels"].c_str());
        std::vector<int16_t> pcm = DecodePcm(out);
        ASSERT_GT(channels, 0);
        for (int ch = 0; ch < channels; ++ch) {
            for (std::size_t t = 0; t < c.tones.size(); ++t) {
                double level = ToneLevel(pcm, channels, ch, 48000, c.tones[t]);
                if (ch == c.channelOfTone[t])
                    EXPECT_GT(level, 2000) << "tone " << c.tones[t] << " missing from channel " << ch;
                else
                    EXPECT_LT(level, 200) << "tone " << c.tones[t] << " leaks into channel " << ch;
            }
        }
    }
}

TEST_F(ConvhostRealFiles, ChannelsMixDownWithTheStandardMatrix) {
    REQUIRE_PLUGIN("a52enc");
    REQUIRE_PLUGIN("rgbmovie");
    // A 5.1 file with one tone per speaker: FL FR FC LFE BL BR.
    const double tones[] = {300, 500, 700, 90, 1100, 1300};
    std::string graph, labels;
    for (int i = 0; i < 6; ++i) {
        graph += "sine=f=" + std::to_string(int(tones[i])) + ":sample_rate=48000:d=2[t" + std::to_string(i) + "];";
        labels += "[t" + std::to_string(i) + "]";
    }
    Make("speakers-5.1.mkv", {"-filter_complex",
                              graph + labels + "join=inputs=6:channel_layout=5.1:map=0.0-FL|1.0-FR|2.0-FC|3.0-LFE|4.0-BL|5.0-BR",
                              "-c:a", "flac"});
    const std::string input = Path("speakers-5.1.mkv");

    // Stereo AC-3: the centre and each surround at -3 dB beside the front
    // speaker of their side, the LFE left out; read by ffmpeg and by liba52.
    std::string stereo = Path("speakers-stereo.ac3");
    ProgramResult r = Convert({input, stereo, "--channels", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto audio = Probe(stereo, "a:0");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_EQ(audio["channel_layout"], "stereo");
    std::string byLiba52 = Path("speakers-stereo-a52dec.wav");
    ProgramResult decoded = RunProgram({"a52dec", "-o", "wav", stereo}, {.stdinPath = "", .stdoutPath = byLiba52});
    std::vector<std::pair<std::string, std::vector<int16_t>>> decodings{{"ffmpeg", DecodePcm(stereo)}};
    if (decoded.exitCode == 0) decodings.emplace_back("liba52", DecodePcm(byLiba52));
    else ADD_FAILURE() << "a52dec: " << decoded.errors;
    for (const auto& [decoder, pcm] : decodings) {
        SCOPED_TRACE(decoder);
        auto level = [&](int channel, double hz) { return ToneLevel(pcm, 2, channel, 48000, hz); };
        auto dB = [&](int channel, double hz, double reference) { return 20 * std::log10(level(channel, hz) / reference); };
        const double left = level(0, 300), right = level(1, 500);
        ASSERT_GT(left, 1000);
        EXPECT_NEAR(right / left, 1.0, 0.05);
        EXPECT_NEAR(dB(0, 700, left), -3.0, 0.5);
        EXPECT_NEAR(dB(1, 700, right), -3.0, 0.5);
        EXPECT_NEAR(dB(0, 1100, left), -3.0, 0.5);
        EXPECT_NEAR(dB(1, 1300, right), -3.0, 0.5);
        for (double hz : {500.0, 1300.0, 90.0}) EXPECT_LT(level(0, hz), left / 100) << hz << " Hz in the left channel";
        for (double hz : {300.0, 1100.0, 90.0}) EXPECT_LT(level(1, hz), left / 100) << hz << " Hz in the right channel";
    }

    // Mono IMA ADPCM in the AVI: both front speakers alike, the LFE left out.
    std::string mono = Path("speakers-mono.avi");
    r = Convert({"-ac", "1", input, mono});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    audio = Probe(mono, "a:0");
    EXPECT_EQ(audio["codec_name"], "adpcm_ima_wav");
    EXPECT_EQ(audio["channels"], "1");
    std::vector<int16_t> pcm = DecodePcm(mono);
    const int rate = std::atoi(audio["sample_rate"].c_str());
    const double front = ToneLevel(pcm, 1, 0, rate, 300);
    EXPECT_GT(front, 500);
    EXPECT_NEAR(ToneLevel(pcm, 1, 0, rate, 500) / front, 1.0, 0.1);
    EXPECT_GT(ToneLevel(pcm, 1, 0, rate, 700), front);
    EXPECT_LT(ToneLevel(pcm, 1, 0, rate, 90), front / 30);

    // A count the encoder does not take is a usage error naming those it takes.
    r = Convert({input, Path("speakers-6.avi"), "--channels", "6"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.errors, HasSubstr("--channels 6: the audio encoder 'APCM' of the file format 'ZAVI' (rgbmovie) "
                                    "takes 1 or 2 channels"));
    r = Convert({input, Path("speakers-7.ac3"), "--channels=7"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.errors, HasSubstr("takes 1 to 6 channels"));
    EXPECT_FALSE(fs::exists(Path("speakers-6.avi")) || fs::exists(Path("speakers-7.ac3")));
}

TEST_F(ConvhostRealFiles, ACorruptedTimeStampIsAJumpNotAGap) {
    REQUIRE_PLUGIN("rgbmovie");
    // One time stamp 40000 s off: in a transport stream's video, a program
    // stream's audio, a VOB's video and a Matroska cluster.
    Make("clean.ts", With(AudioVideo(4), {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}));
    Make("clean.vob", With(AudioVideo(4), {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}));
    // One encoding thread: the clusters, and so the one corrupted, are then
    // the same whatever the machine.
    Make("clean.mkv", With(AudioVideo(4), {"-threads", "1", "-c:v", "mpeg4", "-c:a", "mp2"}));
    struct Case {
        const char* input;
        std::string bytes;
    };
    const Case cases[] = {{"jump.ts", CorruptPesTime(ReadFileText(Path("clean.ts")), 0xE0, 10)},
                          {"audio-jump.mpg", CorruptPesTime(ReadFileText(Path("clean.vob")), 0xC0, 10)},
                          {"video-jump.vob", CorruptPesTime(ReadFileText(Path("clean.vob")), 0xE0, 10)},
                          {"jump.mkv", CorruptClusterTime(ReadFileText(Path("clean.mkv")))}};
    for (const Case& c : cases) {
        const char* input = c.input;
        SCOPED_TRACE(input);
        WriteFileBytes(Path(input), c.bytes);
        std::string out = Path(std::string(input) + ".avi");
        ProgramResult r = Convert({Path(input), out});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_THAT(r.errors, HasSubstr("time stamps of '" + Path(input) + "' jump"));
        EXPECT_NEAR(Duration(out), 4.0, 0.5);
        EXPECT_NEAR(DecodedAudioSeconds(out), 4.0, 0.5);
    }
}

TEST_F(ConvhostRealFiles, ADamagedClockKeepsTheOutputAsLongAsTheInput) {
    REQUIRE_PLUGIN("rgbmovie");
    // An AVI whose video clock reads 25/8193 fps (each picture 327 s long,
    // and stamped so), and a MOV whose PCM says 1000 Hz for 48 kHz sound
    // (each packet 48 times longer than its stamps say).
    Make("clock.avi", With(AudioVideo(4, "64x48"), {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}));
    Make("clock.mov", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=4", "-c:a", "pcm_s16le"});
    struct Case {
        const char* input;
        std::string bytes;
        const char* stream;
    };
    const Case cases[] = {
        {"slow-clock.avi", PatchField(ReadFileText(Path("clock.avi")), "strh", 28, 8193), "v:0"},
        {"slow-rate.mov", PatchField(ReadFileText(Path("clock.mov")), "sowt", 28, 1000u << 16, true), "a:0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ASSERT_FALSE(c.bytes.empty());
        WriteFileBytes(Path(c.input), c.bytes);
        std::string out = Path(std::string(c.input) + ".avi");
        ProgramResult r = Convert({Path(c.input), out});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        // The last packet may keep its own (damaged) length: one second.
        EXPECT_NEAR(Duration(out, c.stream), 4.0, 1.1);
        EXPECT_NEAR(DecodedAudioSeconds(out), 4.0, 1.1);
    }
}

TEST_F(ConvhostRealFiles, APictureTooWideToScaleEndsWithAMessage) {
    REQUIRE_PLUGIN("rgbmovie");
    // A frame aspect ratio of 16384:1 makes 64x48 pixels 786432 square ones
    // wide: within libavutil's limits, beyond libswscale's.
    Make("narrow.avi", With(AudioVideo(1, "64x48"), {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}));
    std::string bytes = PatchField(ReadFileText(Path("narrow.avi")), "vprp", 28, 16384u << 16 | 1);
    ASSERT_FALSE(bytes.empty());
    WriteFileBytes(Path("wide.avi"), bytes);
    std::string out = Path("wide-out.avi");
    ProgramResult r = Convert({Path("wide.avi"), out});
    // Exit 1 and nothing else: the sanitizer tree fails here on a leak.
    EXPECT_EQ(r.exitCode, 1) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("a picture of 64x48 pixels cannot be scaled to 786432x48"));
    EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + out + "'"));
}

TEST_F(ConvhostRealFiles, ADamagedFrameIsSkippedAndNamedInWords) {
    REQUIRE_PLUGIN("a52enc");
    Make("clean.ac3", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=4", "-c:a", "ac3", "-b:a", "192k"});
    std::string bytes = ReadFileText(Path("clean.ac3"));
    // Frame 50 of 768 bytes gets a frame size code no A/52 frame has.
    ASSERT_EQ(bytes.substr(50 * 768, 2), "\x0B\x77");
    bytes[50 * 768 + 4] = char((uint8_t(bytes[50 * 768 + 4]) & 0xC0) | 0x3F);
    WriteFileBytes(Path("damaged.ac3"), bytes);
    std::string out = Path("damaged-out.ac3");
    ProgramResult r = Convert({Path("damaged.ac3"), out});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("could not be decoded (Invalid data found when processing input"));
    EXPECT_THAT(r.errors, Not(HasSubstr("Error number")));
    EXPECT_NEAR(Duration(out, "a:0"), 4.0, 0.1);
}

TEST_F(ConvhostRealFiles, VideoThatCannotBeDecodedCostsOnlyTheOutputsThatTakeIt) {
    REQUIRE_PLUGIN("a52enc");
    REQUIRE_PLUGIN("rgbmovie");
    struct Case {
        const char* input;
        bool (*make)(const std::string&);
        const char* why;        // the reason an output with video fails
        const char* leftAlone;  // what --verbose says of the stream an .ac3 leaves out
    };
    const Case cases[] = {
        {"theora-damaged.mkv", MakeTheoraWithDamagedHeaders,
         "cannot open the decoder of the video codec 'theora' of '", "in the video codec 'theora', is not converted\n"},
        {"avs2.ts", MakeUndecodableVideo, "no decoder for the video codec 'avs2' of '",
         "in the video codec 'avs2', is not converted; this build has no decoder for it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string input = Path(c.input);
        if (!fs::exists(input)) {
            ASSERT_TRUE(c.make(input));
        }

        const std::string sound = Path(std::string(c.input) + ".ac3");
        ProgramResult r = Convert({input, sound});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        // Not a word of the video from the host itself.
        EXPECT_THAT(r.errors, Not(HasSubstr("convhost:")));
        EXPECT_NEAR(DecodedAudioSeconds(sound), 1.0, 0.1);
        r = Convert({"--verbose", input, sound});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_THAT(r.errors, HasSubstr("convhost: note: stream 0 of '" + input + "', " + c.leftAlone));

        // Refused before the plugin is asked to create anything.
        const std::string movie = Path(std::string(c.input) + ".avi");
        r = Convert({input, movie});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.errors, HasSubstr("convhost: " + std::string(c.why) + input + "'"));
        EXPECT_THAT(r.errors, HasSubstr("--no-video leaves the video out"));
        EXPECT_FALSE(fs::exists(movie));
    }
}

TEST_F(ConvhostRealFiles, AFullDiskIsSaidInWordsAndThePartialFileNamed) {
    REQUIRE_PLUGIN("a52enc");
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Make("tone.wav", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2"});
    // Every write to /dev/full fails with ENOSPC, as on a full disk.
    std::string out = Path("full.ac3");
    fs::remove(out);
    fs::create_symlink("/dev/full", out);
    ProgramResult r = Convert({Path("tone.wav"), out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("no space left on device"));
    EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + out + "'"));
}

TEST_F(ConvhostRealFiles, SignalsEndWithTheShellsCodeAndNameThePartialFile) {
    REQUIRE_PLUGIN("a52enc");
    // The first 10 s of a 60 s WAV file through a pipe that then stays
    // open: the conversion waits for more until the signal comes.
    Make("long.wav", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=60"});
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        std::string fifo = Path("slow" + std::to_string(signal) + ".wav"), out = Path("slow" + std::to_string(signal) + ".ac3");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string header = ReadFileText(Path("long.wav")).substr(0, 48000 * 2 * 10);
        std::vector<std::string> argv{CONVHOST_PATH, "--plugins", PLUGIN_DIR, "-q", "-y", fifo, out};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, CONVHOST_PATH, nullptr, nullptr, args.data(), environ), 0);
        {
            std::ofstream writer(fifo, std::ios::binary);
            writer.write(header.data(), std::streamsize(header.size()));
            writer.flush();
            for (int i = 0; i < 100 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(pid, signal);
            // A host that cannot leave its blocked read would hang the test.
            const std::optional<int> ended = WaitOrKill(pid);
            if (!ended) FAIL() << "the signal did not end the conversion";
            const int status = *ended;
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        }
        EXPECT_TRUE(fs::exists(out));
    }
}

}  // namespace
