// A write that fails part-way: a child process writes a movie under a file
// size limit. The plugin must not crash, and the file it completes must
// open in ffmpeg with every frame that reached the disk whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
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

// The limit a child process writes under: 0 for none.
bool WriteUnderLimit(Movie& movie, const std::filesystem::path& file, rlim_t limit, uint64_t riffSplit) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (limit > 0) {
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ::_exit(WriteMovie(movie, file, nullptr, riffSplit) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status);
}

uint32_t At32(const std::vector<uint8_t>& bytes, uint64_t offset) { return LoadLe32(&bytes[offset]); }

// Every chunk on disk is in the indexes, and the stream headers count
// exactly what the indexes hold.
void ExpectIndexesHoldEveryChunk(const std::vector<uint8_t>& bytes) {
    AviHeader header;
    ASSERT_NO_THROW(header = ReadAviHeader(bytes));
    ASSERT_EQ(header.lengths.size(), 2u);
    const RiffNode& last = header.parts.back();
    EXPECT_EQ(last.offset + 8 + last.size, bytes.size()) << "bytes behind the last part";
    const auto chunks = ScanMovi(bytes);
    const char* ids[2] = {"00db", "01wb"};
    const uint32_t blockAlign = 1024;
    uint64_t audioBytes = 0;
    for (const auto& chunk : chunks) audioBytes += chunk.id == ids[1] ? chunk.size : 0;
    EXPECT_EQ(header.lengths[0], CountChunks(chunks, ids[0]));
    EXPECT_EQ(header.lengths[1], audioBytes / blockAlign);
    for (std::size_t p = 1; p < header.parts.size(); ++p) {
        const RiffNode* movi = FindChild(header.parts[p], "movi");
        ASSERT_TRUE(movi);
        EXPECT_TRUE(std::any_of(movi->children.begin(), movi->children.end(),
                                [&](const RiffNode& n) { return n.id == ids[0] || n.id == ids[1]; }))
            << "part " << p << " holds no chunk";
    }
    if (header.parts.size() == 1) {
        const RiffNode* idx1 = FindChild(header.parts[0], "idx1");
        ASSERT_TRUE(idx1) << "no idx1";
        EXPECT_EQ(idx1->size / 16, chunks.size());
        EXPECT_EQ(header.dmlhFrames, -1);
        return;
    }
    EXPECT_EQ(header.dmlhFrames, header.lengths[0]);
    for (int s = 0; s < 2; ++s) {
        uint64_t duration = 0, indexed = 0;
        for (const auto& entry : header.superIndex[std::size_t(s)]) {
            duration += entry.duration;
            ASSERT_LE(entry.offset + entry.size, bytes.size());
            const uint64_t at = entry.offset + 8;
            indexed += At32(bytes, at + 4);
        }
        EXPECT_EQ(duration, header.lengths[std::size_t(s)]) << "stream " << s;
        EXPECT_EQ(int64_t(indexed), CountChunks(chunks, ids[s])) << "stream " << s;
    }
}

double MediaInfoNumber(const std::filesystem::path& file, const std::string& inform) {
    return std::atof(RunProgram({"mediainfo", "--Inform=" + inform, file.string()}).output.c_str());
}

// A full disk (here a file size limit) just before, at, inside and just
// after the end of a RIFF part: no part starts after the failure, the
// part that holds the last chunk is indexed, and every reader agrees with
// the stream headers.
TEST(FileSizeLimit, PartBoundaryLeavesTheLastPartIndexed) {
    constexpr uint64_t kSplit = 256 * 1024;
    ScratchFolder dir;
    Movie full;
    full.width = 160;
    full.height = 120;
    full.frames = 40;
    ASSERT_TRUE(WriteUnderLimit(full, dir / "full.avi", 0, kSplit));
    const auto whole = ReadAviHeader(ReadFileBytes(dir / "full.avi"));
    ASSERT_GE(whole.parts.size(), 4u);

    struct Limit {
        std::string name;
        rlim_t bytes;
    };
    std::vector<Limit> limits;
    for (const std::size_t p : {std::size_t(0), std::size_t(2)}) {
        const RiffNode& part = whole.parts[p];
        const RiffNode* movi = FindChild(part, "movi");
        uint64_t lastChunkEnd = 0;
        for (const auto& chunk : movi->children)
            if (chunk.id.compare(0, 2, "ix") != 0) lastChunkEnd = chunk.offset + 8 + chunk.size;
        const uint64_t next = whole.parts[p + 1].offset;
        const std::string at = "part " + std::to_string(p) + ": ";
        limits.push_back({at + "its last chunk cut off", rlim_t(lastChunkEnd - 100)});
        limits.push_back({at + "its last chunk fits, its indexes do not", rlim_t(lastChunkEnd)});
        limits.push_back({at + "inside its indexes", rlim_t(lastChunkEnd + 40)});
        limits.push_back({at + "the next part's head cut off", rlim_t(next + 10)});
        limits.push_back({at + "the next part's first chunk cut off", rlim_t(next + 24 + 100)});
    }
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.name);
        Movie movie;
        movie.width = 160;
        movie.height = 120;
        movie.frames = 40;
        const auto file = dir / "limited.avi";
        ASSERT_TRUE(WriteUnderLimit(movie, file, limit.bytes, kSplit)) << "the writer crashed";
        const auto bytes = ReadFileBytes(file);
        ASSERT_LE(bytes.size(), limit.bytes);
        ExpectIndexesHoldEveryChunk(bytes);
        const AviHeader header = ReadAviHeader(bytes);

        const auto probe = RunProgram({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                                       "-show_entries", "stream=nb_read_packets,nb_frames", "-of", "csv=p=0",
                                       file.string()});
        EXPECT_EQ(probe.errors, "");
        const std::string frames = std::to_string(header.lengths[0]);
        EXPECT_EQ(probe.output, frames + "," + frames + "\n");
        const auto video = dir / "gst-video.raw";
        const auto gst = RunProgram({"gst-launch-1.0", "-q", "filesrc", "location=" + file.string(), "!",
                                     "avidemux", "name=d", "d.video_0", "!", "queue", "!", "filesink",
                                     "location=" + video.string(), "d.audio_0", "!", "queue", "!", "fakesink"});
        EXPECT_EQ(gst.exitCode, 0) << gst.errors;
        EXPECT_EQ(ReadFileBytes(video).size(), std::size_t(header.lengths[0]) * 160 * 120 * 2);
        EXPECT_EQ(MediaInfoNumber(file, "Video;%FrameCount%"), header.lengths[0]);
    }
}

}  // namespace
}  // namespace quellory::rgbmovie
