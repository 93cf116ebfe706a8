// convhost.exe under Wine beside the Linux host: files of the kinds people
// have on Windows, made by Debian's ffmpeg, converted by both programs with
// the same plugins' code; the Windows files are compared with the Linux
// ones and read back by ffprobe and ffmpeg.
//
// A Linux program of the native tree, run by the Windows tree's CTest,
// which names the program under test and the Wine prefix it runs in:
//   QUELLORY_WINDOWS_CONVHOST  convhost.exe, with plugins\ beside it
//   QUELLORY_WINEPREFIX        a prefix made by tools/wine-run --setup
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include "damaged_media.h"
#include "media_check.h"
#include "shared_test_support.h"
#include "undecodable_inputs.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace quellory::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string Required(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// FFmpeg's messages name the object they come from by its address, which
// differs from run to run (and the Windows C library prints it without 0x).
std::string WithoutAddresses(const std::string& text) {
    static const std::regex address(" @ (0x)?[0-9a-fA-F]+\\]");
    return std::regex_replace(text, address, " @ ADDRESS]");
}

// One folder for the whole suite: the inputs are made once, and both
// programs run inside it with relative names, so their messages compare.
class ConvhostUnderWine : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        exe_ = Required("QUELLORY_WINDOWS_CONVHOST");
        const std::string prefix = Required("QUELLORY_WINEPREFIX");
        if (exe_.empty() || prefix.empty() || !HaveFfmpeg()) return;
        // As tools/wine-run runs Wine; a UTF-8 locale, so that Unix file
        // names reach Windows as the characters they are.
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "winedbg.exe=d;mscoree=;mshtml=", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        folder_ = std::make_unique<ScratchFolder>("convhost-wine");
        fs::current_path(folder_->path());
    }
    static void TearDownTestSuite() {
        fs::current_path(fs::temp_directory_path());
        folder_.reset();
    }

protected:
    void SetUp() override {
        if (!folder_) GTEST_SKIP() << "QUELLORY_WINDOWS_CONVHOST, QUELLORY_WINEPREFIX or ffmpeg is missing";
    }

    static ProgramResult Windows(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"wine", exe_};
        argv.insert(argv.end(), args.begin(), args.end());
        ProgramResult result = RunProgram(argv);
        result.output = WithoutCarriageReturns(result.output);
        result.errors = WithoutCarriageReturns(result.errors);
        return result;
    }

    static ProgramResult Linux(const std::vector<std::string>& args) {
        std::vector<std::string> argv{CONVHOST_PATH, "--plugins", PLUGIN_DIR};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    }

    // Made once per suite with Debian's ffmpeg.
    static void Make(const std::string& name, const std::vector<std::string>& args) {
        if (fs::exists(name)) return;
        std::vector<std::string> all = args;
        all.push_back(name);
        ASSERT_TRUE(Ffmpeg(all)) << "ffmpeg could not make " << name;
    }

    static std::string exe_;
    static std::unique_ptr<ScratchFolder> folder_;
};

std::string ConvhostUnderWine::exe_;
std::unique_ptr<ScratchFolder> ConvhostUnderWine::folder_;

// What readers nobody here wrote say of a Windows file: nothing on
// ffprobe's error output, and ffmpeg decodes it whole without a complaint.
void ExpectReadersAccept(const std::string& file) {
    ProgramResult probe = RunProgram("ffprobe", {"-v", "error", "-show_streams", "-show_format", file});
    EXPECT_EQ(probe.exitCode, 0) << file;
    EXPECT_EQ(probe.errors, "") << file;
    ProgramResult decode = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0) << file;
    EXPECT_EQ(decode.errors, "") << file;
}

// The lowest picture PSNR over all frames (infinite when every frame is
// the same) and the sound's SNR of `got` against `reference`.
struct Likeness {
    double picturePsnr = INFINITY;
    double soundSnr = INFINITY;
};

Likeness Compare(const std::string& got, const std::string& reference) {
    Likeness likeness;
    if (CountStreams(reference, "v") > 0) {
        auto a = DecodeGrayFrames(got), b = DecodeGrayFrames(reference);
        EXPECT_EQ(a.size(), b.size()) << "decoded pictures of " << got;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            likeness.picturePsnr = std::min(likeness.picturePsnr, Psnr(a[i], b[i]));
    }
    if (CountStreams(reference, "a") > 0) {
        auto a = DecodePcm(got), b = DecodePcm(reference);
        EXPECT_EQ(a.size(), b.size()) << "decoded samples of " << got;
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            signal += double(b[i]) * b[i];
            noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        }
        likeness.soundSnr = noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
    }
    return likeness;
}

// The streams as ffprobe lists them, in the fields both files must share.
std::vector<std::string> StreamSummary(const std::string& file) {
    std::vector<std::string> summary;
    for (auto& s : ProbeStreams(file))
        summary.push_back(s["codec_type"] + " " + s["codec_name"] + " " + s["width"] + "x" + s["height"] + " " +
                          s["sample_rate"] + " Hz " + s["channels"] + " ch, " + s["nb_frames"] + " frames");
    return summary;
}

struct Input {
    const char* name;
    std::vector<std::string> ffmpeg;
};

const char kPicture[] = "testsrc2=size=320x240:rate=25:duration=2.5";
const char kSound[] = "sine=frequency=440:beep_factor=4:sample_rate=48000:duration=2.5";

const Input kInputs[] = {
    {"h264_aac.mp4",
     {"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSound, "-ac", "2", "-c:v", "libx264", "-preset",
      "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    {"mpeg2_ac3_51.vob",
     {"-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25:duration=2.5", "-f", "lavfi", "-i", kSound, "-ac", "6",
      "-c:v", "mpeg2video", "-b:v", "4M", "-flags", "+ilme+ildct", "-top", "1", "-c:a", "ac3", "-b:a", "384k",
      "-f", "vob"}},
    {"vp9_opus.webm",
     {"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSound, "-ac", "2", "-c:v", "libvpx-vp9", "-deadline",
      "realtime", "-cpu-used", "8", "-b:v", "1M", "-c:a", "libopus"}},
    {"wmv2_wma2.wmv",
     {"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSound, "-ac", "2", "-ar", "44100", "-c:v", "wmv2",
      "-b:v", "1M", "-c:a", "wmav2", "-b:a", "128k"}},
    {"mpeg4_mp3.avi",
     {"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSound, "-ac", "2", "-c:v", "mpeg4", "-q:v", "4", "-c:a",
      "libmp3lame", "-b:a", "128k"}},
    // FFmpeg 5.1 has no AV1 decoder of its own: both hosts decode it with dav1d.
    {"av1_aac.mp4",
     {"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSound, "-ac", "2", "-c:v", "libaom-av1", "-cpu-used",
      "8", "-b:v", "500k", "-c:a", "aac"}},
};

TEST_F(ConvhostUnderWine, ConvertsEachKindOfFileAsTheLinuxHostDoes) {
    for (const Input& input : kInputs) {
        SCOPED_TRACE(input.name);
        Make(input.name, input.ffmpeg);
        const std::string stem = fs::path(input.name).stem().string();
        for (const char* extension : {".avi", ".ac3"}) {
            SCOPED_TRACE(extension);
            const std::string windows = stem + "-windows" + extension, linux = stem + "-linux" + extension;
            ProgramResult w = Windows({"-q", "-y", input.name, windows});
            ASSERT_EQ(w.exitCode, 0) << w.errors;
            ProgramResult l = Linux({"-q", "-y", input.name, linux});
            ASSERT_EQ(l.exitCode, 0) << l.errors;
            ExpectReadersAccept(windows);
            EXPECT_EQ(StreamSummary(windows), StreamSummary(linux));
            EXPECT_NEAR(Number(Probe(windows, ""), "duration"), Number(Probe(linux, ""), "duration"), 0.001);
            EXPECT_EQ(DecodedAudioSeconds(windows), DecodedAudioSeconds(linux));
            bool identical = ReadFileBytes(windows) == ReadFileBytes(linux);
            Likeness likeness = Compare(windows, linux);
            EXPECT_GE(likeness.picturePsnr, 45.0);
            // Decoders, resampler and downmix run the same FFmpeg source, but
            // its floating-point code rounds differently in a 32-bit build;
            // IMA ADPCM's adaptive step turns a difference in the last bit
            // of its input into a different code now and then (56 dB for
            // the 5.1 VOB), where AC-3 stays above 60 dB.
            EXPECT_GE(likeness.soundSnr, std::string(extension) == ".avi" ? 50.0 : 60.0);
            std::cout << input.name << " -> " << extension << ": "
                      << (identical ? "byte-identical" : "differs") << ", pictures " << likeness.picturePsnr
                      << " dB, sound " << likeness.soundSnr << " dB\n";
        }
    }
}

TEST_F(ConvhostUnderWine, WritesTheDemoFilesAsTheLinuxHostDoes) {
    ProgramResult w = Windows({"--demo", "demo-windows"});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    ProgramResult l = Linux({"--demo", "demo-linux"});
    ASSERT_EQ(l.exitCode, 0) << l.errors;
    EXPECT_EQ(w.output, l.output);
    for (const char* file : {"demo.avi", "demo.ac3", "demo.vob"}) {
        SCOPED_TRACE(file);
        ExpectReadersAccept("demo-windows/" + std::string(file));
        EXPECT_TRUE(ReadFileBytes(fs::path("demo-windows") / file) == ReadFileBytes(fs::path("demo-linux") / file));
    }
}

TEST_F(ConvhostUnderWine, ReadsTheAviItWrote) {
    // Uncompressed RGB565 pictures and IMA ADPCM sound, back to AC-3.
    const Input& mp4 = kInputs[0];
    Make(mp4.name, mp4.ffmpeg);
    ASSERT_EQ(Windows({"-q", "-y", mp4.name, "again.avi"}).exitCode, 0);
    ProgramResult w = Windows({"-q", "-y", "again.avi", "again.ac3"});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    EXPECT_EQ(w.errors, "");
    ExpectReadersAccept("again.ac3");
}

TEST_F(ConvhostUnderWine, CopiesAVobByteForByte) {
    const Input& vob = kInputs[1];
    Make(vob.name, vob.ffmpeg);
    ProgramResult w = Windows({"-q", "-y", "-f", "COPY", vob.name, "copy.vob"});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    EXPECT_EQ(ReadFileBytes("copy.vob"), ReadFileBytes(vob.name));
}

TEST_F(ConvhostUnderWine, ConvertsANameTheAnsiCodePageCannotHold) {
    // The prefix's ANSI code page is 1252, which has no CJK and no 'ā'.
    ProgramResult acp = RunProgram({"wine", "reg", "query", "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage",
                                    "/v", "ACP"});
    ASSERT_THAT(acp.output, HasSubstr("1252"));
    const Input& mp4 = kInputs[0];
    Make(mp4.name, mp4.ffmpeg);
    const std::string input = "假期_東京_ā.mp4", output = "假期_東京_ā.avi";
    fs::copy_file(mp4.name, input, fs::copy_options::overwrite_existing);
    ProgramResult w = Windows({"-y", input, output});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    EXPECT_THAT(w.output, HasSubstr("convhost: wrote '" + output + "'"));
    ExpectReadersAccept(output);
}

TEST_F(ConvhostUnderWine, FailsAsTheLinuxHostDoes) {
    const Input& mp4 = kInputs[0];
    Make(mp4.name, mp4.ffmpeg);
    // The MP4's index is at its end: half of it cannot be opened.
    std::vector<uint8_t> whole = ReadFileBytes(mp4.name);
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> half(std::fopen("half.mp4", "wb"), std::fclose);
        std::fwrite(whole.data(), 1, whole.size() / 2, half.get());
    }
    fs::create_directory("a-folder");
    // Inputs whose streams are there but never decode.
    Make("flac.flac", {"-f", "lavfi", "-i", kSound, "-c:a", "flac"});
    Make("mjpeg.avi", {"-f", "lavfi", "-i", kPicture, "-c:v", "mjpeg"});
    {
        std::ofstream("damaged.flac", std::ios::binary) << DamageEveryFlacFrame(ReadFileText("flac.flac"));
        std::ofstream("no-pictures.avi", std::ios::binary) << BlankAviVideo(ReadFileText("mjpeg.avi"));
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"missing input", {"missing.mp4", "out.avi"}},
        {"damaged input", {"half.mp4", "out.avi"}},
        {"output in a missing folder", {mp4.name, "no-such-folder/out.avi"}},
        {"output is a folder", {mp4.name, "a-folder"}},
        {"input is a folder", {"a-folder", "out.avi"}},
        {"sound that never decodes", {"damaged.flac", "damaged.ac3"}},
        {"pictures that never decode", {"no-pictures.avi", "no-pictures-out.avi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramResult w = Windows(c.args), l = Linux(c.args);
        EXPECT_NE(l.exitCode, 0);
        EXPECT_EQ(w.exitCode, l.exitCode);
        EXPECT_EQ(WithoutAddresses(w.errors), WithoutAddresses(l.errors));
        // A usage error ends with the hint to --help; everything else is the host's own lines.
        if (w.exitCode == 1) {
            EXPECT_THAT(ForeignLines(w.errors), ::testing::IsEmpty());
        }
    }
    // An output that would hold nothing is not left behind.
    for (const char* output : {"out.avi", "damaged.ac3", "no-pictures-out.avi"}) EXPECT_FALSE(fs::exists(output)) << output;
    // In a batch such a file is a failed row beside the good one.
    fs::remove_all("batch-out");
    ProgramResult batch = Windows({"--to", "ac3", "damaged.flac", "flac.flac", "-o", "batch-out"});
    EXPECT_EQ(batch.exitCode, 1) << batch.errors;
    EXPECT_THAT(batch.output, ::testing::ContainsRegex("failed +- +[0-9:]+  damaged.flac"));
    EXPECT_THAT(batch.output, ::testing::ContainsRegex("converted +[0-9.]+ MiB +[0-9:]+  flac.flac"));
    EXPECT_FALSE(fs::exists("batch-out/damaged.ac3"));
}

TEST_F(ConvhostUnderWine, ARefusedOutputNamesTheSystemsReason) {
    const Input& mp4 = kInputs[0];
    Make(mp4.name, mp4.ffmpeg);
    const std::vector<std::string> locked{"read-only.ac3", "read-only.avi"};
    for (const std::string& name : locked) {
        fs::remove(name);
        std::ofstream(name) << "keep me";
        ASSERT_EQ(RunProgram({"wine", "cmd", "/c", "attrib", "+r", name}).exitCode, 0);
    }
    // Wine keeps the attribute in the file's mode bits, which do not bind
    // root: as root the files are also made immutable, which binds everyone.
    struct Unlock {
        const std::vector<std::string>& names;
        ~Unlock() {
            for (const std::string& name : names) RunProgram({"chattr", "-i", name});
        }
    } unlock{locked};
    if (geteuid() == 0)
        for (const std::string& name : locked)
            if (RunProgram({"chattr", "+i", name}).exitCode != 0)
                GTEST_SKIP() << "as root only an immutable file is read-only under Wine, and chattr +i fails here";
    for (const std::string& name : locked) {
        SCOPED_TRACE(name);
        ProgramResult w = Windows({"-q", "-y", mp4.name, name});
        EXPECT_EQ(w.exitCode, 1);
        // Wine's words for ERROR_ACCESS_DENIED; Windows says "Access is denied".
        EXPECT_THAT(w.errors, ::testing::MatchesRegex("convhost: cannot write '" + name + "': Access (is )?denied\n"));
        EXPECT_EQ(ReadFileText(name), "keep me");
    }
    // A name Windows cannot take.
    ProgramResult w = Windows({"-q", mp4.name, "what?.ac3"});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_THAT(w.errors, ::testing::StartsWith("convhost: cannot write 'what?.ac3': "));
    EXPECT_THAT(w.errors, Not(HasSubstr("returned no handle")));
}

TEST_F(ConvhostUnderWine, StandardErrorHoldsOnlyTheHostsLines) {
    const Input& mp4 = kInputs[0];
    Make(mp4.name, mp4.ffmpeg);
    std::ofstream("mutated.mp4", std::ios::binary) << Mutate(ReadFileText(mp4.name), 0.2, 0.8, 997);
    for (const char* output : {"mutated.avi", "mutated.ac3"}) {
        SCOPED_TRACE(output);
        ProgramResult w = Windows({"-q", "-y", "mutated.mp4", output});
        EXPECT_THAT(w.exitCode, ::testing::AnyOf(0, 1));
        EXPECT_THAT(w.errors, HasSubstr("convhost: warning: "));
        EXPECT_THAT(ForeignLines(w.errors), ::testing::IsEmpty()) << w.errors;
    }
}

TEST_F(ConvhostUnderWine, VideoThatCannotBeDecodedCostsOnlyTheOutputsThatTakeIt) {
    struct Case {
        const char* input;
        bool (*make)(const std::string&);
    };
    // A decoder that fails to open, and a codec neither build decodes.
    const Case cases[] = {{"theora-damaged.mkv", MakeTheoraWithDamagedHeaders}, {"avs2.ts", MakeUndecodableVideo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        if (!fs::exists(c.input)) {
            ASSERT_TRUE(c.make(c.input));
        }
        const std::string stem = fs::path(c.input).stem().string();
        const std::string windows = stem + "-windows.ac3", linux = stem + "-linux.ac3";
        ProgramResult w = Windows({"-q", "-y", c.input, windows});
        ASSERT_EQ(w.exitCode, 0) << w.errors;
        ProgramResult l = Linux({"-q", "-y", c.input, linux});
        ASSERT_EQ(l.exitCode, 0) << l.errors;
        ExpectReadersAccept(windows);
        EXPECT_GE(Compare(windows, linux).soundSnr, 60.0);

        // The same reason on both systems, and no file.
        const std::string movie = stem + ".avi";
        fs::remove(movie);
        w = Windows({"-y", c.input, movie});
        EXPECT_EQ(w.exitCode, 1);
        EXPECT_FALSE(fs::exists(movie));
        l = Linux({"-y", c.input, movie});
        EXPECT_EQ(l.exitCode, 1);
        auto reason = [](const std::string& errors) {
            std::size_t last = errors.rfind("\nconvhost: ");
            return last == std::string::npos ? errors : errors.substr(last + 1);
        };
        EXPECT_THAT(reason(w.errors), HasSubstr("of '" + std::string(c.input) + "'"));
        EXPECT_EQ(reason(w.errors), reason(l.errors));
    }
}

TEST_F(ConvhostUnderWine, ProbesAsTheLinuxHostDoes) {
    std::vector<std::string> files{"missing.mp4"};
    for (const Input& input : kInputs) {
        Make(input.name, input.ffmpeg);
        files.push_back(input.name);
    }
    // A name the ANSI code page cannot hold comes out as UTF-8.
    fs::copy_file(kInputs[0].name, "假期_ā.mp4", fs::copy_options::overwrite_existing);
    files.push_back("假期_ā.mp4");
    std::vector<std::string> args{"--probe"};
    args.insert(args.end(), files.begin(), files.end());
    ProgramResult w = Windows(args), l = Linux(args);
    EXPECT_EQ(w.exitCode, 1) << w.errors;
    EXPECT_EQ(l.exitCode, 1) << l.errors;
    EXPECT_THAT(w.output, HasSubstr("{\"file\":\"假期_ā.mp4\",\"ok\":true,"));
    EXPECT_THAT(w.output, HasSubstr("{\"file\":\"missing.mp4\",\"ok\":false,\"error\":\"cannot open 'missing.mp4': "));
    // The same facts, line for line (the lines end in CR LF there).
    EXPECT_EQ(w.output, l.output);

    // A stream this build has no decoder for is still described: FFV1,
    // which the Windows build leaves out.
    Make("ffv1.mkv", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10:duration=1", "-c:v", "ffv1"});
    ProgramResult ffv1 = Windows({"--probe", "ffv1.mkv"});
    EXPECT_EQ(ffv1.exitCode, 0);
    EXPECT_THAT(ffv1.output, HasSubstr("\"codec\":\"ffv1\",\"width\":160,\"height\":120,"));
    EXPECT_THAT(ffv1.output, HasSubstr("\"decodable\":false}"));
}

TEST_F(ConvhostUnderWine, StillIsTheFrameOfTheAviItWrites) {
    const Input& vob = kInputs[1];  // interlaced, 352x288 fitted into 320x240
    Make(vob.name, vob.ffmpeg);
    const std::vector<std::string> picture{"--fit", "320x240", "--deinterlace", "on"};
    std::vector<std::string> convert{"-q", "-y", vob.name, "still.avi"}, still{"-q", "-y", "--still", "1.4", vob.name,
                                                                                "still.bmp"};
    convert.insert(convert.end(), picture.begin(), picture.end());
    still.insert(still.end(), picture.begin(), picture.end());
    ProgramResult c = Windows(convert);
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    ProgramResult w = Windows(still);
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    // Frame 21 of the AVI's 15 frames a second, as ffmpeg reads both files.
    std::vector<uint8_t> frame = DecodePicture("still.avi", 21, "rgb565le");
    ASSERT_EQ(frame.size(), 320u * 240 * 2);
    EXPECT_TRUE(DecodePicture("still.bmp", 0, "rgb565le") == frame);
    EXPECT_EQ(ReadFileBytes("still.bmp").size(), 66u + 320 * 240 * 2);
    Make("sound-only.wav", {"-f", "lavfi", "-i", kSound, "-c:a", "pcm_s16le"});
    ProgramResult sound = Windows({"--still", "1", "sound-only.wav", "x.bmp"});
    EXPECT_EQ(sound.exitCode, 1);
    EXPECT_THAT(sound.errors, HasSubstr("has no video"));
}

TEST_F(ConvhostUnderWine, CtrlCEndsWithTheShellsCodeAndAReadableAvi) {
    // Long enough that the conversion is still running when Ctrl-C comes:
    // Wine hands a SIGINT to the console's handlers as CTRL_C_EVENT.
    Make("long.avi", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=120", "-f", "lavfi", "-i",
                      "sine=sample_rate=48000:duration=120", "-c:v", "mpeg4", "-q:v", "10", "-c:a", "libmp3lame",
                      "-b:a", "64k"});
    const std::string out = "interrupted.avi";
    fs::remove(out);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "interrupted.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv{"wine", exe_, "-q", "long.avi", out};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "wine", &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    auto written = [&] {
        std::error_code error;
        auto size = fs::file_size(out, error);
        return error ? 0 : size;
    };
    for (int i = 0; i < 400 && written() < (4u << 20); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    kill(pid, SIGINT);
    const std::optional<int> ended = WaitOrKill(pid);
    if (!ended) FAIL() << "Ctrl-C did not end the conversion";
    const int status = *ended;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": "
                                   << ReadFileText("interrupted.txt");
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_THAT(ReadFileText("interrupted.txt"), HasSubstr("interrupted; partial output kept in '" + out + "'"));
    ExpectReadersAccept(out);
    double frames = Number(Probe(out, "v:0"), "nb_frames");
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 120 * 15);
}

// The batch form: inputs named with a blank, an ampersand and CJK, and one
// that is no media at all, found by a Windows pattern that cmd.exe would
// pass on unexpanded.
TEST_F(ConvhostUnderWine, ConvertsAPatternAsABatch) {
    fs::create_directories("batch-in");
    const std::vector<std::string> good{"clip one", "rock & roll", "假期_東京"};
    for (std::size_t i = 0; i < good.size(); ++i)
        Make("batch-in/" + good[i] + ".mkv",
             {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
              "sine=frequency=" + std::to_string(300 + 200 * i) + ":sample_rate=48000:duration=1", "-c:v", "mpeg4"});
    {
        std::ofstream random("batch-in/random.mkv", std::ios::binary);
        std::mt19937 bytes(26);
        for (int i = 0; i < 6000; ++i) random.put(char(bytes()));
    }
    fs::remove_all("batch-out");
    ProgramResult w = Windows({"--to", "avi", "batch-in\\*.mkv", "-o", "batch-out", "-j", "2"});
    EXPECT_EQ(w.exitCode, 1) << w.errors;
    for (const std::string& name : good) {
        SCOPED_TRACE(name);
        ProgramResult single = Windows({"-q", "-y", "batch-in\\" + name + ".mkv", name + "-single.avi"});
        ASSERT_EQ(single.exitCode, 0) << single.errors;
        EXPECT_TRUE(ReadFileBytes("batch-out/" + name + ".avi") == ReadFileBytes(name + "-single.avi"));
        EXPECT_THAT(w.output, ::testing::ContainsRegex("converted +[0-9.]+ [KM]iB +0:[0-9]+  batch-in\\\\" + name));
    }
    EXPECT_FALSE(fs::exists("batch-out/random.avi"));
    EXPECT_THAT(w.errors, HasSubstr("convhost: 'batch-in\\random.mkv': cannot open 'batch-in\\random.mkv'"));
    EXPECT_THAT(w.output, HasSubstr("convhost: 3 converted, 1 failed, 0 skipped"));
    // Sorted by name, whatever order the folder lists them in.
    EXPECT_LT(w.output.find("clip one"), w.output.find("random"));
    EXPECT_LT(w.output.find("random"), w.output.find("假期"));

    // Again, the pattern in other case: the output exists and is skipped.
    ProgramResult again = Windows({"--to", "avi", "batch-in\\CLIP*.MKV", "-o", "batch-out"});
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_THAT(again.errors, HasSubstr("note: skipping 'batch-in\\clip one.mkv': 'batch-out\\clip one.avi' exists"));
}

TEST_F(ConvhostUnderWine, RefusesABatchBeforeAnythingStarts) {
    fs::create_directories("refused-in");
    Make("refused-in/a.wav", {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1"});
    fs::copy_file("refused-in/a.wav", "refused-in/a.mkv", fs::copy_options::overwrite_existing);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--to", "ac3", "refused-in\\a.*", "-o", "refused-out"},
         "'refused-in\\a.mkv' and 'refused-in\\a.wav' would both be written to 'refused-out\\a.ac3'"},
        {{"--to", "xyz", "refused-in\\a.wav", "-o", "refused-out"}, "'.xyz'"},
        {{"--to", "ac3", "refused-in\\*.mp4", "refused-in\\a.wav", "-o", "refused-out"},
         "'refused-in\\*.mp4' matches no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProgramResult w = Windows(c.args);
        EXPECT_EQ(w.exitCode, 2) << w.errors;
        EXPECT_THAT(w.errors, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists("refused-out"));
    }
}

// Each job is a process of its own, with its own AC-3 encoder: four at once
// give the bytes each gives alone.
TEST_F(ConvhostUnderWine, ParallelAc3JobsGiveTheBytesOfSingleConversions) {
    fs::create_directories("ac3-in");
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back("tone " + std::to_string(i));
        Make("ac3-in/" + names.back() + ".wav",
             {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(220 * (i + 1)) + ":sample_rate=48000:duration=3",
              "-ac", "2"});
    }
    fs::remove_all("ac3-out");
    ProgramResult w = Windows({"-q", "--to", "ac3", "ac3-in\\*.wav", "-o", "ac3-out", "-j", "4"});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    EXPECT_EQ(w.output + w.errors, "");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Windows({"-q", "-y", "ac3-in\\" + name + ".wav", name + "-alone.ac3"}).exitCode, 0);
        EXPECT_TRUE(ReadFileBytes("ac3-out/" + name + ".ac3") == ReadFileBytes(name + "-alone.ac3"));
        ExpectReadersAccept("ac3-out/" + name + ".ac3");
    }
}

// Whether `script` can give a program a pseudo-terminal here (a machine
// without /dev/ptmx cannot).
bool HavePseudoTerminals() { return RunProgram({"script", "-qec", "true", "/dev/null"}).exitCode == 0; }

// Quoted for sh -c.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `argv` as a command for sh -c, each argument quoted.
std::string ShellCommand(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& arg : argv) command += ShellQuoted(arg) + " ";
    return command;
}

// Ctrl-C mid-way, in both ways it comes. Typed at a console (here a
// pseudo-terminal that `script` gives Wine's console), it reaches every
// process on it, the jobs too, and the batch passes nothing on. With no
// console to share, only the batch gets it (a SIGINT to the Wine process
// arrives as CTRL_C_EVENT), and it interrupts its jobs itself.
TEST_F(ConvhostUnderWine, CtrlCStopsEveryJobOfABatchAndStartsNoMore) {
    Make("long.avi", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=120", "-f", "lavfi", "-i",
                      "sine=sample_rate=48000:duration=120", "-c:v", "mpeg4", "-q:v", "10", "-c:a", "libmp3lame",
                      "-b:a", "64k"});
    fs::create_directories("stop-in");
    for (const char* name : {"first.avi", "second.avi", "third.avi"})
        fs::copy_file("long.avi", fs::path("stop-in") / name, fs::copy_options::overwrite_existing);
    for (bool console : {true, false}) {
        SCOPED_TRACE(console ? "typed at the console" : "sent to the batch alone");
        if (console && !HavePseudoTerminals()) {
            std::cout << "no pseudo-terminal: Ctrl-C typed at a console is not tried\n";
            continue;
        }
        fs::remove_all("stop-out");
        const std::vector<std::string> batch{"wine", exe_, "--to", "avi", "stop-in\\*.avi", "-o", "stop-out", "-j", "2"};
        std::vector<std::string> argv = batch;
        if (console) argv = {"script", "-qec", ShellCommand(batch) + "2>stopped-err.txt", "/dev/null"};
        int keys[2];
        ASSERT_EQ(pipe(keys), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, keys[0], 0);
        posix_spawn_file_actions_addclose(&actions, keys[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "stopped-out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!console)
            posix_spawn_file_actions_addopen(&actions, 2, "stopped-err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(keys[0]);
        auto written = [](const char* name) {
            std::error_code error;
            auto size = fs::file_size(fs::path("stop-out") / name, error);
            return error ? 0 : size;
        };
        for (int i = 0; i < 800 && (written("first.avi") < (4u << 20) || written("second.avi") < (4u << 20)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (console)
            ASSERT_EQ(write(keys[1], "\x03", 1), 1);
        else
            kill(pid, SIGINT);
        const std::optional<int> ended = WaitOrKill(pid);
        close(keys[1]);
        if (!ended) FAIL() << "Ctrl-C did not end the batch";
        const std::string errors = WithoutCarriageReturns(ReadFileText("stopped-err.txt"));
        const std::string output = WithoutCarriageReturns(ReadFileText("stopped-out.txt"));
        ASSERT_TRUE(WIFEXITED(*ended)) << errors;
        EXPECT_EQ(WEXITSTATUS(*ended), 130) << errors;
        for (const char* name : {"first.avi", "second.avi"}) {
            SCOPED_TRACE(name);
            const std::string out = std::string("stop-out/") + name;
            EXPECT_THAT(errors, HasSubstr("interrupted; partial output kept in 'stop-out\\" + std::string(name) + "'"));
            ExpectReadersAccept(out);
            double frames = Number(Probe(out, "v:0"), "nb_frames");
            EXPECT_GT(frames, 0);
            EXPECT_LT(frames, 120 * 25);
        }
        EXPECT_FALSE(fs::exists("stop-out/third.avi"));
        EXPECT_THAT(output, ::testing::ContainsRegex("stopped +[0-9.]+ MiB +0:[0-9]+  stop-in\\\\first.avi"));
        EXPECT_THAT(output, ::testing::ContainsRegex("not started +- +-  stop-in\\\\third.avi"));
    }
}

// On a console (Wine's, on a pseudo-terminal) the batch redraws its running
// jobs and total in place through the console's own calls: no line per
// file started, and none of a Linux terminal's escape sequences.
TEST_F(ConvhostUnderWine, RedrawsABatchInPlaceOnAConsole) {
    if (!HavePseudoTerminals()) GTEST_SKIP() << "script cannot make a pseudo-terminal here";
    fs::create_directories("console-in");
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        Make(std::string("console-in/") + name, {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2"});
    fs::remove_all("console-out");
    const std::string command = ShellCommand({"wine", exe_, "--to", "ac3", "console-in\\*.wav", "-o", "console-out"});
    ProgramResult r = RunProgram({"script", "-qec", command, "/dev/null"});
    const std::string screen = WithoutCarriageReturns(r.output);
    EXPECT_EQ(r.exitCode, 0) << screen;
    EXPECT_THAT(screen, HasSubstr("of 3 files done"));
    EXPECT_THAT(screen, HasSubstr("convhost: converted 'console-in\\b.wav' to 'console-out\\b.ac3'"));
    EXPECT_THAT(screen, Not(HasSubstr("converting '")));
    EXPECT_THAT(screen, Not(HasSubstr("[J")));
    EXPECT_THAT(screen, HasSubstr("convhost: 3 converted, 0 failed, 0 skipped"));
}

// Sets an environment variable for the programs started in one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A Unix path as the Windows program sees it (Wine's drive Z: is "/").
std::string WindowsPath(const fs::path& path) {
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

TEST_F(ConvhostUnderWine, LooksForPluginsInTheGivenFolderThePathVariableThenBesideItself) {
    ScopedVariable path("QUELLORY_PLUGIN_PATH", "C:\\no-plugins-here;D:\\nor-here");
    ProgramResult w = Windows({"--list", "--plugins", "."});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    const std::string beside = WindowsPath(fs::path(exe_).parent_path() / "plugins");
    EXPECT_THAT(w.output, ::testing::StartsWith("Plugins in '.', 'C:\\no-plugins-here', 'D:\\nor-here', '" + beside +
                                                "':\n"));
    for (const char* plugin : {"passthru  (passthru.dll)", "a52enc  (a52enc.dll)", "rgbmovie  (rgbmovie.dll)"})
        EXPECT_THAT(w.output, HasSubstr(plugin));
    EXPECT_THAT(w.output, ::testing::Not(HasSubstr("not loaded")));
}

TEST_F(ConvhostUnderWine, LogsIntoLocalAppDataUnlessTracekitLogIsSet) {
    const Input& mp4 = kInputs[0];
    Make(mp4.name, mp4.ffmpeg);
    ProgramResult folder = RunProgram({"wine", "cmd", "/c", "echo", "%LOCALAPPDATA%"});
    std::string appData = WithoutCarriageReturns(folder.output);
    while (!appData.empty() && appData.back() == '\n') appData.pop_back();
    ASSERT_EQ(appData.rfind("C:\\", 0), 0u) << appData;
    std::replace(appData.begin(), appData.end(), '\\', '/');
    const fs::path log = fs::path(Required("QUELLORY_WINEPREFIX")) / "drive_c" / appData.substr(3) / "Quellory" /
                         "tracekit.log";
    const auto before = fs::exists(log) ? fs::file_size(log) : 0;

    ScopedVariable unset("TRACEKIT_LOG", nullptr);
    ProgramResult w = Windows({"--verbose", "-y", mp4.name, "logged.ac3"});
    ASSERT_EQ(w.exitCode, 0) << w.errors;
    // --verbose repeats this run's lines, which the file now ends with.
    EXPECT_THAT(w.errors, HasSubstr("a52enc.dll: "));
    std::string text = ReadFileText(log);
    ASSERT_GT(text.size(), before) << log;
    EXPECT_THAT(text.substr(before), HasSubstr("a52enc.dll: "));
}

}  // namespace
