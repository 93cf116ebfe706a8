// convhost --probe and --still on real files made by ffmpeg. The probe's
// lines are read by python3's json module and checked against ffprobe; each
// still is compared with the frame ffmpeg decodes from the AVI that a
// conversion with the same options writes.
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "built_plugins.h"
#include "media_check.h"
#include "shared_test_support.h"

namespace fs = std::filesystem;
using namespace quellory::testing;
using ::testing::HasSubstr;

namespace {

// Reads JSON Lines strictly (UTF-8, no NaN, one object a line, each line
// ended) and prints every value as "LINE.key.key=JSON", arrays with a
// ".length" entry, for the test to look up.
constexpr const char* kFlattenJsonLines = R"(
import json, sys
data = sys.stdin.buffer.read()
assert data.endswith(b"\n"), "the last line is not ended"
def reject(name):
    raise ValueError("not JSON: " + name)
def walk(path, value):
    if isinstance(value, dict):
        for key, item in value.items():
            walk(path + "." + key, item)
    elif isinstance(value, list):
        print(path + ".length=" + str(len(value)))
        for i, item in enumerate(value):
            walk(path + "[" + str(i) + "]", item)
    else:
        print(path + "=" + json.dumps(value))
for n, line in enumerate(data[:-1].split(b"\n")):
    value = json.loads(line.decode("utf-8"), parse_constant=reject)
    assert isinstance(value, dict), "a line is no object"
    walk(str(n), value)
)";

using Fields = std::map<std::string, std::string>;

class ConvhostProbeAndStill : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveFfmpeg()) return;
        dir_ = fs::temp_directory_path() / ("convhost-probe-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::vector<std::string> moving{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};
        const std::vector<std::string> tone{"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=2"};
        auto make = [](const std::string& name, std::vector<std::vector<std::string>> parts) {
            std::vector<std::string> args;
            for (const auto& part : parts) args.insert(args.end(), part.begin(), part.end());
            args.push_back(Path(name));
            made_ = made_ && Ffmpeg(args);
        };
        made_ = true;
        make("av.mp4", {moving, tone, {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}});
        // Two sound tracks, the second 5.1 with a title that needs escaping.
        make("tracks.mkv", {moving, tone,
                            {"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100:duration=2", "-map", "0", "-map",
                             "1", "-map", "2", "-c:v", "mpeg4", "-c:a:0", "mp2", "-c:a:1", "ac3", "-ac:a:1", "6",
                             "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fra",
                             "-metadata:s:a:1", "title=Commentaire \"\xC2\xAB" "dit\xC2\xBB\" \\ 1\t2",
                             "-disposition:a:0", "default", "-disposition:a:1", "0"}});
        make("rotated.mp4", {{"-i", Path("av.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"}});
        make("anamorphic.mkv", {{"-f", "lavfi", "-i", "testsrc2=size=240x180:rate=25:duration=2,setsar=4/3", "-c:v",
                                 "mpeg4", "-q:v", "2"}});
        make("interlaced.ts", {moving, tone,
                               {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-c:a", "mp2"}});
        make("sound.wav", {tone, {"-c:a", "pcm_s16le"}});
        // Cover art is no video.
        make("cover.mp3", {tone, {"-f", "lavfi", "-i", "color=red:s=64x64:d=1", "-map", "0", "-map", "1", "-c:v",
                                  "png", "-frames:v", "1", "-disposition:v", "attached_pic", "-id3v2_version", "3"}});
        make("tiny.mkv", {{"-f", "lavfi", "-i", "testsrc2=size=8x6:rate=25:duration=1", "-pix_fmt", "yuv420p", "-c:v",
                           "ffv1"}});
        make("offset.mp4", {moving, tone, {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac",
                                           "-output_ts_offset", "10"}});
        // Damage as the host's tests make it: a transport stream joined to
        // itself byte by byte (its clock starts again), one with a drop-out,
        // and an MP4 cut in half behind its index.
        make("half.ts", {moving, tone, {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}});
        make("whole.mp4", {moving, tone, {"-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", "-movflags",
                                          "+faststart"}});
        if (made_) {
            const std::string ts = ReadFileText(Path("half.ts")), mp4 = ReadFileText(Path("whole.mp4"));
            const std::size_t packet = 188, cut = ts.size() / packet / 3 * packet;
            WriteFileBytes(Path("joined.ts"), ts + ts);
            WriteFileBytes(Path("dropout.ts"), ts.substr(0, cut) + ts.substr(cut + 30 * packet));
            WriteFileBytes(Path("cut.mp4"), mp4.substr(0, mp4.size() / 2));
        }
        std::FILE* text = std::fopen(Path("notes.txt").c_str(), "w");
        if (text) {
            std::fputs("no media here\n", text);
            std::fclose(text);
        }
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void SetUp() override {
        if (!made_) GTEST_SKIP() << "ffmpeg could not make the test inputs";
    }

    static std::string Path(const std::string& name) { return (dir_ / name).string(); }
    static ProgramResult Convhost(std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), {CONVHOST_PATH, "--plugins", PLUGIN_DIR});
        return RunProgram(args, options);
    }

    // The probe's output read by python3: every value by its path.
    static Fields ProbeFields(const std::vector<std::string>& files, int* exitCode) {
        std::vector<std::string> args{"--probe"};
        args.insert(args.end(), files.begin(), files.end());
        ProgramResult probe = Convhost(args, {"", Path("probe.jsonl")});
        *exitCode = probe.exitCode;
        ProgramResult read = RunProgram({"python3", "-c", kFlattenJsonLines}, {Path("probe.jsonl"), ""});
        EXPECT_EQ(read.exitCode, 0) << read.errors << ReadFileText(Path("probe.jsonl"));
        Fields fields;
        std::size_t at = 0;
        for (std::size_t end; (end = read.output.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string entry = read.output.substr(at, end - at);
            std::size_t equals = entry.find('=');
            fields[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        return fields;
    }

    static inline fs::path dir_;
    static inline bool made_ = false;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ffprobe's field order as --probe's "interlaced".
std::string InterlacedFrom(const std::string& fieldOrder) {
    if (fieldOrder == "progressive") return "false";
    if (fieldOrder == "tt" || fieldOrder == "bb" || fieldOrder == "tb" || fieldOrder == "bt") return "true";
    return "null";
}

TEST_F(ConvhostProbeAndStill, ProbeReportsWhatFfprobeReadsOnEveryKindOfFile) {
    const std::vector<std::string> names{"av.mp4",    "tracks.mkv", "rotated.mp4", "anamorphic.mkv",
                                         "interlaced.ts", "sound.wav", "cover.mp3",  "tiny.mkv",
                                         "offset.mp4",    "joined.ts",  "dropout.ts",  "cut.mp4"};
    std::vector<std::string> files;
    for (const auto& name : names) files.push_back(Path(name));
    int exitCode = -1;
    Fields f = ProbeFields(files, &exitCode);
    EXPECT_EQ(exitCode, 0);
    for (std::size_t n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n]);
        const std::string line = std::to_string(n);
        auto at = [&](const std::string& key) { return f[line + "." + key]; };
        auto format = Probe(files[n], "");
        EXPECT_EQ(at("file"), Quoted(files[n]));
        EXPECT_EQ(at("ok"), "true");
        EXPECT_EQ(at("format"), Quoted(format["format_name"]));
        EXPECT_EQ(at("size"), std::to_string(fs::file_size(files[n])));
        EXPECT_NEAR(std::stod(at("duration")), Number(format, "duration"), 1e-3);

        const bool hasVideo = names[n] != "sound.wav" && names[n] != "cover.mp3";
        if (hasVideo) {
            auto video = Probe(files[n], "v:0");
            EXPECT_EQ(at("video.codec"), Quoted(video["codec_name"]));
            EXPECT_EQ(at("video.width"), video["width"]);
            EXPECT_EQ(at("video.height"), video["height"]);
            EXPECT_EQ(at("video.fps"), "25");
            EXPECT_EQ(at("video.interlaced"), InterlacedFrom(video["field_order"]));
            EXPECT_EQ(at("video.decodable"), "true");
        } else {
            EXPECT_EQ(at("video"), "null");
        }

        auto tracks = ProbeStreams(files[n], "a");
        ASSERT_EQ(at("audio.length"), std::to_string(tracks.size()));
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            auto track = [&](const std::string& key) { return at("audio[" + std::to_string(t) + "]." + key); };
            EXPECT_EQ(track("track"), std::to_string(t + 1));
            EXPECT_EQ(track("codec"), Quoted(tracks[t]["codec_name"]));
            EXPECT_EQ(track("channels"), tracks[t]["channels"]);
            const std::string layout = tracks[t]["channel_layout"];
            EXPECT_EQ(track("layout"), layout == "unknown" ? "null" : Quoted(layout));
            EXPECT_EQ(track("rate"), tracks[t]["sample_rate"]);
            EXPECT_EQ(track("decodable"), "true");
        }
    }
    // The shapes the AVI keeps: turned upright, square pixels. The phone's
    // matrix turns the picture a quarter counter-clockwise, as ffmpeg's
    // players turn it: 270 degrees clockwise.
    EXPECT_EQ(f["2.video.rotation"], "270");
    EXPECT_EQ(f["2.video.display_width"], "240");
    EXPECT_EQ(f["2.video.display_height"], "320");
    EXPECT_EQ(f["3.video.rotation"], "0");
    EXPECT_EQ(f["3.video.display_width"], "320");
    EXPECT_EQ(f["3.video.display_height"], "180");
    EXPECT_EQ(f["4.video.interlaced"], "true");
    // The tracks' tags, and which one a conversion takes.
    EXPECT_EQ(f["1.audio[0].language"], "\"eng\"");
    EXPECT_EQ(f["1.audio[0].title"], "null");
    EXPECT_EQ(f["1.audio[0].default"], "true");
    EXPECT_EQ(f["1.audio[0].selected"], "true");
    EXPECT_EQ(f["1.audio[1].language"], "\"fra\"");
    EXPECT_EQ(f["1.audio[1].title"], R"("Commentaire \"\u00abdit\u00bb\" \\ 1\t2")");
    EXPECT_EQ(f["1.audio[1].layout"], "\"5.1(side)\"");
    EXPECT_EQ(f["1.audio[1].default"], "false");
    EXPECT_EQ(f["1.audio[1].selected"], "false");
    EXPECT_EQ(f["5.audio[0].language"], "null");
}

TEST_F(ConvhostProbeAndStill, ProbeGivesEveryFileALineAndSaysWhyOneCannotBeRead) {
    // A name with a control character and a byte that is not UTF-8.
    const std::string odd = Path("odd\x01name\xFF.wav");
    fs::copy_file(Path("sound.wav"), odd, fs::copy_options::overwrite_existing);
    int exitCode = -1;
    Fields f = ProbeFields({Path("notes.txt"), odd, Path("missing.mp4")}, &exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(f["0.ok"], "false");
    EXPECT_EQ(f["1.ok"], "true");
    EXPECT_EQ(f["1.file"], Quoted(Path("odd\\u0001name\\ufffd.wav")));
    EXPECT_EQ(f["2.ok"], "false");
    EXPECT_EQ(f["2.error"], Quoted("cannot open '" + Path("missing.mp4") + "': No such file or directory"));
    EXPECT_EQ(f.count("2.format"), 0u);
    // The reason is the one a conversion gives.
    ProgramResult convert = Convhost({"-q", Path("notes.txt"), Path("notes.avi")});
    EXPECT_EQ(convert.exitCode, 1);
    EXPECT_EQ("convhost: " + f["0.error"].substr(1, f["0.error"].size() - 2) + "\n", convert.errors);

    EXPECT_EQ(Convhost({"--probe"}).exitCode, 2);
    EXPECT_EQ(Convhost({"--probe", "--fit", "320x240", Path("av.mp4")}).exitCode, 2);
}

TEST_F(ConvhostProbeAndStill, ProbeWritesEachLineBeforeTheNextFileIsRead) {
    // The second input is a pipe that nobody writes to yet: the first line
    // must arrive while convhost waits for it.
    const std::string fifo = Path("later.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "'" + std::string(CONVHOST_PATH) + "' --probe '" + Path("av.mp4") + "' '" + fifo + "'";
    std::FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    pollfd ready{fileno(out), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 20000), 1) << "no line while the second file is still unread";
    char line[4096] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_THAT(line, HasSubstr("\"ok\":true"));
    EXPECT_THAT(line, HasSubstr("av.mp4"));
    int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    close(writer);  // an empty stream: not media
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_THAT(line, HasSubstr("\"ok\":false"));
    int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// Checks the BMP's headers byte by byte.
void ExpectRgb565Bmp(const std::string& path, int width, int height) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    ASSERT_GE(b.size(), 66u);
    auto u16 = [&](std::size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) { return uint32_t(u16(at) | u16(at + 2) << 16); };
    const uint32_t row = uint32_t(4 * ((width + 1) / 2));
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), b.size());
    EXPECT_EQ(u32(10), 66u);                    // the pixels follow the three masks
    EXPECT_EQ(u32(14), 40u);                    // BITMAPINFOHEADER
    EXPECT_EQ(int32_t(u32(18)), width);
    EXPECT_EQ(int32_t(u32(22)), height);        // positive: bottom-up
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 16u);
    EXPECT_EQ(u32(30), 3u);                     // BI_BITFIELDS
    EXPECT_EQ(u32(34), row * uint32_t(height));
    EXPECT_EQ(u32(54), 0xF800u);
    EXPECT_EQ(u32(58), 0x07E0u);
    EXPECT_EQ(u32(62), 0x001Fu);
    EXPECT_EQ(b.size(), 66 + std::size_t(row) * std::size_t(height));
}

TEST_F(ConvhostProbeAndStill, StillIsTheAvisFrameAtThatTime) {
    REQUIRE_PLUGIN("rgbmovie");
    struct Case {
        std::string input;
        std::vector<std::string> options;
        double seconds;
    };
    const Case cases[] = {
        {"av.mp4", {}, 1.0},
        {"av.mp4", {"--no-audio"}, 0},
        {"av.mp4", {}, 99},  // past the end: the last frame
        {"rotated.mp4", {"--fit", "320x240"}, 0.5},
        {"anamorphic.mkv", {"--size", "161x121"}, 0.3},  // odd width: padded rows
        {"interlaced.ts", {"--deinterlace", "on"}, 1.2},
        {"tracks.mkv", {"--audio-track", "2", "--raw-chroma"}, 1.9},
        {"tiny.mkv", {"--deinterlace", "on"}, 0.5},
        {"offset.mp4", {}, 1.5},  // its time stamps start at 10 s
        {"joined.ts", {}, 3.2},   // after the jump back in its time stamps
        {"dropout.ts", {}, 1.9},
        {"cut.mp4", {}, 0.4},
        {"cut.mp4", {}, 30},  // past the data: the last frame, as the partial AVI has it
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " at " + std::to_string(c.seconds));
        const std::string avi = Path("still" + std::to_string(n) + ".avi");
        const std::string bmp = Path("still" + std::to_string(n++) + ".bmp");
        std::vector<std::string> convert{"-q", "-y", Path(c.input), avi};
        convert.insert(convert.end(), c.options.begin(), c.options.end());
        ProgramResult converted = Convhost(convert);
        // The cut file's conversion fails after writing what it has.
        ASSERT_EQ(converted.exitCode, c.input == "cut.mp4" ? 1 : 0) << converted.errors;
        std::vector<std::string> still{"-q", "--still", std::to_string(c.seconds), Path(c.input), bmp};
        still.insert(still.end(), c.options.begin(), c.options.end());
        ProgramResult stilled = Convhost(still);
        ASSERT_EQ(stilled.exitCode, 0) << stilled.errors;

        auto video = Probe(avi, "v:0");
        const int width = std::stoi(video["width"]), height = std::stoi(video["height"]);
        ExpectRgb565Bmp(bmp, width, height);
        const double rate = 15;  // the AVI's rate for a 25 fps input
        EXPECT_EQ(video["r_frame_rate"], "15/1");
        const int frames = std::stoi(video["nb_frames"]);
        const int frame = std::min(int(std::floor(c.seconds * rate + 1e-6)), frames - 1);
        std::vector<uint8_t> expected = DecodePicture(avi, frame, "rgb565le");
        ASSERT_EQ(expected.size(), std::size_t(width) * std::size_t(height) * 2);
        EXPECT_TRUE(DecodePicture(bmp, 0, "rgb565le") == expected) << "the still is not frame " << frame;
    }
}

TEST_F(ConvhostProbeAndStill, StillRefusesWhatItCannotShowAndKeepsAnExistingFile) {
    REQUIRE_PLUGIN("rgbmovie");
    const std::string bmp = Path("kept.bmp");
    ASSERT_EQ(Convhost({"-q", "--still", "1", Path("av.mp4"), bmp}).exitCode, 0);
    const std::vector<uint8_t> before = ReadFileBytes(bmp);
    ProgramResult again = Convhost({"--still", "0.5", Path("av.mp4"), bmp});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.errors, HasSubstr("exists; use -y"));
    EXPECT_EQ(ReadFileBytes(bmp), before);
    EXPECT_EQ(Convhost({"-q", "-y", "--still", "0.5", Path("av.mp4"), bmp}).exitCode, 0);
    EXPECT_NE(ReadFileBytes(bmp), before);

    ProgramResult sound = Convhost({"--still", "1", Path("sound.wav"), Path("sound.bmp")});
    EXPECT_EQ(sound.exitCode, 1);
    EXPECT_THAT(sound.errors, HasSubstr("has no video"));
    EXPECT_FALSE(fs::exists(Path("sound.bmp")));
    // Usage errors: a time that is none, an option the .avi would refuse.
    EXPECT_EQ(Convhost({"--still", "soon", Path("av.mp4"), Path("x.bmp")}).exitCode, 2);
    ProgramResult bitrate = Convhost({"--still", "1", "--bitrate", "128000", Path("av.mp4"), Path("x.bmp")});
    EXPECT_EQ(bitrate.exitCode, 2);
    EXPECT_THAT(bitrate.errors, HasSubstr("--bitrate"));
}

}  // namespace
