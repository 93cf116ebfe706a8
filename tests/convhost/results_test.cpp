// What convhost reports when things go wrong: an output that got nothing of
// a stream is a failure and leaves no empty file, a refused output names the
// system's reason, and standard error holds only the host's own lines.
// Inputs are made by ffmpeg and damaged here byte by byte.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "built_plugins.h"
#include "damaged_media.h"
#include "media_check.h"
#include "shared_test_support.h"

namespace fs = std::filesystem;
using namespace quellory::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ConvhostResults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveFfmpeg()) return;
        folder_ = std::make_unique<ScratchFolder>("convhost-results");
        // Readable to the unprivileged user the refusal test runs as.
        fs::permissions(folder_->path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        const std::string sound = "sine=frequency=1000:sample_rate=48000:duration=2";
        const std::string picture = "testsrc2=size=160x120:rate=25:duration=2";
        made_ = Ffmpeg({"-f", "lavfi", "-i", sound, "-c:a", "flac", Path("good.flac")}) &&
                Ffmpeg({"-f", "lavfi", "-i", picture, "-c:v", "mjpeg", Path("pictures.avi")}) &&
                Ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-c:v", "mjpeg", "-c:a",
                        "pcm_s16le", Path("both.avi")}) &&
                Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                        sound, "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", Path("h264.mp4")}) &&
                Ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound, "-c:v", "mpeg2video", "-c:a",
                        "mp2", "-f", "mpegts", Path("mpeg2.ts")});
        if (!made_) return;
        WriteFileBytes(Path("damaged.flac"), DamageEveryFlacFrame(ReadFileText(Path("good.flac"))));
        WriteFileBytes(Path("no-pictures.avi"), BlankAviVideo(ReadFileText(Path("pictures.avi"))));
        WriteFileBytes(Path("sound-only-decodes.avi"), BlankAviVideo(ReadFileText(Path("both.avi"))));
    }
    static void TearDownTestSuite() { folder_.reset(); }
    void SetUp() override {
        if (!made_) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
        for (const char* plugin : {"rgbmovie", "a52enc"}) REQUIRE_PLUGIN(plugin);
    }

    static std::string Path(const std::string& name) { return (folder_->path() / name).string(); }
    static ProgramResult Convert(std::vector<std::string> args) {
        args.insert(args.begin(), {CONVHOST_PATH, "--plugins", PLUGIN_DIR});
        return RunProgram(args);
    }

    static inline std::unique_ptr<ScratchFolder> folder_;
    static inline bool made_ = false;
};

TEST_F(ConvhostResults, AnOutputThatGotNothingOfAStreamIsAFailure) {
    struct Case {
        const char* input;
        const char* output;
        std::string reason;
        bool kept;  // the output holds the other stream
    };
    const Case cases[] = {
        {"damaged.flac", "damaged.ac3", "no sound of '" + Path("damaged.flac") + "' could be decoded (its audio stream, flac)", false},
        {"damaged.flac", "damaged.avi", "no sound of '" + Path("damaged.flac") + "' could be decoded", false},
        {"no-pictures.avi", "no-pictures-out.avi",
         "no picture of '" + Path("no-pictures.avi") + "' could be decoded (its video stream, mjpeg)", false},
        {"sound-only-decodes.avi", "sound-only.avi",
         "no picture of '" + Path("sound-only-decodes.avi") +
             "' could be decoded (its video stream, mjpeg); --no-video converts the sound alone",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ProgramResult r = Convert({"-q", "-y", Path(c.input), Path(c.output)});
        EXPECT_EQ(r.exitCode, 1) << r.errors;
        EXPECT_THAT(r.errors, HasSubstr("convhost: " + c.reason));
        EXPECT_THAT(r.errors, Not(HasSubstr("wrote")));
        if (c.kept) {
            EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + Path(c.output) + "'"));
            EXPECT_NEAR(DecodedAudioSeconds(Path(c.output)), 2, 0.1);
        } else {
            EXPECT_THAT(r.errors, HasSubstr("'" + Path(c.output) + "' would hold nothing and was removed"));
            EXPECT_FALSE(fs::exists(Path(c.output)));
        }
    }
    // In a batch such a file is a failed row beside the good one.
    const std::string out = Path("batch");
    ProgramResult r = Convert({"--to", "ac3", Path("damaged.flac"), Path("good.flac"), "-o", out});
    EXPECT_EQ(r.exitCode, 1) << r.errors;
    EXPECT_THAT(r.output, ::testing::ContainsRegex("failed +- +[0-9:]+  " + Path("damaged.flac")));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("converted +[0-9.]+ MiB +[0-9:]+  " + Path("good.flac")));
    EXPECT_THAT(r.output, HasSubstr("convhost: 1 converted, 1 failed, 0 skipped"));
    EXPECT_FALSE(fs::exists(out + "/damaged.ac3"));
}

TEST_F(ConvhostResults, ARefusalNamesTheSystemsReason) {
    // An output its user may not write: as root, whom file modes do not
    // bind, the conversion runs as "nobody" on a file and folder of root's;
    // otherwise the file and its folder are made read-only.
    const fs::path locked = folder_->path() / "locked";
    fs::create_directories(locked);
    for (const char* name : {"old.ac3", "old.avi"}) std::ofstream(locked / name) << "keep me";
    std::vector<std::string> asUser;
    if (geteuid() == 0) {
        asUser = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "env", "TRACEKIT_LOG=/dev/null"};
    } else {
        for (const char* name : {"old.ac3", "old.avi"}) fs::permissions(locked / name, fs::perms::owner_read);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string longName = Path(std::string(300, 'n') + ".ac3");
    const Case cases[] = {
        {{"-y", Path("good.flac"), (locked / "old.ac3").string()},
         "convhost: cannot write '" + (locked / "old.ac3").string() + "': Permission denied\n"},
        {{"-y", Path("good.flac"), (locked / "old.avi").string()},
         "convhost: cannot write '" + (locked / "old.avi").string() + "': Permission denied\n"},
        {{"-y", Path("good.flac"), longName}, "convhost: cannot write '" + longName + "': File name too long\n"},
        {{Path("locked"), Path("from-a-folder.avi")},
         "convhost: the input '" + Path("locked") + "' is a folder, not a media file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> argv = asUser;
        argv.insert(argv.end(), {CONVHOST_PATH, "--plugins", PLUGIN_DIR, "-q"});
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProgramResult r = RunProgram(argv);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errors, c.message);
    }
    for (const char* name : {"old.ac3", "old.avi"}) EXPECT_EQ(ReadFileText(locked / name), "keep me") << name;
    EXPECT_FALSE(fs::exists(Path("from-a-folder.avi")));
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(ConvhostResults, StandardErrorHoldsOnlyTheHostsLinesUnlessVerbose) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {{"h264.mp4", "mutated-h264.avi"}, {"mpeg2.ts", "mutated-mpeg2.avi"}, {"h264.mp4", "mutated.ac3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string mutated = Path(std::string("mutated-") + c.input);
        WriteFileBytes(mutated, Mutate(ReadFileText(Path(c.input)), 0.2, 0.8, 997));
        ProgramResult r = Convert({"-q", "-y", mutated, Path(c.output)});
        EXPECT_THAT(r.exitCode, ::testing::AnyOf(0, 1));
        EXPECT_THAT(ForeignLines(r.errors), ::testing::IsEmpty()) << r.errors;
        EXPECT_THAT(r.errors, HasSubstr("convhost: warning: "));
    }
    // FFmpeg's messages are in the log, with their context; --verbose shows them.
    std::vector<std::string> logged = folder_->LogTexts();
    EXPECT_THAT(logged, ::testing::Contains(::testing::MatchesRegex("libav: \\[h264 @ 0x[0-9a-f]+\\] .*")));
    ProgramResult r = Convert({"--verbose", "-y", Path("mutated-h264.mp4"), Path("verbose.avi")});
    EXPECT_THAT(r.errors, ::testing::ContainsRegex("\\] libav: \\[h264 @ 0x[0-9a-f]+\\] "));
}

}  // namespace
