// A RIFF AVI file writer with OpenDML (AVI 2.0) extension.
//
// A file is opened empty, streams are created from a stream header, each
// stream gets its format and then receives chunks, appended in the order
// written. Streams and the file are reference counted: each stream holds
// the file, and the last release completes the file on disk.
//
// Layout: RIFF 'AVI ' holding LIST 'hdrl' (avih, one LIST 'strl' per
// stream with strh, strf and room for an OpenDML super index, room for
// LIST 'odml'), LIST 'movi' with the chunks, and idx1. The header is
// written when the file completes, so formats may arrive with the first
// chunk. When a RIFF passes the split size the file continues in RIFF
// 'AVIX' parts; each part's movi then ends with one ix## standard index
// per stream, each strl gets an indx super index and the odml list counts
// every frame. idx1 covers the first RIFF only.
//
// Chunks are written with one system call each, so after a failed write
// (a full disk, a file size limit) the file still completes with every
// chunk that reached the disk whole.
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
    static File* Create(const std::string& path, uint64_t riffSplit = kDefaultRiffSplit);

    // Null on failure: after the first chunk no stream can be added.
    Stream* CreateStream(const StreamInfo& info);

    // True once a write to the disk failed; later chunks are refused.
    bool failed() const { return failed_; }

    std::size_t riffCount() const { return riffCount_; }

    friend void Release(File* file);
    friend void Release(Stream* stream);

private:
    friend class Stream;
    File(OutputHandle fd, uint64_t riffSplit);

    struct IndexEntry {
        uint32_t chunkId;
        uint32_t flags;
        uint64_t offset;  // of the chunk header in the file
        uint32_t size;    // unpadded data size
        int stream;
    };

    bool AppendChunk(Stream& stream, const void* data, uint32_t bytes, uint32_t flags);
    void FreezeHeaderLayout();
    std::size_t ReservedHeaderBytes() const;
    void StartMovi(bool firstRiff);
    void EndRiff(bool lastRiff);
    bool WriteStandardIndexes();
    bool WriteIdx1();
    void PatchRiffSizes();
    void WriteHeader();
    void Complete();
    void Unref();
    bool WriteAt(uint64_t offset, const void* a, std::size_t aBytes, const void* b = nullptr,
                 std::size_t bBytes = 0, const void* c = nullptr, std::size_t cBytes = 0);
    uint32_t ChunkId(const Stream& stream) const;

    OutputHandle fd_;
    uint64_t riffSplit_;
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
    struct RiffSpan {
        uint64_t riffStart, moviListStart, end;
    };
    std::vector<RiffSpan> closedRiffs_;
    std::vector<IndexEntry> riffIndex_;  // chunks of the current RIFF
    bool idx1Written_ = false;
    uint64_t firstRiffEnd_ = 0;  // end of RIFF 'AVI '
};

// Drops one reference; the last one completes and closes the file.
void Release(File* file);
void Release(Stream* stream);

}  // namespace quellory::avi
