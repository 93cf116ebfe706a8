#include "avi_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "media_formats.h"
#include "test_support.h"

namespace quellory::avi {
namespace {

using rgbmovie::LoadLe32;
using rgbmovie::testing::AviHeader;
using rgbmovie::testing::CountChunks;
using rgbmovie::testing::FindChild;
using rgbmovie::testing::ReadAviHeader;
using rgbmovie::testing::ScanMovi;
using rgbmovie::testing::ParseRiff;
using rgbmovie::testing::ReadFileBytes;
using rgbmovie::testing::RiffNode;
using rgbmovie::testing::ScratchFolder;

StreamInfo VideoInfo() {
    StreamInfo info;
    info.fccType = Fcc("vids");
    info.fccHandler = Fcc("DIB ");
    info.scale = 1;
    info.rate = 15;
    info.frameRight = 4;
    info.frameBottom = 2;
    return info;
}

StreamInfo AudioInfo() {
    StreamInfo info;
    info.fccType = Fcc("auds");
    info.scale = 16;
    info.rate = 1000;
    info.sampleSize = 16;
    info.suggestedBufferSize = 2048;
    return info;
}

const uint8_t kFormat[6] = {1, 2, 3, 4, 5, 6};

uint32_t At32(const std::vector<uint8_t>& file, uint64_t offset) { return LoadLe32(&file[offset]); }

std::vector<const RiffNode*> Chunks(const RiffNode& list, const std::string& id) {
    std::vector<const RiffNode*> out;
    for (const auto& child : list.children)
        if (child.id == id) out.push_back(&child);
    return out;
}

TEST(AviWriter, SingleRiffHasHeadersChunksAndIdx1) {
    ScratchFolder dir;
    File* file = File::Create((dir / "a.avi").string());
    ASSERT_NE(file, nullptr);
    Stream* video = file->CreateStream(VideoInfo());
    Stream* audio = file->CreateStream(AudioInfo());
    ASSERT_TRUE(video && audio);
    ASSERT_TRUE(video->SetFormat(0, kFormat, sizeof kFormat));
    ASSERT_TRUE(audio->SetFormat(0, kFormat, 4));

    std::vector<uint8_t> frame(9, 0xAB);  // odd: padded to even in the file
    int32_t samples = -1, bytes = -1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(video->Write(i, 1, frame.data(), 9, kKeyFrame, &samples, &bytes));
        EXPECT_EQ(samples, 1);
        EXPECT_EQ(bytes, 9);
    }
    std::vector<uint8_t> blocks(48, 0x11);
    ASSERT_TRUE(audio->Write(0, 48, blocks.data(), 48, kKeyFrame, &samples, &bytes));
    EXPECT_EQ(samples, 3);  // blocks of sampleSize bytes
    ASSERT_TRUE(audio->Write(3, 0, blocks.data(), 0, kKeyFrame, &samples, &bytes));
    EXPECT_EQ(samples, 0);  // an empty write adds no chunk
    EXPECT_FALSE(audio->Write(7, 16, blocks.data(), 16, kKeyFrame, &samples, &bytes))
        << "only appending at the stream's end is allowed";
    Release(video);
    Release(audio);
    Release(file);

    const auto bytesOnDisk = ReadFileBytes(dir / "a.avi");
    const auto top = ParseRiff(bytesOnDisk);
    ASSERT_EQ(top.size(), 1u);
    const RiffNode& riff = top[0];
    EXPECT_EQ(riff.type, "AVI ");
    EXPECT_EQ(riff.size + 8, bytesOnDisk.size());
    const RiffNode* hdrl = FindChild(riff, "hdrl");
    const RiffNode* movi = FindChild(riff, "movi");
    const RiffNode* idx1 = FindChild(riff, "idx1");
    ASSERT_TRUE(hdrl && movi && idx1);
    EXPECT_EQ(FindChild(*hdrl, "odml"), nullptr) << "a single RIFF is plain AVI";

    const RiffNode* avih = FindChild(*hdrl, "avih");
    ASSERT_TRUE(avih);
    EXPECT_EQ(At32(bytesOnDisk, avih->offset + 8), 66667u);  // microseconds per frame
    EXPECT_EQ(At32(bytesOnDisk, avih->offset + 8 + 16), 3u);  // total frames
    EXPECT_EQ(At32(bytesOnDisk, avih->offset + 8 + 24), 2u);  // streams
    EXPECT_EQ(At32(bytesOnDisk, avih->offset + 8 + 32), 4u);  // width
    EXPECT_EQ(At32(bytesOnDisk, avih->offset + 8 + 36), 2u);  // height

    const auto strls = Chunks(*hdrl, "LIST");
    ASSERT_EQ(strls.size(), 2u);
    const RiffNode* vstrh = FindChild(*strls[0], "strh");
    const RiffNode* astrh = FindChild(*strls[1], "strh");
    ASSERT_TRUE(vstrh && astrh);
    EXPECT_EQ(At32(bytesOnDisk, vstrh->offset + 8 + 32), 3u);   // dwLength in frames
    EXPECT_EQ(At32(bytesOnDisk, vstrh->offset + 8 + 36), 9u);   // largest chunk
    EXPECT_EQ(At32(bytesOnDisk, astrh->offset + 8 + 32), 3u);   // dwLength in blocks
    EXPECT_EQ(At32(bytesOnDisk, astrh->offset + 8 + 36), 2048u);  // never below the caller's
    const RiffNode* vstrf = FindChild(*strls[0], "strf");
    ASSERT_TRUE(vstrf);
    EXPECT_EQ(vstrf->size, sizeof kFormat);
    EXPECT_EQ(std::memcmp(&bytesOnDisk[vstrf->offset + 8], kFormat, sizeof kFormat), 0);

    ASSERT_EQ(movi->children.size(), 4u);
    EXPECT_EQ(movi->children[0].id, "00db");
    EXPECT_EQ(movi->children[3].id, "01wb");
    EXPECT_EQ(movi->children[1].offset % 2, 0u);

    ASSERT_EQ(idx1->size, 4u * 16u);
    const uint64_t moviFourcc = movi->offset + 8;
    for (int i = 0; i < 4; ++i) {
        const uint64_t entry = idx1->offset + 8 + 16 * uint64_t(i);
        EXPECT_EQ(At32(bytesOnDisk, entry + 4), kKeyFrame);
        EXPECT_EQ(moviFourcc + At32(bytesOnDisk, entry + 8), movi->children[i].offset);
        EXPECT_EQ(At32(bytesOnDisk, entry + 12), movi->children[i].size);
    }
    EXPECT_EQ(At32(bytesOnDisk, idx1->offset + 8 + 8), 4u) << "the first chunk sits at 4";
}

TEST(AviWriter, FormatsAndStreamsFollowTheRules) {
    ScratchFolder dir;
    File* file = File::Create((dir / "b.avi").string());
    ASSERT_NE(file, nullptr);
    Stream* video = file->CreateStream(VideoInfo());
    ASSERT_TRUE(video->SetFormat(0, kFormat, sizeof kFormat));
    ASSERT_TRUE(video->SetFormat(0, kFormat, sizeof kFormat)) << "repeating a format is harmless";
    ASSERT_TRUE(video->Write(0, 1, kFormat, 2, kKeyFrame, nullptr, nullptr));
    EXPECT_TRUE(video->SetFormat(1, kFormat, sizeof kFormat));
    EXPECT_FALSE(video->SetFormat(1, kFormat, 4)) << "no format change after the first chunk";
    EXPECT_EQ(file->CreateStream(AudioInfo()), nullptr) << "the header layout is fixed by now";
    // The file stays open until its last reference goes.
    Release(file);
    EXPECT_TRUE(video->Write(1, 1, kFormat, 2, kKeyFrame, nullptr, nullptr));
    Release(video);  // the last reference: the file completes
    const auto top = ParseRiff(ReadFileBytes(dir / "b.avi"));
    EXPECT_EQ(FindChild(top[0], "movi")->children.size(), 2u);
}

TEST(AviWriter, FileWithoutStreamsIsStillValid) {
    ScratchFolder dir;
    Release(File::Create((dir / "c.avi").string()));
    const auto top = ParseRiff(ReadFileBytes(dir / "c.avi"));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(FindChild(top[0], "movi"));
    EXPECT_TRUE(FindChild(top[0], "idx1"));
}

TEST(AviWriter, CreateFailsInAMissingFolder) {
    ScratchFolder dir;
    EXPECT_EQ(File::Create((dir / "missing" / "d.avi").string()), nullptr);
}

// With a small split size the file continues in AVIX parts, each with a
// standard index per stream, and the headers carry the OpenDML indexes.
TEST(AviWriter, OpenDmlPartsCarryStandardAndSuperIndexes) {
    ScratchFolder dir;
    constexpr uint64_t kSplit = 16384;  // the first RIFF's header takes ~10 KiB
    File* file = File::Create((dir / "e.avi").string(), FileOptions{kSplit});
    Stream* video = file->CreateStream(VideoInfo());
    Stream* audio = file->CreateStream(AudioInfo());
    video->SetFormat(0, kFormat, sizeof kFormat);
    audio->SetFormat(0, kFormat, 4);
    std::vector<uint8_t> frame(2000, 0x5A), block(160, 0x22);
    constexpr int kFrames = 30;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(video->Write(i, 1, frame.data(), 2000, kKeyFrame, nullptr, nullptr));
        ASSERT_TRUE(audio->Write(i * 10, 160, block.data(), 160, kKeyFrame, nullptr, nullptr));
    }
    Release(video);
    Release(audio);
    const std::size_t riffs = file->riffCount();
    Release(file);
    ASSERT_GT(riffs, 3u);

    const auto bytes = ReadFileBytes(dir / "e.avi");
    const auto top = ParseRiff(bytes);
    ASSERT_EQ(top.size(), riffs);
    EXPECT_EQ(top[0].type, "AVI ");
    int framesSeen = 0, framesInFirst = 0;
    for (std::size_t r = 0; r < top.size(); ++r) {
        if (r > 0) {
            EXPECT_EQ(top[r].type, "AVIX");
        }
        EXPECT_EQ(FindChild(top[r], "idx1") != nullptr, r == 0) << "idx1 only in the first RIFF";
        const RiffNode* movi = FindChild(top[r], "movi");
        ASSERT_TRUE(movi);
        const auto frames = Chunks(*movi, "00db");
        framesSeen += int(frames.size());
        if (r == 0) framesInFirst = int(frames.size());
        const auto ix = Chunks(*movi, "ix00");
        ASSERT_EQ(ix.size(), 1u);
        const uint64_t p = ix[0]->offset + 8;
        EXPECT_EQ(bytes[p + 3], 1) << "an index of chunks";
        ASSERT_EQ(At32(bytes, p + 4), frames.size());
        const uint64_t base = uint64_t(At32(bytes, p + 12)) | uint64_t(At32(bytes, p + 16)) << 32;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(base + At32(bytes, p + 24 + 8 * k), frames[k]->offset + 8);
            EXPECT_EQ(At32(bytes, p + 28 + 8 * k), 2000u) << "key frames have bit 31 clear";
        }
        EXPECT_EQ(Chunks(*movi, "ix01").size(), 1u);
    }
    EXPECT_EQ(framesSeen, kFrames);

    const RiffNode* hdrl = FindChild(top[0], "hdrl");
    const RiffNode* avih = FindChild(*hdrl, "avih");
    EXPECT_EQ(At32(bytes, avih->offset + 8 + 16), uint32_t(framesInFirst));
    const RiffNode* odml = FindChild(*hdrl, "odml");
    ASSERT_TRUE(odml);
    EXPECT_EQ(At32(bytes, FindChild(*odml, "dmlh")->offset + 8), uint32_t(kFrames));
    const auto strls = Chunks(*hdrl, "LIST");
    const RiffNode* vstrh = FindChild(*strls[0], "strh");
    EXPECT_EQ(At32(bytes, vstrh->offset + 8 + 32), uint32_t(kFrames)) << "dwLength counts all parts";
    for (int s = 0; s < 2; ++s) {
        const RiffNode* indx = FindChild(*strls[s], "indx");
        ASSERT_TRUE(indx);
        const uint64_t p = indx->offset + 8;
        ASSERT_EQ(At32(bytes, p + 4), riffs);
        uint32_t duration = 0;
        for (std::size_t r = 0; r < riffs; ++r) {
            const uint64_t e = p + 24 + 16 * r;
            const uint64_t at = uint64_t(At32(bytes, e)) | uint64_t(At32(bytes, e + 4)) << 32;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at]), 4), s ? "ix01" : "ix00");
            EXPECT_EQ(At32(bytes, e + 8), At32(bytes, at + 4) + 8);
            duration += At32(bytes, e + 12);
        }
        EXPECT_EQ(duration, s ? uint32_t(kFrames * 10) : uint32_t(kFrames));
    }
}

// What a process killed at that moment leaves: the file after each write
// that reached the disk.
struct Snapshots {
    std::filesystem::path path;
    std::vector<std::pair<DiskWrite, std::vector<uint8_t>>> files;
    static void Take(void* context, DiskWrite what) {
        auto* self = static_cast<Snapshots*>(context);
        self->files.emplace_back(what, ReadFileBytes(self->path));
    }
};

// The header never counts a chunk the disk does not hold whole, its
// sizes describe bytes that are there, every super index entry leads to a
// standard index of chunks that are there, and it falls behind the chunks
// on disk by less than two seconds of stream time.
void ExpectConsistentAfterKill(const std::vector<uint8_t>& bytes, const std::string& when) {
    SCOPED_TRACE(when);
    AviHeader header;
    ASSERT_NO_THROW(header = ReadAviHeader(bytes));
    const auto chunks = ScanMovi(bytes);
    ASSERT_EQ(header.lengths.size(), 2u);
    const int64_t frames = CountChunks(chunks, "00db");
    EXPECT_LE(header.lengths[0], frames);
    EXPECT_LE(header.lengths[1], CountChunks(chunks, "01wb") * 10);  // ten blocks per chunk
    EXPECT_GE(header.lengths[0] + 2 * 15, frames) << "the header falls behind";
    EXPECT_LE(header.totalFrames, header.lengths[0]);
    EXPECT_LE(header.dmlhFrames, frames);
    for (std::size_t s = 0; s < header.superIndex.size(); ++s)
        for (const auto& entry : header.superIndex[s]) {
            ASSERT_LE(entry.offset + entry.size, bytes.size());
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[entry.offset]), 4), s ? "ix01" : "ix00");
            const uint64_t p = entry.offset + 8;
            const uint64_t base = uint64_t(At32(bytes, p + 12)) | uint64_t(At32(bytes, p + 16)) << 32;
            for (uint32_t k = 0; k < At32(bytes, p + 4); ++k)
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[base + At32(bytes, p + 24 + 8 * k) - 8]), 4),
                          s ? "01wb" : "00db");
        }
}

// A video stream at 15 frames per second and an audio stream of ten
// blocks per chunk in step with it, small parts: every kill point of a
// file that switches parts many times. Once with sound all along, once
// with sound that stops after a second.
TEST(AviWriter, EveryKillPointLeavesAFileReadersOpen) {
    constexpr int kFrames = 90;  // six seconds
    for (const int soundFrames : {kFrames, 15}) {
        SCOPED_TRACE("sound for " + std::to_string(soundFrames) + " frames");
        ScratchFolder dir;
        Snapshots snapshots{dir / "k.avi", {}};
        FileOptions options;
        options.riffSplit = 32768;
        options.afterWrite = Snapshots::Take;
        options.afterWriteContext = &snapshots;
        File* file = File::Create(snapshots.path.string(), options);
        Stream* video = file->CreateStream(VideoInfo());
        StreamInfo audioInfo = AudioInfo();
        audioInfo.rate = 2400;  // 150 blocks of 16 bytes a second: ten per frame
        Stream* audio = file->CreateStream(audioInfo);
        video->SetFormat(0, kFormat, sizeof kFormat);
        audio->SetFormat(0, kFormat, 4);
        std::vector<uint8_t> frame(3000, 0x5A), blocks(160, 0x22);
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(video->Write(i, 1, frame.data(), 3000, kKeyFrame, nullptr, nullptr));
            if (i >= soundFrames) continue;
            ASSERT_TRUE(audio->Write(i * 10, 160, blocks.data(), 160, kKeyFrame, nullptr, nullptr));
        }
        Release(video);
        Release(audio);
        Release(file);
        ASSERT_GT(ReadAviHeader(ReadFileBytes(snapshots.path)).parts.size(), 5u);

        std::size_t checked = 0, partSwitches = 0;
        bool headerOnDisk = false;
        for (std::size_t i = 0; i < snapshots.files.size(); ++i) {
            const auto& [what, bytes] = snapshots.files[i];
            headerOnDisk = headerOnDisk || what == DiskWrite::kChunk;
            if (!headerOnDisk) continue;  // the header goes out before the first chunk
            ExpectConsistentAfterKill(bytes, "after write " + std::to_string(i));
            partSwitches += what == DiskWrite::kIndexes;
            ++checked;
        }
        EXPECT_GT(checked, std::size_t(kFrames + soundFrames));
        EXPECT_GT(partSwitches, 5u);

        // Complete, the header counts every chunk and the indexes hold them all.
        const auto bytes = ReadFileBytes(snapshots.path);
        const AviHeader header = ReadAviHeader(bytes);
        EXPECT_EQ(header.lengths[0], uint32_t(kFrames));
        EXPECT_EQ(header.lengths[1], uint32_t(soundFrames * 10));
        EXPECT_EQ(header.parts.back().offset + 8 + header.parts.back().size, bytes.size());
        for (std::size_t s = 0; s < 2; ++s) {
            uint32_t duration = 0;
            for (const auto& entry : header.superIndex[s]) duration += entry.duration;
            EXPECT_EQ(duration, header.lengths[s]);
        }
    }
}

// With no second of stream time passing, the header still catches up
// every 16 MiB.
TEST(AviWriter, CheckpointsEverySixteenMebibytes) {
    ScratchFolder dir;
    struct Lag {
        std::filesystem::path path;
        int written = 0;
        int largest = 0;
    } lag{dir / "m.avi"};
    FileOptions options;
    options.afterWrite = [](void* context, DiskWrite what) {
        auto* self = static_cast<Lag*>(context);
        if (what != DiskWrite::kChunk) return;
        ++self->written;
        std::vector<uint8_t> head(16384);
        std::ifstream(self->path, std::ios::binary).read(reinterpret_cast<char*>(head.data()), 16384);
        const std::vector<uint8_t> hdrl(head.begin() + 12, head.begin() + 12 + 8 + LoadLe32(&head[16]));
        const auto nodes = ParseRiff(hdrl);
        const RiffNode* strl = FindChild(nodes.at(0), "strl");
        const uint32_t counted = At32(hdrl, FindChild(*strl, "strh")->offset + 8 + 32);
        self->largest = std::max(self->largest, self->written - int(counted));
    };
    options.afterWriteContext = &lag;
    File* file = File::Create(lag.path.string(), options);
    StreamInfo info = VideoInfo();
    info.rate = 1000;  // 40 chunks are 0.04 s
    Stream* video = file->CreateStream(info);
    video->SetFormat(0, kFormat, sizeof kFormat);
    std::vector<uint8_t> chunk(1 << 20, 0x33);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(video->Write(i, 1, chunk.data(), int32_t(chunk.size()), kKeyFrame, nullptr, nullptr));
    Release(video);
    Release(file);
    EXPECT_GE(lag.largest, 15) << "no checkpoint by time";
    EXPECT_LE(lag.largest, 16);
}

}  // namespace
}  // namespace quellory::avi
