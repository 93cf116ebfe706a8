// A write that fails part-way: a child process writes a movie under a file
// size limit. The plugin must not crash, and the file it completes must
// open in ffmpeg with every frame that reached the disk whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using namespace testing;

TEST(FileSizeLimit, CompletedFileKeepsEveryWholeFrame) {
    ScratchFolder dir;
    const auto file = dir / "cut.avi";
    constexpr rlim_t kLimit = 1000 * 1000;  // room for about six frames
    const PluginSlots slots = LoadPluginSlots(RGBMOVIE_PLUGIN_PATH);
    ASSERT_TRUE(slots.Create);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes past the limit fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Movie movie;
        movie.frames = 20;
        // The write slots must report the writes that did not reach the disk.
        ::_exit(WriteMovie(movie, file, &slots) ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "every write reported success";

    const auto bytes = ReadFileBytes(file);
    ASSERT_LE(bytes.size(), kLimit);
    const auto top = ParseRiff(bytes);  // sizes describe what is there
    ASSERT_EQ(top.size(), 1u);
    const RiffNode* movi = FindChild(top[0], "movi");
    ASSERT_TRUE(movi);
    int stored = 0;
    for (const auto& chunk : movi->children) stored += chunk.id == "00db";
    ASSERT_GE(stored, 5);
    EXPECT_GT(movi->offset + 8 + movi->size + 8 + 153600, kLimit) << "another frame would have fit";

    const auto streams = ProbeStreams(file);
    ASSERT_EQ(streams.size(), 2u);
    const std::string decoded = DecodeWithFfmpeg(file, "v:0", {"-f", "rawvideo", "-pix_fmt", "rgb565le"});
    ASSERT_EQ(decoded.size(), std::size_t(stored) * 153600);
    for (int i = 0; i < stored; ++i) {
        const auto expected = ExpectedRgb565(TestPicture(320, 240, i), 320, 240);
        EXPECT_EQ(std::memcmp(decoded.data() + std::size_t(i) * 153600, expected.data(), 153600), 0)
            << "frame " << i;
    }
}

}  // namespace
}  // namespace quellory::rgbmovie
