// WriteAudio of the "ZAVI" format: 16-bit PCM is staged and compressed to
// IMA ADPCM in whole blocks, each pass's output one chunk.
#include <algorithm>
#include <cstring>
#include <new>

#include "avi_writer_state.h"

namespace quellory::rgbmovie {

namespace {

// One conversion pass over the staged PCM: as many whole blocks as the
// output block holds become one chunk, and the unconverted tail moves to
// the front of the stage.
void ConvertStagedPcm(AviWriter* writer, uint8_t* output) {
    ima::ConversionHeader header;
    header.source = writer->pcmStaging.get();
    header.sourceLength = uint32_t(writer->pcmStagingFill);
    header.destination = output;
    header.destinationLength = kAudioOutputBytes;
    ima::ConvertBlocks(writer->acmStream, &header);

    const auto format = writer->imaFormat->Serialize();
    writer->audioStream->SetFormat(writer->audioPosition, format.data(), format.size());
    int32_t samplesWritten = 0;
    writer->audioStream->Write(writer->audioPosition, int32_t(header.destinationLengthUsed), output,
                               int32_t(header.destinationLengthUsed), avi::kKeyFrame, &samplesWritten,
                               nullptr);
    writer->audioPosition += samplesWritten;

    const uint32_t tail = header.sourceLength - header.sourceLengthUsed;
    std::memmove(writer->pcmStaging.get(), writer->pcmStaging.get() + header.sourceLengthUsed, tail);
    writer->pcmStagingFill = int32_t(tail);
}

}  // namespace

void CompressAudioBlock(AviWriter* writer, const uint8_t* data, int32_t bytes) {
    uint8_t output[kAudioOutputBytes] = {};
    if (!writer->pcmStaging) {
        writer->pcmStaging.reset(new (std::nothrow) uint8_t[kPcmStagingBytes]);
        if (!writer->pcmStaging) return;
    }
    for (int pass = 0; pass < kMaxAudioPasses; ++pass) {
        if (int64_t(writer->pcmStagingFill) + bytes > kPcmStagingBytes) return;
        if (bytes > 0) std::memcpy(writer->pcmStaging.get() + writer->pcmStagingFill, data, std::size_t(bytes));
        writer->pcmStagingFill += bytes;
        ConvertStagedPcm(writer, output);
        if (writer->pcmStagingFill < kAudioPassThreshold) return;
        bytes = 0;
    }
}

void FlushStagedAudio(AviWriter* writer) {
    if (!writer->pcmStaging || !writer->audioStream || !writer->acmStream || !writer->imaFormat) return;
    const int32_t blockPcmBytes = int32_t(writer->imaFormat->wSamplesPerBlock) * writer->pcmFormat.nBlockAlign;
    if (blockPcmBytes <= 0) return;
    uint8_t output[kAudioOutputBytes] = {};
    while (writer->pcmStagingFill >= blockPcmBytes) {
        const int32_t stagedBefore = writer->pcmStagingFill;
        ConvertStagedPcm(writer, output);
        if (writer->pcmStagingFill == stagedBefore) break;  // the codec took nothing
    }
}

int32_t WriteAudio(AviWriter* writer, const void* data, int32_t bytes) {
    if (!writer || !data) return -1;
    if (!writer->audioStream || !writer->acmStream || bytes < 0) return bytes;
    const auto* pcm = static_cast<const uint8_t*>(data);
    int32_t left = bytes;
    do {
        // A block that does not fit beside the staged PCM is taken in pieces
        // that do, so no audio is lost; a block that fits is one piece.
        const int32_t piece = std::min(left, kPcmStagingBytes - writer->pcmStagingFill);
        const int32_t stagedBefore = writer->pcmStagingFill;
        CompressAudioBlock(writer, pcm, piece);
        if (!writer->pcmStaging) break;
        if (piece == 0 && writer->pcmStagingFill == stagedBefore) break;  // the codec took nothing
        pcm += piece;
        left -= piece;
    } while (left > 0);
    // Once the disk refused a chunk, the sound is no longer being stored.
    if (writer->aviFile && writer->aviFile->failed()) return 0;
    return bytes;
}

}  // namespace quellory::rgbmovie
