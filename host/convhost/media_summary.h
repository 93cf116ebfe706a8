// What a written file holds, as FFmpeg's demuxers read it back: the
// streams, the duration and the size, for the demo's table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quellory::convhost {

struct MediaSummary {
    std::string streams;   // "video rawvideo 640x480 15 fps, audio ..."; the reason when unreadable
    double duration = 0;   // seconds
    uint64_t size = 0;     // bytes
};

MediaSummary Summarize(const std::filesystem::path& path);

}  // namespace quellory::convhost
