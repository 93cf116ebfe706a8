#include "ffmpeg_ptr.h"

#include <new>
#include <system_error>

namespace quellory::convhost {

FramePtr AllocFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) throw std::bad_alloc();
    return frame;
}

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) == 0) return text;
    // Decoders return codes of their own that libavutil cannot name ("Error
    // number -16976906 occurred"); all of them mean the data did not parse.
    av_strerror(AVERROR_INVALIDDATA, text, sizeof text);
    return std::string(text) + " (decoder code " + std::to_string(code) + ")";
}

std::string InputUrl(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) ? "file:" + path.string() : path.string();
}

}  // namespace quellory::convhost
