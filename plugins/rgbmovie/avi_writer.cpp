#include "avi_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "file_output.h"
#include "media_formats.h"

namespace quellory::avi {

using rgbmovie::StoreLe16;
using rgbmovie::StoreLe32;
using rgbmovie::StoreLe64;

namespace {

constexpr std::size_t kMainHeaderBytes = 56;
constexpr std::size_t kStreamHeaderBytes = 56;
// A stream's format may arrive after the first chunk of another stream,
// when the header layout is already fixed: keep this much room for it.
constexpr std::size_t kFormatReserve = 1024;
// Super index capacity per stream, so up to this many RIFFs.
constexpr std::size_t kSuperIndexEntries = 256;
constexpr std::size_t kSuperIndexBytes = 24 + 16 * kSuperIndexEntries;
constexpr std::size_t kDmlhBytes = 248;
constexpr std::size_t kOdmlListBytes = 12 + 8 + kDmlhBytes;
constexpr std::size_t kMaxStreams = 100;  // two decimal digits in a chunk id
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kNotKeyFrameBit = 0x80000000u;

constexpr uint64_t Even(uint64_t n) { return n + (n & 1); }

// Grows a byte vector with little-endian fields.
class Bytes {
public:
    std::vector<uint8_t> data;

    void Fcc(uint32_t code) { U32(code); }
    void U16(uint16_t v) {
        uint8_t b[2];
        StoreLe16(b, v);
        data.insert(data.end(), b, b + 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        StoreLe32(b, v);
        data.insert(data.end(), b, b + 4);
    }
    void U64(uint64_t v) {
        uint8_t b[8];
        StoreLe64(b, v);
        data.insert(data.end(), b, b + 8);
    }
    void Zeros(std::size_t n) { data.insert(data.end(), n, 0); }
    void Raw(const std::vector<uint8_t>& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    // Starts a chunk or list and returns where its size goes.
    std::size_t Open(uint32_t code) {
        Fcc(code);
        U32(0);
        return data.size() - 4;
    }
    void Close(std::size_t sizeAt) {
        StoreLe32(&data[sizeAt], uint32_t(data.size() - sizeAt - 4));
        if (data.size() & 1) data.push_back(0);
    }
};

uint32_t Clamp32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    return uint32_t(std::lround(value));
}

}  // namespace

// ---------------------------------------------------------------- Stream

Stream::Stream(File* file, int index, const StreamInfo& info)
    : file_(file), index_(index), info_(info) {}

int64_t Stream::length() const {
    return info_.sampleSize ? int64_t(bytes_ / info_.sampleSize) : int64_t(chunks_);
}

int64_t Stream::countedLength() const {
    return info_.sampleSize ? int64_t(countedBytes_ / info_.sampleSize) : int64_t(countedChunks_);
}

bool Stream::SetFormat(int32_t /*position*/, const void* format, std::size_t bytes) {
    if (released_ || (bytes > 0 && !format)) return false;
    const auto* p = static_cast<const uint8_t*>(format);
    if (!format_.empty() && format_.size() == bytes && std::equal(p, p + bytes, format_.begin()))
        return true;
    // A format change inside a stream is not something this writer records.
    if (chunks_ > 0) return false;
    if (file_->layoutFrozen_ && bytes > file_->formatReserve_[index_]) return false;
    try {
        format_.assign(p, p + bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Stream::Write(int64_t start, int32_t /*samples*/, const void* data, int32_t bytes,
                   uint32_t flags, int32_t* samplesWritten, int32_t* bytesWritten) {
    if (samplesWritten) *samplesWritten = 0;
    if (bytesWritten) *bytesWritten = 0;
    if (released_ || bytes < 0 || (bytes > 0 && !data) || start != length()) return false;
    if (bytes == 0) return true;
    if (!file_->AppendChunk(*this, data, uint32_t(bytes), flags)) return false;
    if (samplesWritten) *samplesWritten = info_.sampleSize ? int32_t(bytes / info_.sampleSize) : 1;
    if (bytesWritten) *bytesWritten = bytes;
    return true;
}

// ------------------------------------------------------------------ File

File::File(OutputHandle fd, const FileOptions& options) : fd_(fd), options_(options) {
    options_.riffSplit = std::max<uint64_t>(options_.riffSplit, 1);
}

File::~File() { CloseOutputFile(fd_); }

File* File::Create(const std::string& path, const FileOptions& options) {
    const OutputHandle fd = CreateOutputFile(path);
    if (fd == kNoOutput) return nullptr;
    auto* file = new (std::nothrow) File(fd, options);
    if (!file) {
        CloseOutputFile(fd);
        errno = ENOMEM;
    }
    return file;
}

Stream* File::CreateStream(const StreamInfo& info) {
    if (layoutFrozen_ || streams_.size() >= kMaxStreams) return nullptr;
    try {
        streams_.push_back(std::unique_ptr<Stream>(new Stream(this, int(streams_.size()), info)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ++refs_;
    return streams_.back().get();
}

uint32_t File::ChunkId(const Stream& stream) const {
    const char tens = char('0' + stream.index_ / 10);
    const char ones = char('0' + stream.index_ % 10);
    const char* kind = stream.info_.fccType == Fcc("vids")   ? "db"
                       : stream.info_.fccType == Fcc("auds") ? "wb"
                                                             : "dc";
    const char text[5] = {tens, ones, kind[0], kind[1], 0};
    return Fcc(text);
}

bool File::WriteAt(DiskWrite what, uint64_t offset, const void* a, std::size_t aBytes, const void* b,
                   std::size_t bBytes, const void* c, std::size_t cBytes) {
    const OutputPiece parts[3] = {{a, aBytes}, {b, bBytes}, {c, cBytes}};
    if (!WriteOutputAt(fd_, offset, parts, 3)) return false;
    if (options_.afterWrite) options_.afterWrite(options_.afterWriteContext, what);
    return true;
}

void File::Truncate(uint64_t size) {
    // Only ever cuts off bytes no size field describes; if it fails they
    // stay behind the last chunk, where readers ignore them.
    (void)TruncateOutputFile(fd_, size);
}

std::size_t File::ReservedHeaderBytes() const {
    std::size_t bytes = 12 + 12 + 8 + kMainHeaderBytes;
    for (const std::size_t format : formatReserve_)
        bytes += 12 + 8 + kStreamHeaderBytes + 8 + format + 8 + kSuperIndexBytes;
    return bytes + kOdmlListBytes;
}

void File::FreezeHeaderLayout() {
    layoutFrozen_ = true;
    formatReserve_.clear();
    for (const auto& stream : streams_)
        formatReserve_.push_back(std::size_t(Even(std::max(stream->format_.size(), kFormatReserve))));
    // Room for a JUNK chunk after the header keeps every layout valid.
    moviStart_ = ReservedHeaderBytes() + 8;
    end_ = moviStart_;
    firstRiffEnd_ = moviStart_;
    StartMovi(true);
    // From the first chunk on the file on disk is one a reader opens.
    if (!failed_ && options_.checkpoints) Checkpoint(Counts::kAll);
}

void File::StartMovi(bool firstRiff) {
    uint8_t head[24];
    std::size_t bytes = 0;
    riffStart_ = firstRiff ? 0 : end_;
    if (!firstRiff) {
        StoreLe32(head, Fcc("RIFF"));
        StoreLe32(head + 4, 4 + 12);  // an empty part until a checkpoint says more
        StoreLe32(head + 8, Fcc("AVIX"));
        bytes = 12;
    }
    moviListStart_ = end_ + bytes;
    StoreLe32(head + bytes, Fcc("LIST"));
    StoreLe32(head + bytes + 4, 4);
    StoreLe32(head + bytes + 8, Fcc("movi"));
    bytes += 12;
    if (!WriteAt(DiskWrite::kPartStart, end_, head, bytes)) {
        failed_ = true;
        return;
    }
    end_ += bytes;
    declaredEnd_ = end_;
    ++riffCount_;
    riffOpen_ = true;
    for (auto& stream : streams_) stream->ticksAtRiffStart_ = uint64_t(stream->length());
}

bool File::AppendChunk(Stream& stream, const void* data, uint32_t bytes, uint32_t flags) {
    if (failed_) return false;
    if (!layoutFrozen_) FreezeHeaderLayout();
    if (failed_) return false;
    if (!riffIndex_.empty() && end_ - riffStart_ >= options_.riffSplit) {
        // Each stream's super index has a fixed capacity.
        if (riffCount_ >= kSuperIndexEntries) return false;
        EndRiff(false);
        // A part whose indexes the disk refused is the last one.
        if (failed_) return false;
        // The finished part's super index entries go to disk at once; the
        // counts stay those of the last checkpoint, which counted streams
        // in step.
        if (options_.checkpoints) Checkpoint(Counts::kAsBefore);
        StartMovi(false);
        if (failed_) return false;
    }
    const uint32_t id = ChunkId(stream);
    uint8_t head[8];
    StoreLe32(head, id);
    StoreLe32(head + 4, bytes);
    const uint8_t pad = 0;
    if (!WriteAt(DiskWrite::kChunk, end_, head, 8, data, bytes, &pad, bytes & 1)) {
        // end_ stays at the start of this chunk: the file ends after the
        // last chunk that was written whole.
        failed_ = true;
        return false;
    }
    try {
        riffIndex_.push_back({id, flags, end_, bytes, stream.index_});
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return false;
    }
    end_ += 8 + Even(bytes);
    bytesSinceCheckpoint_ += 8 + Even(bytes);
    ++stream.chunks_;
    stream.bytes_ += bytes;
    stream.largestChunk_ = std::max(stream.largestChunk_, bytes);
    if (riffCount_ == 1) ++stream.firstRiffChunks_;
    if (options_.checkpoints && CheckpointDue()) Checkpoint(Counts::kInStep);
    return true;
}

// How far the streams have got: the end of the one furthest ahead, and
// the time up to which all running streams are written (the end of the
// one furthest behind, leaving out a stream more than a checkpoint
// interval behind, one that ended or that the writer does not interleave).
File::StreamTimes File::Times() const {
    const auto end = [](const Stream& stream) {
        return double(stream.length()) * stream.info_.scale / stream.info_.rate;
    };
    const auto counts = [](const Stream& stream) { return stream.chunks_ > 0 && stream.info_.rate > 0; };
    StreamTimes times;
    for (const auto& stream : streams_)
        if (counts(*stream)) times.lead = std::max(times.lead, end(*stream));
    times.inStep = times.lead;
    for (const auto& stream : streams_)
        if (counts(*stream) && end(*stream) >= times.lead - kCheckpointSeconds)
            times.inStep = std::min(times.inStep, end(*stream));
    return times;
}

bool File::CheckpointDue() const {
    return bytesSinceCheckpoint_ >= kCheckpointBytes ||
           Times().lead - checkpointTime_ >= options_.checkpointSeconds;
}

// Sizes grow from the outside in and shrink from the inside out, so at
// no moment does a list run past the list that holds it.
void File::Checkpoint(Counts counts) {
    const StreamTimes times = Times();
    if (counts != Counts::kAsBefore)
        for (auto& stream : streams_) {
            stream->countedChunks_ = stream->chunks_;
            stream->countedBytes_ = stream->bytes_;
            stream->countedFirstRiffChunks_ = stream->firstRiffChunks_;
            if (counts != Counts::kInStep || stream->info_.rate == 0) continue;
            // A stream ahead of the others is counted to the nearest unit
            // of the time they all reached, so the lengths agree within
            // half a unit however the writer interleaves them.
            const auto units = int64_t(std::llround(times.inStep * stream->info_.rate / stream->info_.scale));
            if (units >= stream->length()) continue;
            if (stream->info_.sampleSize) {
                stream->countedBytes_ = uint64_t(units) * stream->info_.sampleSize;
            } else {
                stream->countedChunks_ = uint64_t(units);
                stream->countedFirstRiffChunks_ =
                    uint32_t(std::min<uint64_t>(stream->countedFirstRiffChunks_, uint64_t(units)));
            }
        }
    const bool shrinking = riffOpen_ && end_ < declaredEnd_;
    if (riffOpen_ && !shrinking) {
        WriteListSize(riffStart_, end_);
        WriteListSize(moviListStart_, end_);
    }
    if (shrinking) WriteListSize(moviListStart_, end_);
    WriteHeader();
    if (shrinking && riffStart_ != 0) WriteListSize(riffStart_, end_);
    declaredEnd_ = end_;
    if (counts == Counts::kAsBefore) return;
    checkpointTime_ = times.lead;
    bytesSinceCheckpoint_ = 0;
}

// A RIFF or LIST that starts at `start` and ends at `end` stores its size
// after its four-character code (the first RIFF's in the header, at 4).
void File::WriteListSize(uint64_t start, uint64_t end) {
    uint8_t size[4];
    StoreLe32(size, uint32_t(end - start - 8));
    WriteAt(DiskWrite::kPartSizes, start + 4, size, 4);
}

// The indexes that end the current part: one ix## per stream that has
// chunks in it (inside movi), then idx1 (after it).
File::PartIndexes File::BuildIndexes(bool standardIndexes, bool idx1) const {
    PartIndexes result;
    result.standardAt.assign(streams_.size(), {0, 0});
    Bytes out;
    const uint64_t base = moviListStart_ + 8;
    for (const auto& stream : streams_) {
        if (!standardIndexes) break;
        const uint32_t id = ChunkId(*stream);
        uint32_t count = 0;
        for (const auto& entry : riffIndex_) count += entry.stream == stream->index_;
        if (count == 0) continue;
        const std::size_t at = out.data.size();
        char text[5] = {'i', 'x', char(id & 0xFF), char((id >> 8) & 0xFF), 0};
        const std::size_t sizeAt = out.Open(Fcc(text));
        out.U16(2);             // longs per entry
        out.data.push_back(0);  // sub type
        out.data.push_back(1);  // index of chunks
        out.U32(count);
        out.Fcc(id);
        out.U64(base);
        out.U32(0);
        for (const auto& entry : riffIndex_) {
            if (entry.stream != stream->index_) continue;
            out.U32(uint32_t(entry.offset + 8 - base));
            out.U32(entry.size | ((entry.flags & kKeyFrame) ? 0 : kNotKeyFrameBit));
        }
        out.Close(sizeAt);
        result.standardAt[std::size_t(stream->index_)] = {at, uint32_t(out.data.size() - at)};
    }
    result.idx1At = out.data.size();
    if (idx1) {
        const std::size_t sizeAt = out.Open(Fcc("idx1"));
        for (const auto& entry : riffIndex_) {
            out.Fcc(entry.chunkId);
            out.U32(entry.flags & kKeyFrame);
            out.U32(uint32_t(entry.offset - base));
            out.U32(entry.size);
        }
        out.Close(sizeAt);
    }
    result.bytes = std::move(out.data);
    return result;
}

// Gives up the current part's last chunk after the disk refused its
// indexes. The header stops counting it before it leaves the disk.
void File::DropLastChunk() {
    const IndexEntry entry = riffIndex_.back();
    riffIndex_.pop_back();
    Stream& stream = *streams_[std::size_t(entry.stream)];
    --stream.chunks_;
    stream.bytes_ -= entry.size;
    if (riffCount_ == 1) --stream.firstRiffChunks_;
    end_ = entry.offset;
    Checkpoint(Counts::kAll);
    Truncate(end_);
}

void File::DropEmptyPart() {
    riffOpen_ = false;
    --riffCount_;
    end_ = riffStart_;
    Truncate(end_);
}

void File::EndRiff(bool lastRiff) {
    if (!riffOpen_) return;
    const bool first = riffCount_ == 1;
    // A part that a failed write left without chunks goes again.
    if (riffIndex_.empty() && !first) {
        DropEmptyPart();
        return;
    }
    PartIndexes indexes;
    for (;;) {
        // A failed write makes this part the last one, so a file that
        // failed in its first part stays a plain single RIFF.
        const bool openDml = riffCount_ > 1 || (!lastRiff && !failed_);
        try {
            indexes = BuildIndexes(openDml, first);
        } catch (const std::bad_alloc&) {
            indexes = PartIndexes{};
            failed_ = true;
            break;
        }
        if (WriteAt(DiskWrite::kIndexes, end_, indexes.bytes.data(), indexes.bytes.size())) break;
        // The indexes do not fit behind the last chunk: cut off what did
        // reach the disk and make room by giving up chunks.
        failed_ = true;
        Truncate(end_);
        if (riffIndex_.empty()) {
            if (!first) {
                DropEmptyPart();
                return;
            }
            indexes = PartIndexes{};
            break;
        }
        DropLastChunk();
    }
    for (auto& stream : streams_) {
        if (indexes.standardAt.empty()) break;
        const auto [at, size] = indexes.standardAt[std::size_t(stream->index_)];
        if (size == 0) continue;
        const uint64_t ticks = uint64_t(stream->length()) - stream->ticksAtRiffStart_;
        stream->superIndex_.push_back(
            {end_ + at, size, uint32_t(std::min<uint64_t>(ticks, 0xFFFFFFFFu))});
    }
    const uint64_t moviEnd = end_ + indexes.idx1At;
    if (indexes.bytes.size() > indexes.idx1At) idx1Written_ = true;
    end_ += indexes.bytes.size();
    riffOpen_ = false;
    closedRiffs_.push_back({riffStart_, moviListStart_, moviEnd});
    WriteListSize(riffStart_, end_);
    WriteListSize(moviListStart_, moviEnd);
    if (first) firstRiffEnd_ = end_;
    riffIndex_.clear();
}

// The header as the file stands: the parts on disk, the chunks counted so
// far, the super index entries of the finished parts.
void File::WriteHeader() {
    const bool openDml = riffCount_ > 1;
    const Stream* video = nullptr;
    for (const auto& stream : streams_)
        if (stream->info_.fccType == Fcc("vids")) {
            video = stream.get();
            break;
        }

    Bytes h;
    h.Fcc(Fcc("RIFF"));
    h.U32(uint32_t((closedRiffs_.empty() ? end_ : firstRiffEnd_) - 8));
    h.Fcc(Fcc("AVI "));
    const std::size_t hdrl = h.Open(Fcc("LIST"));
    h.Fcc(Fcc("hdrl"));

    double bytesPerSecond = 0;
    uint32_t suggested = 0;
    for (const auto& stream : streams_) {
        const StreamInfo& info = stream->info_;
        if (info.rate > 0 && stream->countedLength() > 0) {
            const double seconds = double(stream->countedLength()) * info.scale / info.rate;
            if (seconds > 0) bytesPerSecond += double(stream->countedBytes_) / seconds;
        }
        suggested = std::max({suggested, info.suggestedBufferSize, stream->largestChunk_});
    }
    const std::size_t avih = h.Open(Fcc("avih"));
    h.U32(video && video->info_.rate ? Clamp32(1e6 * video->info_.scale / video->info_.rate) : 0);
    h.U32(Clamp32(std::ceil(bytesPerSecond)));
    h.U32(0);  // padding granularity
    h.U32(idx1Written_ ? kAvifHasIndex : 0);
    h.U32(video ? video->countedFirstRiffChunks_ : 0);
    h.U32(0);  // initial frames
    h.U32(uint32_t(streams_.size()));
    h.U32(suggested);
    h.U32(video ? uint32_t(video->info_.frameRight - video->info_.frameLeft) : 0);
    h.U32(video ? uint32_t(video->info_.frameBottom - video->info_.frameTop) : 0);
    h.Zeros(16);
    h.Close(avih);

    for (const auto& stream : streams_) {
        const StreamInfo& info = stream->info_;
        const std::size_t strl = h.Open(Fcc("LIST"));
        h.Fcc(Fcc("strl"));
        const std::size_t strh = h.Open(Fcc("strh"));
        h.Fcc(info.fccType);
        h.Fcc(info.fccHandler);
        h.U32(0);  // flags
        h.U16(0);  // priority
        h.U16(0);  // language
        h.U32(0);  // initial frames
        h.U32(info.scale);
        h.U32(info.rate);
        h.U32(0);  // start
        h.U32(uint32_t(std::min<int64_t>(stream->countedLength(), 0xFFFFFFFF)));
        h.U32(std::max(info.suggestedBufferSize, stream->largestChunk_));
        h.U32(info.quality);
        h.U32(info.sampleSize);
        h.U16(uint16_t(info.frameLeft));
        h.U16(uint16_t(info.frameTop));
        h.U16(uint16_t(info.frameRight));
        h.U16(uint16_t(info.frameBottom));
        h.Close(strh);
        const std::size_t strf = h.Open(Fcc("strf"));
        h.Raw(stream->format_);
        h.Close(strf);
        if (openDml) {
            const std::size_t indx = h.Open(Fcc("indx"));
            h.U16(4);  // longs per entry
            h.data.push_back(0);  // sub type
            h.data.push_back(0);  // index of indexes
            h.U32(uint32_t(stream->superIndex_.size()));
            h.Fcc(ChunkId(*stream));
            h.Zeros(12);
            for (const auto& entry : stream->superIndex_) {
                h.U64(entry.offset);
                h.U32(entry.size);
                h.U32(entry.duration);
            }
            h.Zeros(16 * (kSuperIndexEntries - stream->superIndex_.size()));
            h.Close(indx);
        } else {
            const std::size_t junk = h.Open(Fcc("JUNK"));
            h.Zeros(kSuperIndexBytes);
            h.Close(junk);
        }
        h.Close(strl);
    }

    if (openDml) {
        const std::size_t odml = h.Open(Fcc("LIST"));
        h.Fcc(Fcc("odml"));
        const std::size_t dmlh = h.Open(Fcc("dmlh"));
        h.U32(video ? uint32_t(std::min<uint64_t>(video->countedChunks_, 0xFFFFFFFF)) : 0);
        h.Zeros(kDmlhBytes - 4);
        h.Close(dmlh);
        h.Close(odml);
    } else {
        const std::size_t junk = h.Open(Fcc("JUNK"));
        h.Zeros(kOdmlListBytes - 8);
        h.Close(junk);
    }
    h.Close(hdrl);

    const std::size_t filler = h.Open(Fcc("JUNK"));
    h.Zeros(std::size_t(moviStart_ - h.data.size()));
    h.Close(filler);
    // Page by page from the back: a process killed during the write (the
    // kernel stops between pages) leaves no count in front of entries that
    // are not there yet, and every count one of two checkpoints wrote.
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = (h.data.size() - 1) / kPage * kPage;; at -= kPage) {
        if (!WriteAt(DiskWrite::kHeader, at, &h.data[at], std::min(kPage, h.data.size() - at))) {
            failed_ = true;
            break;
        }
        if (at == 0) break;
    }
}

void File::Complete() {
    if (!layoutFrozen_) FreezeHeaderLayout();
    // Drop whatever part of a chunk reached the disk before a failure.
    if (failed_) Truncate(end_);
    EndRiff(true);
    Checkpoint(Counts::kAll);  // the final header
    CloseOutputFile(fd_);
    fd_ = kNoOutput;
}

void File::Unref() {
    if (--refs_ > 0) return;
    Complete();
    delete this;
}

void Release(File* file) {
    if (file) file->Unref();
}

void Release(Stream* stream) {
    if (!stream || stream->released_) return;
    stream->released_ = true;
    stream->file_->Unref();
}

}  // namespace quellory::avi
