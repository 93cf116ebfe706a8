#include "slot_driver.h"

#include "fuzz_input.h"
#include "plugin_interface.h"
#include "utf16.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders();
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats();

namespace quellory::fuzz {
namespace {

constexpr int32_t kMaxCount = 1 << 20;
constexpr std::size_t kMaxTotalBytes = 4u << 20;
constexpr rlim_t kMinFileSizeLimit = 64 << 10;

const EncoderDescriptor* FindEncoder(const EncoderRef* refs) {
    if (!refs || refs->fourcc.code == 0) return nullptr;
    for (const EncoderDescriptor* e = GetEncoders(); e->fourcc.code != 0; ++e)
        if (e->fourcc == refs->fourcc) return e;
    return nullptr;
}

// The process's file size limit; a write past it fails with EFBIG instead
// of raising SIGXFSZ, as a write to a full disk fails.
void LimitFileSize(rlim_t bytes) {
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max ? bytes : limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

SlotRunResult DriveFormatSlots(const uint8_t* data, std::size_t size, SmallPartsCreate smallParts) {
    Reader in(data, size);
    MediaParams params;
    in.Bytes(&params, sizeof params);
    const uint8_t flags = in.U8();

    const FileFormatDescriptor& format = *GetFileFormats();
    if (flags & 1) {
        if (const EncoderDescriptor* audio = FindEncoder(format.audioEncoders); audio && audio->AdjustAudioParams)
            FUZZ_CHECK(audio->AdjustAudioParams(&params.audio) == 1);
    }
    if (flags & 2) {
        if (const EncoderDescriptor* video = FindEncoder(format.videoEncoders); video && video->AdjustVideoParams)
            FUZZ_CHECK(video->AdjustVideoParams(&params.video) == 1);
    }

    SlotRunResult result;
    result.outputPath = (ScratchFolder() / ("out" + Utf16ToUtf8(format.extension.data()))).string();
    std::filesystem::remove(result.outputPath);
    const std::u16string path = Utf8ToUtf16(result.outputPath);
    const CreateSlot create = (flags & 16) && smallParts ? smallParts : format.Create;
    FormatHandle handle = create((flags & 8) ? nullptr : path.c_str(), (flags & 4) ? nullptr : &params);
    if (!handle) return result;
    result.created = true;

    std::size_t total = 0;
    while (!in.empty() && total < kMaxTotalBytes) {
        const uint8_t op = in.U8();
        int32_t count = int32_t(in.U32());
        if (count > kMaxCount) count %= kMaxCount + 1;
        uint8_t pattern[255];
        const uint8_t patternBytes = in.U8();
        in.Bytes(pattern, patternBytes);

        if (op & 4) {
            // A full disk: from here on the file may not grow past `count`.
            // Never below 64 KiB, so that libFuzzer can still save the input.
            LimitFileSize(count > 0 ? std::max(rlim_t(count), kMinFileSizeLimit) : RLIM_INFINITY);
            continue;
        }
        const WriteSlot write = (op & 1) ? format.WriteAudio : format.WriteVideo;
        if (!write) continue;
        const std::size_t bytes = count > 0 ? std::size_t(count) : 0;
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[bytes]);
        if (patternBytes == 0) {
            std::memset(buffer.get(), 0, bytes);
        } else {
            // The pattern once, then the filled part doubled until the end.
            std::size_t filled = std::min<std::size_t>(patternBytes, bytes);
            std::memcpy(buffer.get(), pattern, filled);
            while (filled < bytes) {
                const std::size_t more = std::min(filled, bytes - filled);
                std::memcpy(buffer.get() + filled, buffer.get(), more);
                filled += more;
            }
        }
        total += bytes;
        const int32_t written = write(handle, (op & 2) ? nullptr : buffer.get(), count, 0);
        // No slot claims more than it was given; -1 marks a refused call.
        FUZZ_CHECK(written == -1 || written == count || written <= int32_t(bytes));
    }
    format.Close(handle, 0, 0);
    LimitFileSize(RLIM_INFINITY);
    return result;
}

}  // namespace quellory::fuzz
