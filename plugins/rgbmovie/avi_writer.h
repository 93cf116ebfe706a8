// A RIFF AVI file writer with OpenDML (AVI 2.0) extension.
//
// A file is opened empty, streams are created from a stream header, each
// stream gets its format and then receives chunks, appended in the order
// written. Streams and the file are reference counted: each stream holds
// the file, and the last release completes the file on disk.
//
// Layout: RIFF 'AVI ' holding LIST 'hdrl' (avih, one LIST 'strl' per
// stream with strh, strf and room for an OpenDML super index, room for
// LIST 'odml'), LIST 'movi' with the chunks, and idx1. When a RIFF passes
// the split size the file continues in RIFF 'AVIX' parts; each part's movi
// then ends with one ix## standard index per stream, each strl gets an indx
// super index and the odml list counts every frame. idx1 covers the first
// RIFF only.
//
// A writer that is killed leaves a file readers open: the header's layout
// is fixed at the first chunk, which is when a complete header first goes
// to disk (formats may arrive until then), and at checkpoints - at least
// once per second of stream time and every 16 MiB - the header and the
// sizes of the open part are brought up to date. A chunk always reaches the
// disk before a header that counts it. The indexes of the open part are
// written when it ends, so a killed file has none for its last part and
// readers find those chunks by walking the movi list.
//
// Chunks are written with one system call each, so after a failed write
// (a full disk, a file size limit) the file still completes with every
// chunk that reached the disk whole. No part is started after a failed
// write, and the part that holds the last chunk gets its indexes: when
// they do not fit, its last chunks are given up until they do, so the
// stream headers count exactly what the indexes hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file_output.h"

namespace quellory::avi {

// A four-character code in text order, e.g. Fcc("vids").
constexpr uint32_t Fcc(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

inline constexpr uint32_t kKeyFrame = 0x10;
inline constexpr uint64_t kDefaultRiffSplit = uint64_t(1) << 30;
inline constexpr double kCheckpointSeconds = 1.0;
inline constexpr uint64_t kCheckpointBytes = uint64_t(16) << 20;

// What a write to the disk was for; see FileOptions::afterWrite.
enum class DiskWrite { kHeader, kChunk, kIndexes, kPartSizes, kPartStart };

struct FileOptions {
    // A RIFF part that has reached this size ends before the next chunk.
    uint64_t riffSplit = kDefaultRiffSplit;
    // Keep the header on disk up to date while writing. Without, the
    // header is written only when the file completes (for comparisons).
    bool checkpoints = true;
    // Stream time between two checkpoints (0: after every chunk).
    double checkpointSeconds = kCheckpointSeconds;
    // Called after every write that reached the disk, so a test can stop
    // the process at any point of the file's life.
    void (*afterWrite)(void* context, DiskWrite what) = nullptr;
    void* afterWriteContext = nullptr;
};

// What a stream is created from: the fields of a stream-info record that
// end up in the file's stream header.
struct StreamInfo {
    uint32_t fccType = 0;     // "vids", "auds"
    uint32_t fccHandler = 0;
    uint32_t scale = 0;       // time base: rate / scale samples per second
    uint32_t rate = 0;
    uint32_t suggestedBufferSize = 0;
    uint32_t quality = 0;
    uint32_t sampleSize = 0;  // 0: one chunk is one sample
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
};

class File;

class Stream {
public:
    // Sets the stream's format. Repeating the same bytes does nothing; a
    // different format once chunks exist is refused (no format changes).
    bool SetFormat(int32_t position, const void* format, std::size_t bytes);

    // Appends one chunk at `start`, which must be the stream's current
    // length. Reports the samples the chunk counts for (1 per chunk, or
    // bytes / sampleSize) and the bytes written. A write of 0 bytes adds no
    // chunk and reports 0. `samples` is the caller's count and not trusted.
    bool Write(int64_t start, int32_t samples, const void* data, int32_t bytes, uint32_t flags,
               int32_t* samplesWritten, int32_t* bytesWritten);

    // Length in samples so far.
    int64_t length() const;

private:
    friend class File;
    friend void Release(Stream* stream);
    Stream(File* file, int index, const StreamInfo& info);

    File* file_;
    int index_;
    StreamInfo info_;
    std::vector<uint8_t> format_;
    bool released_ = false;
    uint64_t chunks_ = 0;
    uint64_t bytes_ = 0;
    uint32_t largestChunk_ = 0;
    uint32_t firstRiffChunks_ = 0;
    // The counts the header on disk carries, from the last checkpoint that
    // counted the streams.
    uint64_t countedChunks_ = 0;
    uint64_t countedBytes_ = 0;
    uint32_t countedFirstRiffChunks_ = 0;
    int64_t countedLength() const;
    struct SuperIndexEntry {
        uint64_t offset;
        uint32_t size;
        uint32_t duration;
    };
    std::vector<SuperIndexEntry> superIndex_;
    uint64_t ticksAtRiffStart_ = 0;
};

class File {
public:
    ~File();

    // A new empty file at the UTF-8 path (an existing file is truncated).
    // Null on failure, with errno set.
    static File* Create(const std::string& path, const FileOptions& options = {});

    // Null on failure: after the first chunk no stream can be added.
    Stream* CreateStream(const StreamInfo& info);

    // True once a write to the disk failed; later chunks are refused.
    bool failed() const { return failed_; }

    std::size_t riffCount() const { return riffCount_; }

    friend void Release(File* file);
    friend void Release(Stream* stream);

private:
    friend class Stream;
    File(OutputHandle fd, const FileOptions& options);

    struct IndexEntry {
        uint32_t chunkId;
        uint32_t flags;
        uint64_t offset;  // of the chunk header in the file
        uint32_t size;    // unpadded data size
        int stream;
    };

    struct RiffSpan {
        uint64_t riffStart, moviListStart, end;
    };

    bool AppendChunk(Stream& stream, const void* data, uint32_t bytes, uint32_t flags);
    void FreezeHeaderLayout();
    std::size_t ReservedHeaderBytes() const;
    void StartMovi(bool firstRiff);
    void EndRiff(bool lastRiff);
    struct PartIndexes {
        std::vector<uint8_t> bytes;
        std::size_t idx1At = 0;  // where idx1 starts in `bytes`; the ix## come before
        // Per stream: where its ix## starts in `bytes` and its size (0: none).
        std::vector<std::pair<std::size_t, uint32_t>> standardAt;
    };
    PartIndexes BuildIndexes(bool standardIndexes, bool idx1) const;
    void DropLastChunk();
    void DropEmptyPart();
    void WriteListSize(uint64_t start, uint64_t end);
    bool CheckpointDue() const;
    struct StreamTimes {
        double lead = 0;    // seconds
        double inStep = 0;  // seconds
    };
    StreamTimes Times() const;
    // Brings the header and the open part's sizes up to date, with counts
    // as `counts` says.
    enum class Counts {
        kAll,      // every chunk written so far
        kInStep,   // the running streams up to the time they all reached
        kAsBefore  // those of the last checkpoint (only finished parts are new)
    };
    void Checkpoint(Counts counts);
    void WriteHeader();
    void Complete();
    void Unref();
    // The only calls that reach the disk.
    bool WriteAt(DiskWrite what, uint64_t offset, const void* a, std::size_t aBytes,
                 const void* b = nullptr, std::size_t bBytes = 0, const void* c = nullptr,
                 std::size_t cBytes = 0);
    void Truncate(uint64_t size);
    uint32_t ChunkId(const Stream& stream) const;

    OutputHandle fd_;
    FileOptions options_;
    int refs_ = 1;
    bool failed_ = false;
    bool layoutFrozen_ = false;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<std::size_t> formatReserve_;  // per stream, bytes kept for strf
    uint64_t moviStart_ = 0;      // header region end: first RIFF's LIST 'movi'
    uint64_t end_ = 0;            // end of the last whole write
    uint64_t riffStart_ = 0;      // current RIFF chunk
    uint64_t moviListStart_ = 0;  // current LIST 'movi'
    std::size_t riffCount_ = 0;
    bool riffOpen_ = false;
    std::vector<RiffSpan> closedRiffs_;
    std::vector<IndexEntry> riffIndex_;  // chunks of the current RIFF
    bool idx1Written_ = false;
    uint64_t firstRiffEnd_ = 0;  // end of RIFF 'AVI '
    double checkpointTime_ = 0;  // the leading stream's time at the last checkpoint
    uint64_t bytesSinceCheckpoint_ = 0;
    uint64_t declaredEnd_ = 0;  // end of the open part as its sizes on disk say
};

// Drops one reference; the last one completes and closes the file.
void Release(File* file);
void Release(Stream* stream);

}  // namespace quellory::avi
