// The program as a user runs it, over a plugin that fails on request.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "shared_test_support.h"

namespace fs = std::filesystem;
using quellory::testing::ProgramResult;
using quellory::testing::ReadFileText;
using quellory::testing::RunProgram;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A mono 16-bit WAV file of the given length, written by hand.
void WriteWav(const fs::path& path, int samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + 2 * samples);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(48000), u32(96000), u16(2), u16(16);
    out.write("data", 4);
    u32(2 * samples);
    for (int i = 0; i < samples; ++i) u16(uint16_t(i * 37));
}

class ConvhostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("convhost-program-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        input_ = dir_ / "in.wav";
        WriteWav(input_, 1 << 20);  // 2 MiB: more than one copy block
    }
    void TearDown() override { fs::remove_all(dir_); }

    ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--plugins", FAKE_PLUGIN_DIR, "-q"});
        return RunProgram(CONVHOST_PATH, args);
    }
    std::string Out(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_, input_;
};

TEST_F(ConvhostProgram, ListsPluginsAndNamesTheOneThatDidNotLoad) {
    ProgramResult r = Run({"--list"});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_THAT(r.output, HasSubstr("FAKE  .fake  Fake - Fails on request"));
    EXPECT_THAT(r.output, HasSubstr("video encoders: 'SCPY' (direct)"));
    EXPECT_THAT(r.output, HasSubstr("SCPY  video  direct 1  Copy - Copy"));
    EXPECT_THAT(r.output, HasSubstr("not loaded: broken.so: "));
}

TEST_F(ConvhostProgram, CopiesBytesUnchangedAndSkipsABrokenLibrary) {
    ProgramResult r = Run({input_.string(), Out("copy.fake")});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_THAT(r.errors, HasSubstr("skipping plugin 'broken.so'"));
    EXPECT_EQ(ReadFileText(Out("copy.fake")), ReadFileText(input_.string()));
}

TEST_F(ConvhostProgram, CopiesNoPipe) {
    // Reading the input's streams drains a pipe, so a copy of it would be empty.
    ProgramResult r = RunProgram({CONVHOST_PATH, "--plugins", FAKE_PLUGIN_DIR, "-q", "/dev/stdin", Out("pipe.fake")},
                                 {.stdinPath = input_.string(), .stdoutPath = ""});
    EXPECT_EQ(r.exitCode, 0) << "a redirected regular file is a file: " << r.errors;
    EXPECT_EQ(ReadFileText(Out("pipe.fake")), ReadFileText(input_.string()));
    r = RunProgram("/bin/sh", {"-c", "cat \"$4\" | \"$0\" --plugins \"$1\" -q -y \"$2\" \"$3\"", CONVHOST_PATH,
                               FAKE_PLUGIN_DIR, "/dev/stdin", Out("pipe.fake"), input_.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("the input '/dev/stdin' is not a regular file"));
}

TEST_F(ConvhostProgram, ReadsALocalFileWhoseNameLooksLikeAProtocol) {
    // FFmpeg would take "pipe:0.wav" for standard input, "take:2.wav" for an unknown protocol.
    fs::path before = fs::current_path();
    fs::current_path(dir_);
    for (const char* name : {"pipe:0.wav", "take:2.wav"}) {
        fs::copy_file(input_, name);
        ProgramResult r = Run({name, "out.fake"});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.errors;
        EXPECT_TRUE(ReadFileText("out.fake") == ReadFileText(input_)) << name << ": the copy differs";
        fs::remove("out.fake");
    }
    fs::current_path(before);
}

TEST_F(ConvhostProgram, SlotFailuresNameThePluginTheSlotAndThePartialFile) {
    ProgramResult r = Run({input_.string(), Out("create-fails.fake")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("plugin fake_plugin: Create of 'FAKE' returned no handle for '" +
                                 Out("create-fails.fake") + "'; partial output kept in '" +
                                 Out("create-fails.fake") + "'"));

    r = Run({input_.string(), Out("short-write.fake")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("plugin fake_plugin: WriteVideo stored 1048575 of 1048576 bytes in '" +
                                 Out("short-write.fake") + "'; partial output kept in '" +
                                 Out("short-write.fake") + "'"));
    EXPECT_EQ(fs::file_size(Out("short-write.fake")), 2u * 1048576 - 1);
}

TEST_F(ConvhostProgram, AnEncoderThatYieldsNothingIsAFailure) {
    ProgramResult r = Run({input_.string(), Out("silent.mute")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("plugin fake_plugin: Encode of 'SLNT' turned 98304 bytes of sound into nothing; "
                                 "it may not take 48000 Hz, 1 channel at 192000 bit/s"));
    EXPECT_THAT(r.errors, HasSubstr("partial output kept in '" + Out("silent.mute") + "'"));
}

TEST_F(ConvhostProgram, RefusesToReplaceFilesUnlessTold) {
    std::ofstream(Out("old.fake")) << "keep me";
    ProgramResult r = Run({input_.string(), Out("old.fake")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("the output '" + Out("old.fake") + "' exists; use -y to replace it"));
    EXPECT_EQ(ReadFileText(Out("old.fake")), "keep me");

    r = Run({"-y", input_.string(), Out("old.fake")});
    EXPECT_EQ(r.exitCode, 0) << r.errors;

    // Not even -y lets the output overwrite the input it is reading.
    r = Run({"-y", "-f", "FAKE", input_.string(), input_.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("is the input file itself"));
    EXPECT_EQ(fs::file_size(input_), 44u + 2 * (1 << 20));

    // A device, pipe or socket at the output is never replaced: a plugin may
    // delete what is there, and as root that would remove /dev/null itself.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = Out("socket.fake");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    r = Run({"-y", input_.string(), socketPath});
    ::close(socketFd);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.errors, HasSubstr("the output '" + socketPath + "' is not a regular file"));
    EXPECT_TRUE(fs::is_socket(socketPath));
}

TEST_F(ConvhostProgram, BadInputAndUsageLeaveNoOutput) {
    std::ofstream(Out("junk.wav")) << "this is not media";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{Out("missing.wav"), Out("a.fake")}, 1, "cannot open '" + Out("missing.wav") + "': No such file or directory"},
        {{Out("junk.wav"), Out("a.fake")}, 1, "cannot open '" + Out("junk.wav") + "': Invalid data"},
        {{input_.string(), Out("a.xyz")}, 2, "writes '.xyz' files; name a file format with -f"},
        {{"-f", "NONE", input_.string(), Out("a.fake")}, 2, "offers the file format 'NONE'"},
        {{input_.string()}, 2, "an input and an output file are needed"},
        {{"--size", "320x240", input_.string(), Out("a.fake")}, 2, "--size cannot be used with the file format 'FAKE'"},
        // An option the chosen format would ignore.
        {{"--bitrate", "96000", input_.string(), Out("a.fake")}, 2,
         "--bitrate cannot be used with the file format 'FAKE' (fake_plugin): it stores the input's bytes unchanged"},
        {{"--fit", "320x240", input_.string(), Out("a.mute")}, 2,
         "--fit cannot be used with the file format 'MUTE' (fake_plugin): it takes no video"},
        {{"--deinterlace", "on", input_.string(), Out("a.mute")}, 2, "--deinterlace cannot be used"},
        {{input_.string(), Out("a.fake"), "-ac", "2"}, 2, "--channels cannot be used with the file format 'FAKE'"},
        {{"--audio-track", "2", "-f", "MUTE", input_.string(), Out("a.fake")}, 2,
         "--audio-track 2: the input '" + input_.string() + "' has 1 audio track"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Permissions bind everyone but root.
    if (geteuid() != 0) {
        std::ofstream(Out("locked.wav")) << ReadFileText(input_.string());
        fs::permissions(Out("locked.wav"), fs::perms::none);
        all.push_back({{Out("locked.wav"), Out("a.fake")}, 1, "cannot open '" + Out("locked.wav") + "': Permission denied"});
    }
    for (const Case& c : all) {
        ProgramResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.errors;
        EXPECT_THAT(r.errors, HasSubstr(c.message));
        if (c.exitCode == 2) {
            EXPECT_THAT(r.errors, HasSubstr("Try 'convhost --help'"));
        }
        EXPECT_FALSE(fs::exists(Out("a.fake")));
        EXPECT_FALSE(fs::exists(Out("a.mute")));
        EXPECT_FALSE(fs::exists(Out("a.xyz")));
    }
}

TEST_F(ConvhostProgram, HelpVersionAndSummary) {
    ProgramResult r = RunProgram(CONVHOST_PATH, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.output, HasSubstr("Usage: convhost [options] INPUT OUTPUT"));
    EXPECT_THAT(r.output, HasSubstr("Examples:"));
    EXPECT_EQ(r.errors, "");
    r = RunProgram(CONVHOST_PATH, {"-V"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.output, HasSubstr("convhost (Quellory Suite) "));
    EXPECT_THAT(r.output, HasSubstr("libavfilter"));
    // Without -q a conversion ends with one line that says what was written.
    r = RunProgram(CONVHOST_PATH, {"--plugins", FAKE_PLUGIN_DIR, input_.string(), Out("summary.fake")});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_THAT(r.output, HasSubstr("convhost: wrote '" + Out("summary.fake") + "' (FAKE, fake_plugin): "));
    EXPECT_THAT(r.output, HasSubstr("2.0 MiB"));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(ConvhostProgram, ThePluginsLogIntoTheStateFolderNotOntoTheTerminal) {
    // The plugins of the build tree load too; a52enc logs a line as it loads.
    ScopedEnv log("TRACEKIT_LOG", std::nullopt);
    ScopedEnv state("XDG_STATE_HOME", (dir_ / "state").string());
    fs::path file = dir_ / "state" / "quellory" / "tracekit.log";
    ProgramResult r = Run({"-f", "NONE", input_.string(), Out("a.fake")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.errors, Not(HasSubstr("a52enc")));
    if (!fs::exists(fs::path(CONVHOST_PATH).parent_path() / ".." / "plugins" / "a52enc.so")) return;
    EXPECT_THAT(ReadFileText(file), HasSubstr("a52enc.dll: Return file formats..."));
    r = Run({"--verbose", "--list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.errors, HasSubstr("a52enc.dll: Return file formats..."));
}

TEST_F(ConvhostProgram, FindsPluginsOnItsSearchPathOnly) {
    // Installed: the program in bin/, a stray plugins/ folder beside it that
    // is nobody's, and the real plugin folder.
    fs::path prefix = dir_ / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "plugins");
    fs::copy_file(CONVHOST_PATH, prefix / "bin" / "convhost");
    fs::copy_file(fs::path(FAKE_PLUGIN_DIR) / "fake_plugin.so", prefix / "plugins" / "fake_plugin.so");
    std::string installed = (prefix / "bin" / "convhost").string();
    ScopedEnv path("QUELLORY_PLUGIN_PATH", std::nullopt);
    ProgramResult r = RunProgram(installed, {"--list"});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_THAT(r.output, Not(HasSubstr("FAKE")));

    fs::path plugins = (prefix / "bin" / CONVHOST_RELATIVE_PLUGIN_DIR).lexically_normal();
    fs::create_directories(plugins);
    fs::copy_file(fs::path(FAKE_PLUGIN_DIR) / "fake_plugin.so", plugins / "fake_plugin.so");
    r = RunProgram(installed, {"--list"});
    EXPECT_THAT(r.output, HasSubstr("FAKE  .fake"));
    fs::remove(plugins / "fake_plugin.so");

    // QUELLORY_PLUGIN_PATH comes first, a list separated by ':'.
    ScopedEnv set("QUELLORY_PLUGIN_PATH", std::string("/nonexistent:") + FAKE_PLUGIN_DIR);
    r = RunProgram(installed, {"--list"});
    EXPECT_THAT(r.output, HasSubstr("FAKE  .fake"));
}

}  // namespace
