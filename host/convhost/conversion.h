// Drives one conversion through a plugin: Create, the feeds, Close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "frame_source.h"
#include "negotiation.h"
#include "progress.h"
#include "video_feed.h"

namespace quellory::convhost {

struct ConversionResult {
    int64_t videoFrames = 0;
    int64_t audioFrames = 0;  // sample frames handed over
    uint64_t copiedBytes = 0;
};

struct PictureOptions {
    ChromaMode chroma = ChromaMode::SwapForRgb565;
    Deinterlace deinterlace = Deinterlace::Auto;
};

// What the picture chain makes of the source for the plan.
PicturePlan PicturePlanFor(const ConversionPlan& plan, const PictureOptions& picture, bool progressive);

// Decodes the source and feeds the plan's streams to the plugin. A source
// that ends early still has both streams ended at the same time before the
// error. On a failure after Create the file is closed and the message
// names it.
ConversionResult ConvertFrames(const ConversionPlan& plan, FrameSource& source,
                               const std::filesystem::path& output, const PictureOptions& picture,
                               ProgressLine& progress);

// Hands the bytes that `produce` yields to the plan's video write slot
// unchanged (the stream-copy format). `produce` calls its argument once per
// block and reports its own progress.
using ByteProducer = std::function<void(const std::function<void(std::span<const uint8_t>)>& write)>;
ConversionResult CopyBytes(const ConversionPlan& plan, const std::filesystem::path& output,
                           const ByteProducer& produce);

// A ByteProducer that reads a file in blocks. Throws ConversionError
// naming the file when it cannot be read.
ByteProducer FileBytes(const std::filesystem::path& input, ProgressLine& progress);

}  // namespace quellory::convhost
