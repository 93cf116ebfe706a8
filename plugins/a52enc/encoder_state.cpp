#include "encoder_state.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace a52enc {

namespace {

// The longest sync frame A/52 allows (640 kbit/s at 32 kHz).
constexpr std::size_t kMaxFrameBytes = 3840;

}  // namespace

uint8_t* EncoderState::AllocateBytes(std::size_t bytes) { return new (std::nothrow) uint8_t[bytes]; }

int32_t EncoderState::Open(const MediaParams* params) {
    Close();
    output_.reset(allocate_(kOutputBufferBytes));
    // A stream the library refuses (or one without an output buffer) keeps
    // blockBytes_ at 0: its Encode calls then never reach the library.
    if (output_ && params) {
        const AudioParams& audio = params->audio;
        if (library_.Open(audio.sampleRate, audio.channels, audio.bitRate, output_.get(),
                          kOutputBufferBytes)) {
            // Every channel count the library accepts gets a block of one
            // whole frame, so the library never reads past the staged PCM.
            blockBytes_ = Ac3FrameEncoder::kSamplesPerFrame * library_.channels() *
                          int32_t(sizeof(int16_t));
        }
    }
    return kOpenResult;
}

void EncoderState::Close() {
    library_.Release();
    output_.reset();
    staging_.reset();
    stagingCapacity_ = 0;
    staged_ = 0;
    blockBytes_ = 0;
}

void EncoderState::GetOutput(void** buffer, int32_t* bytes) const {
    if (buffer) *buffer = output_.get();
    if (bytes) *bytes = kStereoBlockBytes;
}

bool EncoderState::EnsureStagingFits(std::size_t bytes) {
    if (staging_ && bytes <= stagingCapacity_) return true;
    // The first call of a stream sizes the buffer to its length plus two
    // blocks; a later call that does not fit grows it by the same rule
    // instead of dropping PCM or writing past the end.
    const std::size_t capacity = bytes + 2 * std::size_t(blockBytes_);
    std::unique_ptr<uint8_t[]> grown(allocate_(capacity));
    if (!grown) return false;
    if (staged_ > 0) std::memcpy(grown.get(), staging_.get(), std::size_t(staged_));
    staging_ = std::move(grown);
    stagingCapacity_ = capacity;
    return true;
}

int32_t EncoderState::Encode(const void* input, int32_t inputBytes, void* output) {
    // Before Open, after Close, and for a stream the library refused, the
    // input is taken and nothing is written.
    if (!output_ || blockBytes_ == 0) return 0;
    // Arguments that cannot be honoured leave the stream as it was: a wild
    // count or input, or no output area for a frame the call would complete.
    if (inputBytes < 0 || (inputBytes > 0 && !input)) return 0;
    const std::size_t total = std::size_t(staged_) + std::size_t(inputBytes);
    if (!output && total >= std::size_t(blockBytes_)) return 0;
    // The count returned must fit its 32-bit result.
    if (total / std::size_t(blockBytes_) * kMaxFrameBytes > std::size_t(INT32_MAX)) return 0;
    // Out of memory: this call's bytes are not kept, the staged ones stay.
    if (!EnsureStagingFits(total)) return 0;

    if (inputBytes > 0) std::memcpy(staging_.get() + staged_, input, std::size_t(inputBytes));
    std::size_t staged = total;
    if (staged < std::size_t(blockBytes_)) {
        staged_ = int32_t(staged);
        return 0;
    }

    auto* out = static_cast<uint8_t*>(output);
    int32_t written = 0;
    std::size_t offset = 0;
    while (staged >= std::size_t(blockBytes_)) {
        // Offsets are whole blocks, so the samples stay 2-byte aligned.
        const auto* block = reinterpret_cast<const int16_t*>(staging_.get() + offset);
        // A block the library cannot encode yields no bytes; the stream goes
        // on with the next one.
        const int length = library_.EncodeFrame(block);
        if (length > 0) {
            std::memcpy(out + written, output_.get(), std::size_t(length));
            written += length;
        }
        staged -= std::size_t(blockBytes_);
        offset += std::size_t(blockBytes_);
    }
    if (staged > 0) std::memmove(staging_.get(), staging_.get() + offset, staged);
    staged_ = int32_t(staged);
    return written;
}

}  // namespace a52enc
