// The batch form as a user runs it on a folder: real inputs made by
// ffmpeg (one of them no media at all, one with spaces and non-ASCII in its
// name), the real plugins, the outputs read back by ffprobe.
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "media_check.h"
#include "shared_test_support.h"

namespace fs = std::filesystem;
using namespace quellory::testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ConvhostBatch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
        for (const char* plugin : {"rgbmovie", "a52enc"})
            if (!fs::exists(fs::path(PLUGIN_DIR) / (std::string(plugin) + ".so"))) GTEST_SKIP() << plugin << " is not built";
        dir_ = fs::temp_directory_path() / ("convhost-batch-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "in");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string In(const std::string& name) const { return (dir_ / "in" / name).string(); }
    std::string Out(const std::string& name) const { return (dir_ / "out" / name).string(); }
    void Make(const std::string& name, double seconds, bool video) {
        std::string d = std::to_string(seconds);
        std::vector<std::string> args{"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=" + d};
        if (video)
            args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=" + d, "-c:v", "mpeg4"});
        args.push_back(In(name));
        ASSERT_TRUE(Ffmpeg(args)) << "ffmpeg could not make " << name;
    }
    static ProgramResult Batch(std::vector<std::string> args) {
        args.insert(args.begin(), {"--plugins", PLUGIN_DIR});
        return RunProgram(CONVHOST_PATH, args);
    }
    static double Seconds(const std::string& path, const std::string& stream = "a:0") {
        return Number(Probe(path, stream), "duration");
    }

    fs::path dir_;
};

TEST_F(ConvhostBatch, ConvertsAFolderAndReportsTheFileThatFailed) {
    Make("clip ünï 1.mkv", 2, true);
    Make("b.mkv", 3, true);
    Make("talk.wav", 4, false);
    std::ofstream(In("damaged.mp4"), std::ios::binary) << std::string(4000, '\x5a');
    ProgramResult r = Batch({"--to", "avi", "-j", "3", In("clip ünï 1.mkv"), In("b.mkv"), In("damaged.mp4"),
                             In("talk.wav"), "-o", (dir_ / "out").string()});
    EXPECT_EQ(r.exitCode, 1) << r.errors;
    // Every file whole, the damaged one named with its reason.
    EXPECT_NEAR(Seconds(Out("clip ünï 1.avi"), "v:0"), 2, 0.1);
    EXPECT_NEAR(Seconds(Out("b.avi"), "v:0"), 3, 0.1);
    EXPECT_NEAR(DecodedAudioSeconds(Out("talk.avi")), 4, 0.1);
    EXPECT_FALSE(fs::exists(Out("damaged.avi")));
    EXPECT_THAT(r.errors, HasSubstr("convhost: '" + In("damaged.mp4") + "': cannot open '" + In("damaged.mp4") + "'"));
    // Standard error is no terminal: plain lines, the total among them.
    EXPECT_THAT(r.errors, HasSubstr("convhost: converted '" + In("clip ünï 1.mkv") + "' to '" + Out("clip ünï 1.avi") + "'"));
    EXPECT_THAT(r.errors, HasSubstr("4 of 4 files done (1 failed), 0 left"));
    EXPECT_THAT(r.errors, Not(HasSubstr("\x1b[")));
    // The summary: one row per file, in the order given.
    EXPECT_THAT(r.output, HasSubstr("RESULT       SIZE        TIME  FILE\n"));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("converted +[0-9.]+ MiB +0:0[0-9]  " + In("clip ünï 1.mkv")));
    EXPECT_THAT(r.output, ::testing::ContainsRegex("failed +- +0:0[0-9]  " + In("damaged.mp4")));
    EXPECT_THAT(r.output, HasSubstr("convhost: 3 converted, 1 failed, 0 skipped"));
    EXPECT_LT(r.output.find(In("clip ünï 1.mkv")), r.output.find(In("talk.wav")));

    // Again: the outputs are there, so they are skipped; -y replaces them.
    auto before = fs::last_write_time(Out("b.avi"));
    r = Batch({"--to", "avi", In("b.mkv"), "-o", (dir_ / "out").string()});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("note: skipping '" + In("b.mkv") + "': '" + Out("b.avi") + "' exists; use -y"));
    EXPECT_EQ(fs::last_write_time(Out("b.avi")), before);
    r = Batch({"-q", "-y", "--to", "avi", In("b.mkv"), "-o", (dir_ / "out").string()});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.output + r.errors, "") << "-q shows nothing";
    EXPECT_NE(fs::last_write_time(Out("b.avi")), before);
}

TEST_F(ConvhostBatch, RefusesBeforeAnythingStarts) {
    Make("a.wav", 1, false);
    fs::copy_file(In("a.wav"), In("a.mkv"));
    fs::copy_file(In("a.wav"), In("x.ac3"));
    const std::string outDir = (dir_ / "out").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--to", "ac3", In("a.wav"), In("a.mkv"), "-o", outDir},
         "'" + In("a.wav") + "' and '" + In("a.mkv") + "' would both be written to '" + Out("a.ac3") + "'"},
        {{"--to", "ac3", "-y", In("a.wav"), In("x.ac3")}, "would replace the input '" + In("x.ac3") + "'"},
        {{"--to", "avi", "--channels", "6", In("a.wav"), "-o", outDir}, "takes 1 or 2 channels"},
        {{"--to", "ac3", "--size", "320x240", In("a.wav"), "-o", outDir}, "--size cannot be used"},
        {{"--to", "xyz", In("a.wav"), "-o", outDir}, "'.xyz'"},
    };
    for (const Case& c : cases) {
        ProgramResult r = Batch(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.errors;
        EXPECT_THAT(r.errors, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(outDir)) << "the output folder was made";
        EXPECT_FALSE(fs::exists(In("a.ac3")));
        EXPECT_EQ(fs::file_size(In("x.ac3")), fs::file_size(In("a.wav")));
    }
}

// Two inputs are pipes that deliver ten seconds of a long WAV file and then
// stay open: their jobs wait for more until the batch is stopped.
TEST_F(ConvhostBatch, AStoppedBatchStopsEveryJobAndStartsNoMore) {
    Make("short.wav", 1, false);
    Make("long.wav", 60, false);
    Make("later.wav", 1, false);
    const std::string wav = ReadFileText(In("long.wav")).substr(0, 48000 * 2 * 10);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string run = std::to_string(signal);
        const fs::path outDir = dir_ / ("out" + run);
        auto out = [&](const std::string& name) { return (outDir / name).string(); };
        std::atomic<bool> release{false};
        std::atomic<int> opened{0};
        std::vector<std::thread> writers;
        const std::vector<std::string> slow{In("slow1-" + run + ".wav"), In("slow2-" + run + ".wav")};
        for (const std::string& path : slow) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            writers.emplace_back([&, path] {
                int fd = open(path.c_str(), O_WRONLY);
                if (fd < 0) return;
                ++opened;
                for (std::size_t at = 0; at < wav.size();) {
                    ssize_t wrote = write(fd, wav.data() + at, wav.size() - at);
                    if (wrote <= 0) break;
                    at += std::size_t(wrote);
                }
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                close(fd);
            });
        }
        // Two at once: short and slow1, then slow2 once short is done; later
        // waits for a free place that never comes.
        std::vector<std::string> argv{CONVHOST_PATH, "--plugins", PLUGIN_DIR, "--to", "ac3", "-j", "2",
                                      In("short.wav"), slow[0], slow[1], In("later.wav"), "-o", outDir.string()};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const std::string stdoutPath = (dir_ / ("stdout" + run)).string(), stderrPath = (dir_ / ("stderr" + run)).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, CONVHOST_PATH, &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        const std::string slow2Out = out("slow2-" + run + ".ac3");
        for (int i = 0; i < 400 && (opened < 2 || !fs::exists(slow2Out)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, signal);
        const std::optional<int> ended = WaitOrKill(pid);
        // Writers still waiting for a reader are let go.
        release = true;
        for (const std::string& path : slow) close(open(path.c_str(), O_RDONLY | O_NONBLOCK));
        for (auto& writer : writers) writer.join();
        ASSERT_TRUE(ended) << "the batch did not end after the signal";
        const int status = *ended;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << ReadFileText(stderrPath);

        // The finished file whole, the stopped ones readable, the last never begun.
        EXPECT_NEAR(Seconds(out("short.ac3")), 1.0, 0.05);
        for (const std::string& name : {out("slow1-" + run + ".ac3"), slow2Out}) {
            SCOPED_TRACE(name);
            EXPECT_GT(Seconds(name), 0.5) << "ffprobe cannot read the partial file";
        }
        EXPECT_FALSE(fs::exists(out("later.ac3")));
        const std::string errors = ReadFileText(stderrPath), output = ReadFileText(stdoutPath);
        EXPECT_THAT(errors, HasSubstr("partial output kept in '" + out("slow1-" + run + ".ac3") + "'"));
        EXPECT_THAT(output, ::testing::ContainsRegex("stopped +[0-9.]+ MiB +0:[0-9]+  " + slow[1]));
        EXPECT_THAT(output, ::testing::ContainsRegex("not started +- +-  " + In("later.wav")));
    }
}

}  // namespace
