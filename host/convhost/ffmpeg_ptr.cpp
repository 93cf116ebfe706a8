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
    av_strerror(code, text, sizeof text);
    return text;
}

std::string InputUrl(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) ? "file:" + path.string() : path.string();
}

}  // namespace quellory::convhost
