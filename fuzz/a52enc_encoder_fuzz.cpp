// The a52enc encoder slots in any order, with any parameters and chunk
// sizes. Input: bytes 0-111 a MediaParams record; then records until the
// input ends, each an operation byte (value modulo 4):
//   0 Open with the record; 12 bytes follow and replace its sampleRate,
//     channels and bitRate (little-endian int32 each) first
//   1 Encode: a little-endian int32 count (taken modulo 256 KiB + 1 when
//     larger) and a fill byte; the input buffer holds exactly `count` bytes
//   2 GetOutput: the buffer it names is read over the size it reports
//   3 Close
// Encode's output area is as large as the contract asks: room for a frame
// of at most 3840 bytes per whole one-channel block of the PCM fed since
// Open. Every frame written must start with the A/52 sync word.
#include "fuzz_input.h"
#include "plugin_interface.h"

#include <memory>
#include <vector>

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders();

using namespace quellory::fuzz;

namespace {

constexpr int32_t kMaxCount = 256 << 10;
constexpr std::size_t kMaxTotalBytes = 8u << 20;
constexpr std::size_t kMonoBlockBytes = 1536 * 2;
constexpr std::size_t kMaxFrameBytes = 3840;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TRACEKIT_LOG", "/dev/null", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in(data, size);
    MediaParams params;
    in.Bytes(&params, sizeof params);
    const EncoderDescriptor& encoder = *GetEncoders();

    std::size_t fedSinceOpen = 0, total = 0;
    while (!in.empty() && total < kMaxTotalBytes) {
        switch (in.U8() % 4) {
            case 0:
                params.audio.sampleRate = int32_t(in.U32());
                params.audio.channels = int32_t(in.U32());
                params.audio.bitRate = int32_t(in.U32());
                FUZZ_CHECK(encoder.Open(0, &params) == 100);
                fedSinceOpen = 0;
                break;
            case 1: {
                int32_t count = int32_t(in.U32());
                if (count > kMaxCount) count %= kMaxCount + 1;
                const uint8_t fill = in.U8();
                const std::size_t bytes = count > 0 ? std::size_t(count) : 0;
                std::unique_ptr<uint8_t[]> pcm(new uint8_t[bytes]);
                for (std::size_t i = 0; i < bytes; ++i) pcm[i] = uint8_t(fill + i * 7);
                fedSinceOpen += bytes;
                total += bytes;
                const std::size_t room = (fedSinceOpen / kMonoBlockBytes + 1) * kMaxFrameBytes;
                std::unique_ptr<uint8_t[]> out(new uint8_t[room]);
                const int32_t written = encoder.Encode(0, pcm.get(), count, out.get(), 0, 0, 0);
                FUZZ_CHECK(written >= 0 && std::size_t(written) <= room);
                if (written > 0) FUZZ_CHECK(out[0] == 0x0B && out[1] == 0x77);
                break;
            }
            case 2: {
                void* buffer = nullptr;
                int32_t bytes = 0;
                encoder.GetOutput(0, &buffer, &bytes);
                if (buffer) {
                    volatile uint8_t sum = 0;
                    for (int32_t i = 0; i < bytes; ++i) sum = uint8_t(sum + static_cast<uint8_t*>(buffer)[i]);
                }
                break;
            }
            default:
                encoder.Close(0);
                fedSinceOpen = 0;
                break;
        }
    }
    encoder.Close(0);
    return 0;
}
